#include "OutputDirectory.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <utility>

#include "JsonText.h"
#include "Platform.h"
#include "ScenarioError.h"
#include "Sha256.h"

namespace replay {
namespace {

using platform::EntryKind;
using platform::EntryStatus;
using platform::Failure;
using platform::FailureKind;

constexpr char kTemporaryTag[] = ".tolvarin-replay-tmp.";  // .<name>.tolvarin-replay-tmp.<token>
constexpr char kLockHeader[] = "tolvarin-replay lock\n";
constexpr char kTokenLine[] = "token ";
constexpr char kProcessLine[] = "process ";
constexpr std::size_t kTokenBytes = 16;
constexpr std::size_t kMaxStampBytes = std::size_t{64} * 1024;
constexpr std::size_t kMaxLockBytes = 4096;

[[noreturn]] void Fail(std::string const& directory, std::string const& why) {
  throw OutputError(directory + ": error: cannot write the output directory: " + why);
}

// What the interrupt handler needs to undo the write under way, kept in
// plain arrays: the handler may call nothing that allocates. It removes
// names inside the output directory it holds open, never by a path: a path
// may no longer lead there (a directory renamed and another put in its
// place), or may never have been formed (a working directory too deep).
constexpr std::size_t kMaxName = 256;
constexpr std::size_t kMaxTemporaries = 8;

struct InterruptState {
  std::atomic<std::intptr_t> directory{-1};  // the output directory's handle while the lock is held
  char lock[kMaxName] = {};                  // set while the lock is held
  char temporaries[kMaxTemporaries][kMaxName] = {};
};
static_assert(std::atomic<std::intptr_t>::is_always_lock_free, "read by a signal handler");

InterruptState gInterrupt;

// The first byte goes last, so that the handler never sees half a name.
void CopyName(char* to, std::string const& from) {
  to[0] = '\0';
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to + 1, from.c_str() + 1, from.size());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  to[0] = from[0];
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void ClearName(char* slot) {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slot[0] = '\0';
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Async-signal-safe: runs before an interrupt ends the process.
void UndoInterruptedWrite() {
  std::intptr_t const directory = gInterrupt.directory.load();
  for (auto const& temporary : gInterrupt.temporaries) platform::RemoveFileNow(directory, temporary);
  platform::RemoveFileNow(directory, gInterrupt.lock);
}

bool IsHex(std::string const& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The stamp's lines, "<64 hex digits>  <name>"; a name may be listed twice
// while a run replaces it (its old digest and its new one). False when the
// text is no stamp of this tool.
bool ParseStamp(std::string const& text, std::multimap<std::string, std::string>& digests) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t const end = text.find('\n', start);
    if (end == std::string::npos) return false;
    std::string const line = text.substr(start, end - start);
    start = end + 1;
    if (line.size() <= 66 || !IsHex(line.substr(0, 64)) || line.compare(64, 2, "  ") != 0) return false;
    std::string const name = line.substr(66);
    if (name.find('/') != std::string::npos || name == "." || name == ".." || name == kOutputStampName) return false;
    digests.emplace(name, line.substr(0, 64));
  }
  return true;
}

std::string StampText(std::multimap<std::string, std::string> const& digests) {
  std::string stamp;
  for (auto const& [name, digest] : digests) stamp.append(digest).append("  ").append(name).append("\n");
  return stamp;
}

bool Lists(std::multimap<std::string, std::string> const& digests, std::string const& name, std::string const& digest) {
  auto const [first, last] = digests.equal_range(name);
  return std::any_of(first, last, [&](auto const& entry) { return entry.second == digest; });
}

// What a lock file records: the process that held it last and the tokens
// of its runs.
struct LockRecord {
  std::string process;  // empty when not recorded (a run of an earlier version, or killed early)
  std::vector<std::string> tokens;
};

bool IsDecimal(std::string const& text) {
  return !text.empty() && text.size() <= 20 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// False when the file is not a lock file of this tool (an empty one is: its
// run was killed before it wrote anything).
bool ParseLock(std::string const& text, LockRecord& record) {
  if (text.empty()) return true;
  if (text.compare(0, std::strlen(kLockHeader), kLockHeader) != 0) return false;
  std::size_t start = std::strlen(kLockHeader);
  while (start < text.size()) {
    std::size_t const end = text.find('\n', start);
    if (end == std::string::npos) return false;
    std::string const line = text.substr(start, end - start);
    start = end + 1;
    if (line.compare(0, std::strlen(kProcessLine), kProcessLine) == 0) {
      std::string const process = line.substr(std::strlen(kProcessLine));
      if (!record.process.empty() || !IsDecimal(process)) return false;
      record.process = process;
      continue;
    }
    std::string const token = line.substr(std::min(line.size(), std::strlen(kTokenLine)));
    if (line.compare(0, std::strlen(kTokenLine), kTokenLine) != 0 || token.size() != 2 * kTokenBytes || !IsHex(token)) {
      return false;
    }
    record.tokens.push_back(token);
  }
  return true;
}

std::string TemporaryName(std::string const& name, std::string const& token) {
  return "." + name + kTemporaryTag + token;
}

// The token a temporary's name carries; empty for any other name.
std::string TokenOf(std::string const& name) {
  std::size_t const at = name.rfind(kTemporaryTag);
  if (name.empty() || name[0] != '.' || at == std::string::npos || at < 2) return std::string();
  std::string token = name.substr(at + std::strlen(kTemporaryTag));
  return token.size() == 2 * kTokenBytes && IsHex(token) ? token : std::string();
}

void Step(OutputTestHooks const* hooks, OutputStep step, std::string const& name = std::string()) {
  if (hooks != nullptr && hooks->onStep) hooks->onStep(step, name);
}

// Opens the output directory, creating it when it is missing; true when
// this run created it.
bool OpenOutputDirectory(std::string const& directory, platform::Directory& opened) {
  bool created = false;
  if (directory.empty()) Fail(directory, "not a usable path");
  EntryStatus status;
  Failure failure = platform::PathStatus(directory, status);
  if (failure.kind == FailureKind::Missing) {
    failure = platform::MakeDirectory(directory);
    EntryStatus parent;
    std::string const parentPath = std::filesystem::u8path(directory).lexically_normal().parent_path().u8string();
    if (failure.kind == FailureKind::Missing && !parentPath.empty() &&
        platform::PathStatus(parentPath, parent).kind == FailureKind::Missing) {
      Fail(directory, "its parent directory does not exist");
    }
    if (failure && failure.kind != FailureKind::Exists) Fail(directory, "cannot create it: " + failure.why);
    created = !failure;
    failure = platform::PathStatus(directory, status);
  }
  if (failure) Fail(directory, failure.why);
  if (status.kind != EntryKind::Directory) Fail(directory, "it exists and is not a directory");
  if (Failure const open = opened.Open(directory)) Fail(directory, "cannot read it: " + open.why);
  return created;
}

// Held while a run looks at and replaces the output's files. A run that
// finds it held tries again every few milliseconds, interruptible in
// between.
class OutputLock {
 public:
  OutputLock(platform::Directory const& directory, std::ostream* notes) : _directory(directory.Path()) {
    for (bool told = false; !TryLock(directory, notes);) {
      if (notes != nullptr && !told) {
        *notes << kErrorPrefix << "waiting for another run writing into " << OneLine(_directory) << Holder(directory)
               << "\n";
        told = true;
      }
      platform::Pause();
    }
  }
  OutputLock(OutputLock const&) = delete;
  OutputLock& operator=(OutputLock const&) = delete;
  ~OutputLock() {
    platform::InterruptsDeferred const deferred;
    ClearName(gInterrupt.lock);
    gInterrupt.directory.store(-1);
    // Until the earlier runs' temporaries are gone, their tokens stay, and
    // so does this run's while a temporary of its own could not be removed.
    _lock.Release(_clean && !_ownLeft);
  }

  std::vector<std::string> const& EarlierTokens() const { return _earlier.tokens; }
  void EarlierTemporariesRemoved() { _clean = true; }
  void OwnTemporaryLeft() { _ownLeft = true; }

  // Records the run's process and its own token, before any temporary that
  // carries it.
  void Record(std::string const& token) {
    std::string const text = std::string(kLockHeader) + kProcessLine + std::to_string(platform::ProcessId()) + "\n" +
                             kTokenLine + token + "\n";
    if (Failure const failure = _lock.Write(text)) Fail(_directory, "cannot write its lock file: " + failure.why);
  }

 private:
  // True when the lock is now held and the interrupt handler knows it.
  bool TryLock(platform::Directory const& directory, std::ostream* notes) {
    platform::InterruptsDeferred const deferred;
    Failure const failure = _lock.TryAcquire(directory, kOutputLockName);
    if (failure.kind == FailureKind::Busy) return false;
    if (failure) Fail(_directory, std::string("cannot create its lock file ") + kOutputLockName + ": " + failure.why);
    // Held now, so no run is under way: a file that is not the tool's can
    // only be somebody's, to be left as it is, and nothing is written into
    // it (a hard link would carry the text into another file).
    EntryStatus status;
    if (Failure const looked = _lock.Status(status)) {
      _lock.Release(false);
      Fail(_directory, std::string("its lock file ") + kOutputLockName + ": " + looked.why);
    }
    if (status.links > 1) {
      _lock.Release(false);
      Fail(_directory, std::string("its lock file ") + kOutputLockName +
                           " has another name (a hard link), so it is not one tolvarin-replay made; no run holds it: "
                           "remove it to go on");
    }
    std::string text;
    Failure const read = _lock.Read(kMaxLockBytes, text);
    if (read || !ParseLock(text, _earlier)) {
      _lock.Release(false);
      Fail(_directory, std::string("its lock file ") + kOutputLockName +
                           " is not one tolvarin-replay wrote; no run holds it: remove it to go on");
    }
    gInterrupt.directory.store(directory.NativeHandle());
    CopyName(gInterrupt.lock, kOutputLockName);
    // A run that ended without releasing the lock (killed) is gone: what it
    // left is removed next.
    if (notes != nullptr && !_earlier.tokens.empty()) {
      *notes << kErrorPrefix << OneLine(_directory) << ": recovering the lock of "
             << (_earlier.process.empty() ? std::string("an earlier run") : "process " + _earlier.process)
             << ", which ended without releasing it\n";
    }
    return true;
  }

  // Who holds the lock, as its file says, and the way out when it is stuck.
  static std::string Holder(platform::Directory const& directory) {
    std::string text;
    EntryStatus status;
    LockRecord record;
    if (directory.ReadRegular(kOutputLockName, kMaxLockBytes, text, status) || !ParseLock(text, record) ||
        record.process.empty()) {
      return std::string();
    }
    return " (process " + record.process + " holds its lock; if that process is stopped, end it)";
  }

  std::string _directory;
  platform::FileLock _lock;
  LockRecord _earlier;
  bool _clean = false;
  bool _ownLeft = false;
};

// Removes what the runs before left: temporaries that carry a token their
// lock file recorded, regular files only.
void RemoveEarlierTemporaries(platform::Directory const& directory, OutputLock& lock) {
  std::vector<std::string> names;
  if (Failure const failure = directory.List(names)) Fail(directory.Path(), "cannot read it: " + failure.why);
  std::set<std::string> const tokens(lock.EarlierTokens().begin(), lock.EarlierTokens().end());
  for (std::string const& name : names) {
    std::string const token = TokenOf(name);
    if (token.empty() || tokens.count(token) == 0) continue;
    EntryStatus status;
    if (directory.Status(name, status) || status.kind != EntryKind::Regular) continue;
    if (Failure const failure = directory.RemoveFile(name)) {
      Fail(directory.Path(), "cannot remove " + name + ", left by an interrupted run: " + failure.why);
    }
  }
  lock.EarlierTemporariesRemoved();
}

// What a named file is now, and whether this run may replace it.
struct NamedFile {
  std::string name;
  EntryStatus status;
};

struct Checked {
  std::vector<NamedFile> outputs;  // in the request's order
  EntryStatus stamp;
  std::multimap<std::string, std::string> keptDigests;  // of our names, as the old stamp lists them
};

// The stamp's text; nothing when it cannot be the tool's (larger than the
// tool writes, or with another name that anyone may write through), which
// only --force accepts: it is then replaced like any stamp that is not the
// tool's, and another name keeps its own content.
std::optional<std::string> ReadStamp(platform::Directory const& directory, bool force, EntryStatus& status) {
  std::string const what = std::string("its stamp ") + kOutputStampName;
  if (Failure const failure = directory.Status(kOutputStampName, status))
    Fail(directory.Path(), what + ": " + failure.why);
  if (status.kind == EntryKind::Missing) return std::string();
  // Looked at before it is opened, so that a device or a FIFO is never
  // opened at all.
  if (status.kind != EntryKind::Regular) Fail(directory.Path(), what + " is not a regular file; remove it");
  std::string const tooLarge = what + " is larger than " + std::to_string(kMaxStampBytes >> 10) +
                               " KiB, more than tolvarin-replay writes (--force replaces it)";
  if (status.links > 1) {
    if (force) return std::nullopt;
    Fail(directory.Path(), what +
                               " has another name (a hard link), so it may not be tolvarin-replay's (--force "
                               "replaces it)");
  }
  if (status.size > kMaxStampBytes) {
    if (force) return std::nullopt;
    Fail(directory.Path(), tooLarge);
  }
  std::string text;
  EntryStatus opened;
  if (Failure const failure = directory.ReadRegular(kOutputStampName, kMaxStampBytes, text, opened)) {
    if (failure.kind == FailureKind::TooLarge && force) return std::nullopt;
    Fail(directory.Path(), failure.kind == FailureKind::TooLarge ? tooLarge : what + " cannot be read: " + failure.why);
  }
  if (opened != status) Fail(directory.Path(), what + " changed while tolvarin-replay was reading it");
  return text;
}

Checked Check(platform::Directory const& directory, OutputRequest const& request) {
  std::string const& where = directory.Path();
  Checked checked;
  std::optional<std::string> const stampText = ReadStamp(directory, request.force, checked.stamp);
  std::multimap<std::string, std::string> stamp;
  bool const stampValid = stampText && ParseStamp(*stampText, stamp);
  if (!stampValid && !request.force) {
    Fail(where,
         std::string("its stamp ") + kOutputStampName + " is not one tolvarin-replay wrote (--force replaces it)");
  }

  EntryStatus input;
  bool const hasInput = !request.input.empty() && !(request.input == "-" ? platform::StandardInputStatus(input)
                                                                         : platform::PathStatus(request.input, input));
  if (hasInput && input.SameFile(checked.stamp))
    Fail(where, std::string(kOutputStampName) + " is the scenario being replayed");

  for (OutputFile const& file : request.files) {
    NamedFile named{file.name, {}};
    if (Failure const failure = directory.Status(file.name, named.status)) Fail(where, file.name + ": " + failure.why);
    EntryStatus const& status = named.status;
    checked.outputs.push_back(named);
    if (status.kind == EntryKind::Missing) continue;
    if (hasInput && input.SameFile(status)) {
      Fail(where, file.name + " is the scenario being replayed; name another output directory");
    }
    if (status.kind == EntryKind::Directory)
      Fail(where, file.name + " is a directory; tolvarin-replay replaces only files");
    std::string digest;
    if (status.kind == EntryKind::Regular) {
      if (Failure const failure = directory.DigestOfRegular(file.name, digest)) {
        if (!request.force) Fail(where, file.name + " cannot be read: " + failure.why);
        digest.clear();
      }
    }
    bool const listed = stampValid && stamp.count(file.name) > 0;
    bool const own = !digest.empty() && listed && Lists(stamp, file.name, digest);
    if (own) checked.keptDigests.emplace(file.name, digest);
    if (own || request.force) continue;
    if (listed && status.kind == EntryKind::Regular)
      Fail(where, file.name + " changed since tolvarin-replay wrote it (--force replaces it)");
    Fail(where, "it holds " + file.name + ", which tolvarin-replay did not write (--force replaces it)");
  }
  return checked;
}

// The run's temporaries, registered with the interrupt handler before they
// exist; whatever is still a temporary when this ends is removed.
class Temporaries {
 public:
  Temporaries(platform::Directory const& directory, OutputLock& lock, std::string token)
      : _directory(directory), _lock(lock), _token(std::move(token)) {}
  Temporaries(Temporaries const&) = delete;
  Temporaries& operator=(Temporaries const&) = delete;
  ~Temporaries() {
    for (std::size_t slot = 0; slot < kMaxTemporaries; ++slot) {
      if (!_names[slot].empty()) Forget(slot, true);
    }
  }

  // Writes `content` into the temporary for `name`; returns its slot.
  std::size_t Write(std::string const& name, std::string const& content, unsigned permissions) {
    std::size_t const slot = Register(name);
    if (Failure const failure = _directory.WriteNew(_names[slot], content, permissions)) {
      Fail(_directory.Path(), "cannot write " + name + ": " + failure.why);
    }
    return slot;
  }

  // Creates the temporary for `name` as `file`, to be written in pieces;
  // returns its slot.
  std::size_t Create(std::string const& name, platform::NewFile& file) {
    std::size_t const slot = Register(name);
    if (Failure const failure = file.Create(_directory, _names[slot])) {
      Fail(_directory.Path(), "cannot write " + name + ": " + failure.why);
    }
    return slot;
  }

  // Puts the temporary in `slot` at `name`, which must still be as `expected`
  // says. Returns what is at the name then.
  EntryStatus Place(std::size_t slot, std::string const& name, EntryStatus const& expected) {
    EntryStatus now;
    if (Failure const failure = _directory.Status(name, now)) Fail(_directory.Path(), name + ": " + failure.why);
    bool const missing = expected.kind == EntryKind::Missing;
    if (now != expected) {
      Fail(_directory.Path(),
           name + (missing ? " appeared" : " changed") + " while tolvarin-replay was writing; it is left as it is");
    }
    // From here on a save into `name` must not be lost: a free name is
    // taken only while it is free, a taken one is swapped and looked at.
    if (missing) {
      Failure const failure = _directory.MoveToFreeName(_names[slot], name);
      if (failure.kind == FailureKind::Exists) {
        Fail(_directory.Path(), name + " appeared while tolvarin-replay was writing; it is left as it is");
      }
      if (failure) Fail(_directory.Path(), "cannot replace " + name + ": " + failure.why);
      Forget(slot, false);
    } else {
      Swap(slot, name, expected);
    }
    EntryStatus placed;
    static_cast<void>(_directory.Status(name, placed));  // status not looked at: a missing entry fails the next check
    return placed;
  }

 private:
  // Tells the interrupt handler the temporary's name before it exists.
  std::size_t Register(std::string const& name) {
    auto const free = std::find_if(_names.begin(), _names.end(), [](std::string const& n) { return n.empty(); });
    if (free == _names.end()) Fail(_directory.Path(), "too many files at once");
    auto const slot = static_cast<std::size_t>(free - _names.begin());
    std::string const temporary = TemporaryName(name, _token);
    CopyName(gInterrupt.temporaries[slot], temporary);  // CheckNames bounded its length
    _names[slot] = temporary;
    return slot;
  }

  // The swap leaves what was at `name` under the temporary's name: the file
  // the check found is removed, anything else is put back and the run
  // fails. The interrupt handler waits meanwhile, for it would remove
  // whatever the temporary's name holds.
  void Swap(std::size_t slot, std::string const& name, EntryStatus const& expected) {
    std::string const& where = _directory.Path();
    platform::InterruptsDeferred const deferred;
    std::string const temporary = _names[slot];
    Failure failure = _directory.Exchange(temporary, name);
    if (failure.kind == FailureKind::Unsupported) {
      // A file system that cannot swap: the check above is the last.
      failure = _directory.Replace(temporary, name);
      if (failure) Fail(where, "cannot replace " + name + ": " + failure.why);
      Forget(slot, false);
      return;
    }
    if (failure) Fail(where, "cannot replace " + name + ": " + failure.why);
    EntryStatus out;
    if (_directory.Status(temporary, out) || !out.SameContent(expected)) {
      if (Failure const back = _directory.Exchange(temporary, name)) {
        // What came out is somebody's: it keeps the temporary's name.
        Forget(slot, false);
        Fail(where, name + " changed while tolvarin-replay was writing and could not be put back (" + back.why +
                        "); it is now " + temporary);
      }
      Fail(where, name + " changed while tolvarin-replay was writing; it is left as it is");
    }
    Forget(slot, true);
  }

  // A temporary that cannot be removed keeps the run's token in the lock
  // file, so that the next run removes it; one never written is no matter.
  void Forget(std::size_t slot, bool remove) {
    if (remove) {
      Failure const failure = _directory.RemoveFile(_names[slot]);
      if (failure && failure.kind != FailureKind::Missing) _lock.OwnTemporaryLeft();
    }
    ClearName(gInterrupt.temporaries[slot]);
    _names[slot].clear();
  }

  platform::Directory const& _directory;
  OutputLock& _lock;
  std::string _token;
  std::array<std::string, kMaxTemporaries> _names;
};

// The outputs' temporaries as a request's `produce` writes them, each
// buffered and hashed on the way, so that a long replay costs its largest
// piece, not its files.
class StreamedOutputs final : public OutputWriter {
 public:
  StreamedOutputs(platform::Directory const& directory, Temporaries& temporaries, std::vector<OutputFile> const& files)
      : _where(directory.Path()), _files(files.size()) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      _files[i].name = files[i].name;
      _files[i].slot = temporaries.Create(files[i].name, _files[i].file);
    }
  }

