// The output directory: what the tool may replace and what it must leave
// alone, the permissions it keeps, and what is left after a run is
// interrupted at each step of the swap or has to wait for another run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "OutputDirectory.h"
#include "QORTestFixture.h"
#include "Replay.h"
#include "ReplayCommand.h"
#include "ReplayTestSupport.h"

namespace replay {
namespace {

namespace fs = std::filesystem;
using replay_test::ReadText;
using replay_test::WriteText;

// Every path below `root` with its permissions and, for a file, its bytes.
std::map<std::string, std::string> Tree(fs::path const& root) {
  std::map<std::string, std::string> tree;
  for (auto const& entry : fs::recursive_directory_iterator(root)) {
    struct stat status {};
    ::lstat(entry.path().c_str(), &status);
    std::string const mode = std::to_string(status.st_mode);
    tree[entry.path().lexically_relative(root).string()] =
        entry.is_regular_file() ? mode + ":" + ReadText(entry.path()) : mode;
  }
  return tree;
}

std::set<std::string> Entries(fs::path const& directory) {
  std::set<std::string> names;
  for (auto const& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
  return names;
}

int Replay(std::string const& scenario, std::string const& out, bool force, std::string* err = nullptr) {
  std::ostringstream outText;
  std::ostringstream errText;
  ReplayCommand command{scenario, out, false};
  command.force = force;
  int const status = RunReplay(command, outText, errText);
  if (err != nullptr) *err = errText.str();
  return status;
}

void EarlierReplay(fs::path const& out) {
  std::string err;
  EXPECT_EQ(Replay("", out.string(), false, &err), kExitOk) << err;
}

bool StampChecks(fs::path const& out) {
  return replay_test::RunCommand("cd " + replay_test::ShellQuote(out.string()) + " && sha256sum --quiet -c " +
                                 kOutputStampName) == 0;
}

// Runs the test's body from inside `directory`, and comes back.
class InDirectory {
 public:
  explicit InDirectory(fs::path const& directory) : _previous(fs::current_path()) { fs::current_path(directory); }
  InDirectory(InDirectory const&) = delete;
  InDirectory& operator=(InDirectory const&) = delete;
  ~InDirectory() { fs::current_path(_previous); }

 private:
  fs::path _previous;
};

struct Refusal {
  char const* name;
  void (*prepare)(fs::path const& scratch);
  char const* scenario;  // below the scratch directory; "" for the demo
  char const* cwd;       // where the tool runs, below the scratch directory
  char const* out;       // as given on the command line, from cwd
  bool force;
  char const* reason;
};

void PrintTo(Refusal const& c, std::ostream* os) { *os << c.name; }

void UsersSite(fs::path const& scratch) {
  fs::create_directories(scratch / "site/posts");
  WriteText(scratch / "site/index.html", "<p>my own page</p>");
}

void ScenarioNamedLikeTheTrace(fs::path const& scratch) {
  fs::create_directories(scratch / "x");
  WriteText(scratch / "x/trace.jsonl", std::string(DemoScenarioText()));
}

void ScenarioLinkedFromOutput(fs::path const& scratch) {
  fs::create_directories(scratch / "o");
  WriteText(scratch / "in.json", std::string(DemoScenarioText()));
  fs::create_hard_link(scratch / "in.json", scratch / "o/kept.json");
}

void ScenarioReachedBySymlink(fs::path const& scratch) {
  fs::create_directories(scratch / "o");
  WriteText(scratch / "o/real.json", std::string(DemoScenarioText()));
  fs::create_symlink(scratch / "o/real.json", scratch / "link.json");
}

class RefusedOutputTest : public QORHostTestWithParam<Refusal> {};

TEST_P(RefusedOutputTest, GivesOneLineAndChangesNothing) {
  Refusal const& c = GetParam();
  fs::path const scratch = replay_test::ScratchDirectory();
  c.prepare(scratch);
  std::map<std::string, std::string> const before = Tree(scratch);
  std::string const scenario = *c.scenario == '\0' ? std::string() : (scratch / c.scenario).string();
  std::string err;
  int status = 0;
  {
    InDirectory const in(scratch / c.cwd);
    status = Replay(scenario, c.out, c.force, &err);
  }
  EXPECT_EQ(status, kExitBadInput);
  EXPECT_EQ(
      err, "tolvarin-replay: " + std::string(c.out) + ": error: cannot write the output directory: " + c.reason + "\n");
  EXPECT_EQ(Tree(scratch), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedOutputTest,
    testing::Values(
        Refusal{"UsersPage", UsersSite, "", "", "site", false,
                "it holds index.html, which tolvarin-replay did not write (--force replaces it)"},
        Refusal{"CurrentDirectory", UsersSite, "", "site", ".", false,
                "it is the current directory, or holds it; name another output directory"},
        Refusal{"CurrentDirectoryForced", UsersSite, "", "site", ".", true,
                "it is the current directory, or holds it; name another output directory"},
        Refusal{"HoldsCurrentDirectoryForced", UsersSite, "", "site/posts", "..", true,
                "it is the current directory, or holds it; name another output directory"},
        Refusal{"InputInsideForced", ScenarioNamedLikeTheTrace, "x/trace.jsonl", "", "x", true,
                "it holds the scenario being replayed; name another output directory"},
        Refusal{"InputHardLinkedForced", ScenarioLinkedFromOutput, "in.json", "", "o", true,
                "it holds the scenario being replayed; name another output directory"},
        Refusal{"InputBehindSymlinkForced", ScenarioReachedBySymlink, "link.json", "", "o", true,
                "it holds the scenario being replayed; name another output directory"},
        Refusal{"ChangedFile",
                [](fs::path const& scratch) {
                  EarlierReplay(scratch / "out");
                  WriteText(scratch / "out/trace.jsonl", ReadText(scratch / "out/trace.jsonl") + "{}\n");
                },
                "", "", "out", false, "trace.jsonl changed since tolvarin-replay wrote it (--force replaces it)"},
        Refusal{"AddedFile",
                [](fs::path const& scratch) {
                  EarlierReplay(scratch / "out");
                  WriteText(scratch / "out/notes.txt", "mine");
                },
                "", "", "out", false, "it holds notes.txt, which tolvarin-replay did not write (--force replaces it)"},
        Refusal{"FileTurnedDirectory",
                [](fs::path const& scratch) {
                  EarlierReplay(scratch / "out");
                  fs::remove(scratch / "out/scene.svg");
                  fs::create_directory(scratch / "out/scene.svg");
                },
                "", "", "out", false, "it holds scene.svg, which tolvarin-replay did not write (--force replaces it)"},
        Refusal{"DamagedStamp",
                [](fs::path const& scratch) {
                  EarlierReplay(scratch / "out");
                  WriteText(scratch / "out" / kOutputStampName, "0123  index.html\n");
                },
                "", "", "out", false,
                "its stamp .tolvarin-replay.sha256 is not one tolvarin-replay wrote (--force replaces it)"},
        Refusal{"NameWithNewline",
                [](fs::path const& scratch) {
                  fs::create_directories(scratch / "out");
                  WriteText(scratch / "out/a\nb", "mine");
                },
                "", "", "out", false, "it holds a\\nb, which tolvarin-replay did not write (--force replaces it)"}),
    [](testing::TestParamInfo<Refusal> const& testCase) { return std::string(testCase.param.name); });

struct Replacement {
  char const* name;
  void (*prepare)(fs::path const& out);
  bool force;
};

void PrintTo(Replacement const& c, std::ostream* os) { *os << c.name; }

class ReplacedOutputTest : public QORHostTestWithParam<Replacement> {};

TEST_P(ReplacedOutputTest, HoldsTheNewOutputAndNothingElse) {
  fs::path const scratch = replay_test::ScratchDirectory();
  fs::path const out = scratch / "out";
  GetParam().prepare(out);
  std::string err;
  ASSERT_EQ(Replay("", out.string(), GetParam().force, &err), kExitOk) << err;
  EXPECT_EQ(err, "");
  ReplayOutput const expected = ReplayScenarioText(DemoScenarioText(), ReplayOptions{});
  EXPECT_EQ(ReadText(out / "trace.jsonl"), expected.trace);
  EXPECT_EQ(ReadText(out / "index.html"), expected.html);
  EXPECT_EQ(Entries(out), (std::set<std::string>{kOutputStampName, "index.html", "scene.svg", "trace.jsonl"}));
  EXPECT_TRUE(StampChecks(out));
  EXPECT_EQ(Entries(scratch), std::set<std::string>{"out"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplacedOutputTest,
    testing::Values(Replacement{"EmptyDirectory", [](fs::path const& out) { fs::create_directories(out); }, false},
                    Replacement{"EarlierOutputWithAFileRemoved",
                                [](fs::path const& out) {
                                  EarlierReplay(out);
                                  fs::remove(out / "scene.svg");
                                },
                                false},
                    Replacement{"ForcedOverUsersFiles",
                                [](fs::path const& out) {
                                  fs::create_directories(out / "assets");
                                  WriteText(out / "index.html", "<p>my own page</p>");
                                  WriteText(out / "assets/notes.txt", "mine");
                                },
                                true},
                    Replacement{"ForcedOverAChangedFile",
                                [](fs::path const& out) {
                                  EarlierReplay(out);
                                  WriteText(out / "scene.svg", "<svg/>");
                                },
                                true}),
    [](testing::TestParamInfo<Replacement> const& testCase) { return std::string(testCase.param.name); });

class OutputModeTest : public QORHostTestWithParam<mode_t> {};

// Both the first write into an existing directory and the replacement of an
// earlier output keep what the user chose.
TEST_P(OutputModeTest, KeepsTheDirectorysMode) {
  fs::path const out = replay_test::ScratchDirectory() / "out";
  fs::create_directories(out);
  ASSERT_EQ(::chmod(out.c_str(), GetParam()), 0);
  for (int run = 0; run < 2; ++run) {
    std::string err;
    ASSERT_EQ(Replay("", out.string(), false, &err), kExitOk) << err;
    struct stat status {};
    ASSERT_EQ(::stat(out.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, GetParam()) << "run " << run;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, OutputModeTest, testing::Values(0700, 0750, 02711),
                         [](testing::TestParamInfo<mode_t> const& c) { return "Mode0" + std::to_string(c.param); });

class NewOutputModeTest : public QORHostTest {};

TEST_F(NewOutputModeTest, FollowsTheUmask) {
  fs::path const out = replay_test::ScratchDirectory() / "out";
  mode_t const previous = ::umask(027);
  std::string err;
  int const status = Replay("", out.string(), false, &err);
  ::umask(previous);
  ASSERT_EQ(status, kExitOk) << err;
  struct stat info {};
  ASSERT_EQ(::stat(out.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0750u);
}

// Interrupts: a child process writes the output and is stopped by a signal
// at one step of the swap.
struct Interrupt {
  char const* name;
  bool twoRenames;
  OutputStep step;
  int signal;          // SIGKILL: no handler runs; the next run recovers
  bool newOutputWins;  // the output holds the new files, else the old ones
};

void PrintTo(Interrupt const& c, std::ostream* os) { *os << c.name; }

std::vector<OutputFile> Files(std::string const& which) {
  return {{"trace.jsonl", which + " trace\n"}, {"index.html", "<p>" + which + " page</p>\n"}};
}

class InterruptedOutputTest : public QORHostTestWithParam<Interrupt> {};

TEST_P(InterruptedOutputTest, LeavesOneWholeOutputAndNoTemporaries) {
  Interrupt const& c = GetParam();
  fs::path const scratch = replay_test::ScratchDirectory();
  fs::path const out = scratch / "out";
  OutputRequest request;
  request.directory = out.string();
  request.files = Files("old");
  WriteOutputDirectory(request);

  pid_t const child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    InstallInterruptCleanup();
    OutputTestHooks hooks;
    hooks.twoRenames = c.twoRenames;
    hooks.onStep = [&c](OutputStep step) {
      if (step == c.step) ::raise(c.signal);
    };
    request.files = Files("new");
    request.hooks = &hooks;
    try {
      WriteOutputDirectory(request);
    } catch (...) {
    }
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not stopped at its step; status " << status;
  EXPECT_EQ(WTERMSIG(status), c.signal);
  if (c.signal == SIGKILL) {
    EXPECT_NE(Entries(scratch), std::set<std::string>{"out"}) << "nothing left to recover";
    RecoverInterruptedWrites(out.string());
  }
  EXPECT_EQ(Entries(scratch), std::set<std::string>{"out"});
  std::string const winner = c.newOutputWins ? "new" : "old";
  EXPECT_EQ(ReadText(out / "trace.jsonl"), winner + " trace\n");
  EXPECT_EQ(ReadText(out / "index.html"), "<p>" + winner + " page</p>\n");
  EXPECT_TRUE(StampChecks(out));
}

INSTANTIATE_TEST_SUITE_P(
    Table, InterruptedOutputTest,
    testing::Values(Interrupt{"ExchangeStagedInt", false, OutputStep::kStaged, SIGINT, false},
                    Interrupt{"ExchangeSwappedTerm", false, OutputStep::kSwapped, SIGTERM, true},
                    Interrupt{"RenamesStagedTerm", true, OutputStep::kStaged, SIGTERM, false},
                    Interrupt{"RenamesMovedAsideInt", true, OutputStep::kMovedAside, SIGINT, false},
                    Interrupt{"RenamesSwappedHup", true, OutputStep::kSwapped, SIGHUP, true},
                    Interrupt{"ExchangeStagedKill", false, OutputStep::kStaged, SIGKILL, false},
                    Interrupt{"ExchangeSwappedKill", false, OutputStep::kSwapped, SIGKILL, true},
                    Interrupt{"RenamesMovedAsideKill", true, OutputStep::kMovedAside, SIGKILL, false},
                    Interrupt{"RenamesSwappedKill", true, OutputStep::kSwapped, SIGKILL, true}),
    [](testing::TestParamInfo<Interrupt> const& testCase) { return std::string(testCase.param.name); });

class OutputLockTest : public QORHostTest {};

// A first writer stops with its files staged; a second one, started then,
// must say that it waits and finish only after the first.
TEST_F(OutputLockTest, SecondRunWaitsForTheFirst) {
  fs::path const scratch = replay_test::ScratchDirectory();
  std::string const out = (scratch / "out").string();
  int staged[2];
  int release[2];
  ASSERT_EQ(::pipe(staged), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t const first = ::fork();
  ASSERT_NE(first, -1);
  if (first == 0) {
    ::close(staged[0]);
    ::close(release[1]);
    OutputTestHooks hooks;
    hooks.onStep = [&](OutputStep step) {
      if (step != OutputStep::kStaged) return;
      char byte = 's';
      static_cast<void>(::write(staged[1], &byte, 1));
      static_cast<void>(::read(release[0], &byte, 1));
    };
    OutputRequest request{out, Files("first"), "", false, nullptr, &hooks};
    try {
      WriteOutputDirectory(request);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  ::close(staged[1]);
  ::close(release[0]);
  char byte = 0;
  ASSERT_EQ(::read(staged[0], &byte, 1), 1);

  int notes[2];
  ASSERT_EQ(::pipe(notes), 0);
  pid_t const second = ::fork();
  ASSERT_NE(second, -1);
  if (second == 0) {
    ::close(notes[0]);
    ::close(release[1]);
    ::dup2(notes[1], 2);
    OutputRequest request{out, Files("second"), "", false, &std::cerr, nullptr};
    try {
      WriteOutputDirectory(request);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  ::close(notes[1]);
  std::string said;
  while (said.find('\n') == std::string::npos && ::read(notes[0], &byte, 1) == 1) said += byte;
  EXPECT_EQ(said, "tolvarin-replay: waiting for another run writing into " + out + "\n");
  ASSERT_EQ(::write(release[1], &byte, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_EQ(::waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ::close(notes[0]);
  ::close(release[1]);
  ::close(staged[0]);
  EXPECT_EQ(ReadText(fs::path(out) / "trace.jsonl"), "second trace\n");
  EXPECT_EQ(Entries(scratch), std::set<std::string>{"out"});
}

}  // namespace
}  // namespace replay
