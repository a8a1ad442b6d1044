// The capture: what an agent records of its public calls and of the host's
// answers inside them, the flight recorder's ring, attaching and detaching,
// and the JSON Lines it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "QORAgentScenes.h"
#include "QORGestures.h"
#include "QORHostError.h"
#include "QORLinkAgentCapture.h"
#include "QORLinkScenes.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

namespace {

using Lines = std::vector<std::string>;

// A file of the test's own: tests run in parallel, and more than one build's
// suite at once.
std::string TemporaryPath(std::string const& name) {
  ::testing::TestInfo const* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string unique = std::string(test->test_suite_name()) + "." + test->name() + "." + name;
  for (char& c : unique) {
    if (c == '/') c = '_';
  }
  return ::testing::TempDir() + "tolvarin-" + std::to_string(std::random_device{}()) + "-" + unique;
}

// The capture's file, line by line.
Lines Written(QORLinkAgentCapture const& capture) {
  std::string const path = TemporaryPath("capture.jsonl");
  EXPECT_EQ(capture.WriteJsonLines(path.c_str()), S_OK);
  std::ifstream in(path);
  Lines lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::remove(path.c_str());
  return lines;
}

bool Has(std::string const& line, std::string const& part) { return line.find(part) != std::string::npos; }

class LinkAgentCaptureTest : public QORHostTest {};

// An agent made under a Recording records its construction first and every
// public call after it, each with the host calls it made and their answers,
// in order; its destruction is the last line.
TEST_F(LinkAgentCaptureTest, ARecordedGestureKeepsEveryCallWithTheHostsAnswersInOrder) {
  MakeSchematicWindowCurrent();
  Host().viewPositionX = 12.5f;
  Host().viewPositionY = -3.25f;
  Host().settings.snapToGrid = 1;
  QORLinkAgentCapture capture;
  {
    QORLinkAgent_var agent;
    {
      QORLinkAgentCapture::Recording const recording(capture);
      agent = MakeAgent();
    }
    agent->SetOrigin(10.0f, 20.0f, 0, 0, NULL_var, 1);
    agent->DecodeNotification(MakeCommand().GetPointer(), MakeIndicationNotification(31.0, 47.0).GetPointer());
    static_cast<void>(agent->GetLastPointOfRubberBand());
  }
  Lines const lines = Written(capture);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_TRUE(Has(lines[0], "\"format\":\"tolvarin-capture\",\"version\":2,\"kept\":5,\"recorded\":5")) << lines[0];
  EXPECT_TRUE(Has(lines[1], "\"event\":1,\"agent\":1,\"operation\":\"Construct\"")) << lines[1];
  // The view position as the host gave it becomes the agent's offset.
  EXPECT_TRUE(Has(lines[1], "{\"service\":\"GetViewPosition\",\"in\":[null],\"out\":[12.5,-3.25],\"status\":0}"))
      << lines[1];
  EXPECT_TRUE(Has(lines[2], "\"operation\":\"SetOriginAtPoint\",\"arguments\":[10,20,0,0,null,1]")) << lines[2];
  EXPECT_TRUE(Has(lines[3], "\"operation\":\"DecodeNotification\"")) << lines[3];
  EXPECT_TRUE(Has(lines[3], "{\"service\":\"GetSnapGrid\",\"in\":[],\"out\":[1],\"status\":0}")) << lines[3];
  // The indication's class, as the agent asked for it.
  EXPECT_TRUE(Has(lines[3], "\"service\":\"SendObject\",\"in\":[{\"object\":")) << lines[3];
  EXPECT_TRUE(Has(lines[3], "\"QOR2DIndication\"]")) << lines[3];
  EXPECT_TRUE(Has(lines[4], "\"operation\":\"GetLastPointOfRubberBand\",\"arguments\":[],\"calls\":[],\"result\":["))
      << lines[4];
  EXPECT_TRUE(Has(lines[5], "\"operation\":\"Destroy\"")) << lines[5];
}

// A failure the host answers is recorded as answered: its status and the
// outputs as the host left them.
TEST_F(LinkAgentCaptureTest, AFailingAnswerIsRecordedWithItsStatusAndWhatTheHostLeft) {
  MakeSchematicWindowCurrent();
  QORLinkAgentCapture capture;
  QORLinkAgent_var agent = MakeAgent();
  capture.Attach(*agent);
  QORSimFaults::AnswerCall("GetSnapGrid", 1, QORSimFaults::Mode::Once, E_FAIL, {1});
  agent->DecodeNotification(MakeCommand().GetPointer(), MakeIndicationNotification(5.0, 6.0).GetPointer());
  Lines const lines = Written(capture);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(Has(lines[1], "{\"service\":\"GetSnapGrid\",\"in\":[],\"out\":[1],\"status\":-2147467259}")) << lines[1];
  capture.Detach(*agent);
}

// One object seen through different interfaces has one id: the port given
// as the origin and the port the agent later asks for its diagram port.
TEST_F(LinkAgentCaptureTest, AnObjectKeepsItsIdAcrossItsInterfaces) {
  MakeSchematicWindowCurrent();
  QORHandle<QORSimSchPort> const port = MakeSchematicPort({40, 50}, {0, 1});
  QORLinkAgentCapture capture;
  QORLinkAgent_var agent = MakeAgent();
  capture.Attach(*agent);
  agent->SetOrigin(40.0f, 50.0f, 0, 0, port, 1);
  Lines const lines = Written(capture);
  ASSERT_EQ(lines.size(), 2u);
  // The agent is object 1, the port 2.
  EXPECT_TRUE(Has(lines[1], "\"arguments\":[40,50,0,0,{\"object\":2},1]")) << lines[1];
  EXPECT_TRUE(Has(lines[1], "{\"service\":\"GetDifPort\",\"in\":[{\"object\":2}]")) << lines[1];
  capture.Detach(*agent);
}

// The flight recorder keeps the last N calls, oldest first, and counts the
// ones it let go.
TEST_F(LinkAgentCaptureTest, TheRingKeepsTheLastCallsOldestFirst) {
  MakeSchematicWindowCurrent();
  QORLinkAgentCapture capture(3);
  QORLinkAgent_var agent = MakeAgent();
  capture.Attach(*agent);
  for (int i = 1; i <= 5; ++i) agent->ModifyLastPointOfRubberBand(QORMathPoint2D(i, 0.5));
  EXPECT_EQ(capture.KeptEvents(), 3u);
  EXPECT_EQ(capture.RecordedEvents(), 5u);
  Lines const lines = Written(capture);
  ASSERT_EQ(lines.size(), 4u);
  for (std::size_t kept = 0; kept < 3; ++kept) {
    std::string const expected = "\"event\":" + std::to_string(kept + 3) + ",";
    EXPECT_TRUE(Has(lines[kept + 1], expected)) << lines[kept + 1];
    EXPECT_TRUE(Has(lines[kept + 1], "\"arguments\":[" + std::to_string(kept + 3) + ",0.5]")) << lines[kept + 1];
  }
  capture.Clear();
  EXPECT_EQ(capture.KeptEvents(), 0u);
  EXPECT_EQ(Written(capture).size(), 1u);
  capture.Detach(*agent);
}

// A schematic port whose diagram port the host cannot give without raising
// its error.
class RaisingPort : public QORSimSchPort {
 public:
  HRESULT GetDifPort(QORIDifPort** /*port*/) override { throw QORHostError("no diagram port"); }
};

// The host's error raised through a call is recorded on the call and on the
// operation it came out of; the record goes on with the next call.
TEST_F(LinkAgentCaptureTest, AHostErrorRaisedThroughACallIsRecordedOnItAndOnTheOperation) {
  MakeSchematicWindowCurrent();
  QORHandle<RaisingPort> const port = QORMake<RaisingPort>();
  QORLinkAgentCapture capture;
  QORLinkAgent_var agent = MakeAgent();
  capture.Attach(*agent);
  EXPECT_THROW(agent->SetOrigin(1.0f, 2.0f, 0, 0, port, 1), QORHostError);
  agent->ModifyLastPointOfRubberBand(QORMathPoint2D(3, 4));
  Lines const lines = Written(capture);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(Has(lines[1], "{\"service\":\"GetDifPort\",\"in\":[{\"object\":2}],\"out\":[],\"raised\":true}"))
      << lines[1];
  EXPECT_TRUE(Has(lines[1], "],\"raised\":true}")) << lines[1];
  EXPECT_FALSE(Has(lines[2], "raised")) << lines[2];
  capture.Detach(*agent);
}

// A capture that goes before its agent leaves it recording nothing; a
// detached agent records nothing more.
TEST_F(LinkAgentCaptureTest, DetachingOrDestroyingTheCaptureStopsTheRecord) {
  MakeSchematicWindowCurrent();
  QORLinkAgent_var agent = MakeAgent();
  {
    auto capture = std::make_unique<QORLinkAgentCapture>();
    capture->Attach(*agent);
    agent->ModifyLastPointOfRubberBand(QORMathPoint2D(1, 2));
    capture->Detach(*agent);
    agent->ModifyLastPointOfRubberBand(QORMathPoint2D(3, 4));
    EXPECT_EQ(capture->RecordedEvents(), 1u);
    capture->Attach(*agent);
  }
  // The capture is gone: the agent goes on without it.
  agent->ModifyLastPointOfRubberBand(QORMathPoint2D(5, 6));
  QORLinkAgentCapture other;
  other.Attach(*agent);
  QORLinkAgentCapture third;
  third.Attach(*agent);  // moves the agent
  agent->ModifyLastPointOfRubberBand(QORMathPoint2D(7, 8));
  EXPECT_EQ(other.RecordedEvents(), 0u);
  EXPECT_EQ(third.RecordedEvents(), 1u);
  third.Detach(*agent);
}

// Recording changes nothing the agent does: the same gesture gives the same
// preview with a capture as without.
TEST_F(LinkAgentCaptureTest, RecordingChangesNothingTheAgentDoes) {
  auto const play = [](QORLinkAgentCapture* capture) {
    QORSimHost::Reset();
    MakeSchematicWindowCurrent();
    Host().settings.snapToGrid = 1;
    QORHandle<QORSimSchPort> const origin = MakeSchematicPort({10, 10}, {1, 0}, 2);
    QORLinkGesture gesture;
    if (capture != nullptr) capture->Attach(gesture.Agent());
    gesture.Agent().SetOrigin(10.0f, 10.0f, 0, 0, origin, 1);
    gesture.MoveTo(47.3, 81.9);
    gesture.MoveOver(origin, 12.0, 9.0);
    gesture.MoveTo(-20.6, 33.1);
    std::vector<QORPreviewPoint> preview = gesture.Preview();
    if (capture != nullptr) capture->Detach(gesture.Agent());
    return preview;
  };
  std::vector<QORPreviewPoint> const without = play(nullptr);
  QORLinkAgentCapture capture;
  std::vector<QORPreviewPoint> const with = play(&capture);
  EXPECT_EQ(with, without);
  EXPECT_GE(capture.RecordedEvents(), 4u);
}

}  // namespace

