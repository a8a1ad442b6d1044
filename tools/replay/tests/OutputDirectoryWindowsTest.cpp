// The output directory on Windows (run under Wine by the test command): a
// read-only output is replaced and stays read-only while its temporaries
// stay removable; a temporary that cannot be removed leaves its run's token
// for the next run; runs in two processes take turns; and Ctrl+C ends a run
// waiting for the lock, through the console handler, with nothing of it left.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After <windows.h>.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "OutputDirectory.h"
#include "QORTestFixture.h"
#include "Replay.h"
#include "ReplayTestSupport.h"

namespace replay {
namespace {

namespace fs = std::filesystem;
using replay_test::ReadText;
using replay_test::WriteText;

constexpr char kTemporaryTag[] = ".tolvarin-replay-tmp.";

bool IsReadOnly(fs::path const& path) {
  DWORD const attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void MakeReadOnly(fs::path const& path) {
  ASSERT_NE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY), 0) << path;
}

std::set<std::string> Entries(fs::path const& directory) {
  std::set<std::string> names;
  for (auto const& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
  return names;
}

// The temporaries in `directory`, by name.
std::vector<std::string> TemporariesIn(fs::path const& directory) {
  std::vector<std::string> names;
  for (std::string const& name : Entries(directory)) {
    if (name.find(kTemporaryTag) != std::string::npos) names.push_back(name);
  }
  return names;
}

std::vector<OutputFile> Files(std::string const& which) {
  return {{"trace.jsonl", which + " trace\n"}, {"index.html", "<p>" + which + " page</p>\n"}};
}

// Every test leaves the scratch files writable, for the next one's cleanup.
class WindowsOutputTest : public QORHostTest {
 protected:
  void SetUp() override {
    QORHostTest::SetUp();
    _out = replay_test::ScratchDirectory() / "out";
  }
  void TearDown() override {
    std::error_code ignored;
    for (auto const& entry : fs::recursive_directory_iterator(_out, ignored)) {
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    QORHostTest::TearDown();
  }

  // A run that writes Files(`which`) and calls `onStaged` once its files are
  // staged.
  void Run(std::string const& which, std::function<void()> const& onStaged = nullptr) {
    OutputTestHooks hooks;
    hooks.onStep = [&](OutputStep step, std::string const&) {
      if (step == OutputStep::Staged && onStaged) onStaged();
    };
    OutputRequest request;
    request.directory = _out.string();
    request.files = Files(which);
    request.hooks = &hooks;
    WriteOutputDirectory(request);
  }

  fs::path _out;
};

using ReadOnlyOutputTest = WindowsOutputTest;

// The read-only trace and stamp are replaced and stay read-only; the page,
// writable, stays so; the temporaries are writable until they are in place.
TEST_F(ReadOnlyOutputTest, IsReplacedAndStaysReadOnly) {
  Run("old");
  MakeReadOnly(_out / "trace.jsonl");
  MakeReadOnly(_out / kOutputStampName);
  std::vector<std::string> staged;
  ASSERT_NO_THROW(Run("new", [&] {
    staged = TemporariesIn(_out);
    for (std::string const& name : staged) EXPECT_FALSE(IsReadOnly(_out / name)) << name;
  }));
  EXPECT_EQ(staged.size(), 2u);  // the trace and the page; the stamp comes after
  EXPECT_EQ(ReadText(_out / "trace.jsonl"), "new trace\n");
  EXPECT_TRUE(IsReadOnly(_out / "trace.jsonl"));
  EXPECT_TRUE(IsReadOnly(_out / kOutputStampName));
  EXPECT_FALSE(IsReadOnly(_out / "index.html"));
  EXPECT_EQ(Entries(_out), (std::set<std::string>{kOutputStampName, "index.html", "trace.jsonl"}));
}

// A run that fails once its files are staged (a page saved meanwhile under a
// name that was free) removes its temporaries, the read-only output's too,
// and its lock file.
TEST_F(ReadOnlyOutputTest, FailedRunRemovesItsTemporaries) {
  Run("old");
  fs::remove(_out / "index.html");
  MakeReadOnly(_out / "trace.jsonl");
  EXPECT_THROW(Run("new", [&] { WriteText(_out / "index.html", "saved by the user\n"); }), OutputError);
  EXPECT_EQ(ReadText(_out / "index.html"), "saved by the user\n");
  EXPECT_EQ(Entries(_out), (std::set<std::string>{kOutputStampName, "index.html", "trace.jsonl"}));
}

using UnremovableTemporaryTest = WindowsOutputTest;

// Another program holds the page's temporary open when the run fails: the
// temporary stays, and the lock file keeps the run's token, so that the next
// run removes it (and only it).
TEST_F(UnremovableTemporaryTest, KeepsItsTokenForTheNextRun) {
  Run("old");
  fs::remove(_out / "index.html");
  HANDLE held = INVALID_HANDLE_VALUE;
  std::string temporary;
  EXPECT_THROW(Run("new",
                   [&] {
                     for (std::string const& name : TemporariesIn(_out)) {
                       if (name.rfind(".index.html", 0) == 0) temporary = name;
                     }
                     held = ::CreateFileW((_out / temporary).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                     WriteText(_out / "index.html", "saved by the user\n");
                   }),
               OutputError);
  ASSERT_NE(held, INVALID_HANDLE_VALUE) << "the page's temporary was not found: " << temporary;
  ::CloseHandle(held);
  EXPECT_EQ(TemporariesIn(_out), std::vector<std::string>{temporary});
  std::string const token = temporary.substr(temporary.rfind(kTemporaryTag) + std::string(kTemporaryTag).size());
  EXPECT_NE(ReadText(_out / kOutputLockName).find("token " + token + "\n"), std::string::npos)
      << ReadText(_out / kOutputLockName);

  RecoverInterruptedWrites(_out.string());
  EXPECT_EQ(Entries(_out), (std::set<std::string>{kOutputStampName, "index.html", "trace.jsonl"}));
  EXPECT_EQ(ReadText(_out / "index.html"), "saved by the user\n");
}

// The tool as a child process, its standard output and error into one pipe
// that the test reads.
class Tool {
 public:
  explicit Tool(std::vector<std::string> const& arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE write = nullptr;
    if (!::CreatePipe(&_read, &write, &inherit, 0)) return;
    ::SetHandleInformation(_read, HANDLE_FLAG_INHERIT, 0);
    std::wstring command = L"\"" + fs::path(REPLAY_TOOL).wstring() + L"\"";
    for (std::string const& argument : arguments) command += L" \"" + fs::u8path(argument).wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = write;
    _started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                &_process) != 0;
    ::CloseHandle(write);
  }
  ~Tool() {
    if (_started) {
      if (::WaitForSingleObject(_process.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(_process.hProcess, 99);
      ::CloseHandle(_process.hProcess);
      ::CloseHandle(_process.hThread);
    }
    if (_read != nullptr) ::CloseHandle(_read);
  }
  Tool(Tool const&) = delete;
  Tool& operator=(Tool const&) = delete;

  bool Started() const { return _started; }
  // What it prints up to the end of its first line.
  std::string FirstLine() {
    std::string line;
    char c = 0;
    DWORD got = 0;
    while (line.find('\n') == std::string::npos && ::ReadFile(_read, &c, 1, &got, nullptr) && got == 1) line += c;
    return line;
  }
  // Its exit code, once it has ended within `milliseconds`; -1 otherwise.
  long long ExitCode(DWORD milliseconds) {
    DWORD code = 0;
    if (::WaitForSingleObject(_process.hProcess, milliseconds) != WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(_process.hProcess, &code)) {
      return -1;
    }
    return code;
  }

 private:
  HANDLE _read = nullptr;
  PROCESS_INFORMATION _process{};
  bool _started = false;
};

using OutputLockAcrossProcessesTest = WindowsOutputTest;

// The tool, started while this process holds the output's lock, says it
// waits, naming this process, and writes only once the lock is free.
TEST_F(OutputLockAcrossProcessesTest, ToolWaitsForTheRunHoldingTheLock) {
  std::optional<Tool> tool;
  std::string said;
  Run("first", [&] {
    tool.emplace(std::vector<std::string>{"--out", _out.string()});
    ASSERT_TRUE(tool->Started());
    said = tool->FirstLine();
  });
  EXPECT_EQ(said.rfind("tolvarin-replay: waiting for another run writing into ", 0), 0u) << said;
  EXPECT_NE(said.find("(process " + std::to_string(::GetCurrentProcessId()) + " holds its lock"), std::string::npos)
      << said;
  ASSERT_TRUE(tool.has_value());
  EXPECT_EQ(tool->ExitCode(60000), 0);
  EXPECT_EQ(ReadText(_out / "trace.jsonl"), ReplayScenarioText(DemoScenarioText(), ReplayOptions{}).trace);
  EXPECT_EQ(Entries(_out), (std::set<std::string>{kOutputStampName, "index.html", "scene.svg", "trace.jsonl"}));
}

BOOL WINAPI IgnoreControl(DWORD) { return TRUE; }

using ConsoleInterruptTest = WindowsOutputTest;

// Ctrl+C reaches every process of the console; this one ignores it, the
// tool's console handler ends the tool as Ctrl+C ends a program, while it
// waits for the lock, leaving nothing behind: the run holding the lock
// finishes as if the tool had never started.
TEST_F(ConsoleInterruptTest, EndsARunThatWaitsForTheLock) {
  // A console of this test's own, which the tool shares: a program under
  // Wine without a terminal has none to send Ctrl+C through.
  ::FreeConsole();
  ASSERT_NE(::AllocConsole(), 0);
  ASSERT_NE(::SetConsoleCtrlHandler(IgnoreControl, TRUE), 0);
  long long code = -2;
  std::string said;
  Run("first", [&] {
    Tool tool({"--out", _out.string()});
    ASSERT_TRUE(tool.Started());
    said = tool.FirstLine();
    ASSERT_NE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0), 0) << ::GetLastError();
    code = tool.ExitCode(60000);
  });
  ::SetConsoleCtrlHandler(IgnoreControl, FALSE);
  ::FreeConsole();
  EXPECT_EQ(said.rfind("tolvarin-replay: waiting for another run", 0), 0u) << said;
  EXPECT_EQ(code, static_cast<long long>(STATUS_CONTROL_C_EXIT));
  EXPECT_EQ(ReadText(_out / "trace.jsonl"), "first trace\n");
  EXPECT_EQ(Entries(_out), (std::set<std::string>{kOutputStampName, "index.html", "trace.jsonl"}));
}

}  // namespace
}  // namespace replay
