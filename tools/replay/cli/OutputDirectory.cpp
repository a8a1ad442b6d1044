#include "OutputDirectory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <random>
#include <system_error>

#include "JsonText.h"
#include "ScenarioError.h"
#include "Sha256.h"

namespace replay {
namespace {

namespace fs = std::filesystem;

constexpr char kTemporaryTag[] = ".tolvarin-replay-";  // .<name>.tolvarin-replay-tmp.<pid>.XXXXXX

[[noreturn]] void Fail(std::string const& directory, std::string const& why) {
  throw OutputError(directory + ": error: cannot write the output directory: " + why);
}

// What a signal handler needs to undo the write under way, kept in plain
// arrays: the handler may call nothing that allocates.
constexpr std::size_t kMaxPath = 4096;
constexpr std::size_t kMaxNames = 8;

struct InterruptState {
  volatile std::sig_atomic_t phase = 0;  // 0: nothing to undo; 1: temporaries exist; 2: the output is aside
  char target[kMaxPath] = {};
  char staging[kMaxPath] = {};
  char aside[kMaxPath] = {};
  char lock[kMaxPath] = {};  // set while the lock is held
  char names[kMaxNames][256] = {};
  std::size_t nameCount = 0;
};

InterruptState gInterrupt;

// The first byte goes last, so that a handler never sees half a path.
bool CopyPath(char* to, std::string const& from) {
  if (from.empty() || from.size() >= kMaxPath) return false;
  to[0] = '\0';
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to + 1, from.c_str() + 1, from.size());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  to[0] = from[0];
  return true;
}

// Async-signal-safe: unlinks the files the tool writes, then the directory,
// which fails (and is left) if it holds anything else.
void RemoveOwnFiles(char const* directory) {
  if (directory[0] == '\0') return;
  int const fd = ::open(directory, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  for (std::size_t i = 0; i < gInterrupt.nameCount; ++i) ::unlinkat(fd, gInterrupt.names[i], 0);
  ::close(fd);
  ::rmdir(directory);
}

// Async-signal-safe: what the signal handler does before the process ends.
void UndoInterruptedWrite() {
  if (gInterrupt.phase == 2) ::rename(gInterrupt.aside, gInterrupt.target);
  if (gInterrupt.phase != 0) {
    RemoveOwnFiles(gInterrupt.staging);
    RemoveOwnFiles(gInterrupt.aside);
  }
  if (gInterrupt.lock[0] != '\0') ::unlink(gInterrupt.lock);
}

extern "C" void OnInterrupt(int signal) {
  int const saved = errno;
  UndoInterruptedWrite();
  errno = saved;
  // The handler was installed to run once; the default action ends the
  // process as the signal would have.
  ::raise(signal);
}

void SetPhase(std::sig_atomic_t phase) {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gInterrupt.phase = phase;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

std::string ErrnoText() { return std::strerror(errno); }

// One place for the paths of an output directory and the files beside it.
struct OutputPaths {
  std::string directory;  // as given, for messages
  fs::path target;
  fs::path parent;
  std::string name;

  std::string Beside(std::string const& suffix) const { return (parent / ("." + name + suffix)).string(); }
  std::string LockPath() const { return Beside(".tolvarin-replay.lock"); }
  std::string TemporaryPrefix(char const* kind) const {
    return Beside(std::string(kTemporaryTag) + kind + "." + std::to_string(::getpid()) + ".");
  }
};

OutputPaths ResolvePaths(std::string const& directory) {
  OutputPaths paths;
  paths.directory = directory;
  std::error_code error;
  fs::path path = fs::absolute(fs::path(directory), error).lexically_normal();
  if (!error && path.filename().empty()) path = path.parent_path();
  if (directory.empty() || error || path.empty() || path == path.root_path() || path.filename() == "..") {
    Fail(directory, "not a usable path");
  }
  paths.target = path;
  paths.parent = path.parent_path();
  paths.name = path.filename().string();
  if (!fs::is_directory(paths.parent, error)) Fail(directory, "its parent directory does not exist");
  return paths;
}

// Keeps SIGINT, SIGTERM and SIGHUP waiting while the lock file is created
// and locked, or unlocked and removed, so that the handler never meets a
// lock file it does not know whether it holds.
class SignalsDeferred {
 public:
  SignalsDeferred() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
    ::sigprocmask(SIG_BLOCK, &set, &_previous);
  }
  SignalsDeferred(SignalsDeferred const&) = delete;
  SignalsDeferred& operator=(SignalsDeferred const&) = delete;
  ~SignalsDeferred() { ::sigprocmask(SIG_SETMASK, &_previous, nullptr); }

 private:
  sigset_t _previous{};
};

// Held while a run inspects and replaces the output. The lock file is
// removed on release; a run that locked a file removed meanwhile tries
// again, so two runs never both hold the lock. A run that finds it held
// tries again every few milliseconds, interruptible in between.
class OutputLock {
 public:
  OutputLock(OutputPaths const& paths, std::ostream* notes) : _path(paths.LockPath()) {
    for (bool told = false; !TryLock(paths.directory);) {
      if (notes != nullptr && !told) {
        *notes << kErrorPrefix << "waiting for another run writing into " << OneLine(paths.directory) << "\n";
        told = true;
      }
      struct timespec const pause = {0, 5'000'000};
      ::nanosleep(&pause, nullptr);
    }
  }
  OutputLock(OutputLock const&) = delete;
  OutputLock& operator=(OutputLock const&) = delete;
  ~OutputLock() {
    SignalsDeferred const deferred;
    gInterrupt.lock[0] = '\0';
    ::unlink(_path.c_str());
    ::close(_fd);
  }

 private:
  // True when the lock is now held, and the signal handler knows it.
  bool TryLock(std::string const& directory) {
    SignalsDeferred const deferred;
    _fd = ::open(_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (_fd < 0) Fail(directory, "cannot create its lock file: " + ErrnoText());
    if (::flock(_fd, LOCK_EX | LOCK_NB) != 0) {
      std::string const why = ErrnoText();
      bool const held = errno == EWOULDBLOCK;
      ::close(_fd);
      if (!held) Fail(directory, "cannot lock it: " + why);
      return false;
    }
    struct stat locked {};
    struct stat named {};
    if (::fstat(_fd, &locked) != 0 || ::stat(_path.c_str(), &named) != 0 || locked.st_dev != named.st_dev ||
        locked.st_ino != named.st_ino) {
      ::close(_fd);
      return false;
    }
    if (!CopyPath(gInterrupt.lock, _path)) {
      ::unlink(_path.c_str());
      ::close(_fd);
      Fail(directory, "its path is too long");
    }
    return true;
  }

  std::string _path;
  int _fd = -1;
};

bool ReadWhole(fs::path const& path, std::string& text) {
  int const fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  text.clear();
  char buffer[65536];
  ssize_t count = 0;
  while ((count = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(count));
  ::close(fd);
  return count == 0;
}

// The stamp's lines: "<64 hex digits>  <name>". Empty when it is no stamp.
std::map<std::string, std::string> ParseStamp(std::string const& text, bool& valid) {
  std::map<std::string, std::string> digests;
  valid = true;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t const end = text.find('\n', start);
    if (end == std::string::npos) break;
    std::string const line = text.substr(start, end - start);
    start = end + 1;
    bool const hex = line.size() > 66 && std::all_of(line.begin(), line.begin() + 64, [](char c) {
                       return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                     });
    std::string const name = hex ? line.substr(66) : std::string();
    if (!hex || line.compare(64, 2, "  ") != 0 || name.find('/') != std::string::npos || name == "." || name == ".." ||
        name == kOutputStampName) {
      valid = false;
      return {};
    }
    digests[name] = line.substr(0, 64);
  }
  valid = start == text.size();
  return digests;
}

std::string MakeStamp(std::vector<OutputFile> const& files) {
  std::vector<OutputFile const*> sorted;
  for (OutputFile const& file : files) sorted.push_back(&file);
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
  std::string stamp;
  for (OutputFile const* file : sorted) stamp += Sha256Hex(file->content) + "  " + file->name + "\n";
  return stamp;
}

std::vector<std::string> SortedEntries(fs::path const& directory) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Why the existing directory is not what an earlier run left; empty when it is.
std::string WhyNotOwnOutput(fs::path const& target) {
  std::vector<std::string> const entries = SortedEntries(target);
  std::string stampText;
  bool const stamped = std::find(entries.begin(), entries.end(), kOutputStampName) != entries.end() &&
                       ReadWhole(target / kOutputStampName, stampText);
  bool valid = true;
  std::map<std::string, std::string> digests;
  if (stamped) digests = ParseStamp(stampText, valid);
  if (!valid) return std::string("its stamp ") + kOutputStampName + " is not one tolvarin-replay wrote";
  for (std::string const& name : entries) {
    if (name == kOutputStampName) continue;
    auto const digest = digests.find(name);
    struct stat status {};
    bool const regular = ::lstat((target / name).c_str(), &status) == 0 && S_ISREG(status.st_mode);
    if (digest == digests.end() || !regular) return "it holds " + name + ", which tolvarin-replay did not write";
    std::string content;
    if (!ReadWhole(target / name, content) || Sha256Hex(content) != digest->second) {
      return name + " changed since tolvarin-replay wrote it";
    }
  }
  return std::string();
}

bool IsWithin(fs::path const& inner, fs::path const& outer) {
  auto const mismatch = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return mismatch.first == outer.end();
}

bool HoldsCurrentDirectory(fs::path const& target) {
  std::error_code error;
  fs::path const current = fs::canonical(fs::current_path(error), error);
  if (error) return false;
  fs::path const canonical = fs::canonical(target, error);
  return !error && IsWithin(current, canonical);
}

// Whether replacing `target` would delete the input: by its name, by the
// file a symbolic link leads to, or by a hard link to it.
bool HoldsInput(fs::path const& target, std::string const& input) {
  if (input.empty()) return false;
  std::error_code error;
  fs::path const absolute = fs::absolute(input, error).lexically_normal();
  if (!error && IsWithin(absolute, target)) return true;
  fs::path const resolved = fs::weakly_canonical(input, error);
  fs::path const canonicalTarget = fs::canonical(target, error);
  if (!error && IsWithin(resolved, canonicalTarget)) return true;
  struct stat wanted {};
  if (::stat(input.c_str(), &wanted) != 0) return false;
  for (fs::recursive_directory_iterator it(target, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    struct stat status {};
    if (::lstat(it->path().c_str(), &status) == 0 && status.st_dev == wanted.st_dev && status.st_ino == wanted.st_ino) {
      return true;
    }
  }
  return false;
}

// Temporaries of this output named after a process that is gone: under the
// output's lock, no live run can own them.
void RecoverUnderLock(OutputPaths const& paths) {
  std::string const prefix = "." + paths.name + kTemporaryTag;
  std::vector<std::string> stale[2];  // [0]: moved-aside outputs, [1]: staging directories
  for (std::string const& entry : SortedEntries(paths.parent)) {
    if (entry.compare(0, prefix.size(), prefix) != 0) continue;
    std::string const rest = entry.substr(prefix.size());  // "tmp.<pid>.XXXXXX"
    bool const aside = rest.compare(0, 4, "old.") == 0;
    if (!aside && rest.compare(0, 4, "tmp.") != 0) continue;
    std::size_t const dot = rest.find('.', 4);
    if (dot == std::string::npos || dot == 4 || rest.size() - dot != 7) continue;
    std::string const digits = rest.substr(4, dot - 4);
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    auto const pid = static_cast<pid_t>(std::stol(digits));
    if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat status {};
    if (::lstat((paths.parent / entry).c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) continue;
    stale[aside ? 0 : 1].push_back(entry);
  }
  std::error_code error;
  for (std::string const& entry : stale[0]) {
    struct stat status {};
    bool const missing = ::lstat(paths.target.c_str(), &status) != 0 && errno == ENOENT;
    if (missing && ::rename((paths.parent / entry).c_str(), paths.target.c_str()) == 0) continue;
    fs::remove_all(paths.parent / entry, error);
  }
  for (std::string const& entry : stale[1]) fs::remove_all(paths.parent / entry, error);
}

void WriteFlushed(fs::path const& path, std::string const& content, std::string const& directory) {
  int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) Fail(directory, ErrnoText());
  std::size_t done = 0;
  while (done < content.size()) {
    ssize_t const count = ::write(fd, content.data() + done, content.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
  bool const ok = done == content.size() && ::fsync(fd) == 0;
  std::string const why = ErrnoText();
  if (::close(fd) != 0 || !ok) Fail(directory, why);
}

void FlushDirectory(fs::path const& path) {
  int const fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

mode_t NewDirectoryMode() {
  mode_t const mask = ::umask(0);
  ::umask(mask);
  return 0777 & ~mask;
}

// One step: exchanges the two names, or (`exchange` false) renames onto a
// name only if it is free. Fails with ENOSYS where the C library has no
// renameat2; the callers then rename in two steps.
int RenameInOneStep(fs::path const& from, fs::path const& to, bool exchange) {
#if defined(RENAME_EXCHANGE) && defined(RENAME_NOREPLACE)
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), exchange ? RENAME_EXCHANGE : RENAME_NOREPLACE);
#else
  static_cast<void>(from);
  static_cast<void>(to);
  static_cast<void>(exchange);
  errno = ENOSYS;
  return -1;
#endif
}

// A new private directory `prefix` + six random characters. Its name is
// handed to the signal handler before the directory exists, so that no
// moment leaves a directory the handler does not know of.
std::string MakeRegisteredDirectory(std::string const& prefix, char* slot, std::string const& directory) {
  static char const kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = prefix;
    for (int i = 0; i < 6; ++i) path += kLetters[pick(random)];
    if (!CopyPath(slot, path)) Fail(directory, "its path is too long");
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (::mkdir(path.c_str(), 0700) == 0) return path;
    if (errno != EEXIST) break;
  }
  std::string const why = ErrnoText();
  slot[0] = '\0';
  Fail(directory, why);
}

// The staging directory and, on the way, the output moved aside; removed
// unless the write went through.
class Staging {
 public:
  Staging(OutputPaths const& paths, std::vector<OutputFile> const& files) : _paths(paths) {
    gInterrupt.nameCount = 0;
    for (OutputFile const& file : files) AddName(file.name);
    AddName(kOutputStampName);
    if (!CopyPath(gInterrupt.target, paths.target.string())) Fail(paths.directory, "its path is too long");
    SetPhase(1);
    try {
      _staging = MakeRegisteredDirectory(paths.TemporaryPrefix("tmp"), gInterrupt.staging, paths.directory);
    } catch (OutputError const&) {
      SetPhase(0);
      throw;
    }
  }
  Staging(Staging const&) = delete;
  Staging& operator=(Staging const&) = delete;
  ~Staging() {
    std::error_code error;
    if (!_aside.empty() && _movedAside) ::rename(_aside.c_str(), _paths.target.c_str());
    if (!_staging.empty()) fs::remove_all(_staging, error);
    if (!_aside.empty()) fs::remove_all(_aside, error);
    SetPhase(0);
    gInterrupt.staging[0] = '\0';
    gInterrupt.aside[0] = '\0';
  }

  fs::path const& Path() const { return _staging; }

  // Moves the old output out of the way for the two-rename swap.
  void MoveAside() {
    _aside = MakeRegisteredDirectory(_paths.TemporaryPrefix("old"), gInterrupt.aside, _paths.directory);
    SetPhase(2);
    if (::rename(_paths.target.c_str(), _aside.c_str()) != 0) {
      std::string const why = ErrnoText();
      SetPhase(1);
      Fail(_paths.directory, why);
    }
    _movedAside = true;
  }

  // The new output is in place: what is left in the temporaries is the old one.
  void Commit(bool staged) {
    _movedAside = false;
    SetPhase(1);
    if (!staged) _staging.clear();
  }

 private:
  void AddName(std::string const& name) {
    if (gInterrupt.nameCount < kMaxNames && name.size() < sizeof gInterrupt.names[0]) {
      std::memcpy(gInterrupt.names[gInterrupt.nameCount++], name.c_str(), name.size() + 1);
    }
  }

  OutputPaths const& _paths;
  fs::path _staging;
  fs::path _aside;
  bool _movedAside = false;
};

void Step(OutputTestHooks const* hooks, OutputStep step) {
  if (hooks != nullptr && hooks->onStep) hooks->onStep(step);
}

// Puts the staged directory in the output's place: an exchange where the
// file system has one, else two renames, the first undone on failure.
void Swap(OutputPaths const& paths, Staging& staging, bool exists, OutputTestHooks const* hooks) {
  bool const twoRenames = hooks != nullptr && hooks->twoRenames;
  if (!exists) {
    if (RenameInOneStep(staging.Path(), paths.target, false) != 0 &&
        ((errno != EINVAL && errno != ENOSYS) || ::rename(staging.Path().c_str(), paths.target.c_str()) != 0)) {
      Fail(paths.directory, errno == EEXIST ? "it appeared while the replay was writing it" : ErrnoText());
    }
    staging.Commit(false);
    Step(hooks, OutputStep::kSwapped);
    return;
  }
  if (!twoRenames && RenameInOneStep(staging.Path(), paths.target, true) == 0) {
    staging.Commit(true);
    Step(hooks, OutputStep::kSwapped);
    return;
  }
  if (!twoRenames && errno != EINVAL && errno != ENOSYS) Fail(paths.directory, ErrnoText());
  staging.MoveAside();
  Step(hooks, OutputStep::kMovedAside);
  if (::rename(staging.Path().c_str(), paths.target.c_str()) != 0) Fail(paths.directory, ErrnoText());
  staging.Commit(false);
  Step(hooks, OutputStep::kSwapped);
}

}  // namespace

void WriteOutputDirectory(OutputRequest const& request) {
  OutputPaths const paths = ResolvePaths(request.directory);
  OutputLock const lock(paths, request.notes);
  RecoverUnderLock(paths);

  struct stat status {};
  bool const exists = ::lstat(paths.target.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) Fail(paths.directory, ErrnoText());
  if (exists && !S_ISDIR(status.st_mode)) Fail(paths.directory, "it exists and is not a directory");
  if (exists && HoldsCurrentDirectory(paths.target)) {
    Fail(paths.directory, "it is the current directory, or holds it; name another output directory");
  }
  if (exists && HoldsInput(paths.target, request.input)) {
    Fail(paths.directory, "it holds the scenario being replayed; name another output directory");
  }
  if (exists && !request.force) {
    std::string const why = WhyNotOwnOutput(paths.target);
    if (!why.empty()) Fail(paths.directory, why + " (--force replaces it)");
  }

  Staging staging(paths, request.files);
  WriteFlushed(staging.Path() / kOutputStampName, MakeStamp(request.files), paths.directory);
  for (OutputFile const& file : request.files) WriteFlushed(staging.Path() / file.name, file.content, paths.directory);
  // After the files: a mode without write permission must not stop them.
  mode_t const mode = exists ? (status.st_mode & 07777) : NewDirectoryMode();
  if (::chmod(staging.Path().c_str(), mode) != 0) Fail(paths.directory, ErrnoText());
  FlushDirectory(staging.Path());
  Step(request.hooks, OutputStep::kStaged);

  Swap(paths, staging, exists, request.hooks);
  FlushDirectory(paths.parent);
}

void RecoverInterruptedWrites(std::string const& directory) {
  OutputPaths const paths = ResolvePaths(directory);
  OutputLock const lock(paths, nullptr);
  RecoverUnderLock(paths);
}

void InstallInterruptCleanup() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored by whoever started the tool (nohup, a background job)
    // stays ignored.
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace replay
