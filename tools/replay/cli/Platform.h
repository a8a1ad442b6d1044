// The few operating-system services the command line's file handling needs,
// behind one small interface: PlatformPosix.cpp implements it for Linux and
// the other POSIX systems, PlatformWindows.cpp for Windows; a port to
// another system adds its own file beside them. What is written, refused or replaced is decided above this
// layer (OutputDirectory.cpp), never here.
//
// Every call reports a failure through a Failure: a kind that the callers
// act on, and the system's own words for the message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace replay::platform {

enum class FailureKind {
  None,
  Missing,      // no such file or directory
  Exists,       // the name is taken
  Busy,         // a lock held by another process
  TooLarge,     // beyond a size limit, or a file size limit of the process
  Unsupported,  // the file system cannot do it
  Other,
};

struct Failure {
  FailureKind kind = FailureKind::None;
  std::string why;  // the system's words, for the one-line message
  explicit operator bool() const { return kind != FailureKind::None; }
};

enum class EntryKind { Missing, Regular, Directory, SymbolicLink, Fifo, Device, Socket, Other };

// What is under a name, the name's own entry (a link is not followed).
// Two statuses are equal when nothing about the file changed between them:
// the same file, the same size, the same times.
struct EntryStatus {
  EntryKind kind = EntryKind::Missing;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  unsigned permissions = 0;  // rwx bits for user, group and others, with setuid, setgid and sticky
  std::uint64_t links = 0;   // the names the file has (hard links)

  bool SameFile(EntryStatus const& other) const {
    return kind != EntryKind::Missing && kind == other.kind && device == other.device && inode == other.inode;
  }
  bool operator==(EntryStatus const& other) const {
    return kind == other.kind && device == other.device && inode == other.inode && size == other.size &&
           modifiedNs == other.modifiedNs && changedNs == other.changedNs && permissions == other.permissions;
  }
  bool operator!=(EntryStatus const& other) const { return !(*this == other); }
  // The same file with the same content, whatever a rename did to it (a
  // rename changes the file's change time, not its modification time).
  bool SameContent(EntryStatus const& other) const {
    return SameFile(other) && size == other.size && modifiedNs == other.modifiedNs && permissions == other.permissions;
  }
};

// The status of a path, following links (for the output directory itself).
Failure PathStatus(std::string const& path, EntryStatus& status);

// The file standard input reads, for telling it from an output.
Failure StandardInputStatus(EntryStatus& status);

// Creates a directory with the default permissions (the user's umask).
Failure MakeDirectory(std::string const& path);
// Removes a directory only if it is empty.
Failure RemoveEmptyDirectory(std::string const& path);

// An open directory; every name below is one entry of it. On POSIX it holds
// a descriptor, so that a directory renamed meanwhile is still the one used.
class Directory {
 public:
  Directory() = default;
  ~Directory();
  Directory(Directory const&) = delete;
  Directory& operator=(Directory const&) = delete;

  Failure Open(std::string const& path);
  std::string const& Path() const { return _path; }
  std::intptr_t NativeHandle() const { return _handle; }

  // Every entry's name but . and ..; fails when the directory cannot be read.
  Failure List(std::vector<std::string>& names) const;
  Failure Status(std::string const& name, EntryStatus& status) const;

  // Reads a regular file of at most `limit` bytes, opened without following
  // a link and without blocking (a FIFO or a device is never waited on).
  // `status` is the opened file's; anything but a regular file within the
  // limit fails with `text` empty.
  Failure ReadRegular(std::string const& name, std::size_t limit, std::string& text, EntryStatus& status) const;

  // The SHA-256 of a regular file, read in pieces, opened as above.
  Failure DigestOfRegular(std::string const& name, std::string& hex) const;

  // Creates `name`, which must not exist, with `content` and `permissions`
  // (0 for the default ones), and flushes it to disk.
  Failure WriteNew(std::string const& name, std::string_view content, unsigned permissions) const;

  // Puts `from` in the place of `to` in one step, whatever `to` was.
  Failure Replace(std::string const& from, std::string const& to) const;
  // Puts `from` at `to` only while `to` is free (Exists otherwise).
  Failure MoveToFreeName(std::string const& from, std::string const& to) const;
  // Swaps the files under two names: afterwards `to` is the file `from` was
  // and `from` the one `to` was, so that what was replaced can be looked at
  // and put back. Unsupported where the file system cannot.
  Failure Exchange(std::string const& from, std::string const& to) const;
  // Removes a file (never a directory).
  Failure RemoveFile(std::string const& name) const;
  // Flushes the directory's entries to disk.
  void Sync() const;

 private:
  std::string _path;
  std::intptr_t _handle = -1;
};

