// The tool as a whole: files in, output directory out. A bad scenario, a file
// that cannot be read and a directory that cannot be written each give one
// line on stderr naming the place, exit status 2, and no output directory.
// Under Wine, the cases that need no FIFO, POSIX shell, fork or POSIX file
// name run too.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Capture.h"
#include "QORTestFixture.h"
#include "Replay.h"
#include "ReplayCommand.h"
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

// With --capture the replay also writes what the simulated host answered
// the agent, stamped as the other outputs are; the other files are the same
// as without it, and without it there is no capture.
TEST_F(ReplayCommandTest, WritesTheCaptureOfTheReplayWhenAsked) {
  std::string const out = (_scratch / "captured").string();
  ReplayCommand command{"", out, false};
  command.capture = "capture.jsonl";
  ASSERT_EQ(RunReplay(command, _out, _err), kExitOk) << _err.str();
  EXPECT_NE(_out.str().find("capture.jsonl"), std::string::npos) << _out.str();
  std::string const capture = ReadText(out + "/capture.jsonl");
  EXPECT_EQ(capture.rfind("{\"format\":\"tolvarin-capture\",\"version\":2,", 0), 0u) << capture.substr(0, 80);
  EXPECT_NE(capture.find("\"operation\":\"Construct\""), std::string::npos);
  EXPECT_NE(capture.find("\"operation\":\"DecodeNotification\""), std::string::npos);
  EXPECT_NE(capture.find("\"operation\":\"Destroy\""), std::string::npos);
  EXPECT_NE(ReadText(out + "/.tolvarin-replay.sha256").find("capture.jsonl"), std::string::npos);
  EXPECT_EQ(ReadText(out + "/trace.jsonl"), ReplayScenarioText(DemoScenarioText(), ReplayOptions{}).trace);

  std::string const plain = (_scratch / "plain").string();
  ASSERT_EQ(Run("", plain), kExitOk) << _err.str();
  EXPECT_FALSE(fs::exists(plain + "/capture.jsonl"));
  ExpectOnlyEntries({"captured", "plain"});
}

// The capture's name is a file name in the output directory, under the
// same rule as the other outputs: a path, another output's name or one of
// the tool's own files is refused before anything is written.
TEST_F(ReplayCommandTest, RefusesACaptureNameThatIsNoOutputsOwn) {
  struct Case {
    char const* name;
    char const* why;
  };
  Case const cases[] = {{"", "an empty name"},
                        {"sub/capture.jsonl", "a path"},
                        {"..", "not a file name"},
                        {"trace.jsonl", "the name of another output"},
                        {"index.html", "the name of another output"},
                        {".tolvarin-replay.sha256", "a name the tool keeps for its own files"},
                        {".capture.jsonl.tolvarin-replay-tmp.1", "a name the tool keeps for its own files"}};
  for (Case const& c : cases) {
    ReplayCommand command{"", (_scratch / "out").string(), false};
    command.capture = c.name;
    _err.str("");
    if (std::string(c.name).empty()) {
      EXPECT_EQ(RefusedCaptureName(c.name), c.why);
      continue;
    }
    EXPECT_EQ(RunReplay(command, _out, _err), kExitBadInput) << c.name;
    EXPECT_EQ(OneErrorLine().rfind(std::string("tolvarin-replay: error: --capture \"") + c.name + "\": " + c.why, 0),
              0u)
        << _err.str();
  }
  EXPECT_EQ(RefusedCaptureName("capture.jsonl"), "");
  ExpectOnlyEntries({});
}

// A capture is told from a scenario by its first line; a bad one is refused
// as a bad scenario is, with its line and column.
TEST_F(ReplayCommandTest, ABadCaptureGivesOneLineAndNoOutput) {
  fs::path const capture = _scratch / "bad.jsonl";
  WriteText(capture, "{\"format\":\"tolvarin-capture\",\"version\":99,\"kept\":0,\"recorded\":0}\n");
  EXPECT_EQ(Run(capture.string(), (_scratch / "out").string()), kExitBadInput);
  EXPECT_EQ(OneErrorLine().rfind("tolvarin-replay: " + capture.string() + ":1:40: error: capture version 99", 0), 0u)
      << _err.str();
  ExpectOnlyEntries({"bad.jsonl"});
}

