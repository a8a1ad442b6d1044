// Golden traces: each scenario in examples/ replays to exactly its stored
// trace, examples/<name>.expected.jsonl. After a deliberate change in the
// agent or the tool, regenerate them with tools/replay/regenerate-expected.sh
// and review the difference.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "HtmlWriter.h"
#include "Player.h"
#include "QORTestFixture.h"
#include "Replay.h"
#include "ReplayTestSupport.h"
#include "ScenarioParser.h"
#include "SvgWriter.h"
#include "TraceDiff.h"
#include "TraceText.h"

namespace replay {
namespace {

namespace fs = std::filesystem;

using replay_test::ExampleNames;
using replay_test::ExamplesDirectory;

// The parameter is a scenario's name without its extension: "demo" stands for demo.json and
// demo.expected.jsonl in the examples directory.
class GoldenTraceTest : public QORHostTestWithParam<std::string> {};

TEST_P(GoldenTraceTest, ReplaysToItsExpectedTrace) {
  fs::path const scenario = ExamplesDirectory() / (GetParam() + ".json");
  fs::path const expectedPath = ExamplesDirectory() / (GetParam() + ".expected.jsonl");
  ASSERT_TRUE(fs::exists(expectedPath)) << expectedPath << " is missing: run tools/replay/regenerate-expected.sh";
  // Only the trace is compared with a stored file; the SVG and the HTML have no golden copy and
  // are checked for repeatability in the next test.
  std::string const actual = ReplayScenarioText(replay_test::ReadText(scenario), ReplayOptions{}).trace;
  std::string const expected = replay_test::ReadText(expectedPath);
  std::optional<TraceDifference> const part = FirstDifference(expected, actual);
  EXPECT_FALSE(part.has_value()) << (part ? DescribeDifference(*part, "the expected trace", "the replay") : "")
                                 << "\nin " << expectedPath.string()
                                 << "; if the change is deliberate, run tools/replay/regenerate-expected.sh";
  // Equal lines may still differ in spacing: the file is what the tool
  // writes, byte for byte.
  if (!part) {
    EXPECT_EQ(actual, expected) << expectedPath << " is not as the tool writes it: regenerate it";
  }
}

TEST_P(GoldenTraceTest, GivesTheSameBytesTwice) {
  std::string const text = replay_test::ReadText(ExamplesDirectory() / (GetParam() + ".json"));
  // Both runs share one text and the same options, so a difference can come only from the replay
  // itself, such as a clock, an address or an unordered container reaching the output.
  ReplayOutput const first = ReplayScenarioText(text, ReplayOptions{true});
  ReplayOutput const second = ReplayScenarioText(text, ReplayOptions{true});
  EXPECT_EQ(first.trace, second.trace);
  EXPECT_EQ(first.svg, second.svg);
  EXPECT_EQ(first.html, second.html);
}

// The tool writes each line as its step ends and keeps only the frames: its
// output is what the trace played whole gives, byte for byte, breaches of
// the host's contract included.
TEST_P(GoldenTraceTest, WrittenStepByStepIsThePlayedTrace) {
  std::string const text = replay_test::ReadText(ExamplesDirectory() / (GetParam() + ".json"));
  ReplayOutput const written = ReplayScenarioText(text, ReplayOptions{true});
  Scenario const scenario = ParseScenario(text);
  Trace const played = Play(scenario, PlayOptions{true});
  EXPECT_EQ(written.trace, TraceJsonl(played));
  EXPECT_EQ(written.svg, SceneSvg(scenario, played));
  EXPECT_EQ(written.html, ReplayPage(scenario, played));
  EXPECT_EQ(written.breaches, played.breaches);
  EXPECT_EQ(written.steps, played.steps.size());
}

INSTANTIATE_TEST_SUITE_P(Examples, GoldenTraceTest, testing::ValuesIn(ExampleNames()),
                         [](testing::TestParamInfo<std::string> const& testCase) {
                           // GoogleTest accepts only letters, digits and underscores in a test
                           // name, so "two-steps" would become "two_steps". Two examples whose
                           // names differ only in punctuation would collide.
                           std::string name = testCase.param;
                           // The parameter is unsigned char because std::isalnum is undefined for
                           // negative values, which a plain char may hold.
                           std::replace_if(
                               name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) == 0; }, '_');
                           return name;
                         });

class DemoScenarioTest : public QORHostTest {};

TEST_F(DemoScenarioTest, IsTheExampleFile) {
  // The demo's text exists twice, built into the tool and as an example file; a change to one has
  // to be made in the other.
  EXPECT_EQ(std::string(DemoScenarioText()), replay_test::ReadText(ExamplesDirectory() / "demo.json"));
}

}  // namespace
}  // namespace replay
