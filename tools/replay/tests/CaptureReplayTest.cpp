// The replay from a capture: every example replayed with a capture attached
// and then from its capture alone makes the same calls with the same answers
// (the two captures are the same bytes) and the same trace in all a capture
// holds; a capture tampered with stops the replay with one line naming the
// event and the call where the agent parts from it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Capture.h"
#include "JsonText.h"
#include "QORTestFixture.h"
#include "Replay.h"
#include "ReplayTestSupport.h"
#include "ScenarioError.h"
#include "TraceDiff.h"

namespace replay {
namespace {

using replay_test::ExampleNames;
using replay_test::ExamplesDirectory;
using replay_test::ReadText;

std::string ExampleText(std::string const& name) { return ReadText(ExamplesDirectory() / (name + ".json")); }

// A recorder of the first version leaves out the calls that cannot fail,
// which a replay must answer too: its captures are not replayed.
bool RecordsEveryCall() {
  std::string capture;
  ReplayOptions options;
  options.capture = &capture;
  static_cast<void>(ReplayScenarioText(ExampleText("demo"), options));
  return ParseCapture(capture).version >= 2;
}

class CaptureRoundTripTest : public QORHostTestWithParam<std::string> {};

TEST_P(CaptureRoundTripTest, TheCaptureReplaysToTheSameCallsAndTrace) {
  if (!RecordsEveryCall()) GTEST_SKIP() << "the agent's captures leave calls out";
  std::string const scenario = ExampleText(GetParam());
  CaptureRoundTrip const trip = RoundTripThroughCapture(scenario, ReplayOptions{});
  // Recording changes nothing of the scenario's replay.
  EXPECT_EQ(trip.scenario.trace, ReplayScenarioText(scenario, ReplayOptions{}).trace);
  EXPECT_EQ(trip.recaptured, trip.capture) << "the replayed agent made other calls or had other answers";
  EXPECT_EQ(CaptureTraceDifference(trip.scenario.trace, trip.replayed.trace), std::nullopt);
  // A capture's replay is a trace like any other: the same bytes every
  // time, which the trace diff reads.
  ReplayOutput const again = ReplayCaptureText(trip.capture, ReplayOptions{});
  EXPECT_EQ(again.trace, trip.replayed.trace);
  EXPECT_EQ(again.html, trip.replayed.html);
  EXPECT_EQ(FirstDifference(again.trace, trip.replayed.trace), std::nullopt);
  EXPECT_TRUE(trip.replayed.breaches.empty());
}

INSTANTIATE_TEST_SUITE_P(Examples, CaptureRoundTripTest, testing::ValuesIn(ExampleNames()),
                         [](testing::TestParamInfo<std::string> const& testCase) {
                           std::string name = testCase.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

// The demo's capture, as lines, and where its calls are.
class TamperedCaptureTest : public QORHostTest {
 protected:
  void SetUp() override {
    QORHostTest::SetUp();
    if (!RecordsEveryCall()) GTEST_SKIP() << "the agent's captures leave calls out";
    _text = RoundTripThroughCapture(ExampleText("demo"), ReplayOptions{}).capture;
    _lines = replay_test::Lines(_text);
    _capture = ParseCapture(_text);
  }

  // The first event with a call of `service`, and that call's index.
  std::pair<std::size_t, std::size_t> Find(std::string_view service) const {
    for (std::size_t e = 0; e < _capture.events.size(); ++e) {
      for (std::size_t c = 0; c < _capture.events[e].calls.size(); ++c) {
        if (_capture.events[e].calls[c].row->name == service) return {e, c};
      }
    }
    ADD_FAILURE() << "no call of " << service;
    return {0, 0};
  }

  // The capture with event `e`'s calls replaced by `calls`, re-written.
  std::string WithCalls(std::size_t e, std::vector<CaptureCall> const& calls) const {
    std::string text;
    CaptureEvent const& event = _capture.events[e];
    std::string line = _lines[event.line - 1];
    std::size_t const start = line.find("\"calls\":[") + 9;
    std::size_t const end = line.find("],\"result\":");
    std::string written;
    for (CaptureCall const& call : calls) written += (written.empty() ? "" : ",") + CaptureCallText(call, true);
    line = line.substr(0, start) + written + line.substr(end);
    for (std::size_t i = 0; i < _lines.size(); ++i) text += (i + 1 == event.line ? line : _lines[i]) + "\n";
    return text;
  }

  // The one line the replay stops with.
  std::string PartingOf(std::string const& text) const {
    try {
      static_cast<void>(ReplayCaptureText(text, ReplayOptions{}));
    } catch (CaptureMismatch const& error) {
      std::string line = error.Describe("capture.jsonl");
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
      return line;
    }
    ADD_FAILURE() << "the tampered capture replayed to its end";
    return std::string();
  }

  static std::string At(CaptureEvent const& event, std::size_t call) {
    return "tolvarin-replay: capture.jsonl:" + std::to_string(event.line) +
           ": error: the agent parted from the capture at event " + std::to_string(event.number) + " (" +
           CaptureOperationName(event.operation) + "), call " + std::to_string(call) + ": ";
  }

  std::string _text;
  std::vector<std::string> _lines;
  Capture _capture;
};

// An output changed: the agent passes it on to its next call, which the
// capture recorded with the output as it was.
TEST_F(TamperedCaptureTest, AChangedOutputStopsAtTheCallThatPassesItOn) {
  auto const [e, c] = Find("GetPositionSnapToGrid(pointers)");
  std::vector<CaptureCall> calls = _capture.events[e].calls;
  ASSERT_LT(c + 1, calls.size());
  ASSERT_EQ(calls[c + 1].row->name, "ConvertCoordinatesFromActiveViewToActiveSheet");
  calls[c].out[1].number += 1.0;
  CaptureCall asked = calls[c + 1];
  asked.in[0].number += 1.0;
  EXPECT_EQ(PartingOf(WithCalls(e, calls)), At(_capture.events[e], c + 2) + "the agent asked " +
                                                CaptureCallText(asked, false) + ", the capture recorded " +
                                                CaptureCallText(calls[c + 1], false));
}

TEST_F(TamperedCaptureTest, ARemovedCallStopsWhereTheAgentAsksForIt) {
  auto const [e, c] = Find("GetSnapGrid");
  std::vector<CaptureCall> calls = _capture.events[e].calls;
  CaptureCall const removed = calls[c];
  calls.erase(calls.begin() + static_cast<std::ptrdiff_t>(c));
  std::string const line = PartingOf(WithCalls(e, calls));
  EXPECT_EQ(line.rfind(At(_capture.events[e], c + 1) + "the agent asked GetSnapGrid", 0), 0u) << line;
}

TEST_F(TamperedCaptureTest, ARenamedServiceStopsAtItsCall) {
  auto const [e, c] = Find("ConvertCoordinatesFromActiveSheetToActiveView");
  std::vector<CaptureCall> calls = _capture.events[e].calls;
  CaptureCall const original = calls[c];
  calls[c].row = FindHostService("ConvertCoordinatesFromActiveViewToActiveSheet");
  std::string const line = PartingOf(WithCalls(e, calls));
  EXPECT_EQ(
      line.rfind(At(_capture.events[e], c + 1) + "the agent asked ConvertCoordinatesFromActiveSheetToActiveView", 0),
      0u)
      << line;
  EXPECT_NE(line.find(CaptureCallText(calls[c], false)), std::string::npos) << line;
}

// More calls than the capture holds for an event: a capture whose last
// event lost its calls.
TEST_F(TamperedCaptureTest, AnEventWithFewerRecordedCallsStopsAtTheFirstExtraCall) {
  auto const [e, c] = Find("ModifyPoint");
  std::vector<CaptureCall> calls = _capture.events[e].calls;
  calls.resize(c);
  std::string const line = PartingOf(WithCalls(e, calls));
  EXPECT_EQ(line.rfind(At(_capture.events[e], c + 1) + "the agent asked {\"service\":\"ModifyPoint\"", 0), 0u) << line;
  EXPECT_NE(line.find("}, the capture recorded nothing more"), std::string::npos) << line;
}

// A host that makes the next event object where it released the last one
// names both by one id; each is replayed with its own position.
TEST_F(TamperedCaptureTest, AnIdReusedForTheNextEventObjectReplaysBoth) {
  std::vector<std::pair<std::size_t, std::uint32_t>> sent;  // event index, object id
  for (std::size_t e = 0; e < _capture.events.size(); ++e) {
    for (CaptureCall const& call : _capture.events[e].calls) {
      if (call.row->name == "SendObject" && call.out[0].kind == CaptureValue::Kind::Object) {
        sent.emplace_back(e, call.out[0].object);
      }
    }
  }
  ASSERT_GE(sent.size(), 2u);
  auto const [first, reused] = sent[0];
  auto const [second, renamed] = sent[1];
  ASSERT_NE(first, second);
  // The second event's object takes the first one's id, as a host that
  // reused its address would have the capture name it.
  std::vector<std::string> lines = _lines;
  std::string& line = lines[_capture.events[second].line - 1];
  std::string const from = "{\"object\":" + std::to_string(renamed) + "}";
  std::string const to = "{\"object\":" + std::to_string(reused) + "}";
  for (std::size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + to.size())) {
    line.replace(at, from.size(), to);
  }
  std::string text;
  for (std::string const& kept : lines) text += kept + "\n";
  EXPECT_NO_THROW(static_cast<void>(ReplayCaptureText(text, ReplayOptions{})));
  EXPECT_EQ(ReplayCaptureText(text, ReplayOptions{}).trace, ReplayCaptureText(_text, ReplayOptions{}).trace);
}

// A flight recorder keeps the last calls, which may begin inside an agent
// whose construction it lost: the replay starts at the construction it
// kept, the file's own numbering of the objects matched to the replay's.
TEST_F(TamperedCaptureTest, AFlightRecordersCaptureReplaysFromTheConstructionItKept) {
  // Two gestures, one agent after the other.
  Json scenario = Json::parse(ExampleText("demo"));
  Json const script = scenario["script"];
  for (Json const& step : script) scenario["script"].push_back(step);
  std::string whole;
  ReplayOptions options;
  options.capture = &whole;
  ReplayOutput const played = ReplayScenarioText(scenario.dump(), options);
  std::vector<std::string> const lines = replay_test::Lines(whole);
  Capture const all = ParseCapture(whole);
  std::size_t second = 0;
  for (std::size_t i = 1; i < all.events.size(); ++i) {
    if (all.events[i].operation == CaptureOperation::Construct) second = i;
  }
  ASSERT_GT(second, 2u);
  // The ring kept the first agent's last two calls and all of the second's.
  std::size_t const first = second - 2;
  std::string ring = "{\"format\":\"tolvarin-capture\",\"version\":" + std::to_string(all.version) +
                     ",\"kept\":" + std::to_string(all.events.size() - first) +
                     ",\"recorded\":" + std::to_string(all.recorded) + "}\n";
  for (std::size_t i = first; i < all.events.size(); ++i) ring += lines[all.events[i].line - 1] + "\n";
  ReplayOutput const replayed = ReplayCaptureText(ring, ReplayOptions{});
  EXPECT_EQ(replayed.steps, ReplayCaptureText(_text, ReplayOptions{}).steps);
  EXPECT_EQ(replayed.steps * 2, played.steps);
}

// The dialog engine may hand the agent a path with no notification after
// it (the capture ends there): that path is a step of its own.
TEST_F(TamperedCaptureTest, APathWithoutItsNotificationIsAStepOfItsOwn) {
  std::size_t path = 0;
  while (path < _capture.events.size() && _capture.events[path].operation != CaptureOperation::PrecheckPath) ++path;
  ASSERT_LT(path, _capture.events.size());
  std::string text = "{\"format\":\"tolvarin-capture\",\"version\":" + std::to_string(_capture.version) +
                     ",\"kept\":" + std::to_string(path + 1) + ",\"recorded\":" + std::to_string(path + 1) + "}\n";
  for (std::size_t e = 0; e <= path; ++e) text += _lines[_capture.events[e].line - 1] + "\n";
  ReplayOutput const replayed = ReplayCaptureText(text, ReplayOptions{});
  std::vector<TraceValue> const lines = ReadTrace(replayed.trace);
  ASSERT_EQ(lines.size(), path + 2) << "each event a step, and the agent destroyed at the end";
  EXPECT_EQ(lines[path].Find("op")->text, "precheckPath");
  EXPECT_EQ(lines[path].Find("result")->Find("precheckPath")->text, "the path");
  EXPECT_EQ(lines[path + 1].Find("implicit")->kind, TraceValue::Kind::True);
}

// A host's preview may hand back another orthogonal path than the
// simulated one would (a host that keeps no points hands back none): the
// replay hands back the capture's.
TEST_F(TamperedCaptureTest, ThePreviewsPathIsTheCapturesAsRecorded) {
  auto const [e, c] = Find("GetPointsForOrthoMode");
  ASSERT_EQ(_capture.events[e].operation, CaptureOperation::GetPointsForOrthoMode);
  std::vector<CaptureCall> calls = _capture.events[e].calls;
  calls[c].out[0].list.clear();
  calls.resize(c + 1);  // no point to bring to the sheet after it
  std::string text = WithCalls(e, calls);
  // The operation hands back the same list.
  std::size_t const result = text.find(",\"result\":[[", text.find("\"operation\":\"GetPointsForOrthoMode\""));
  ASSERT_NE(result, std::string::npos);
  text.replace(result, text.find("]]}", result) + 3 - result, ",\"result\":[[]]}");
  ReplayOutput const replayed = ReplayCaptureText(text, ReplayOptions{});
  std::vector<TraceValue> const lines = ReadTrace(replayed.trace);
  bool found = false;
  for (TraceValue const& line : lines) {
    if (line.Find("op")->text != "getPointsForOrthoMode") continue;
    found = true;
    EXPECT_TRUE(line.Find("result")->Find("points")->items.empty()) << DumpTraceJson(line);
  }
  EXPECT_TRUE(found);
}

// A host may make the new preview of a reset where it released the old one,
// which the capture then names by the old id; the replay's preview is
// matched to it all the same.
TEST_F(TamperedCaptureTest, ANewPreviewAtTheOldOnesIdReplays) {
  std::string const text = RoundTripThroughCapture(ExampleText("schematic-route-origin"), ReplayOptions{}).capture;
  Capture const capture = ParseCapture(text);
  std::vector<std::uint32_t> previews;
  std::size_t reset = 0;
  for (std::size_t e = 0; e < capture.events.size(); ++e) {
    for (CaptureCall const& call : capture.events[e].calls) {
      if (call.row->name != "QORPolylinePreviewWrapper::new") continue;
      previews.push_back(call.out[0].object);
      if (capture.events[e].operation == CaptureOperation::ResetAgent) reset = e;
    }
  }
  ASSERT_EQ(previews.size(), 2u);
  ASSERT_GT(reset, 0u);
  // From the reset's new preview on, the new preview goes by the old one's id.
  std::vector<std::string> lines = replay_test::Lines(text);
  std::string const from = "{\"object\":" + std::to_string(previews[1]) + "}";
  std::string const to = "{\"object\":" + std::to_string(previews[0]) + "}";
  for (std::size_t i = capture.events[reset].line - 1; i < lines.size(); ++i) {
    for (std::size_t at = lines[i].find(from); at != std::string::npos; at = lines[i].find(from, at + to.size())) {
      lines[i].replace(at, from.size(), to);
    }
  }
  std::string reused;
  for (std::string const& line : lines) reused += line + "\n";
  EXPECT_NO_THROW(static_cast<void>(ReplayCaptureText(reused, ReplayOptions{})));
}

// What cannot be replayed is refused before anything runs: a flight
// recorder's capture that lost the agent's construction.
TEST_F(TamperedCaptureTest, ACaptureWithoutTheConstructionIsRefused) {
  std::string text = "{\"format\":\"tolvarin-capture\",\"version\":" + std::to_string(_capture.version) +
                     ",\"kept\":" + std::to_string(_capture.kept - 1) +
                     ",\"recorded\":" + std::to_string(_capture.recorded) + "}\n";
  for (std::size_t i = 2; i < _lines.size(); ++i) text += _lines[i] + "\n";
  try {
    static_cast<void>(ReplayCaptureText(text, ReplayOptions{}));
    FAIL() << "replayed";
  } catch (ScenarioError const& error) {
    EXPECT_EQ(error.Describe("ring.jsonl")
                  .rfind("tolvarin-replay: ring.jsonl:2:1: error: this capture cannot be replayed: it holds no "
                         "construction of an agent",
                         0),
              0u)
        << error.Describe("ring.jsonl");
  }
}

}  // namespace
}  // namespace replay