// A new file of an open directory written in pieces, for an output too large
// to hold: it can be read back from its start before it is flushed and closed.
class NewFile {
 public:
  NewFile() = default;
  ~NewFile();  // closes a file not finished; never removes it
  NewFile(NewFile const&) = delete;
  NewFile& operator=(NewFile const&) = delete;

  // Creates `name`, which must not exist, for reading and writing.
  Failure Create(Directory const& directory, std::string const& name);
  Failure Write(std::string_view bytes);
  // Reads from the start: after Rewind, each Read gives the next bytes, `got`
  // 0 at the end.
  Failure Rewind();
  Failure Read(char* buffer, std::size_t size, std::size_t& got);
  // Gives it `permissions` (0 for the default ones), flushes it to disk and
  // closes it.
  Failure Finish(unsigned permissions);

 private:
  std::string _name;
  std::string _path;  // the directory's, where the system needs it
  std::intptr_t _handle = -1;
};

// An exclusive lock on a file of an open directory, created when missing.
// Whoever releases it removes the file; a holder that finds its file was
// removed meanwhile (by the previous holder) tries again, so that two
// processes never both hold the lock.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock const&) = delete;
  FileLock& operator=(FileLock const&) = delete;

  // Busy while another process holds it. Call it with interrupts deferred
  // and tell the interrupt handler before they resume.
  Failure TryAcquire(Directory const& directory, std::string const& name);
  // The lock file's content, at most `limit` bytes, and its replacement.
  Failure Read(std::size_t limit, std::string& text) const;
  // The status of the file held.
  Failure Status(EntryStatus& status) const;
  Failure Write(std::string_view text) const;
  // Unlocks; `remove` false leaves the file where it is.
  void Release(bool remove = true);

 private:
  std::string _name;
  Directory const* _directory = nullptr;
  std::intptr_t _handle = -1;
};

// A regular file opened for reading by its path (links followed), never
// waiting on a FIFO or a device: anything but a regular file fails to open,
// with the system's words for what it is.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(InputFile const&) = delete;
  InputFile& operator=(InputFile const&) = delete;

  Failure Open(std::string const& path);
  // Standard input, whatever it is (a pipe, a terminal, a file); it stays
  // open when this goes.
  Failure OpenStandardInput();
  // Up to `size` bytes; `got` 0 at the end.
  Failure Read(char* buffer, std::size_t size, std::size_t& got);

 private:
  std::intptr_t _handle = -1;
  bool _owned = true;
};

// The command line's arguments in UTF-8, whatever the system's code page
// (POSIX: argv as it is).
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// Standard output and error pass bytes as they are (Windows: no "\r" added
// before each "\n"), so that what the tool prints is the same everywhere.
void UseStandardStreamsAsBytes();
// The running program's own path, links resolved; empty when unknown.
std::string ExecutablePath();

// Waits a few milliseconds.
void Pause();

// This process's id, as the system's tools show it.
unsigned long ProcessId();

// For tests: told just before each call that changes what is on disk, with
// the names it acts on: "fsync" (a file written), "rename", "noreplace",
// "exchange" (from, to), "unlink" and "syncdir". Empty by default.
using CallObserver = std::function<void(std::string const& call, std::string const& name, std::string const& to)>;
void ObserveCalls(CallObserver observer);
// Tells the observer, if any; the platform files call it.
void TellCall(char const* call, std::string const& name, std::string const& to = std::string());

// `bytes` random bytes, as lower-case hex digits, from the system's source
// of randomness.
Failure RandomHex(std::size_t bytes, std::string& hex);

// Interruption. The handler runs once, on SIGINT, SIGTERM or SIGHUP (or what
// the system has for them), must be async-signal-safe, and then the process
// ends by the same signal. A signal ignored when the tool started stays
// ignored. Writing past a file-size limit and writing into a closed pipe
// become failures of the write instead of signals that end the process.
using InterruptHandler = void (*)();
void InstallInterruptHandler(InterruptHandler handler);

// Keeps interrupts waiting while it lives.
class InterruptsDeferred {
 public:
  InterruptsDeferred();
  ~InterruptsDeferred();
  InterruptsDeferred(InterruptsDeferred const&) = delete;
  InterruptsDeferred& operator=(InterruptsDeferred const&) = delete;

 private:
  alignas(8) unsigned char _previous[256] = {};
};

// Async-signal-safe removal of a file by its name inside an open
// directory (Directory::NativeHandle), never by a path: the directory may
// have been renamed, and another put in its place, since it was opened.
void RemoveFileNow(std::intptr_t directory, char const* name);

// Whether the write that just failed met a pipe that nobody reads.
bool LastWriteMetClosedPipe();

}  // namespace replay::platform