// A capture given as the input replays into the same files its replay in
// memory gives; one the agent parts from stops with one line naming the
// event and the call, exit status 4, and no output.
TEST_F(ReplayCommandTest, ReplaysACaptureAndStopsWhereTheAgentPartsFromOne) {
  std::string capture;
  ReplayOptions options;
  options.capture = &capture;
  static_cast<void>(ReplayScenarioText(DemoScenarioText(), options));
  if (ParseCapture(capture).version < 2) GTEST_SKIP() << "the agent's captures leave calls out";
  fs::path const file = _scratch / "demo.jsonl";
  WriteText(file, capture);
  std::string const out = (_scratch / "replayed").string();
  ASSERT_EQ(Run(file.string(), out), kExitOk) << _err.str();
  EXPECT_NE(_out.str().find("of the capture"), std::string::npos) << _out.str();
  ReplayOutput const expected = ReplayCaptureText(capture, ReplayOptions{});
  EXPECT_EQ(ReadText(out + "/trace.jsonl"), expected.trace);
  EXPECT_EQ(ReadText(out + "/index.html"), expected.html);

  // The view position the construction read, changed: the first pointer
  // step adds it, and the agent asks the next host call otherwise.
  std::string const from = R"({"service":"GetViewPosition","in":[null],"out":[0,0])";
  std::size_t const at = capture.find(from);
  ASSERT_NE(at, std::string::npos);
  std::string tampered = capture;
  tampered.replace(at, from.size(), R"({"service":"GetViewPosition","in":[null],"out":[0,1])");
  fs::path const bad = _scratch / "tampered.jsonl";
  WriteText(bad, tampered);
  EXPECT_EQ(Run(bad.string(), (_scratch / "parted").string()), kExitParted);
  std::string const line = OneErrorLine();
  EXPECT_EQ(line.rfind("tolvarin-replay: " + bad.string() + ":", 0), 0u) << line;
  EXPECT_NE(line.find("error: the agent parted from the capture at event "), std::string::npos) << line;
  EXPECT_NE(line.find(", call "), std::string::npos) << line;
  ExpectOnlyEntries({"demo.jsonl", "replayed", "tampered.jsonl"});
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
  EXPECT_EQ(OneErrorLine(), "tolvarin-replay: " + scenario.string() +
                                ": error: at /script/1/x: expected a number (or \"NaN\", "
                                "\"Infinity\", \"-Infinity\"), got a boolean\n");
  EXPECT_EQ(_out.str(), "");
  ExpectOnlyEntries({"bad.json"});
}

TEST_F(ReplayCommandTest, MalformedJsonNamesLineAndColumn) {
  fs::path const scenario = _scratch / "broken.json";
  WriteText(scenario, "{\n  \"script\": [\n    {\"op\": \"construct\"},,\n  ]\n}\n");
  EXPECT_EQ(Run(scenario.string(), (_scratch / "out").string()), kExitBadInput);
  EXPECT_EQ(OneErrorLine().rfind("tolvarin-replay: " + scenario.string() + ":3:25: error: invalid JSON:", 0), 0u)
      << _err.str();
  ExpectOnlyEntries({"broken.json"});
}

#ifndef _WIN32
struct UnreadableScenario {
  char const* name;
  char const* file;     // below the scratch directory; "" for the directory itself
  char const* prepare;  // "fifo": a FIFO nobody writes to; "": nothing
  char const* reason;
};

void PrintTo(UnreadableScenario const& c, std::ostream* os) { *os << c.name; }

class UnreadableScenarioTest : public QORHostTestWithParam<UnreadableScenario> {};