  void Write(std::size_t file, std::string_view bytes) override {
    Streamed& streamed = _files.at(file);
    streamed.buffer += bytes;
    if (streamed.buffer.size() >= kBufferBytes) Flush(streamed);
  }

  void ReadBack(std::size_t file, std::function<void(std::string_view piece)> const& piece) override {
    Streamed& streamed = _files.at(file);
    Flush(streamed);
    if (Failure const failure = streamed.file.Rewind())
      Fail(_where, "cannot read back " + streamed.name + ": " + failure.why);
    std::string buffer(kBufferBytes, '\0');
    for (;;) {
      std::size_t got = 0;
      if (Failure const failure = streamed.file.Read(buffer.data(), buffer.size(), got)) {
        Fail(_where, "cannot read back " + streamed.name + ": " + failure.why);
      }
      if (got == 0) break;
      piece(std::string_view(buffer.data(), got));
    }
  }

  // Flushes each file to disk and closes it; gives its slot and digest.
  void Finish(std::vector<EntryStatus> const& outputs, std::vector<std::size_t>& slots,
              std::multimap<std::string, std::string>& fresh) {
    for (std::size_t i = 0; i < _files.size(); ++i) {
      Streamed& streamed = _files[i];
      Flush(streamed);
      // A replaced file keeps the permissions its owner gave it.
      unsigned const permissions = outputs[i].kind == EntryKind::Regular ? outputs[i].permissions : 0;
      if (Failure const failure = streamed.file.Finish(permissions)) {
        Fail(_where, "cannot write " + streamed.name + ": " + failure.why);
      }
      slots.push_back(streamed.slot);
      fresh.emplace(streamed.name, streamed.digest.Hex());
    }
  }

