// The capture's reader: what the agent's recorder writes reads back value for
// value, and every line the format refuses is refused with one line naming
// the line and column, never a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Capture.h"
#include "QORTestFixture.h"
#include "Replay.h"
#include "ReplayTestSupport.h"
#include "ScenarioError.h"

namespace replay {
namespace {

constexpr char kHeader[] = R"({"format":"tolvarin-capture","version":1,"kept":1,"recorded":1})"
                           "\n";

std::string OneEvent(std::string const& line) { return kHeader + line + "\n"; }

// Copies out the double's bytes so that a comparison sees the sign of zero: -0.0 == 0.0 holds for
// doubles, but their bits differ.
std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

class CaptureReaderTest : public QORHostTest {};

TEST_F(CaptureReaderTest, ReadsEveryKindOfValueAsWritten) {
  // The raw strings join into one line with no break between them, as an event must stand on a
  // single line.
  Capture const capture = ParseCapture(OneEvent(
      R"({"event":1,"agent":1,"operation":"DecodeNotification","arguments":[{"object":7},null],)"
      R"("calls":[{"service":"SendObject","in":[{"object":7},null,"QOR2D\u0049ndication"],"out":[{"object":9}]},)"
      R"({"service":"GetCoordinates","in":[{"object":3}],"out":[[1.5,-0,"NaN","-Infinity",2e-3,"cut"]],"status":-2147467259},)"
      R"({"service":"GetSnapGrid","in":[],"out":[],"raised":true}],"result":[],"raised":true})"));
  EXPECT_EQ(capture.version, 1);
  // Sizes are asserted before the lists are indexed, so that a short list ends the test here
  // instead of being read past its end.
  ASSERT_EQ(capture.events.size(), 1u);
  CaptureEvent const& event = capture.events[0];
  EXPECT_EQ(event.operation, CaptureOperation::DecodeNotification);
  EXPECT_TRUE(event.raised);
  EXPECT_EQ(event.line, 2u);
  ASSERT_EQ(event.arguments.size(), 2u);
  EXPECT_EQ(event.arguments[0], CaptureValue::ObjectOf(7));
  EXPECT_EQ(event.arguments[1].kind, CaptureValue::Kind::Null);
  ASSERT_EQ(event.calls.size(), 3u);
  EXPECT_EQ(event.calls[0].row->name, "SendObject");
  EXPECT_EQ(event.calls[0].in[2].text, "QOR2DIndication");
  CaptureValue const& list = event.calls[1].out[0];
  ASSERT_EQ(list.kind, CaptureValue::Kind::List);
  // The closing "cut" is a mark and not an item: six entries are written, five end up in the list
  // and the flag is set.
  EXPECT_TRUE(list.cut);
  ASSERT_EQ(list.list.size(), 5u);
  // Compared by bits, since a plain comparison would also accept a zero that had lost its sign.
  EXPECT_EQ(Bits(list.list[1].number), Bits(-0.0)) << "-0 keeps its sign";
  EXPECT_TRUE(std::isnan(list.list[2].number));
  // An infinity equals itself, so plain equality will do here, while the NaN above needs isnan
  // because it equals nothing.
  EXPECT_EQ(list.list[3].number, -INFINITY);
  EXPECT_EQ(Bits(list.list[4].number), Bits(0.002));
  EXPECT_EQ(event.calls[1].status, -2147467259);
  // This call has neither outputs nor a status and is still accepted because it raised. The same
  // service without "raised" is refused for its missing status in the StatusMissing case below.
  EXPECT_TRUE(event.calls[2].raised);
  // Written back as the recorder writes them.
  EXPECT_EQ(CaptureValueText(list), R"([1.5,-0,"NaN","-Infinity",0.002,"cut"])");
  // With false as the second argument the text stops after the inputs: the call's output, object
  // 9, is left out. The escaped letter comes back as a plain I.
  EXPECT_EQ(CaptureCallText(event.calls[0], false),
            R"({"service":"SendObject","in":[{"object":7},null,"QOR2DIndication"]})");
}

// Seventeen digits read back as the same double, the largest and smallest
// among them.
TEST_F(CaptureReaderTest, NumbersReadBackBitForBit) {
  // 0.1 and 1/3 have no exact binary form, so too few digits would show. The last two are the
  // smallest subnormal and the smallest normal double, where a reader that flushes tiny values to
  // zero would fail.
  double const values[] = {
      0.1, 1.0 / 3.0, -123456.78901234567, 1e300, 4.9406564584124654e-324, 2.2250738585072014e-308};
  for (double const value : values) {
    CaptureValue const written = CaptureValue::Of(value);
    std::string const text = CaptureValueText(written);
    // The text goes through a whole event line, so the number is read by the same path as a
    // recorded one. It is the first of the operation's two arguments.
    Capture const capture =
        ParseCapture(OneEvent(R"({"event":1,"agent":1,"operation":"ModifyLastPointOfRubberBand","arguments":[)" + text +
                              R"(,0],"calls":[],"result":[]})"));
    EXPECT_EQ(Bits(capture.events[0].arguments[0].number), Bits(value)) << text;
  }
}

// Recognising a capture is looser than reading one: it answers true or false and leaves the finer
// checks to ParseCapture.
TEST_F(CaptureReaderTest, TellsACaptureFromAScenario) {
  EXPECT_TRUE(LooksLikeCapture(kHeader));
  // Leading space and the order of the fields make no difference, and neither does version 9,
  // which is outside the versions 1 and 2 that ParseCapture reads.
  EXPECT_TRUE(LooksLikeCapture(R"( {"version":9,"format":"tolvarin-capture"})"));
  // The right format name is not enough when the object is spread over several lines, as a
  // hand-written scenario might be; a capture's header is one line.
  EXPECT_FALSE(LooksLikeCapture("{\n  \"format\": \"tolvarin-capture\"\n}"));
  EXPECT_FALSE(LooksLikeCapture(R"({"script":[]})"));
  EXPECT_FALSE(LooksLikeCapture(R"({"format":"tolvarin-trace"})"));
  EXPECT_FALSE(LooksLikeCapture(""));
  // Bytes that are not UTF-8 must give false, not an exception, since this question is asked of
  // text that may be anything.
  EXPECT_FALSE(LooksLikeCapture("\xff{"));
}

// What the agent's recorder writes for every example reads back, each call
// fitting its row of the table.
class ExampleCaptureTest : public QORHostTestWithParam<std::string> {};

TEST_P(ExampleCaptureTest, ReadsBack) {
  std::string capture;
  ReplayOptions options;
  // The replay writes the capture into the local string through this pointer, so the string has to
  // outlive the call below. The replay's own output is dropped.
  options.capture = &capture;
  static_cast<void>(
      ReplayScenarioText(replay_test::ReadText(replay_test::ExamplesDirectory() / (GetParam() + ".json")), options));
  // Asserted first, with the start of the text shown, so that a wrong header is reported as such
  // and not as a parse error.
  ASSERT_TRUE(LooksLikeCapture(capture)) << capture.substr(0, 100);
  Capture const parsed = ParseCapture(capture);
  // Equal counts mean that the recorder dropped nothing, which is what lets the first event be the
  // construction and the last the destruction.
  EXPECT_EQ(parsed.kept, parsed.recorded);
  ASSERT_FALSE(parsed.events.empty());
  EXPECT_EQ(parsed.events.front().operation, CaptureOperation::Construct);
  // The construction's five arguments, its empty text once (an empty text
  // was once recorded twice).
  if (parsed.version >= 2) {
    // The size is asserted because the next line reads index 2, the empty text. A second recording
    // of that text would make six arguments.
    ASSERT_EQ(parsed.events.front().arguments.size(), 5u) << capture.substr(0, 200);
    EXPECT_EQ(parsed.events.front().arguments[2].text, "");
  }
  EXPECT_EQ(parsed.events.back().operation, CaptureOperation::Destroy);
}

// Makes one test per example, named after it, so that a failing example can be told from its test
// name.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleCaptureTest, testing::ValuesIn(replay_test::ExampleNames()),
                         [](testing::TestParamInfo<std::string> const& testCase) {
                           std::string name = testCase.param;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so schematic-route-origin becomes schematic_route_origin. Two
                           // examples that differ just in - and _ would clash.
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

// One refused capture: its label, its whole text with header, and the report it must produce.
struct BadCapture {
  char const* name;
  std::string text;
  char const* expected;  // the start of the line reported for "bad.jsonl"
};

// GoogleTest finds this function by its name and the parameter's type. It prints the label in
// place of the object's raw bytes, and keeps texts of up to 16 MiB out of the test's output.
void PrintTo(BadCapture const& capture, std::ostream* os) { *os << capture.name; }

class BadCaptureTest : public QORHostTestWithParam<BadCapture> {};

TEST_P(BadCaptureTest, IsRefusedWithOneLineNamingThePlace) {
  try {
    // FAIL is reached when the parser returns normally. An exception of another type passes the
    // handler below and GoogleTest reports it as a failure, so every refusal has to be a
    // ScenarioError.
    ParseCapture(GetParam().text);
    FAIL() << "accepted";
  } catch (ScenarioError const& error) {
    std::string const line = error.Describe("bad.jsonl");
    // Searching backwards from position 0 can match at position 0 alone, which makes this a test
    // for a prefix. Entries may therefore give just the part of the report that matters.
    EXPECT_EQ(line.rfind(GetParam().expected, 0), 0u) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
}

std::string Event(std::string const& calls, std::string const& extra = "") {
  return OneEvent(R"({"event":1,"agent":1,"operation":"Construct","arguments":[],"calls":[)" + calls +
                  R"(],"result":[])" + extra + "}");
}

// Puts commas between the items and none after the last: "1" three times gives 1,1,1, and a count
// of 0 gives an empty text.
std::string Repeated(std::string const& item, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += (i > 0 ? "," : "") + item;
  return text;
}

// Columns count bytes from 1 and point at the offending value or, for a missing field, at the
// start of its object. Truncated holds 20 bytes, so the missing comma is reported at 21. Several
// entries sit one past a limit: status 2147483648, object id 4294967296, a text of 257 characters,
// a line of 16 MiB plus one byte. Entries that expect no more than "bad.jsonl:2:" pin the line but
// neither the column nor the reason. FewerLinesThanKept has no line or column, since the fault is
// in the file as a whole.
INSTANTIATE_TEST_SUITE_P(
    Table, BadCaptureTest,
    testing::Values(
        BadCapture{"Empty", "", "tolvarin-replay: bad.jsonl:1:1: error: an empty capture"},
        BadCapture{"NotACapture", R"({"format":"tolvarin-trace","version":1})",
                   "tolvarin-replay: bad.jsonl:1:1: error: not a capture"},
        BadCapture{
            "UnknownVersion", R"({"format":"tolvarin-capture","version":7,"kept":0,"recorded":0})",
            "tolvarin-replay: bad.jsonl:1:40: error: capture version 7 is not one this tool reads (it reads 1, 2)"},
        BadCapture{"UnknownHeaderField",
                   R"({"format":"tolvarin-capture","version":1,"kept":0,"recorded":0,"names":[]})",
                   "tolvarin-replay: bad.jsonl:1:72: error: an unknown field \"names\""},
        BadCapture{"RecordedBelowKept", R"({"format":"tolvarin-capture","version":1,"kept":2,"recorded":1})",
                   "tolvarin-replay: bad.jsonl:1:62: error: \"recorded\" is less than \"kept\""},
        BadCapture{"FewerLinesThanKept", kHeader, "tolvarin-replay: bad.jsonl: error: at the top level: the header's"},
        BadCapture{"BlankLine", std::string(kHeader) + "\n", "tolvarin-replay: bad.jsonl:2:1: error: a blank line"},
        BadCapture{"Truncated", OneEvent(R"({"event":1,"agent":1)"),
                   "tolvarin-replay: bad.jsonl:2:21: error: ',' or '}' was expected"},
        BadCapture{"Gap",
                   OneEvent(R"({"event":2,"agent":1,"operation":"Destroy","arguments":[],"calls":[],"result":[]})"),
                   "tolvarin-replay: bad.jsonl:2:10: error: event 2 where event 1 comes next"},
        BadCapture{"UnknownOperation",
                   OneEvent(R"({"event":1,"agent":1,"operation":"Wiggle","arguments":[],"calls":[],"result":[]})"),
                   "tolvarin-replay: bad.jsonl:2:34: error: no operation of the agent is called \"Wiggle\""},
        BadCapture{"UnknownService", Event(R"({"service":"GetSnapGird","in":[],"out":[1],"status":0})"),
                   "tolvarin-replay: bad.jsonl:2:81: error: no host service is called \"GetSnapGird\""},
        BadCapture{"OutputMissing", Event(R"({"service":"GetViewPosition","in":[null],"out":[0],"status":0})"),
                   "tolvarin-replay: bad.jsonl:2:117: error: GetViewPosition has 2 outputs, not 1"},
        BadCapture{"ObjectWhereANumberGoes",
                   Event(R"({"service":"GetViewPosition","in":[null],"out":[{"object":2},0],"status":0})"),
                   "tolvarin-replay: bad.jsonl:2:117: error: GetViewPosition's outputs value 1 must be a number"},
        BadCapture{"StatusMissing", Event(R"({"service":"GetSnapGrid","in":[],"out":[1]})"),
                   "tolvarin-replay: bad.jsonl:2:70: error: the field \"status\" is missing"},
        BadCapture{"StatusOfAValue", Event(R"({"service":"IsStraightCnxAsDefaultType","in":[],"out":[1],"status":0})"),
                   "tolvarin-replay: bad.jsonl:2:137: error: IsStraightCnxAsDefaultType answers no status"},
        BadCapture{"StatusTooLarge", Event(R"({"service":"GetSnapGrid","in":[],"out":[1],"status":2147483648})"),
                   "tolvarin-replay: bad.jsonl:2:122: error: a status must be a signed 32-bit number"},
        BadCapture{"RaisedThroughANoexceptService",
                   Event(R"({"service":"ModifyLastPoint","in":[null,0,0,0],"out":[],"raised":true})"),
                   "tolvarin-replay: bad.jsonl:2:135: error: ModifyLastPoint never raises"},
        BadCapture{"ObjectIdZero", Event(R"({"service":"GetCurrentWindow","in":[{"object":0}],"out":[null]})"),
                   "tolvarin-replay: bad.jsonl:2:106: error: an object id starts at 1"},
        BadCapture{"ObjectIdTooLarge",
                   Event(R"({"service":"GetCurrentWindow","in":[{"object":4294967296}],"out":[null]})"),
                   "tolvarin-replay: bad.jsonl:2:116: error: an object id is too large"},
        BadCapture{"ListInAList", Event(R"({"service":"GetCoordinates","in":[null],"out":[[[1]]],"status":0})"),
                   "tolvarin-replay: bad.jsonl:2:118: error: a list inside a list"},
        BadCapture{"TooDeep", OneEvent("[[[[[[[[[[1]]]]]]]]]]"),
                   "tolvarin-replay: bad.jsonl:2:9: error: nested deeper than 8 levels"},
        BadCapture{
            "ListTooLong",
            Event(R"({"service":"GetCoordinates","in":[null],"out":[[)" + Repeated("1", 100001) + R"(]],"status":0})"),
            "tolvarin-replay: bad.jsonl:2:"},
        BadCapture{"TooManyCalls", Event(Repeated(R"({"service":"GetSnapGrid","in":[],"out":[1],"status":0})", 100001)),
                   "tolvarin-replay: bad.jsonl:2:"},
        BadCapture{"TextTooLong",
                   Event(R"({"service":"QueryInterface","in":[null,")" + std::string(257, 'I') +
                         R"("],"out":[null],"status":0})"),
                   "tolvarin-replay: bad.jsonl:2:109: error: a text longer than 256 characters"},
        BadCapture{"LineTooLong", std::string(kHeader) + std::string((16u << 20) + 1, ' '),
                   "tolvarin-replay: bad.jsonl:2:1: error: a line longer than 16 MiB"},
        BadCapture{"NotUtf8",
                   Event(std::string(R"({"service":"QueryInterface","in":[null,"I)") + "\xff" +
                         R"("],"out":[null],"status":0})"),
                   "tolvarin-replay: bad.jsonl:2:111: error: a byte that is not UTF-8"},
        BadCapture{"LoneSurrogate",
                   Event(R"({"service":"QueryInterface","in":[null,"\ud800"],"out":[null],"status":0})"),
                   "tolvarin-replay: bad.jsonl:2:"},
        BadCapture{"DuplicateField", OneEvent(R"({"event":1,"event":1})"),
                   "tolvarin-replay: bad.jsonl:2:12: error: duplicate field \"event\""},
        BadCapture{"MoreLinesThanKept",
                   OneEvent(R"({"event":1,"agent":1,"operation":"Destroy","arguments":[],"calls":[],"result":[]})") +
                       R"({"event":2,"agent":1,"operation":"Destroy","arguments":[],"calls":[],"result":[]})",
                   "tolvarin-replay: bad.jsonl:3:1: error: more call lines than the header's \"kept\""}));

}  // namespace
}  // namespace replay