// A FIFO without a writer would block the read for ever: it is refused as
// not being a regular file, without waiting.
TEST_P(UnreadableScenarioTest, GivesOneLineAndNoOutput) {
  fs::path const scratch = replay_test::ScratchDirectory();
  UnreadableScenario const& c = GetParam();
  fs::path const file = std::string(c.file).empty() ? scratch : scratch / c.file;
  if (std::string(c.prepare) == "fifo") {
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  }
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunReplay(ReplayCommand{file.string(), (scratch / "out").string(), false}, out, err), kExitBadInput);
  EXPECT_EQ(err.str(), "tolvarin-replay: " + file.string() + ": error: cannot read the scenario: " + c.reason + "\n");
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(fs::exists(scratch / "out"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableScenarioTest,
    testing::Values(UnreadableScenario{"Missing", "missing.json", "", "No such file or directory"},
                    UnreadableScenario{"Directory", "", "", "it is a directory"},
                    UnreadableScenario{"FifoWithoutWriter", "scenario.fifo", "fifo",
                                       "it is a pipe (FIFO), not a regular file; give - to read standard input"}),
    [](testing::TestParamInfo<UnreadableScenario> const& testCase) { return std::string(testCase.param.name); });

// A file name holding a newline or a terminal escape is printed escaped, on
// the error line and on the report of a replay that worked.
TEST_F(ReplayCommandTest, FileNamesStayOnOneLine) {
  fs::path const bad = _scratch / "bad\nname\x1b[2J.json";
  WriteText(bad, "{}");
  EXPECT_EQ(Run(bad.string(), (_scratch / "out").string()), kExitBadInput);
  EXPECT_EQ(OneErrorLine(), "tolvarin-replay: " + _scratch.string() +
                                "/bad\\nname\\x1b[2J.json: error: at the top level: missing field \"script\"\n");

  fs::path const good = _scratch / "good\n.json";
  WriteText(good, std::string(DemoScenarioText()));
  ASSERT_EQ(Run(good.string(), (_scratch / "out\rdir").string()), kExitOk) << _err.str();
  std::string const report = _out.str();
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 2) << report;
  EXPECT_NE(report.find("good\\n.json into " + _scratch.string() + "/out\\rdir "), std::string::npos) << report;
}

#endif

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
    WriteText(out / "trace.jsonl", "mine");
  }
  std::set<std::string> before;
  for (auto const& entry : fs::recursive_directory_iterator(scratch)) before.insert(entry.path().string());

  std::ostringstream stdoutText;
  std::ostringstream stderrText;
  EXPECT_EQ(RunReplay(ReplayCommand{"", out.string(), false}, stdoutText, stderrText), kExitBadInput);
  EXPECT_EQ(stderrText.str(),
            "tolvarin-replay: " + out.string() + ": error: cannot write the output directory: " + c.reason + "\n");
  std::set<std::string> after;
  for (auto const& entry : fs::recursive_directory_iterator(scratch)) after.insert(entry.path().string());
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnwritableOutputTest,
    testing::Values(UnwritableOutput{"MissingParent", "no/such/dir", "", "its parent directory does not exist"},
                    UnwritableOutput{"IsAFile", "taken", "file", "it exists and is not a directory"},
                    UnwritableOutput{
                        "HoldsAUsersTrace", "project", "foreign",
                        "it holds trace.jsonl, which tolvarin-replay did not write (--force replaces it)"}),
    [](testing::TestParamInfo<UnwritableOutput> const& testCase) { return std::string(testCase.param.name); });

#ifndef _WIN32
class SystemDirectoryOutputTest : public QORHostTest {};

// Nobody, root included, can make a directory in /proc.
TEST_F(SystemDirectoryOutputTest, UnwritableParentGivesOneLine) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunReplay(ReplayCommand{"", "/proc/replay-out", false}, out, err), kExitBadInput);
  EXPECT_EQ(err.str(),
            "tolvarin-replay: /proc/replay-out: error: cannot write the output directory: cannot create it: No "
            "such file or directory\n");
  EXPECT_EQ(out.str(), "");
}

// The command line itself, through the built tool: each error is one line
// that starts with the tool's name, exit status 2.
struct CommandLine {
  char const* name;
  std::vector<std::string> args;
  char const* expected;  // the whole stderr
};

void PrintTo(CommandLine const& c, std::ostream* os) { *os << c.name; }

class CommandLineTest : public QORHostTestWithParam<CommandLine> {};

