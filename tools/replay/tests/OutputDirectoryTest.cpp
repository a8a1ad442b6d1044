// The output directory: the tool writes only the files it names, refuses to
// replace what it did not write, leaves everything else as it is, and what
// is left after a run is interrupted, races a user, or waits for another
// run. Under Wine, the cases that need no fork, FIFO, device or POSIX mode
// run too (OutputDirectoryWindowsTest has the Windows platform's own).
#include <gtest/gtest.h>
#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "OutputDirectory.h"
#include "Platform.h"
#include "QORTestFixture.h"
#include "Replay.h"
#include "ReplayCommand.h"
#include "ReplayTestSupport.h"
#include "Sha256.h"

namespace replay {
namespace {

namespace fs = std::filesystem;
using replay_test::ReadText;
using replay_test::WriteText;

// The lock file is not in this set, so one left behind by a run counts as a change when Unnamed is
// compared before and after.
std::set<std::string> const kNamed = {kOutputStampName, "index.html", "scene.svg", "trace.jsonl"};

// Every path below `root` with its kind and permissions and, for a file,
// its bytes.
std::map<std::string, std::string> Tree(fs::path const& root) {
  std::map<std::string, std::string> tree;
  for (auto const& entry : fs::recursive_directory_iterator(root)) {
    fs::file_status const status = fs::symlink_status(entry.path());
    std::string const mode =
        std::to_string(static_cast<int>(status.type())) + "/" + std::to_string(static_cast<int>(status.permissions()));
    bool const regular = status.type() == fs::file_type::regular;
    tree[entry.path().lexically_relative(root).string()] = regular ? mode + ":" + ReadText(entry.path()) : mode;
  }
  return tree;
}

// The same, without the files the tool names in `out`.
std::map<std::string, std::string> Unnamed(fs::path const& root, fs::path const& out) {
  std::map<std::string, std::string> tree = Tree(root);
  // Keys are relative to `root`, not to `out`: with out = root/out the key erased is
  // "out/index.html". A user's index.html elsewhere in the tree stays in the map.
  for (std::string const& name : kNamed) tree.erase((out / name).lexically_relative(root).string());
  // The directory's own entry goes too, since a run may have to create it: it is then missing
  // before and present after.
  tree.erase(out.lexically_relative(root).string());
  return tree;
}

// One level deep, hidden names included, so a leftover temporary or lock file whose name begins
// with a dot shows up in a comparison of the whole set.
std::set<std::string> Entries(fs::path const& directory) {
  std::set<std::string> names;
  for (auto const& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
  return names;
}

// Runs the whole command in this process, with its two output streams caught in strings. An empty
// `scenario` replays the built-in demo. The text for standard output is dropped; the error text is
// handed back if `err` is given.
int Replay(std::string const& scenario, std::string const& out, bool force, std::string* err = nullptr) {
  std::ostringstream outText;
  std::ostringstream errText;
  ReplayCommand command{scenario, out, false};
  command.force = force;
  int const status = RunReplay(command, outText, errText);
  if (err != nullptr) *err = errText.str();
  return status;
}

// Leaves `out` as a successful unforced demo run does, with its three files and a stamp. Cases
// then alter one thing, so that the alteration is what decides the result.
void EarlierReplay(fs::path const& out) {
  std::string err;
  EXPECT_EQ(Replay("", out.string(), false, &err), kExitOk) << err;
}

bool StampChecks(fs::path const& out) {
#ifdef _WIN32
  // No sha256sum: each line's digest against its file.
  for (std::string const& line : replay_test::Lines(ReadText(out / kOutputStampName))) {
    if (line.size() <= 66 || Sha256Hex(ReadText(out / line.substr(66))) != line.substr(0, 64)) return false;
  }
  return true;
#else
  return replay_test::RunCommand("cd " + replay_test::ShellQuote(out.string()) + " && sha256sum --quiet -c " +
                                 kOutputStampName) == 0;
#endif
}

// Each of the files the stamp could name is listed with its present digest
// (the stamp may list an old digest beside it, after an interrupted run).
::testing::AssertionResult StampKnowsEveryFile(fs::path const& out, std::vector<std::string> const& names) {
  std::string const stamp = ReadText(out / kOutputStampName);
  for (std::string const& name : names) {
    // A file that is absent needs no line; the caller checks separately which files must exist.
    if (!fs::exists(out / name)) continue;
    // The match runs from the digest through the newline, so a name that merely begins with `name`
    // does not count. Searching the whole text rather than one line per name is what allows an
    // older digest beside the current one.
    if (stamp.find(Sha256Hex(ReadText(out / name)) + "  " + name + "\n") == std::string::npos) {
      return ::testing::AssertionFailure() << name << " is not listed with its digest in\n" << stamp;
    }
  }
  return ::testing::AssertionSuccess();
}

struct Refusal {
  char const* name;
  void (*prepare)(fs::path const& scratch);
  char const* scenario;  // below the scratch directory; "" for the demo
  bool force;
  char const* reason;
  bool posixOnly = false;  // a FIFO or a device, which Windows has not
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of the struct, pointers included.
void PrintTo(Refusal const& c, std::ostream* os) { *os << c.name; }

// A FIFO at `path`; on Windows nothing (its cases are skipped there).
void MakeFifo(fs::path const& path) {
#ifndef _WIN32
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
#else
  static_cast<void>(path);
#endif
}

// A page with no stamp beside it: nothing says the tool wrote index.html, so it has to be taken
// for the user's.
void UsersSite(fs::path const& scratch) {
  fs::create_directories(scratch / "out/posts");
  WriteText(scratch / "out/index.html", "<p>my own page</p>");
}

// The file inside makes a recursive removal of the stamp visible in the tree comparison. The table
// uses this state with and without force, and the answer is the same.
void StampIsADirectory(fs::path const& scratch) {
  fs::create_directories(scratch / "out" / kOutputStampName);
  WriteText(scratch / "out" / kOutputStampName / "thesis", "chapter one");
}

void StampIsAFifo(fs::path const& scratch) {
  fs::create_directories(scratch / "out");
  MakeFifo(scratch / "out" / kOutputStampName);
}

void StampLinksToADevice(fs::path const& scratch) {
  fs::create_directories(scratch / "out");
#ifndef _WIN32
  fs::create_symlink("/dev/zero", scratch / "out" / kOutputStampName);
#endif
}

// Well formed but past the bound: a line for every one of 1,200 names.
void StampTooLarge(fs::path const& scratch) {
  EarlierReplay(scratch / "out");
  std::string stamp = ReadText(scratch / "out" / kOutputStampName);
  // Each line has 64 digits, two spaces, a name and a newline, 69 bytes for f0 and 72 for f1199.
  // Together they add 85,290 bytes to a genuine stamp, so size is the only thing wrong with it.
  for (int i = 0; i < 1200; ++i) stamp += std::string(64, 'a') + "  f" + std::to_string(i) + "\n";
  WriteText(scratch / "out" / kOutputStampName, stamp);
}

// An earlier run's stamp, with lines for other names added to make it
// `size` bytes long.
void StampOfSize(fs::path const& out, std::size_t size) {
  EarlierReplay(out);
  std::string stamp = ReadText(out / kOutputStampName);
  for (int i = 0; size - stamp.size() > 200; ++i) stamp += std::string(64, 'c') + "  f" + std::to_string(i) + "\n";
  stamp += std::string(64, 'd') + "  " + std::string(size - stamp.size() - 67, 'g') + "\n";
  WriteText(out / kOutputStampName, stamp);
}

void ScenarioAsTheTrace(fs::path const& scratch) {
  EarlierReplay(scratch / "out");
  // The scenario is then both the input and a file the run would replace. Force permits replacing
  // a changed file, but not the very input being read.
  WriteText(scratch / "out/trace.jsonl", std::string(DemoScenarioText()));
}

void ScenarioHardLinkedAsThePage(fs::path const& scratch) {
  fs::create_directories(scratch / "out");
  WriteText(scratch / "in.json", std::string(DemoScenarioText()));
  // The two paths share neither directory nor name, yet are one file. Comparing paths would miss
  // it; the file's identity has to be compared.
  fs::create_hard_link(scratch / "in.json", scratch / "out/index.html");
}

class RefusedOutputTest : public QORHostTestWithParam<Refusal> {};

// Refused with one line, nothing changed, and the run's lock gone: a later
// run is not kept waiting.
TEST_P(RefusedOutputTest, GivesOneLineAndChangesNothing) {
  Refusal const& c = GetParam();
#ifdef _WIN32
  if (c.posixOnly) GTEST_SKIP() << "no FIFOs or devices on Windows";
#endif
  fs::path const scratch = replay_test::ScratchDirectory();
  c.prepare(scratch);
  std::map<std::string, std::string> const before = Tree(scratch);
  std::string const scenario = *c.scenario == '\0' ? std::string() : (scratch / c.scenario).string();
  std::string const out = (scratch / "out").string();
  std::string err;
  EXPECT_EQ(Replay(scenario, out, c.force, &err), kExitBadInput);
  EXPECT_EQ(err, "tolvarin-replay: " + out + ": error: cannot write the output directory: " + c.reason + "\n");
  EXPECT_EQ(Tree(scratch), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedOutputTest,
    testing::Values(Refusal{"UsersPage", UsersSite, "", false,
                            "it holds index.html, which tolvarin-replay did not write (--force replaces it)"},
                    Refusal{"StampIsADirectory", StampIsADirectory, "", false,
                            "its stamp .tolvarin-replay.sha256 is not a regular file; remove it"},
                    Refusal{"StampIsADirectoryForced", StampIsADirectory, "", true,
                            "its stamp .tolvarin-replay.sha256 is not a regular file; remove it"},
                    Refusal{"StampIsAFifo", StampIsAFifo, "", false,
                            "its stamp .tolvarin-replay.sha256 is not a regular file; remove it", true},
                    Refusal{"StampLinksToADevice", StampLinksToADevice, "", true,
                            "its stamp .tolvarin-replay.sha256 is not a regular file; remove it", true},
                    Refusal{"StampTooLarge", StampTooLarge, "", false,
                            "its stamp .tolvarin-replay.sha256 is larger than 64 KiB, more than tolvarin-replay writes "
                            "(--force replaces it)"},
                    // One byte past the bound: the bound itself is written out.
                    Refusal{"StampOneBytePastTheBound",
                            [](fs::path const& scratch) { StampOfSize(scratch / "out", 65537); }, "", false,
                            "its stamp .tolvarin-replay.sha256 is larger than 64 KiB, more than tolvarin-replay writes "
                            "(--force replaces it)"},
                    // Another name may be anyone's, who could write through it.
                    Refusal{"StampHardLinked",
                            [](fs::path const& scratch) {
                              EarlierReplay(scratch / "out");
                              fs::create_hard_link(scratch / "out" / kOutputStampName, scratch / "kept.sha256");
                            },
                            "", false,
                            "its stamp .tolvarin-replay.sha256 has another name (a hard link), so it may not be "
                            "tolvarin-replay's (--force replaces it)"},
                    Refusal{"ScenarioAsTheTraceForced", ScenarioAsTheTrace, "out/trace.jsonl", true,
                            "trace.jsonl is the scenario being replayed; name another output directory"},
                    Refusal{"ScenarioHardLinkedForced", ScenarioHardLinkedAsThePage, "in.json", true,
                            "index.html is the scenario being replayed; name another output directory"},
                    Refusal{"ChangedFile",
                            [](fs::path const& scratch) {
                              EarlierReplay(scratch / "out");
                              WriteText(scratch / "out/trace.jsonl", ReadText(scratch / "out/trace.jsonl") + "{}\n");
                            },
                            "", false, "trace.jsonl changed since tolvarin-replay wrote it (--force replaces it)"},
                    Refusal{"FileTurnedDirectoryForced",
                            [](fs::path const& scratch) {
                              EarlierReplay(scratch / "out");
                              fs::remove(scratch / "out/scene.svg");
                              fs::create_directory(scratch / "out/scene.svg");
                              WriteText(scratch / "out/scene.svg/mine.svg", "<svg/>");
                            },
                            "", true, "scene.svg is a directory; tolvarin-replay replaces only files"},
                    Refusal{"FileTurnedFifo",
                            [](fs::path const& scratch) {
                              EarlierReplay(scratch / "out");
                              fs::remove(scratch / "out/scene.svg");
                              MakeFifo(scratch / "out/scene.svg");
                            },
                            "", false, "it holds scene.svg, which tolvarin-replay did not write (--force replaces it)",
                            true},
                    Refusal{"DamagedStamp",
                            [](fs::path const& scratch) {
                              EarlierReplay(scratch / "out");
                              WriteText(scratch / "out" / kOutputStampName, "0123  index.html\n");
                            },
                            "", false,
                            "its stamp .tolvarin-replay.sha256 is not one tolvarin-replay wrote (--force replaces it)"},
                    Refusal{"ForeignLockFile",
                            [](fs::path const& scratch) {
                              fs::create_directories(scratch / "out");
                              WriteText(scratch / "out" / kOutputLockName, "my own notes\n");
                            },
                            "", true,
                            "its lock file .tolvarin-replay.lock is not one tolvarin-replay wrote; no run holds it: "
                            "remove it to go on"},
                    // A line cut short: what the token was is not known.
                    Refusal{"LockWithACutLine",
                            [](fs::path const& scratch) {
                              fs::create_directories(scratch / "out");
                              WriteText(scratch / "out" / kOutputLockName,
                                        "tolvarin-replay lock\nprocess 4181\ntoken 0123456789abcdef");
                            },
                            "", false,
                            "its lock file .tolvarin-replay.lock is not one tolvarin-replay wrote; no run holds it: "
                            "remove it to go on"},
                    // The lock text must not go into the user's file through the link.
                    Refusal{"LockHardLinkedToAUsersFile",
                            [](fs::path const& scratch) {
                              fs::create_directories(scratch / "out");
                              WriteText(scratch / "empty.txt", "");
                              fs::create_hard_link(scratch / "empty.txt", scratch / "out" / kOutputLockName);
                            },
                            "", true,
                            "its lock file .tolvarin-replay.lock has another name (a hard link), so it is not one "
                            "tolvarin-replay made; no run holds it: remove it to go on"}),
    [](testing::TestParamInfo<Refusal> const& testCase) { return std::string(testCase.param.name); });

#ifndef _WIN32
class DeviceStampTest : public QORHostTest {};

// Read whole, a device would never end; it is not even opened.
TEST_F(DeviceStampTest, IsRefusedUnopened) {
  fs::path const out = replay_test::ScratchDirectory() / "out";
  fs::create_directories(out);
  if (::mknod((out / kOutputStampName).c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
    GTEST_SKIP() << "cannot make a device here";
  }
  std::string err;
  EXPECT_EQ(Replay("", out.string(), true, &err), kExitBadInput);
  EXPECT_NE(err.find("its stamp .tolvarin-replay.sha256 is not a regular file"), std::string::npos) << err;
  EXPECT_EQ(Entries(out), std::set<std::string>{kOutputStampName});
}
#endif

// Whatever the tool does not name stays as it was, byte for byte; what it
// names is the new output.
struct Kept {
  char const* name;
  // Receives the output directory itself, unlike Refusal, whose function gets the scratch
  // directory. It does not exist yet, and a case that needs it has to create it.
  void (*prepare)(fs::path const& out);
  char const* scenario;  // below the output directory; "" for the demo
  bool force;
};

void PrintTo(Kept const& c, std::ostream* os) { *os << c.name; }

class KeptFilesTest : public QORHostTestWithParam<Kept> {};

TEST_P(KeptFilesTest, AreLeftAsTheyWere) {
  fs::path const scratch = replay_test::ScratchDirectory();
  fs::path const out = scratch / "out";
  GetParam().prepare(out);
  // Covers the whole scratch directory, so anything the run drops beside `out` is caught as well
  // as changes inside it.
  std::map<std::string, std::string> const before = Unnamed(scratch, out);
  std::string const scenario = *GetParam().scenario == '\0' ? std::string() : (out / GetParam().scenario).string();
  std::string err;
  ASSERT_EQ(Replay(scenario, out.string(), GetParam().force, &err), kExitOk) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(Unnamed(scratch, out), before);
  // The demo is expected in every row: the one row that names a scenario, my.json, holds the
  // demo's text too.
  ReplayOutput const expected = ReplayScenarioText(DemoScenarioText(), ReplayOptions{});
  EXPECT_EQ(ReadText(out / "trace.jsonl"), expected.trace);
  EXPECT_EQ(ReadText(out / "index.html"), expected.html);
  EXPECT_EQ(ReadText(out / "scene.svg"), expected.svg);
  EXPECT_TRUE(StampChecks(out));
  // One line each for the trace, the page and the picture; the stamp does not list itself. The
  // count also shows that foreign and outdated lines are dropped: StampListsAUsersFile starts with
  // four lines and must end with three.
  EXPECT_EQ(replay_test::Lines(ReadText(out / kOutputStampName)).size(), 3u);
  EXPECT_FALSE(fs::exists(out / kOutputLockName));
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeptFilesTest,
    testing::Values(Kept{"NothingYet", [](fs::path const&) {}, "", false},
                    Kept{"EmptyDirectory", [](fs::path const& out) { fs::create_directories(out); }, "", false},
                    Kept{"UsersFilesBeside",
                         [](fs::path const& out) {
                           EarlierReplay(out);
                           fs::create_directories(out / "nested/deeper");
                           WriteText(out / "notes", "x\n");
                           WriteText(out / "nested/deeper/thesis.tex", "chapter two");
                         },
                         "", false},
                    // A stamp that lists a user's file with its true digest does not
                    // make it the tool's to remove.
                    Kept{"StampListsAUsersFile",
                         [](fs::path const& out) {
                           EarlierReplay(out);
                           WriteText(out / "notes.txt", "mine\n");
                           WriteText(out / kOutputStampName,
                                     ReadText(out / kOutputStampName) + Sha256Hex("mine\n") + "  notes.txt\n");
                         },
                         "", false},
                    // Named like temporaries, but of no run the lock file recorded.
                    Kept{"LookalikeTemporaries",
                         [](fs::path const& out) {
                           EarlierReplay(out);
                           fs::create_directories(out / ".o.tolvarin-replay-tmp.999999.abcdef");
                           WriteText(out / ".o.tolvarin-replay-tmp.999999.abcdef/draft", "mine");
                           WriteText(out / (".trace.jsonl.tolvarin-replay-tmp." + std::string(32, 'b')), "mine too");
                         },
                         "", false},
                    Kept{"EarlierOutputWithAFileRemoved",
                         [](fs::path const& out) {
                           EarlierReplay(out);
                           fs::remove(out / "scene.svg");
                         },
                         "", false},
                    Kept{"ForcedOverAUsersPage",
                         [](fs::path const& out) {
                           fs::create_directories(out / "assets");
                           WriteText(out / "index.html", "<p>my own page</p>");
                           WriteText(out / "assets/notes.txt", "mine");
                         },
                         "", true},
                    Kept{"ForcedWithTheScenarioInside",
                         [](fs::path const& out) {
                           EarlierReplay(out);
                           WriteText(out / "my.json", std::string(DemoScenarioText()));
                         },
                         "my.json", true},
                    Kept{"ForcedOverAChangedFile",
                         [](fs::path const& out) {
                           EarlierReplay(out);
                           WriteText(out / "scene.svg", "<svg/>");
                         },
                         "", true},
                    Kept{"StampAtTheBound", [](fs::path const& out) { StampOfSize(out, 65536); }, "", false},
                    Kept{"ForcedOverALargeStamp",
                         [](fs::path const& out) {
                           EarlierReplay(out);
                           WriteText(out / kOutputStampName, std::string(65537, 'e'));
                         },
                         "", true},
                    // The stamp is replaced, never written through: its other name keeps
                    // what it held.
                    Kept{"ForcedOverAHardLinkedStamp",
                         [](fs::path const& out) {
                           EarlierReplay(out);
                           WriteText(out / kOutputStampName, "my own digests\n");
                           fs::create_hard_link(out / kOutputStampName, out / "mine.sha256");
                         },
                         "", true}),
    [](testing::TestParamInfo<Kept> const& testCase) { return std::string(testCase.param.name); });

#ifndef _WIN32
class OutputModeTest : public QORHostTestWithParam<mode_t> {};

// The directory is never replaced, so it keeps what the user chose; so do
// the files it replaces.
TEST_P(OutputModeTest, KeepsTheDirectorysAndTheFilesModes) {
  fs::path const out = replay_test::ScratchDirectory() / "out";
  fs::create_directories(out);
  // The mode is set separately because create_directories applies the umask to the one it uses.
  ASSERT_EQ(::chmod(out.c_str(), GetParam()), 0);
  // The first run creates the files and the second replaces them, which are two different ways for
  // a file to get its mode.
  for (int run = 0; run < 2; ++run) {
    std::string err;
    ASSERT_EQ(Replay("", out.string(), false, &err), kExitOk) << err;
    struct stat status {};
    ASSERT_EQ(::stat(out.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, GetParam()) << "run " << run;
    ASSERT_EQ(::stat((out / "trace.jsonl").c_str(), &status), 0);
    // A new file gets 0644, which is 0666 under a umask of 022. The second run must find and keep
    // the 0604 set at the end of the first; no default would produce that value by chance.
    EXPECT_EQ(status.st_mode & 07777, run == 0 ? 0644u : 0604u) << "run " << run;
    ASSERT_EQ(::chmod((out / "trace.jsonl").c_str(), 0604), 0);
  }
}

// 02711 carries the set-group-ID bit, which the mask 07777 above keeps in view; a comparison of
// the nine permission bits alone would miss its loss.
INSTANTIATE_TEST_SUITE_P(Modes, OutputModeTest, testing::Values(0700, 0750, 02711),
                         [](testing::TestParamInfo<mode_t> const& c) { return "Mode0" + std::to_string(c.param); });

class NewOutputModeTest : public QORHostTest {};

TEST_F(NewOutputModeTest, FollowsTheUmask) {
  fs::path const out = replay_test::ScratchDirectory() / "out";
  // The umask belongs to the whole process, so it is put back before the first ASSERT, which could
  // return early and leave it set for later tests.
  mode_t const previous = ::umask(027);
  std::string err;
  int const status = Replay("", out.string(), false, &err);
  ::umask(previous);
  ASSERT_EQ(status, kExitOk) << err;
  struct stat info {};
  ASSERT_EQ(::stat(out.c_str(), &info), 0);
  // 0777 without the bits of 027 is 0750; for the page below, 0666 without them is 0640.
  EXPECT_EQ(info.st_mode & 07777, 0750u);
  ASSERT_EQ(::stat((out / "index.html").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Runs `body` in a child process; its exit status.
template <typename Body>
int InChild(Body body) {
  pid_t const child = ::fork();
  if (child == 0) {
    int status = 0;
    // An exception must not leave the child's branch: it would unwind into the test runner, and
    // the copy of the process would carry on with the remaining tests.
    try {
      status = body();
    } catch (...) {
      status = 99;
    }
    ::_exit(status);
  }
  int status = 0;
  // Gives -1 if the fork failed, the wait failed or a signal ended the child. A failed fork is
  // tested first because waitpid(-1) would wait for some other child.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class UnreadableOutputTest : public QORHostTest {
 protected:
  void TearDown() override {
    if (!_base.empty()) fs::remove_all(_base);
    QORHostTest::TearDown();
  }

  // Run as root, the test's child runs as nobody, who must reach the output
  // directory: a clone may lie below a directory others cannot enter (a
  // home directory of mode 0700), so the directory is made in /tmp, open to
  // all, in a directory of its own that others may enter but not list.
  fs::path OutputBase(bool root) {
    if (!root) return replay_test::ScratchDirectory();
    std::string base = "/tmp/tolvarin-unreadable-output.XXXXXX";
    if (::mkdtemp(base.data()) == nullptr) return fs::path();
    _base = base;
    if (::chmod(base.c_str(), 0711) != 0) return fs::path();
    return _base;
  }

  fs::path _base;
};

// A directory the user may write but not read: its files cannot be looked
// at, so nothing in it may be taken for the tool's own.
TEST_F(UnreadableOutputTest, IsRefusedAndKeepsItsFile) {
  uid_t const nobody = 65534;
  bool const root = ::geteuid() == 0;
  fs::path const base = OutputBase(root);
  ASSERT_FALSE(base.empty()) << "no directory for the output";
  fs::path const out = base / "out";
  fs::create_directories(out);
  WriteText(out / "theirs.txt", "kept");
  if (root) {
    ASSERT_EQ(::chown(out.c_str(), nobody, nobody), 0);
  }
  ASSERT_EQ(::chmod(out.c_str(), 0300), 0);
  std::string const expected =
      "tolvarin-replay: " + out.string() + ": error: cannot write the output directory: cannot read it: ";
  int const status = InChild([&] {
    if (root && ::setuid(nobody) != 0) return 90;
    std::string err;
    if (Replay("", out.string(), false, &err) != kExitBadInput) return 91;
    return err.rfind(expected, 0) == 0 ? 0 : 92;
  });
  ASSERT_EQ(::chmod(out.c_str(), 0700), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Entries(out), std::set<std::string>{"theirs.txt"});
  EXPECT_EQ(ReadText(out / "theirs.txt"), "kept");
}

#endif

// The word in each text tells which run wrote it. The order matters: the interrupt cases expect
// trace.jsonl to be replaced before index.html.
std::vector<OutputFile> Files(std::string const& which) {
  return {{"trace.jsonl", which + " trace\n"}, {"index.html", "<p>" + which + " page</p>\n"}};
}

// A user who saves into the output directory while a run writes there,
// stopped deterministically between the run's check and its first write.
struct Race {
  char const* name;
  // Called from the run's own hook, in the same thread, so the user's save falls at the same point
  // every time and no timing is involved.
  void (*meanwhile)(fs::path const& out);
  char const* reason;  // empty: the run succeeds
  char const* kept;    // a file that must hold what the user saved
};

void PrintTo(Race const& c, std::ostream* os) { *os << c.name; }

class RaceTest : public QORHostTestWithParam<Race> {};

TEST_P(RaceTest, LosesNothingTheUserSaved) {
  Race const& c = GetParam();
  fs::path const out = replay_test::ScratchDirectory() / "out";
  OutputRequest request;
  request.directory = out.string();
  request.files = Files("old");
  WriteOutputDirectory(request);
  OutputTestHooks hooks;
  hooks.onStep = [&](OutputStep step, std::string const&) {
    if (step == OutputStep::Checked) c.meanwhile(out);
  };
  std::map<std::string, std::string> saved;
  request.files = Files("new");
  request.hooks = &hooks;
  std::string error;
  try {
    WriteOutputDirectory(request);
  } catch (OutputError const& e) {
    error = e.what();
  }
  EXPECT_EQ(error, *c.reason == '\0' ? std::string()
                                     : out.string() + ": error: cannot write the output directory: " + c.reason);
  EXPECT_EQ(ReadText(out / c.kept), std::string("saved by the user\n"));
  for (std::string const& name : Entries(out)) {
    EXPECT_EQ(name.find("tolvarin-replay-tmp"), std::string::npos) << name;
    EXPECT_NE(name, kOutputLockName);
  }
  // What the user saved is never listed as the tool's: the next run would
  // take it for its own.
  std::string const stamp = ReadText(out / kOutputStampName);
  EXPECT_EQ(stamp.find(Sha256Hex("saved by the user\n")), std::string::npos) << stamp;
  std::vector<std::string> others;
  for (char const* name : {"trace.jsonl", "index.html"}) {
    if (name != std::string(c.kept)) others.emplace_back(name);
  }
  EXPECT_TRUE(StampKnowsEveryFile(out, others));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RaceTest,
    testing::Values(Race{"NewFileBeside", [](fs::path const& out) { WriteText(out / "notes", "saved by the user\n"); },
                         "", "notes"},
                    // Another run into a directory inside this one.
                    Race{"NestedRun",
                         [](fs::path const& out) {
                           // This run starts and ends inside the outer run's hook, in the same
                           // process. It would never return if it had to wait for the outer run's
                           // directory.
                           OutputRequest nested;
                           nested.directory = (out / "nested").string();
                           nested.files = {{"trace.jsonl", "saved by the user\n"}};
                           WriteOutputDirectory(nested);
                         },
                         "", "nested/trace.jsonl"},
                    Race{"OwnFileEdited",
                         [](fs::path const& out) { WriteText(out / "trace.jsonl", "saved by the user\n"); },
                         "trace.jsonl changed while tolvarin-replay was writing; it is left as it is", "trace.jsonl"},
                    Race{"OwnFileSavedOver",
                         [](fs::path const& out) {
                           // Many editors save like this, with a new file renamed over the old
                           // one. The name then leads to a different file, not to the old one with
                           // new bytes.
                           WriteText(out / "draft", "saved by the user\n");
                           fs::rename(out / "draft", out / "index.html");
                         },
                         "index.html changed while tolvarin-replay was writing; it is left as it is", "index.html"},
                    Race{"MissingFileCreated",
                         [](fs::path const& out) {
                           // The name is free for a moment and then taken again; the new file must
                           // not be mistaken for the one that was checked.
                           fs::remove(out / "index.html");
                           WriteText(out / "index.html", "saved by the user\n");
                         },
                         "index.html changed while tolvarin-replay was writing; it is left as it is", "index.html"}),
    [](testing::TestParamInfo<Race> const& testCase) { return std::string(testCase.param.name); });

class RaceOnAMissingFileTest : public QORHostTest {};

// A name free at the check and taken once the files are staged: the last
// look before the rename sees it (LastMomentTest takes the rename itself).
TEST_F(RaceOnAMissingFileTest, KeepsWhatAppeared) {
  fs::path const out = replay_test::ScratchDirectory() / "out";
  OutputTestHooks hooks;
  hooks.onStep = [&](OutputStep step, std::string const&) {
    if (step == OutputStep::Staged) WriteText(out / "index.html", "saved by the user\n");
  };
  OutputRequest request{out.string(), Files("new"), "", false, nullptr, &hooks};
  EXPECT_THROW(WriteOutputDirectory(request), OutputError);
  EXPECT_EQ(ReadText(out / "index.html"), "saved by the user\n");
  EXPECT_EQ(ReadText(out / "trace.jsonl"), "new trace\n");
  EXPECT_EQ(Entries(out), (std::set<std::string>{kOutputStampName, "index.html", "trace.jsonl"}));
  EXPECT_TRUE(StampKnowsEveryFile(out, {"trace.jsonl"}));
}

#ifndef _WIN32
// Interrupts: a child process writes the output and is stopped by a signal
// at one step of the write.
struct Interrupt {
  char const* name;
  OutputStep step;
  char const* file;  // for Replaced: after which file
  int signal;        // SIGKILL: no handler runs; the next run recovers
  char const* trace;
  char const* page;
};

void PrintTo(Interrupt const& c, std::ostream* os) { *os << c.name; }

class InterruptedOutputTest : public QORHostTestWithParam<Interrupt> {};

// Each file is whole, old or new; nothing but the named files is left once
// the handler ran or the next run recovered; and the next run, not forced,
// takes what is there for its own.
TEST_P(InterruptedOutputTest, LeavesWholeFilesThatTheNextRunKnows) {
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
    // Installed in the child alone, so the test runner's own signal handling stays as it is.
    InstallInterruptCleanup();
    OutputTestHooks hooks;
    hooks.onStep = [&c](OutputStep step, std::string const& name) {
      // For SIGKILL the process ends here. For the others the handler runs first, cleans up and
      // must end the process itself; if it returned, the child would reach its exit code 3 and
      // fail the check for a signal below.
      if (step == c.step && name == c.file) ::raise(c.signal);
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
  // After cleaning up, the handler has to let the process die of the same signal, so that a shell
  // or script sees an interrupt and not an ordinary exit.
  EXPECT_EQ(WTERMSIG(status), c.signal);
  std::set<std::string> const named = {kOutputStampName, "index.html", "trace.jsonl"};
  if (c.signal == SIGKILL) {
    // Makes sure the kill left something behind; otherwise the recovery below would pass without
    // having done anything.
    EXPECT_NE(Entries(out), named) << "nothing left to recover";
    // Recovery is called by itself, before another write, so that the checks below see its result
    // and not the output of a new run.
    RecoverInterruptedWrites(out.string());
  }
  EXPECT_EQ(Entries(scratch), std::set<std::string>{"out"});
  EXPECT_EQ(Entries(out), named);
  EXPECT_EQ(ReadText(out / "trace.jsonl"), std::string(c.trace) + " trace\n");
  EXPECT_EQ(ReadText(out / "index.html"), "<p>" + std::string(c.page) + " page</p>\n");
  // With FirstReplacedKill the trace is new and the page old, and the stamp must list both as they
  // are now. StampChecks would be too strict here, because an extra line with the other digest is
  // allowed and sha256sum would report it.
  EXPECT_TRUE(StampKnowsEveryFile(out, {"trace.jsonl", "index.html"}));

  request.files = Files("next");
  request.hooks = nullptr;
  // Not forced, so it succeeds only if the stamp accounts for both files, whichever versions they
  // are.
  EXPECT_NO_THROW(WriteOutputDirectory(request));
  EXPECT_EQ(Entries(out), named);
  // A completed run leaves exactly one current line per file, so the strict check holds again.
  EXPECT_TRUE(StampChecks(out));
}

INSTANTIATE_TEST_SUITE_P(
    Table, InterruptedOutputTest,
    testing::Values(Interrupt{"StagedInt", OutputStep::Staged, "", SIGINT, "old", "old"},
                    Interrupt{"FirstReplacedTerm", OutputStep::Replaced, "trace.jsonl", SIGTERM, "new", "old"},
                    Interrupt{"LastReplacedHup", OutputStep::Replaced, "index.html", SIGHUP, "new", "new"},
                    Interrupt{"StagedKill", OutputStep::Staged, "", SIGKILL, "old", "old"},
                    Interrupt{"FirstReplacedKill", OutputStep::Replaced, "trace.jsonl", SIGKILL, "new", "old"}),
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
    hooks.onStep = [&](OutputStep step, std::string const&) {
      if (step != OutputStep::Staged) return;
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
  // The holder's process is named, with the way out should it be stuck.
  EXPECT_EQ(said, "tolvarin-replay: waiting for another run writing into " + out + " (process " +
                      std::to_string(first) + " holds its lock; if that process is stopped, end it)\n");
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
  EXPECT_EQ(Entries(out), (std::set<std::string>{kOutputStampName, "index.html", "trace.jsonl"}));
}

// What a killed run left: its lock file names it and its token, and the
// next run says in one line that it recovers it, removes the regular files
// that carry the token, and nothing else named like them.
struct Leftover {
  char const* name;
  char const* lock;  // the lock file's text after its header
  char const* said;  // the whole stderr of the next run, after "<out>: "
};

void PrintTo(Leftover const& c, std::ostream* os) { *os << c.name; }

class KilledRunTest : public QORHostTestWithParam<Leftover> {};

constexpr char kKilledToken[] = "5f0e3a9c71d24b86a0c3e5f7182b4d69";

TEST_P(KilledRunTest, IsRecoveredWithOneLineAndOnlyItsFilesGo) {
  fs::path const scratch = replay_test::ScratchDirectory();
  fs::path const out = scratch / "out";
  EarlierReplay(out);
  WriteText(out / kOutputLockName, std::string("tolvarin-replay lock\n") + GetParam().lock);
  std::string const tag = std::string(".tolvarin-replay-tmp.") + kKilledToken;
  WriteText(out / (".index.html" + tag), "the killed run's page");
  WriteText(scratch / "thesis.tex", "chapter three");
  fs::create_symlink(scratch / "thesis.tex", out / (".trace.jsonl" + tag));
  ASSERT_EQ(::mkfifo((out / (".scene.svg" + tag)).c_str(), 0600), 0);
  fs::create_directory(out / (".notes" + tag));
  std::string err;
  ASSERT_EQ(Replay("", out.string(), false, &err), kExitOk) << err;
  EXPECT_EQ(err, "tolvarin-replay: " + out.string() + ": " + GetParam().said + "\n");
  EXPECT_EQ(Entries(out), (std::set<std::string>{kOutputStampName, "index.html", "scene.svg", "trace.jsonl",
                                                 ".trace.jsonl" + tag, ".scene.svg" + tag, ".notes" + tag}));
  EXPECT_TRUE(fs::is_symlink(out / (".trace.jsonl" + tag)));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(out / (".scene.svg" + tag))));
  EXPECT_EQ(ReadText(scratch / "thesis.tex"), "chapter three");
  EXPECT_TRUE(StampChecks(out));
}

INSTANTIATE_TEST_SUITE_P(
    Table, KilledRunTest,
    testing::Values(Leftover{"WithItsProcess", "process 4194301\ntoken 5f0e3a9c71d24b86a0c3e5f7182b4d69\n",
                             "recovering the lock of process 4194301, which ended without releasing it"},
                    // Written by a version that recorded no process.
                    Leftover{"WithoutAProcess", "token 5f0e3a9c71d24b86a0c3e5f7182b4d69\n",
                             "recovering the lock of an earlier run, which ended without releasing it"}),
    [](testing::TestParamInfo<Leftover> const& testCase) { return std::string(testCase.param.name); });

// The directories a path deeper than the system's path limit goes through,
// made and removed by descriptor, as no path can reach the deepest.
class DeepDirectory {
 public:
  explicit DeepDirectory(fs::path const& base) {
    _fds.push_back(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int i = 0; i < kLevels; ++i) {
      int const parent = _fds.back();
      if (::mkdirat(parent, kName.c_str(), 0700) != 0) break;
      _fds.push_back(::openat(parent, kName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
  }
  ~DeepDirectory() {
    RemoveBelow(_fds.back());
    for (std::size_t i = _fds.size() - 1; i > 0; --i) {
      ::close(_fds[i]);
      ::unlinkat(_fds[i - 1], kName.c_str(), AT_REMOVEDIR);
    }
    ::close(_fds[0]);
  }
  DeepDirectory(DeepDirectory const&) = delete;
  DeepDirectory& operator=(DeepDirectory const&) = delete;

  bool Made() const { return _fds.size() == kLevels + 1 && _fds.back() >= 0; }
  int Deepest() const { return _fds.back(); }

  // The names in `name` below the deepest directory.
  std::set<std::string> Entries(char const* name) const {
    std::set<std::string> names;
    int const fd = ::openat(Deepest(), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {"(missing)"};
    DIR* const stream = ::fdopendir(fd);
    while (dirent const* entry = ::readdir(stream)) {
      std::string const entryName = entry->d_name;
      if (entryName != "." && entryName != "..") names.insert(entryName);
    }
    ::closedir(stream);
    return names;
  }

 private:
  // One level of files and directories, as a run leaves them.
  static void RemoveBelow(int directory) {
    for (char const* name : {"out"}) {
      int const fd = ::openat(directory, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) continue;
      DIR* const stream = ::fdopendir(fd);
      while (dirent const* entry = ::readdir(stream)) {
        std::string const entryName = entry->d_name;
        if (entryName != "." && entryName != "..") ::unlinkat(fd, entry->d_name, 0);
      }
      ::closedir(stream);
      ::unlinkat(directory, name, AT_REMOVEDIR);
    }
  }

  static constexpr int kLevels = 20;
  std::string const kName = std::string(250, 'd');
  std::vector<int> _fds;
};

// Runs a write of Files("new") into `directory` in a child process that
// raises `signal` once the files are staged, after `meanwhile`; true when
// the child ended by that signal.
bool InterruptedWrite(std::string const& directory, int signal, std::function<void()> const& meanwhile = {},
                      int workingDirectory = -1) {
  pid_t const child = ::fork();
  if (child == 0) {
    if (workingDirectory >= 0 && ::fchdir(workingDirectory) != 0) ::_exit(4);
    InstallInterruptCleanup();
    OutputTestHooks hooks;
    hooks.onStep = [&](OutputStep step, std::string const&) {
      if (step != OutputStep::Staged) return;
      if (meanwhile) meanwhile();
      ::raise(signal);
    };
    OutputRequest request{directory, Files("new"), "", false, nullptr, &hooks};
    try {
      WriteOutputDirectory(request);
    } catch (...) {
    }
    ::_exit(3);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

#endif

// Watches the platform's calls for a test; forgets the watcher when it ends.
class ObservedCalls {
 public:
  explicit ObservedCalls(platform::CallObserver observer) { platform::ObserveCalls(std::move(observer)); }
  ~ObservedCalls() { platform::ObserveCalls(nullptr); }
  ObservedCalls(ObservedCalls const&) = delete;
  ObservedCalls& operator=(ObservedCalls const&) = delete;
};

#ifndef _WIN32
class InterruptCleanupTest : public QORHostTest {};

// A working directory deeper than any path may be: the output directory,
// named relative to it, is cleaned up all the same, and nothing is removed
// elsewhere.
TEST_F(InterruptCleanupTest, WorksBelowTheLongestPath) {
  DeepDirectory const deep(replay_test::ScratchDirectory());
  ASSERT_TRUE(deep.Made());
  ASSERT_TRUE(InterruptedWrite("out", SIGINT, {}, deep.Deepest()));
  EXPECT_EQ(deep.Entries("out"), std::set<std::string>{});
}

// The output directory renamed and a link put in its place, to a directory
// where another run holds its lock: the handler removes its own lock and
// temporaries, where they are, and nothing of the other directory's.
TEST_F(InterruptCleanupTest, RemovesOnlyInsideItsOwnDirectory) {
  fs::path const scratch = replay_test::ScratchDirectory();
  fs::path const out = scratch / "out";
  OutputRequest earlier{out.string(), Files("old"), "", false, nullptr, nullptr};
  WriteOutputDirectory(earlier);
  fs::create_directories(scratch / "other");
  std::string const otherLock = std::string("tolvarin-replay lock\nprocess 77\ntoken ") + kKilledToken + "\n";
  WriteText(scratch / "other" / kOutputLockName, otherLock);
  WriteText(scratch / "other" / (std::string(".index.html.tolvarin-replay-tmp.") + kKilledToken), "the other's");
  std::set<std::string> const others = Entries(scratch / "other");
  ASSERT_TRUE(InterruptedWrite(out.string(), SIGTERM, [&] {
    fs::rename(out, scratch / "moved");
    fs::create_directory_symlink("other", out);
  }));
  EXPECT_EQ(Entries(scratch / "other"), others);
  EXPECT_EQ(ReadText(scratch / "other" / kOutputLockName), otherLock);
  EXPECT_EQ(Entries(scratch / "moved"), (std::set<std::string>{kOutputStampName, "index.html", "trace.jsonl"}));
  EXPECT_EQ(ReadText(scratch / "moved/trace.jsonl"), "old trace\n");
}

// A name whose temporary could not be named within the system's limit is
// refused before anything is written, the lock included.
TEST_F(InterruptCleanupTest, NamesTooLongAreRefusedBeforeAnyWrite) {
  fs::path const out = replay_test::ScratchDirectory() / "out";
  fs::create_directories(out);
  std::vector<std::string> calls;
  ObservedCalls const observed([&](std::string const& call, std::string const& name, std::string const&) {
    calls.push_back(call + " " + name);
  });
  std::string const name(202, 'n');
  OutputRequest request{out.string(), {{name, "x"}}, "", false, nullptr, nullptr};
  EXPECT_THROW(WriteOutputDirectory(request), OutputError);
  EXPECT_EQ(calls, std::vector<std::string>{});
  EXPECT_EQ(Entries(out), std::set<std::string>{});
  // One shorter, and its temporary's name is 255 bytes.
  request.files[0].name.pop_back();
  EXPECT_NO_THROW(WriteOutputDirectory(request));
  EXPECT_EQ(ReadText(out / request.files[0].name), "x");
}
#endif

bool PutsAFileAt(std::string const& call) { return call == "rename" || call == "exchange" || call == "noreplace"; }

// A user's save at the last moment: inside the window between the run's
// last look at a name and the call that puts its file there.
struct LastMoment {
  char const* name;
  bool earlier;      // an earlier run wrote the output first
  char const* file;  // the name the user saves into
  void (*save)(fs::path const& file);
  char const* reason;
};

void PrintTo(LastMoment const& c, std::ostream* os) { *os << c.name; }

void SaveByRename(fs::path const& file) {
  WriteText(file.parent_path() / "draft", "saved by the user\n");
  fs::rename(file.parent_path() / "draft", file);
}

// In place, keeping the file's identity; only its content and times change.
void SaveInPlace(fs::path const& file) {
  std::ofstream stream(file, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
  stream << "saved by the user\n";
}

class LastMomentTest : public QORHostTestWithParam<LastMoment> {};

TEST_P(LastMomentTest, KeepsWhatTheUserSaved) {
  LastMoment const& c = GetParam();
  fs::path const out = replay_test::ScratchDirectory() / "out";
  if (c.earlier) {
    OutputRequest earlier{out.string(), Files("old"), "", false, nullptr, nullptr};
    WriteOutputDirectory(earlier);
  }
  bool saved = false;
  ObservedCalls const observed([&](std::string const& call, std::string const&, std::string const& to) {
    if (saved || !PutsAFileAt(call) || to != c.file) return;
    saved = true;
    c.save(out / c.file);
  });
  OutputRequest request{out.string(), Files("new"), "", false, nullptr, nullptr};
  std::string error;
  try {
    WriteOutputDirectory(request);
  } catch (OutputError const& e) {
    error = e.what();
  }
  EXPECT_TRUE(saved);
  EXPECT_EQ(error, out.string() + ": error: cannot write the output directory: " + c.reason);
  EXPECT_EQ(ReadText(out / c.file), "saved by the user\n");
  for (std::string const& name : Entries(out)) {
    EXPECT_EQ(name.find("tolvarin-replay-tmp"), std::string::npos) << name;
    EXPECT_NE(name, kOutputLockName);
  }
  std::string const stamp = ReadText(out / kOutputStampName);
  EXPECT_EQ(stamp.find(Sha256Hex("saved by the user\n")), std::string::npos) << stamp;
  std::string const other = c.file == std::string("trace.jsonl") ? "index.html" : "trace.jsonl";
  EXPECT_TRUE(StampKnowsEveryFile(out, {other}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LastMomentTest,
    testing::Values(LastMoment{"SavedOver", true, "trace.jsonl", SaveByRename,
                               "trace.jsonl changed while tolvarin-replay was writing; it is left as it is"},
                    LastMoment{"EditedInPlace", true, "index.html", SaveInPlace,
                               "index.html changed while tolvarin-replay was writing; it is left as it is"},
                    LastMoment{"CreatedWhereNothingWas", false, "index.html", SaveByRename,
                               "index.html appeared while tolvarin-replay was writing; it is left as it is"}),
    [](testing::TestParamInfo<LastMoment> const& testCase) { return std::string(testCase.param.name); });

class OutputCallOrderTest : public QORHostTest {};

// Every file is on disk before a rename makes it visible, the directory is
// flushed after the last one, and what the run removes is its own.
TEST_F(OutputCallOrderTest, FlushesEachFileBeforeItsRename) {
  fs::path const out = replay_test::ScratchDirectory() / "out";
  std::vector<std::vector<std::string>> calls;
  ObservedCalls const observed([&](std::string const& call, std::string const& name, std::string const& to) {
    calls.push_back({call, name, to});
  });
  for (char const* which : {"first", "second"}) {
    SCOPED_TRACE(which);
    calls.clear();
    OutputRequest request{out.string(), Files(which), "", false, nullptr, nullptr};
    WriteOutputDirectory(request);
    std::set<std::string> synced;
    std::size_t placed = 0;
    for (std::vector<std::string> const& made : calls) {
      std::string const& call = made[0];
      std::string const& name = made[1];
      if (call == "fsync") synced.insert(name);
      if (PutsAFileAt(call)) {
        ++placed;
        EXPECT_EQ(synced.count(name), 1u) << name << " renamed before it was flushed";
      }
      if (call == "unlink") {
        EXPECT_NE(name.find(".tolvarin-replay-tmp."), std::string::npos) << name;
      }
    }
    // The stamp twice, and each output.
    EXPECT_EQ(placed, 4u);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back()[0], "syncdir");
  }
}

// Files written as they are made: a request's producer streams them into
// the temporaries, and the rule is that of files given whole.
class StreamedOutputTest : public QORHostTest {};

// Bytes far past the writer's buffer, in pieces of odd sizes, one byte too.
std::string Streamed(std::size_t size, char seed) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    text[i] = static_cast<char>('a' + (static_cast<std::size_t>(seed) + i * 7) % 26);
  return text;
}

void WriteInPieces(OutputWriter& writer, std::size_t file, std::string const& text) {
  std::size_t const pieces[] = {1, 4093, 65537, 1};
  for (std::size_t at = 0, k = 0; at < text.size(); ++k) {
    std::size_t const piece = std::min(pieces[k % 4], text.size() - at);
    writer.Write(file, std::string_view(text).substr(at, piece));
    at += piece;
  }
}

std::string ReadBack(OutputWriter& writer, std::size_t file) {
  std::string text;
  writer.ReadBack(file, [&text](std::string_view piece) { text += piece; });
  return text;
}

// The temporaries of the run under way, by name and size.
std::map<std::string, std::uintmax_t> Temporaries(fs::path const& out) {
  std::map<std::string, std::uintmax_t> found;
  for (std::string const& name : Entries(out)) {
    if (name.find(".tolvarin-replay-tmp.") != std::string::npos) found[name] = fs::file_size(out / name);
  }
  return found;
}

TEST_F(StreamedOutputTest, WritesReadsBackAndPlacesWhatWasStreamed) {
  fs::path const out = replay_test::ScratchDirectory() / "out";
  OutputRequest request{out.string(), Files("old"), "", false, nullptr, nullptr};
  WriteOutputDirectory(request);
#ifndef _WIN32
  ASSERT_EQ(::chmod((out / "trace.jsonl").c_str(), 0640), 0);
#endif
  std::string const trace = Streamed((std::size_t{3} << 20) + 17, 'c');
  std::string page;
  std::string early;
  std::vector<std::vector<std::string>> calls;
  ObservedCalls const observed([&](std::string const& call, std::string const& name, std::string const& to) {
    calls.push_back({call, name, to});
  });
  request.files = {{"trace.jsonl", {}}, {"index.html", {}}};
  WriteOutputDirectory(request, [&](OutputWriter& writer) {
    WriteInPieces(writer, 0, trace.substr(0, 1500001));
    early = ReadBack(writer, 0);
    // On disk already, not held: more than the buffer is in the temporary.
    std::map<std::string, std::uintmax_t> const staged = Temporaries(out);
    ASSERT_EQ(staged.size(), 2u);
    EXPECT_GE(staged.begin()->second + std::next(staged.begin())->second, std::uintmax_t{1} << 20);
    WriteInPieces(writer, 0, trace.substr(1500001));
    page = "<p>" + ReadBack(writer, 0) + "</p>\n";
    WriteInPieces(writer, 1, page);
  });
  EXPECT_EQ(early, trace.substr(0, 1500001));
  EXPECT_EQ(page, "<p>" + trace + "</p>\n");
  EXPECT_EQ(ReadText(out / "trace.jsonl"), trace);
  EXPECT_EQ(ReadText(out / "index.html"), page);
  EXPECT_EQ(Entries(out), (std::set<std::string>{kOutputStampName, "index.html", "trace.jsonl"}));
  EXPECT_TRUE(StampChecks(out));
#ifndef _WIN32
  struct stat info {};
  ASSERT_EQ(::stat((out / "trace.jsonl").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u) << "a replaced file keeps its permissions";
#endif
  // Each file is flushed before the call that shows it.
  std::set<std::string> synced;
  std::size_t placed = 0;
  for (std::vector<std::string> const& made : calls) {
    if (made[0] == "fsync") synced.insert(made[1]);
    if (PutsAFileAt(made[0])) {
      ++placed;
      EXPECT_EQ(synced.count(made[1]), 1u) << made[1] << " renamed before it was flushed";
    }
  }
  EXPECT_EQ(placed, 4u);
}

// A producer that fails midway, after much was written: the earlier
// outputs stay as they were, and nothing of the run is left, nor the
// directory it made.
struct MidStream {
  char const* name;
  bool earlier;  // an earlier run wrote the output first
  bool outputError;
};

void PrintTo(MidStream const& c, std::ostream* os) { *os << c.name; }

class StreamFailureTest : public QORHostTestWithParam<MidStream> {};

TEST_P(StreamFailureTest, LeavesTheEarlierOutputsAsTheyWere) {
  MidStream const& c = GetParam();
  fs::path const scratch = replay_test::ScratchDirectory();
  fs::path const out = scratch / "out";
  OutputRequest request{out.string(), Files("old"), "", false, nullptr, nullptr};
  if (c.earlier) WriteOutputDirectory(request);
  std::map<std::string, std::string> const before = Tree(scratch);
  request.files = {{"trace.jsonl", {}}, {"index.html", {}}};
  bool reached = false;
  auto const produce = [&](OutputWriter& writer) {
    WriteInPieces(writer, 0, Streamed(std::size_t{5} << 19, 'f'));
    WriteInPieces(writer, 1, "<p>half a page");
    reached = !Temporaries(out).empty();
    if (c.outputError) throw OutputError("no room");
    throw std::runtime_error("the replay failed");
  };
  if (c.outputError) {
    EXPECT_THROW(WriteOutputDirectory(request, produce), OutputError);
  } else {
    EXPECT_THROW(WriteOutputDirectory(request, produce), std::runtime_error);
  }
  EXPECT_TRUE(reached);
  EXPECT_EQ(Tree(scratch), before);
  if (c.earlier) {
    request.files = Files("next");
    EXPECT_NO_THROW(WriteOutputDirectory(request)) << "the earlier run's files are still the tool's";
    EXPECT_TRUE(StampChecks(out));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StreamFailureTest,
                         testing::Values(MidStream{"OverEarlierOutputs", true, false},
                                         MidStream{"OverEarlierOutputsOutputError", true, true},
                                         MidStream{"IntoANewDirectory", false, false}),
                         [](testing::TestParamInfo<MidStream> const& testCase) {
                           return std::string(testCase.param.name);
                         });

#ifndef _WIN32
// Stopped while it streams, the run removes its temporaries and its lock.
TEST_F(StreamedOutputTest, InterruptedWhileStreamingLeavesTheEarlierOutputs) {
  fs::path const scratch = replay_test::ScratchDirectory();
  fs::path const out = scratch / "out";
  OutputRequest request{out.string(), Files("old"), "", false, nullptr, nullptr};
  WriteOutputDirectory(request);
  std::map<std::string, std::string> const before = Tree(scratch);
  pid_t const child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    InstallInterruptCleanup();
    request.files = {{"trace.jsonl", {}}, {"index.html", {}}};
    try {
      WriteOutputDirectory(request, [&](OutputWriter& writer) {
        WriteInPieces(writer, 0, Streamed(std::size_t{3} << 19, 'i'));
        if (Temporaries(out).size() == 2) ::raise(SIGTERM);
      });
    } catch (...) {
    }
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not stopped while streaming; status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(Tree(scratch), before);
}
#endif

}  // namespace
}  // namespace replay
