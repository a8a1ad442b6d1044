// The tool as a whole: files in, output directory out. A bad scenario, a file
// that cannot be read and a directory that cannot be written each give one
// line on stderr naming the place, exit status 2, and no output directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "QORTestFixture.h"
#include "Replay.h"
#include "ReplayTestSupport.h"

namespace replay {
namespace {

namespace fs = std::filesystem;
using replay_test::ReadText;
using replay_test::WriteText;

class ReplayCommandTest : public QORHostTest {
 protected:
  void SetUp() override {
    QORHostTest::SetUp();
    _scratch = replay_test::ScratchDirectory();
  }

  int Run(std::string const& scenario, std::string const& out, bool journal = false) {
    _out.str("");
    _err.str("");
    return RunReplay(ReplayCommand{scenario, out, journal}, _out, _err);
  }

  // Nothing but `expected` is left in the scratch directory: no output
  // directory, no temporary one.
  void ExpectOnlyEntries(std::set<std::string> const& expected) const {
    std::set<std::string> entries;
    for (auto const& entry : fs::directory_iterator(_scratch)) entries.insert(entry.path().filename().string());
    EXPECT_EQ(entries, expected);
  }

  std::string OneErrorLine() const {
    std::string text = _err.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    return text;
  }

  fs::path _scratch;
  std::ostringstream _out;
  std::ostringstream _err;
};

TEST_F(ReplayCommandTest, WritesTheDemoIntoItsDirectory) {
  std::string const out = (_scratch / "replay-out").string();
  ASSERT_EQ(Run("", out), kExitOk) << _err.str();
  EXPECT_EQ(_err.str(), "");
  EXPECT_NE(_out.str().find("index.html"), std::string::npos);
  ReplayOutput const expected = ReplayScenarioText(DemoScenarioText(), ReplayOptions{});
  EXPECT_EQ(ReadText(out + "/trace.jsonl"), expected.trace);
  EXPECT_EQ(ReadText(out + "/scene.svg"), expected.svg);
  EXPECT_EQ(ReadText(out + "/index.html"), expected.html);
  ExpectOnlyEntries({"replay-out"});
}

TEST_F(ReplayCommandTest, ReplacesAnEarlierReplaysOutput) {
  std::string const out = (_scratch / "out").string();
  ASSERT_EQ(Run("", out, true), kExitOk) << _err.str();
  ASSERT_EQ(Run("", out, false), kExitOk) << _err.str();
  EXPECT_EQ(ReadText(out + "/trace.jsonl"), ReplayScenarioText(DemoScenarioText(), ReplayOptions{}).trace);
  ExpectOnlyEntries({"out"});
}

TEST_F(ReplayCommandTest, BadScenarioGivesOneLineAndNoOutput) {
  fs::path const scenario = _scratch / "bad.json";
  WriteText(scenario, "{\"script\": [{\"op\": \"construct\"}, {\"op\": \"setOrigin\", \"x\": true}]}");
  EXPECT_EQ(Run(scenario.string(), (_scratch / "out").string()), kExitBadInput);
  EXPECT_EQ(OneErrorLine(), scenario.string() +
                                ": error: at /script/1/x: expected a number (or \"NaN\", "
                                "\"Infinity\", \"-Infinity\"), got a boolean\n");
  EXPECT_EQ(_out.str(), "");
  ExpectOnlyEntries({"bad.json"});
}

TEST_F(ReplayCommandTest, MalformedJsonNamesLineAndColumn) {
  fs::path const scenario = _scratch / "broken.json";
  WriteText(scenario, "{\n  \"script\": [\n    {\"op\": \"construct\"},,\n  ]\n}\n");
  EXPECT_EQ(Run(scenario.string(), (_scratch / "out").string()), kExitBadInput);
  EXPECT_EQ(OneErrorLine().rfind(scenario.string() + ":3:25: error: invalid JSON:", 0), 0u) << _err.str();
  ExpectOnlyEntries({"broken.json"});
}

TEST_F(ReplayCommandTest, UnreadableScenarioGivesOneLine) {
  std::string const missing = (_scratch / "missing.json").string();
  EXPECT_EQ(Run(missing, (_scratch / "out").string()), kExitBadInput);
  EXPECT_EQ(OneErrorLine(), missing + ": error: cannot read the scenario: No such file or directory\n");
  EXPECT_EQ(Run(_scratch.string(), (_scratch / "out").string()), kExitBadInput);
  EXPECT_EQ(OneErrorLine(), _scratch.string() + ": error: cannot read the scenario: it is a directory\n");
  ExpectOnlyEntries({});
}

struct UnwritableOutput {
  char const* name;
  char const* out;      // below the scratch directory
  char const* prepare;  // "file": out is a file; "foreign": out holds another file; "": nothing
  char const* reason;
};

void PrintTo(UnwritableOutput const& c, std::ostream* os) { *os << c.name; }

class UnwritableOutputTest : public QORHostTestWithParam<UnwritableOutput> {};

TEST_P(UnwritableOutputTest, GivesOneLineAndLeavesNothingBehind) {
  fs::path const scratch = replay_test::ScratchDirectory();
  UnwritableOutput const& c = GetParam();
  fs::path const out = scratch / c.out;
  std::string const prepare = c.prepare;
  if (prepare == "file") WriteText(out, "not a directory");
  if (prepare == "foreign") {
    fs::create_directories(out);
    WriteText(out / "notes.txt", "mine");
  }
  std::set<std::string> before;
  for (auto const& entry : fs::recursive_directory_iterator(scratch)) before.insert(entry.path().string());

  std::ostringstream stdoutText;
  std::ostringstream stderrText;
  EXPECT_EQ(RunReplay(ReplayCommand{"", out.string(), false}, stdoutText, stderrText), kExitBadInput);
  EXPECT_EQ(stderrText.str(), out.string() + ": error: cannot write the output directory: " + c.reason + "\n");
  std::set<std::string> after;
  for (auto const& entry : fs::recursive_directory_iterator(scratch)) after.insert(entry.path().string());
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnwritableOutputTest,
    testing::Values(UnwritableOutput{"MissingParent", "no/such/dir", "", "its parent directory does not exist"},
                    UnwritableOutput{"IsAFile", "taken", "file", "it exists and is not a directory"},
                    UnwritableOutput{"HoldsOtherFiles", "project", "foreign",
                                     "it exists and holds files that an earlier replay did not write"}),
    [](testing::TestParamInfo<UnwritableOutput> const& testCase) { return std::string(testCase.param.name); });

class SystemDirectoryOutputTest : public QORHostTest {};

// Nobody, root included, can make a directory in /proc.
TEST_F(SystemDirectoryOutputTest, UnwritableParentGivesOneLine) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunReplay(ReplayCommand{"", "/proc/replay-out", false}, out, err), kExitBadInput);
  EXPECT_EQ(err.str(), "/proc/replay-out: error: cannot write the output directory: No such file or directory\n");
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace replay