TEST_P(CommandLineTest, RefusesWithOneLine) {
  fs::path const scratch = replay_test::ScratchDirectory();
  fs::path const stdoutFile = scratch / "stdout";
  fs::path const stderrFile = scratch / "stderr";
  std::string command =
      replay_test::ShellQuote(REPLAY_TOOL) + " --out " + replay_test::ShellQuote((scratch / "out").string());
  for (std::string const& arg : GetParam().args) command += " " + replay_test::ShellQuote(arg);
  command += " >" + replay_test::ShellQuote(stdoutFile.string()) + " 2>" + replay_test::ShellQuote(stderrFile.string());
  EXPECT_EQ(replay_test::RunCommand(command), kExitBadInput);
  EXPECT_EQ(ReadText(stderrFile), GetParam().expected);
  EXPECT_EQ(ReadText(stdoutFile), "");
  EXPECT_FALSE(fs::exists(scratch / "out"));
}

#define MORE " (tolvarin-replay --help tells more)\n"

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTest,
    testing::Values(CommandLine{"UnknownOption",
                                {"--frobnicate"},
                                "tolvarin-replay: error: The following argument was not expected: --frobnicate" MORE},
                    // Elsewhere -j asks for jobs; here it has no meaning at all.
                    CommandLine{"NoShortJournal",
                                {"-j"},
                                "tolvarin-replay: error: The following argument was not expected: -j" MORE},
                    CommandLine{"TwoScenarios",
                                {"a.json", "b\nc.json"},
                                "tolvarin-replay: error: The following argument was not expected: b\\nc.json" MORE},
                    CommandLine{"OutWithoutValue",
                                {"--journal", "--out"},
                                "tolvarin-replay: error: --out: 1 required TEXT missing" MORE}),
    [](testing::TestParamInfo<CommandLine> const& testCase) { return std::string(testCase.param.name); });

class CommandLineToolTest : public QORHostTest {
 protected:
  void SetUp() override {
    QORHostTest::SetUp();
    _scratch = replay_test::ScratchDirectory();
  }
  // Runs the tool with `args` (shell words, quoted by the caller); its exit
  // status, with its stdout in _stdout and its stderr in _stderr.
  int Tool(std::string const& args) {
    fs::path const stdoutFile = _scratch / "stdout";
    fs::path const stderrFile = _scratch / "stderr";
    int const status = replay_test::RunCommand(replay_test::ShellQuote(REPLAY_TOOL) + " " + args + " >" +
                                               replay_test::ShellQuote(stdoutFile.string()) + " 2>" +
                                               replay_test::ShellQuote(stderrFile.string()));
    _stdout = ReadText(stdoutFile);
    _stderr = ReadText(stderrFile);
    return status;
  }
  fs::path _scratch;
  std::string _stdout;
  std::string _stderr;
};

// diff is a subcommand of its own: listed in --help, with its own help, two
// traces required, and none of the replay's arguments beside it.
TEST_F(CommandLineToolTest, DiffIsASubcommand) {
  ASSERT_EQ(Tool("--help"), kExitOk);
  std::size_t const listed = _stdout.find("Subcommands:\n  diff ");
  EXPECT_NE(listed, std::string::npos) << _stdout;
  EXPECT_LT(listed, _stdout.find("Examples:")) << _stdout;

  ASSERT_EQ(Tool("diff --help"), kExitOk);
  EXPECT_EQ(_stdout.find("--journal"), std::string::npos) << _stdout;
  EXPECT_NE(_stdout.find("1 when they part"), std::string::npos) << _stdout;

  std::string const trace = replay_test::ShellQuote(std::string(TOLVARIN_SOURCE_DIR) + "/examples/demo.expected.jsonl");
  EXPECT_EQ(Tool("diff " + trace + " " + trace), kExitOk) << _stderr;
  EXPECT_NE(_stdout.find(" are the same (13 steps)"), std::string::npos) << _stdout;

  struct Refused {
    std::string args;
    std::string error;
  } const refused[] = {
      {"diff " + trace, "second is required"},
      {"diff", "first is required"},
      {"--journal diff " + trace + " " + trace, "diff excludes --journal"},
      {"--out x diff " + trace + " " + trace, "diff excludes --out"},
      {"some.json diff " + trace + " " + trace, "diff excludes scenario"},
  };
  for (Refused const& c : refused) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Tool(c.args), kExitBadInput);
    EXPECT_EQ(_stderr.rfind("tolvarin-replay: error: " + c.error, 0), 0u) << _stderr;
    EXPECT_EQ(std::count(_stderr.begin(), _stderr.end(), '\n'), 1) << _stderr;
    EXPECT_EQ(_stdout, "");
  }
  EXPECT_FALSE(fs::exists(_scratch / "x"));
}