 private:
  static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

  struct Streamed {
    std::string name;
    std::size_t slot = 0;
    platform::NewFile file;
    std::string buffer;
    Sha256 digest;
  };

  void Flush(Streamed& streamed) {
    if (streamed.buffer.empty()) return;
    if (Failure const failure = streamed.file.Write(streamed.buffer)) {
      Fail(_where, "cannot write " + streamed.name + ": " + failure.why);
    }
    streamed.digest.Add(streamed.buffer);
    streamed.buffer.clear();
  }

  std::string _where;
  std::vector<Streamed> _files;
};

void CheckNames(std::string const& directory, std::vector<OutputFile> const& files) {
  std::set<std::string> seen;
  for (OutputFile const& file : files) {
    bool const usable = !file.name.empty() && file.name.find('/') == std::string::npos && file.name != "." &&
                        file.name != ".." && file.name != kOutputStampName && file.name != kOutputLockName &&
                        seen.insert(file.name).second &&
                        TemporaryName(file.name, std::string(2 * kTokenBytes, '0')).size() < kMaxName;
    if (!usable) Fail(directory, "the output file name " + file.name + " cannot be used");
  }
  if (files.size() + 1 > kMaxTemporaries) Fail(directory, "too many output files");
}

void WriteInto(platform::Directory const& directory, OutputRequest const& request, OutputProducer const& produce) {
  OutputLock lock(directory, request.notes);
  RemoveEarlierTemporaries(directory, lock);
  std::string token;
  if (Failure const failure = platform::RandomHex(kTokenBytes, token)) Fail(request.directory, failure.why);
  lock.Record(token);

  Checked const checked = Check(directory, request);
  Step(request.hooks, OutputStep::Checked);

  Temporaries temporaries(directory, lock, token);
  std::vector<std::size_t> slots;
  std::multimap<std::string, std::string> fresh;
  if (produce) {
    // Closed before the temporaries go, should the run fail.
    StreamedOutputs streamed(directory, temporaries, request.files);
    produce(streamed);
    std::vector<EntryStatus> outputs;
    for (NamedFile const& named : checked.outputs) outputs.push_back(named.status);
    streamed.Finish(outputs, slots, fresh);
  }
  for (std::size_t i = 0; i < request.files.size() && !produce; ++i) {
    OutputFile const& file = request.files[i];
    EntryStatus const& old = checked.outputs[i].status;
    // A replaced file keeps the permissions its owner gave it.
    unsigned const permissions = old.kind == EntryKind::Regular ? old.permissions : 0;
    slots.push_back(temporaries.Write(file.name, file.content, permissions));
    fresh.emplace(file.name, Sha256Hex(file.content));
  }
  Step(request.hooks, OutputStep::Staged);

  // The stamp lists both digests while the outputs are replaced one by one,
  // so that a run interrupted in between leaves files the next run still
  // knows as its own.
  std::multimap<std::string, std::string> both = checked.keptDigests;
  both.insert(fresh.begin(), fresh.end());
  unsigned const stampPermissions = checked.stamp.kind == EntryKind::Regular ? checked.stamp.permissions : 0;
  EntryStatus stamp = temporaries.Place(temporaries.Write(kOutputStampName, StampText(both), stampPermissions),
                                        kOutputStampName, checked.stamp);
  for (std::size_t i = 0; i < request.files.size(); ++i) {
    temporaries.Place(slots[i], request.files[i].name, checked.outputs[i].status);
    Step(request.hooks, OutputStep::Replaced, request.files[i].name);
  }
  stamp = temporaries.Place(temporaries.Write(kOutputStampName, StampText(fresh), stampPermissions), kOutputStampName,
                            stamp);
  directory.Sync();
}

}  // namespace

void WriteOutputDirectory(OutputRequest const& request) { WriteOutputDirectory(request, OutputProducer()); }

void WriteOutputDirectory(OutputRequest const& request, OutputProducer const& produce) {
  CheckNames(request.directory, request.files);
  bool created = false;
  try {
    platform::Directory directory;
    created = OpenOutputDirectory(request.directory, directory);
    WriteInto(directory, request, produce);
  } catch (...) {
    // A directory this run made and left empty goes with it, whatever failed
    // (the write, or the replay writing into it); anything that came into it
    // meanwhile keeps it.
    if (created)
      static_cast<void>(
          platform::RemoveEmptyDirectory(request.directory));  // status not looked at: kept when not empty
    throw;
  }
}

void RecoverInterruptedWrites(std::string const& directory) {
  platform::Directory opened;
  static_cast<void>(
      OpenOutputDirectory(directory, opened));  // status not looked at: a new directory holds nothing to recover
  OutputLock lock(opened, nullptr);
  RemoveEarlierTemporaries(opened, lock);
}

void InstallInterruptCleanup() { platform::InstallInterruptHandler(UndoInterruptedWrite); }

}  // namespace replay