namespace {

// Every gesture recorded whole, once as the host answers and once with the
// host raising its error from the third view conversion on: each capture is
// its header and one line per recorded call. With TOLVARIN_CAPTURE_SAMPLES
// set to a folder, the captures are left there for the schema's check
// (CTest capture_schema).
class LinkAgentCaptureSamplesTest : public QORHostTestWithParam<QORGesture> {};

TEST_P(LinkAgentCaptureSamplesTest, EveryGestureWritesAWholeCapture) {
  QORGesture const& gesture = GetParam();
  char const* const folder = std::getenv("TOLVARIN_CAPTURE_SAMPLES");
  for (bool const raising : {false, true}) {
    QORSimHost::Reset();
    QORLinkAgentCapture capture;
    {
      QORLinkAgentCapture::Recording const recording(capture);
      QORGestureRun run([raising] {
        if (raising)
          QORSimFaults::RaiseCall("ConvertCoordinatesFromActiveSheetToActiveView", 3, QORSimFaults::Mode::FromThenOn);
      });
      gesture.play(run);
      run.End();
    }
    QORSimHost::Reset();
    if (capture.RecordedEvents() == 0) continue;  // a gesture of the services alone makes no agent
    std::string const name = std::string(gesture.name) + (raising ? "-raising" : "") + ".jsonl";
    std::string const path = folder != nullptr ? std::string(folder) + "/" + name : TemporaryPath(name);
    ASSERT_EQ(capture.WriteJsonLines(path.c_str()), S_OK) << path;
    std::ifstream in(path);
    Lines lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (folder == nullptr) std::remove(path.c_str());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.size(), capture.RecordedEvents() + 1) << name;
    EXPECT_TRUE(Has(lines[0], "\"recorded\":" + std::to_string(capture.RecordedEvents()) + "}")) << lines[0];
    ASSERT_GT(lines.size(), 1u) << name;
    EXPECT_TRUE(Has(lines[1], "\"operation\":\"Construct\"")) << name << ": " << lines[1];
  }
}