// - reads the scenario from standard input, whatever it is.
TEST_F(CommandLineToolTest, ReadsStandardInput) {
  fs::path const out = _scratch / "out";
  std::string const scenario = std::string(TOLVARIN_SOURCE_DIR) + "/examples/diagram-view.json";
  ASSERT_EQ(Tool("- --out " + replay_test::ShellQuote(out.string()) + " < " + replay_test::ShellQuote(scenario)),
            kExitOk);
  EXPECT_EQ(ReadText(out / "trace.jsonl"), ReplayScenarioText(ReadText(scenario), ReplayOptions{}).trace);
  EXPECT_NE(_stdout.find(" of (standard input) into "), std::string::npos) << _stdout;
}

// --help names the format's documentation, its schema and the examples
// where they are (the source tree, for a tool in its build tree).
TEST_F(CommandLineToolTest, HelpNamesTheFormatDocumentation) {
  ASSERT_EQ(Tool("--help"), kExitOk);
  for (char const* leaf : {"/docs/scenario-format.md", "/docs/scenario.schema.json", "/examples/"}) {
    std::size_t const at = _stdout.find(leaf);
    ASSERT_NE(at, std::string::npos) << leaf << " in\n" << _stdout;
    std::size_t const start = _stdout.rfind(' ', at) + 1;
    fs::path const named = _stdout.substr(start, at + std::strlen(leaf) - start);
    EXPECT_TRUE(fs::exists(named)) << named;
  }
  EXPECT_EQ(_stdout.find("-j,"), std::string::npos) << _stdout;
}

// demo.sh hands its arguments to the tool as they are, in the caller's
// directory: the caller's relative scenario and --out count, and the page's
// path is printed once.
TEST_F(CommandLineToolTest, DemoScriptPassesItsArguments) {
  std::string const source = TOLVARIN_SOURCE_DIR;
  std::string const scenario = ReadText(source + "/examples/diagram-view.json");
  WriteText(_scratch / "my.json", scenario);
  fs::path const stdoutFile = _scratch / "stdout";
  std::string const command = "cd " + replay_test::ShellQuote(_scratch.string()) +
                              " && TOLVARIN_REPLAY=" + replay_test::ShellQuote(REPLAY_TOOL) + " bash " +
                              replay_test::ShellQuote(source + "/scripts/demo.sh") + " my.json --out mine >" +
                              replay_test::ShellQuote(stdoutFile.string());
  ASSERT_EQ(replay_test::RunCommand(command), kExitOk);
  EXPECT_EQ(ReadText(_scratch / "mine" / "trace.jsonl"), ReplayScenarioText(scenario, ReplayOptions{}).trace);
  EXPECT_FALSE(fs::exists(_scratch / "replay-out"));
  std::string const printed = ReadText(stdoutFile);
  std::string const page = (_scratch / "mine" / "index.html").string();
  std::size_t const first = printed.find(page);
  ASSERT_NE(first, std::string::npos) << printed;
  EXPECT_EQ(printed.find(page, first + 1), std::string::npos) << printed;
}

#endif

// A scene whose FL editor ends up closing with a registration outstanding:
// the host reports it, the trace shows it in the step that left it so, and
// the run ends with status 1 after writing its output.
TEST_F(ReplayCommandTest, ReportsABreachOfTheHostsContract) {
  fs::path const scenario = _scratch / "breach.json";
  WriteText(scenario, R"({"host": {"window": "fl", "settings": {"autoRoutingForNewConnection": 1},
      "faults": [{"service": "UnregisterAutoRoutingPreview", "nth": 1, "mode": "once"}]},
    "script": [{"op": "construct"}, {"op": "getLastPointOfRubberBand"}, {"op": "destroy"}]})");
  std::string const out = (_scratch / "out").string();
  EXPECT_EQ(Run(scenario.string(), out), kExitFailure);
  EXPECT_EQ(OneErrorLine(), "tolvarin-replay: " + scenario.string() +
                                ": error: the host's contract was broken (1 in all, \"hostContractBreaches\" in the "
                                "trace): step 3: an FL editor window closed with 1 registration(s) of its auto-routing "
                                "preview outstanding (at teardown)\n");
  std::vector<std::string> const lines = replay_test::Lines(ReadText(out + "/trace.jsonl"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].find("hostContractBreaches"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("\"hostContractBreaches\":[\"an FL editor window closed with 1 registration(s)"),
            std::string::npos)
      << lines[2];
}