std::string SampleName(::testing::TestParamInfo<QORGesture> const& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(EveryGesture, LinkAgentCaptureSamplesTest, ::testing::ValuesIn(QORGestures()), SampleName);

}  // namespace

namespace {

// A construction through which the host raises its error leaves no agent:
// the capture keeps the construction's line and lets go of the agent, so
// that the capture's own end touches nothing of it.
TEST_F(LinkAgentCaptureTest, AConstructionTheHostsErrorEndsLeavesTheCaptureNothingToLetGo) {
  MakeSchematicWindowCurrent();
  auto capture = std::make_unique<QORLinkAgentCapture>();
  {
    QORLinkAgentCapture::Recording const recording(*capture);
    QORSimFaults::RaiseCall("GetViewPosition", 1);
    EXPECT_THROW(static_cast<void>(MakeAgent()), QORHostError);
  }
  Lines const lines = Written(*capture);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(Has(lines[1], "{\"service\":\"GetViewPosition\",\"in\":[null],\"out\":[],\"raised\":true}")) << lines[1];
  EXPECT_TRUE(Has(lines[1], "\"raised\":true}")) << lines[1];
  capture.reset();  // under the sanitizers: no write into the agent that never was
}

}  // namespace

namespace {

// The services a capture's lines name, in the order written.
std::vector<std::string> CapturedServices(std::string const& text) {
  std::vector<std::string> services;
  std::string const key = "{\"service\":\"";
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    std::size_t const start = at + key.size();
    services.push_back(text.substr(start, text.find('"', start) - start));
  }
  return services;
}

bool Uncounted(std::string const& service) {
  std::vector<std::string> const& uncounted = QORUncountedServices();
  return std::find(uncounted.begin(), uncounted.end(), service) != uncounted.end();
}

// Every gesture recorded whole: each host call the simulated host saw from
// the gesture's start to the agent's end is in the capture, in the order it
// was made, and the capture holds no call the host did not see. The host's
// journal gives the order (QueryInterface, which it does not journal, is
// held to its count). A host call the agent made without its wrapper is in
// the journal and not in the capture: this test names it.
class LinkAgentCaptureCompletenessTest : public QORHostTestWithParam<QORGesture> {};

TEST_P(LinkAgentCaptureCompletenessTest, TheCaptureHoldsEveryCallTheHostSawInOrder) {
  QORGesture const& gesture = GetParam();
  QORSimHost::Reset();
  QORLinkAgentCapture capture;
  std::vector<std::string> journaled;
  long queries = 0;
  {
    QORLinkAgentCapture::Recording const recording(capture);
    QORGestureRun run([] {
      QORSimJournal::Clear();
      QORSimJournal::Enable(true);
      QORSimFaults::StartCounting();
    });
    gesture.play(run);
    run.End();
    EXPECT_TRUE(run.Violations().empty()) << ::testing::PrintToString(run.Violations());
    for (QORSimJournalEntry const& entry : QORSimJournal::Entries()) journaled.push_back(entry.service);
    queries = QORSimFaults::CallCount("QueryInterface");
    QORSimJournal::Enable(false);
  }
  QORSimHost::Reset();
  if (capture.RecordedEvents() == 0) return;  // the services alone: no agent, nothing recorded
  std::string text;
  ASSERT_EQ(capture.WriteJsonLines([](char const* piece, std::size_t size,
                                      void* out) { static_cast<std::string*>(out)->append(piece, size); },
                                   &text),
            S_OK);
  std::vector<std::string> recorded;
  long recordedQueries = 0;
  for (std::string const& service : CapturedServices(text)) {
    if (service == "QueryInterface") {
      ++recordedQueries;
    } else if (!Uncounted(service)) {
      recorded.push_back(service);
    }
  }
  ASSERT_FALSE(recorded.empty());
  std::size_t same = 0;
  while (same < recorded.size() && same < journaled.size() && recorded[same] == journaled[same]) ++same;
  if (same < recorded.size() || same < journaled.size()) {
    auto const around = [same](std::vector<std::string> const& calls) {
      std::string shown;
      for (std::size_t i = same > 3 ? same - 3 : 0; i < calls.size() && i < same + 4; ++i) {
        shown += (i == same ? " [" : " ") + calls[i] + (i == same ? "]" : "");
      }
      return shown;
    };
    ADD_FAILURE() << "call " << same + 1 << " differs; the host saw:" << around(journaled)
                  << "\nthe capture holds:" << around(recorded);
  }
  EXPECT_EQ(recordedQueries, queries) << "the QueryInterface calls the capture holds";
}