#ifndef _WIN32
// Standard input from a file inside the output directory: --force never
// reaches it, kept when it is not one of the outputs, refused when it is.
TEST_F(CommandLineToolTest, ForceNeverReplacesStandardInput) {
  fs::path const out = _scratch / "out";
  std::string const quotedOut = replay_test::ShellQuote(out.string());
  ASSERT_EQ(Tool("--out " + quotedOut), kExitOk);
  std::string const scenario(DemoScenarioText());
  WriteText(out / "my.json", scenario);
  ASSERT_EQ(Tool("- --force --out " + quotedOut + " < " + replay_test::ShellQuote((out / "my.json").string())),
            kExitOk);
  EXPECT_EQ(ReadText(out / "my.json"), scenario);

  WriteText(out / "trace.jsonl", scenario);
  EXPECT_EQ(Tool("- --force --out " + quotedOut + " < " + replay_test::ShellQuote((out / "trace.jsonl").string())),
            kExitBadInput);
  EXPECT_EQ(_stderr, "tolvarin-replay: " + out.string() +
                         ": error: cannot write the output directory: trace.jsonl is the scenario being "
                         "replayed; name another output directory\n");
  EXPECT_EQ(ReadText(out / "trace.jsonl"), scenario);
}

std::set<std::string> EntriesOf(fs::path const& directory) {
  std::set<std::string> names;
  for (auto const& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
  return names;
}

// Past `ulimit -f` a write fails instead of the process being killed: one
// line, the earlier output whole, no temporary and no lock left.
TEST_F(CommandLineToolTest, FileSizeLimitGivesOneLine) {
  fs::path const out = _scratch / "out";
  std::string const quotedOut = replay_test::ShellQuote(out.string());
  ASSERT_EQ(Tool("--out " + quotedOut), kExitOk);
  std::string const page = ReadText(out / "index.html");
  std::string const trace = ReadText(out / "trace.jsonl");
  ASSERT_GT(page.size(), 40u * 1024) << "the page must pass the limit";
  fs::path const err = _scratch / "err";
  std::string const scenario = std::string(TOLVARIN_SOURCE_DIR) + "/examples/diagram-view.json";
  std::string const command = "ulimit -f 40 && " + replay_test::ShellQuote(REPLAY_TOOL) + " " +
                              replay_test::ShellQuote(scenario) + " --out " + quotedOut + " 2>" +
                              replay_test::ShellQuote(err.string()) + " >/dev/null";
  EXPECT_EQ(replay_test::RunCommand("bash -c " + replay_test::ShellQuote(command)), kExitBadInput);
  EXPECT_EQ(ReadText(err), "tolvarin-replay: " + out.string() +
                               ": error: cannot write the output directory: cannot write index.html: File too large\n");
  EXPECT_EQ(ReadText(out / "index.html"), page);
  EXPECT_EQ(ReadText(out / "trace.jsonl"), trace);
  EXPECT_EQ(EntriesOf(out),
            (std::set<std::string>{".tolvarin-replay.sha256", "index.html", "scene.svg", "trace.jsonl"}));
}

// A reader that went away before the report: the files are written, the
// run ends quietly with success instead of being killed by SIGPIPE.
TEST_F(CommandLineToolTest, ClosedStdoutEndsQuietly) {
  fs::path const out = _scratch / "out";
  fs::path const err = _scratch / "err";
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  ::close(pipe[0]);
  pid_t const child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::dup2(pipe[1], 1);
    int const errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(errFile, 2);
    ::execl(REPLAY_TOOL, REPLAY_TOOL, "--out", out.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kExitOk);
  EXPECT_EQ(ReadText(err), "");
  EXPECT_EQ(ReadText(out / "trace.jsonl"), ReplayScenarioText(DemoScenarioText(), ReplayOptions{}).trace);
}
#endif

}  // namespace
}  // namespace replay