INSTANTIATE_TEST_SUITE_P(EveryGesture, LinkAgentCaptureCompletenessTest, ::testing::ValuesIn(QORGestures()),
                         SampleName);

}  // namespace

namespace {

// The construction's line holds every argument, the behaviour bits exactly
// (a double holds neither half's loss): a replay makes the same agent. An
// empty text is one empty string, a text that fills its last record whole
// (eight characters) is itself.
TEST_F(LinkAgentCaptureTest, TheConstructionKeepsItsArgumentsAndTheEventItsResult) {
  MakeSchematicWindowCurrent();
  QORLinkAgentCapture capture;
  {
    QORLinkAgent_var agent;
    {
      QORLinkAgentCapture::Recording const recording(capture);
      agent = QORMake<QORRFLPLMLinkAgentObject>("", "Link\"Agt", nullptr, 0xFEDCBA9876543211ULL);
    }
    void* const decoded =
        agent->DecodeNotification(MakeCommand().GetPointer(), MakeIndicationNotification(3.5, 4.25).GetPointer());
    EXPECT_NE(decoded, nullptr);
  }
  Lines const lines = Written(capture);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(Has(lines[1],
                  "\"operation\":\"Construct\",\"arguments\":[\"\",\"Link\\\"Agt\",null,"
                  "4275878552,1985229329],"))
      << lines[1];
  // What the base agent's decode gave is what the event gives back.
  std::string const& event = lines[2];
  std::size_t const last = event.rfind("{\"service\":\"DecodeNotification\"");
  ASSERT_NE(last, std::string::npos) << event;
  std::size_t const out = event.find("\"out\":[", last) + 7;
  std::string const given = event.substr(out, event.find(']', out) - out);
  EXPECT_TRUE(Has(event, "\"result\":[" + given + "]")) << event;
  EXPECT_NE(given, "null");
}

// A flight recorder's file numbers the objects it names from 1, whatever
// came before it, and as many as the kept calls name: the recorder keeps no
// table that a long session's objects would grow.
TEST_F(LinkAgentCaptureTest, AFlightRecordersFileNumbersItsOwnObjectsFromOne) {
  MakeSchematicWindowCurrent();
  QORLinkAgentCapture capture(2);
  QORLinkAgent_var agent = MakeAgent();
  capture.Attach(*agent);
  QORHandle<QORCommand> const command = MakeCommand();
  // Each event its own notification and indication, kept alive so that no
  // address comes back: new objects every event.
  std::vector<QORHandle<QORNotification>> notifications;
  for (int i = 0; i < 40; ++i) {
    notifications.push_back(MakeIndicationNotification(1.5 * i, 2.0));
    agent->DecodeNotification(command.GetPointer(), notifications.back().GetPointer());
  }
  Lines const lines = Written(capture);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(Has(lines[1],
                  "\"event\":39,\"agent\":1,\"operation\":\"DecodeNotification\",\"arguments\":"
                  "[{\"object\":2},{\"object\":3}]"))
      << lines[1];
  // The same agent and command in the next line, by the same ids.
  EXPECT_TRUE(Has(lines[2],
                  "\"event\":40,\"agent\":1,\"operation\":\"DecodeNotification\",\"arguments\":"
                  "[{\"object\":2},"))
      << lines[2];
  int highest = 0;
  for (std::string const& line : lines) {
    std::string const key = "{\"object\":";
    for (std::size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1)) {
      highest = std::max(highest, std::stoi(line.substr(at + key.size())));
    }
  }
  EXPECT_LE(highest, 20) << "ids beyond what two lines can name";
  capture.Detach(*agent);
}

}  // namespace

namespace {

// The calls the simulated host cannot count (the published headers define
// them) are in the captures too: between them the gestures record each, and
// each indication, intersection or mouse event the agent reads right after
// the SendObject that gave it, its class asked for just before.
class LinkAgentCaptureUncountedTest : public QORHostTest {};

TEST_F(LinkAgentCaptureUncountedTest, TheGesturesRecordEveryCallTheHostCannotCount) {
  std::set<std::string> recorded;
  for (QORGesture const& gesture : QORGestures()) {
    QORSimHost::Reset();
    QORLinkAgentCapture capture;
    {
      QORLinkAgentCapture::Recording const recording(capture);
      QORGestureRun run(nullptr);
      gesture.play(run);
      run.End();
    }
    QORSimHost::Reset();
    std::string text;
    ASSERT_EQ(capture.WriteJsonLines([](char const* piece, std::size_t size,
                                        void* out) { static_cast<std::string*>(out)->append(piece, size); },
                                     &text),
              S_OK);
    std::vector<std::string> const services = CapturedServices(text);
    recorded.insert(services.begin(), services.end());
    for (std::size_t i = 0; i < services.size(); ++i) {
      bool const eventRead = services[i] == "QOR2DIndication::GetPoint" ||
                             services[i] == "QORGraphicElementIntersection::GetPoint" ||
                             services[i] == "QORMouseEvent::GetPosition";
      if (!eventRead) continue;
      ASSERT_GE(i, 2u) << gesture.name;
      EXPECT_EQ(services[i - 1], "SendObject") << gesture.name << ": call " << i + 1;
      EXPECT_EQ(services[i - 2], "ClassName") << gesture.name << ": call " << i + 1;
    }
  }
  for (std::string const& service : QORUncountedServices()) EXPECT_EQ(recorded.count(service), 1u) << service;
}

}  // namespace
