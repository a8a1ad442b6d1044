// The platform interface on POSIX systems: every name is opened relative to
// the directory's descriptor, without following links where a file is read
// or replaced, and without blocking.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/random.h>
#endif
#include <dirent.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Platform.h"
#include "Sha256.h"

namespace replay::platform {
namespace {

// Only the errors that callers act on get a kind of their own; the rest stay Other and keep just
// the system's words. EWOULDBLOCK is what flock gives for a lock held elsewhere, EFBIG what a
// write past the process's file size limit gives.
Failure FromErrno(int error) {
  FailureKind kind = FailureKind::Other;
  if (error == ENOENT) kind = FailureKind::Missing;
  if (error == EEXIST) kind = FailureKind::Exists;
  if (error == EWOULDBLOCK) kind = FailureKind::Busy;
  if (error == EFBIG) kind = FailureKind::TooLarge;
  return Failure{kind, std::strerror(error)};
}

// Reads errno, so it has to be called before any other call that may change it: the functions here
// take the failure first and close the descriptor after.
Failure LastError() { return FromErrno(errno); }

// SymbolicLink can come only from a status taken without following links, as in Directory::Status;
// stat and fstat report what the link leads to.
EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::Regular;
  if (S_ISDIR(mode)) return EntryKind::Directory;
  if (S_ISLNK(mode)) return EntryKind::SymbolicLink;
  if (S_ISFIFO(mode)) return EntryKind::Fifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return EntryKind::Device;
  if (S_ISSOCK(mode)) return EntryKind::Socket;
  return EntryKind::Other;
}

EntryStatus FromStat(struct stat const& info) {
  EntryStatus status;
  status.kind = KindOf(info.st_mode);
  status.device = static_cast<std::uint64_t>(info.st_dev);
  status.inode = static_cast<std::uint64_t>(info.st_ino);
  status.size = static_cast<std::uint64_t>(info.st_size);
  // The seconds are widened to 64 bits before the multiplication, so that a narrower time_t cannot
  // overflow: 2 s and 5 ns give 2000000005.
  status.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  status.changedNs = static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
  // Drops the file type bits, which KindOf has already turned into the kind: a mode of 0100644
  // leaves 0644.
  status.permissions = static_cast<unsigned>(info.st_mode & 07777);
  status.links = static_cast<std::uint64_t>(info.st_nlink);
  return status;
}

char const* NotRegular(EntryKind kind) {
  switch (kind) {
    case EntryKind::Directory: return "it is a directory";
    case EntryKind::SymbolicLink: return "it is a symbolic link";
    case EntryKind::Fifo: return "it is a pipe (FIFO)";
    case EntryKind::Device: return "it is a device";
    case EntryKind::Socket: return "it is a socket";
    default: return "it is not a regular file";
  }
}

// Owns one descriptor and closes it when it goes, so that an early return leaks nothing. Release
// hands the descriptor over once everything has succeeded; -1 stands for none.
class Descriptor {
 public:
  explicit Descriptor(int fd) noexcept : _fd(fd) {}
  ~Descriptor() {
    if (_fd >= 0) ::close(_fd);
  }
  Descriptor(Descriptor const&) = delete;
  Descriptor& operator=(Descriptor const&) = delete;
  int Get() const noexcept { return _fd; }
  int Release() noexcept {
    int const fd = _fd;
    _fd = -1;
    return fd;
  }

 private:
  int _fd;
};

// The interface keeps handles as intptr_t to suit every system; here the value is a plain
// descriptor, and -1 stays -1.
int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

// Opens a regular file for reading, never waiting on a FIFO or a device and
// never through a link; the descriptor is checked itself, so that nothing is
// swapped in between the check and the read.
Failure OpenRegular(int directory, std::string const& name, int& fd, struct stat& info) {
  // O_NONBLOCK lets the open of a FIFO without a writer return at once, and O_NOCTTY keeps a
  // terminal from becoming the controlling one. On success the caller owns `fd`; on a failure
  // after the open it is closed here already.
  fd = ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // With O_NOFOLLOW a link as the last part of the name fails with ELOOP, whose own text speaks
    // of too many links; the message names the link instead.
    if (errno == ELOOP) return Failure{FailureKind::Other, NotRegular(EntryKind::SymbolicLink)};
    return LastError();
  }
  if (::fstat(fd, &info) != 0) {
    Failure failure = LastError();
    ::close(fd);
    return failure;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return Failure{FailureKind::Other, NotRegular(KindOf(info.st_mode))};
  }
  return Failure{};
}

// Reads until the end or `limit` + 1 bytes; false on a read error.
bool ReadUpTo(int fd, std::size_t limit, std::string& text) {
  char buffer[65536];
  // The size is tested between reads, not within one, so `text` can pass the limit by up to a
  // buffer: with a limit of 100, a file of 200 bytes may arrive whole. Callers therefore compare
  // text.size() with the limit, and exactly `limit` bytes still pass.
  while (text.size() <= limit) {
    ssize_t const count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) return true;
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return true;
}

// A written file goes to disk before any rename makes it visible.
Failure SyncFile(int fd, std::string const& name) {
  TellCall("fsync", name);
  if (::fsync(fd) != 0) return LastError();
  return Failure{};
}

// A write may take only part of the bytes, so the loop goes on from `done`: of 10 bytes with 4
// written, the next call offers the last 6. A count of 0 is made a failure, since repeating it
// could loop forever. Empty content succeeds without a call.
Failure WriteAll(int fd, std::string_view content) {
  std::size_t done = 0;
  while (done < content.size()) {
    ssize_t const count = ::write(fd, content.data() + done, content.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return count < 0 ? LastError() : Failure{FailureKind::Other, "nothing written"};
    done += static_cast<std::size_t>(count);
  }
  return Failure{};
}

// What one read gives, into `got` (0 at the end of the file); a signal
// that interrupts it is no failure.
Failure ReadSome(int fd, char* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  for (;;) {
    ssize_t const count = ::read(fd, buffer, size);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return LastError();
    got = static_cast<std::size_t>(count);
    return Failure{};
  }
}

}  // namespace

// Unlike Directory::Status, a missing path is a failure here, of kind Missing; `status` is reset
// either way, so that no older value is taken for this one.
Failure PathStatus(std::string const& path, EntryStatus& status) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    status = EntryStatus{};
    return LastError();
  }
  status = FromStat(info);
  return Failure{};
}

Failure StandardInputStatus(EntryStatus& status) {
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0) return LastError();
  status = FromStat(info);
  return Failure{};
}

Failure MakeDirectory(std::string const& path) {
  // The umask takes its bits off 0777: with 022 the directory gets 0755. A name already taken,
  // even by a directory, fails as Exists.
  if (::mkdir(path.c_str(), 0777) != 0) return LastError();
  return Failure{};
}

Failure RemoveEmptyDirectory(std::string const& path) {
  if (::rmdir(path.c_str()) != 0) return LastError();
  return Failure{};
}

Directory::~Directory() {
  if (_handle >= 0) ::close(Fd(_handle));
}

Failure Directory::Open(std::string const& path) {
  int const fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastError();
  _handle = fd;
  _path = path;
  return Failure{};
}

Failure Directory::List(std::vector<std::string>& names) const {
  names.clear();
  // Opens the directory afresh through its own descriptor: closedir closes the descriptor that
  // fdopendir was given, and `_handle` must outlive the listing. The new one also has its own read
  // position, so each List starts at the first entry.
  int const fd = ::openat(Fd(_handle), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastError();
  DIR* const stream = ::fdopendir(fd);
  if (stream == nullptr) {
    Failure failure = LastError();
    ::close(fd);
    return failure;
  }
  // readdir returns null both at the end and on an error; only an errno cleared beforehand tells
  // the two apart.
  errno = 0;
  while (dirent const* entry = ::readdir(stream)) {
    std::string const name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  Failure failure = errno != 0 ? LastError() : Failure{};
  ::closedir(stream);
  return failure;
}

Failure Directory::Status(std::string const& name, EntryStatus& status) const {
  struct stat info {};
  if (::fstatat(Fd(_handle), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    status = EntryStatus{};
    // A name that does not exist is an answer, not a failure: the caller gets success with the
    // kind Missing. Only other errors are reported.
    return errno == ENOENT ? Failure{} : LastError();
  }
  status = FromStat(info);
  return Failure{};
}

Failure Directory::ReadRegular(std::string const& name, std::size_t limit, std::string& text,
                               EntryStatus& status) const {
  text.clear();
  int fd = -1;
  struct stat info {};
  if (Failure failure = OpenRegular(Fd(_handle), name, fd, info)) return failure;
  Descriptor const file(fd);
  status = FromStat(info);
  // Refuses by the size the open file reports before reading anything. The check after the read is
  // still needed, for a file that grows meanwhile or reports a smaller size than it yields.
  if (static_cast<std::uint64_t>(info.st_size) > limit) return Failure{FailureKind::TooLarge, "it is too large"};
  if (!ReadUpTo(fd, limit, text)) return LastError();
  if (text.size() > limit) {
    text.clear();
    return Failure{FailureKind::TooLarge, "it is too large"};
  }
  return Failure{};
}

Failure Directory::DigestOfRegular(std::string const& name, std::string& hex) const {
  int fd = -1;
  struct stat info {};
  if (Failure failure = OpenRegular(Fd(_handle), name, fd, info)) return failure;
  Descriptor const file(fd);
  // Each piece is hashed as it is read, so a file of any size needs only one buffer. `hex` is set
  // only after the whole file was read, and a failure leaves it as it was.
  Sha256 digest;
  char buffer[65536];
  for (;;) {
    ssize_t const count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    digest.Add(std::string_view(buffer, static_cast<std::size_t>(count)));
  }
  hex = digest.Hex();
  return Failure{};
}

Failure Directory::WriteNew(std::string const& name, std::string_view content, unsigned permissions) const {
  // O_EXCL makes the creation fail as Exists if anything has the name, a link included, so no
  // existing file is ever written into. The mode 0666 is reduced by the umask.
  int const fd = ::openat(Fd(_handle), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return LastError();
  Failure failure = WriteAll(fd, content);
  // fchmod is not subject to the umask, so the file gets exactly the bits asked for. It comes
  // before the fsync so that they are flushed with the content. Each step runs only if those
  // before it succeeded, and the first failure is the one reported; the file then stays for the
  // caller to remove.
  if (!failure && permissions != 0 && ::fchmod(fd, static_cast<mode_t>(permissions)) != 0) failure = LastError();
  if (!failure) failure = SyncFile(fd, name);
  if (::close(fd) != 0 && !failure) failure = LastError();
  return failure;
}

Failure Directory::Replace(std::string const& from, std::string const& to) const {
  TellCall("rename", from, to);
  // Both names are resolved in the open directory, and rename replaces the target atomically:
  // another process sees the old file or the new one, never a gap.
  if (::renameat(Fd(_handle), from.c_str(), Fd(_handle), to.c_str()) != 0) return LastError();
  return Failure{};
}

Failure Directory::MoveToFreeName(std::string const& from, std::string const& to) const {
  TellCall("noreplace", from, to);
#if defined(RENAME_NOREPLACE)
  if (::renameat2(Fd(_handle), from.c_str(), Fd(_handle), to.c_str(), RENAME_NOREPLACE) == 0) return Failure{};
  // EINVAL and ENOSYS mean that the file system or the kernel lacks the flag, and lead on to the
  // hard link below; other errors, such as EEXIST for a taken name, are final. With the link the
  // file has both names for a moment.
  if (errno != EINVAL && errno != ENOSYS) return LastError();
#endif
  // Where the file system cannot rename without replacing: a hard link fails
  // on a taken name, and the temporary's name goes after.
  if (::linkat(Fd(_handle), from.c_str(), Fd(_handle), to.c_str(), 0) != 0) return LastError();
  ::unlinkat(Fd(_handle), from.c_str(), 0);
  return Failure{};
}

Failure Directory::Exchange(std::string const& from, std::string const& to) const {
  TellCall("exchange", from, to);
#if defined(RENAME_EXCHANGE)
  if (::renameat2(Fd(_handle), from.c_str(), Fd(_handle), to.c_str(), RENAME_EXCHANGE) == 0) return Failure{};
  if (errno != EINVAL && errno != ENOSYS) return LastError();
#endif
  return Failure{FailureKind::Unsupported, "the file system cannot swap two names"};
}

Failure Directory::RemoveFile(std::string const& name) const {
  TellCall("unlink", name);
  // Without AT_REMOVEDIR, unlinkat refuses a directory.
  if (::unlinkat(Fd(_handle), name.c_str(), 0) != 0) return LastError();
  return Failure{};
}

void Directory::Sync() const {
  TellCall("syncdir", _path);
  ::fsync(Fd(_handle));
}

NewFile::~NewFile() {
  if (_handle >= 0) ::close(Fd(_handle));
}

Failure NewFile::Create(Directory const& directory, std::string const& name) {
  int const fd =
      ::openat(Fd(directory.NativeHandle()), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return LastError();
  // From here the file is reached by its descriptor alone, so renaming it or closing the directory
  // does not disturb the writing. `_path` is not needed on this system.
  _handle = fd;
  _name = name;
  return Failure{};
}

Failure NewFile::Write(std::string_view bytes) { return WriteAll(Fd(_handle), bytes); }

// Write and Read share one file position: after a Rewind, a Write would overwrite from wherever
// the reading stopped, so more is appended only once Read has reached the end.
Failure NewFile::Rewind() {
  if (::lseek(Fd(_handle), 0, SEEK_SET) != 0) return LastError();
  return Failure{};
}

Failure NewFile::Read(char* buffer, std::size_t size, std::size_t& got) {
  return ReadSome(Fd(_handle), buffer, size, got);
}

Failure NewFile::Finish(unsigned permissions) {
  int const fd = Fd(_handle);
  // Given up before any step can fail, so that the destructor does not close the same number
  // again, which might by then belong to another file.
  _handle = -1;
  Failure failure;
  if (permissions != 0 && ::fchmod(fd, static_cast<mode_t>(permissions)) != 0) failure = LastError();
  if (!failure) failure = SyncFile(fd, _name);
  if (::close(fd) != 0 && !failure) failure = LastError();
  return failure;
}

// Releases with the default argument, so a lock still held also loses its file. The Directory
// given to TryAcquire is kept by pointer and must outlive the lock.
FileLock::~FileLock() { Release(); }

Failure FileLock::TryAcquire(Directory const& directory, std::string const& name) {
  int const dir = Fd(directory.NativeHandle());
  int const fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == ELOOP) return Failure{FailureKind::Other, NotRegular(EntryKind::SymbolicLink)};
    return LastError();
  }
  Descriptor file(fd);
  struct stat locked {};
  if (::fstat(fd, &locked) != 0) return LastError();
  if (!S_ISREG(locked.st_mode)) return Failure{FailureKind::Other, NotRegular(KindOf(locked.st_mode))};
  // LOCK_NB makes a held lock fail at once, as Busy, instead of waiting. The lock belongs to the
  // open file, so on each early return Descriptor's close drops it too.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return LastError();
  // The previous holder may have removed the file between our open and our
  // lock: then the lock guards nothing, and the caller tries again.
  struct stat named {};
  // Say a holder has inode 10 and we open it; the holder unlinks and closes it, and a third
  // process creates and locks inode 11 under the name. Our flock on 10 succeeds, but the name now
  // gives 11, so the result is Busy. A missing name counts the same.
  if (::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != locked.st_dev ||
      named.st_ino != locked.st_ino) {
    return Failure{FailureKind::Busy, "the lock file was replaced"};
  }
  _handle = file.Release();
  _directory = &directory;
  _name = name;
  return Failure{};
}

Failure FileLock::Read(std::size_t limit, std::string& text) const {
  text.clear();
  if (::lseek(Fd(_handle), 0, SEEK_SET) != 0) return LastError();
  if (!ReadUpTo(Fd(_handle), limit, text)) return LastError();
  if (text.size() > limit) return Failure{FailureKind::TooLarge, "it is too large"};
  return Failure{};
}

Failure FileLock::Status(EntryStatus& status) const {
  struct stat info {};
  if (::fstat(Fd(_handle), &info) != 0) return LastError();
  status = FromStat(info);
  return Failure{};
}

Failure FileLock::Write(std::string_view text) const {
  // Emptied first so that a shorter text leaves no tail: "12" over "3456" would otherwise read
  // "1256". The position is moved back because truncating does not move it, and writing at the old
  // one would leave zero bytes in front.
  if (::ftruncate(Fd(_handle), 0) != 0 || ::lseek(Fd(_handle), 0, SEEK_SET) != 0) return LastError();
  if (Failure failure = WriteAll(Fd(_handle), text)) return failure;
  return SyncFile(Fd(_handle), _name);
}

void FileLock::Release(bool remove) {
  if (_handle < 0) return;
  // The name goes while the lock is still held. Were the file closed first, another process could
  // lock it and pass the name check in TryAcquire, and this unlink would then remove the file from
  // under it.
  if (remove) ::unlinkat(Fd(_directory->NativeHandle()), _name.c_str(), 0);
  ::close(Fd(_handle));
  _handle = -1;
}

InputFile::~InputFile() {
  if (_handle >= 0 && _owned) ::close(Fd(_handle));
}

Failure InputFile::OpenStandardInput() {
  _handle = STDIN_FILENO;
  _owned = false;
  return Failure{};
}

Failure InputFile::Open(std::string const& path) {
  int const fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return LastError();
  Descriptor file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return LastError();
  if (!S_ISREG(info.st_mode)) {
    std::string why = NotRegular(KindOf(info.st_mode));
    // A directory's message stands alone, while a FIFO gives "it is a pipe (FIFO), not a regular
    // file".
    if (!S_ISDIR(info.st_mode)) why += ", not a regular file";
    return Failure{FailureKind::Other, why};
  }
  // O_NONBLOCK was only for the open, so that a FIFO could be turned away without waiting; it is
  // cleared before the reads.
  int const flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return LastError();
  _handle = file.Release();
  return Failure{};
}

Failure InputFile::Read(char* buffer, std::size_t size, std::size_t& got) {
  return ReadSome(Fd(_handle), buffer, size, got);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void UseStandardStreamsAsBytes() {}

std::string ExecutablePath() {
#if defined(__linux__)
  char buffer[4096];
  ssize_t const length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink adds no terminating zero and cuts a long path without an error. A result that fills
  // the buffer may have been cut, so it counts as unknown.
  if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer)
    return std::string(buffer, static_cast<std::size_t>(length));
#endif
  return std::string();
}

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

void Pause() {
  struct timespec const pause = {0, 5'000'000};
  ::nanosleep(&pause, nullptr);
}

Failure RandomHex(std::size_t bytes, std::string& hex) {
  std::string raw(bytes, '\0');
  std::size_t done = 0;
#if defined(__linux__)
  // getrandom may give fewer bytes than asked for. If it fails, the bytes already obtained are
  // kept and /dev/urandom supplies the rest; on other systems it supplies them all.
  while (done < bytes) {
    ssize_t const count = ::getrandom(raw.data() + done, bytes - done, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
#endif
  if (done < bytes) {
    Descriptor const source(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
    if (source.Get() < 0) return LastError();
    while (done < bytes) {
      ssize_t const count = ::read(source.Get(), raw.data() + done, bytes - done);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return count < 0 ? LastError() : Failure{FailureKind::Other, "no randomness"};
      done += static_cast<std::size_t>(count);
    }
  }
  static char const kHex[] = "0123456789abcdef";
  hex.clear();
  for (char c : raw) {
    // The cast keeps a byte of 0x80 or more from becoming a negative index where char is signed:
    // 0xa7 gives 10 and 7, hence "a7". The result has two digits per byte.
    auto const byte = static_cast<unsigned char>(c);
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0xf];
  }
  return Failure{};
}

namespace {

InterruptHandler gHandler = nullptr;

extern "C" void OnInterrupt(int signal) {
  // The handler's calls may change errno, which the interrupted code might be about to read.
  int const saved = errno;
  if (gHandler != nullptr) gHandler();
  errno = saved;
  // Installed to run once: the default action now ends the process as the
  // signal would have.
  ::raise(signal);
}

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

void InstallInterruptHandler(InterruptHandler handler) {
  // Set before any signal is directed to OnInterrupt, so that one arriving at once finds its
  // handler.
  gHandler = handler;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  // SA_RESETHAND restores the default action as OnInterrupt is entered, which is what lets its
  // raise end the process.
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  sigemptyset(&action.sa_mask);
  // All the interrupts are blocked while the handler runs, so a second one cannot start the
  // cleanup again inside the first. The signal raised there also waits, until OnInterrupt returns.
  for (int signal : kInterrupts) sigaddset(&action.sa_mask, signal);
  for (int signal : kInterrupts) {
    // A signal ignored by whoever started the tool (nohup, a background job)
    // stays ignored.
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
  // A write past `ulimit -f` fails with EFBIG and a write into a closed pipe
  // with EPIPE: both are then reported and cleaned up like any failed write.
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
}

static_assert(sizeof(sigset_t) <= 256, "InterruptsDeferred keeps a sigset_t in its buffer");

// Saves the mask as it was, then blocks the interrupts; one that arrives stays pending until the
// mask allows it again. Because the destructor restores the saved mask instead of unblocking,
// nested objects work: the inner one leaves the signals blocked for the outer.
InterruptsDeferred::InterruptsDeferred() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kInterrupts) sigaddset(&set, signal);
  ::sigprocmask(SIG_BLOCK, &set, reinterpret_cast<sigset_t*>(_previous));
}

InterruptsDeferred::~InterruptsDeferred() {
  ::sigprocmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(_previous), nullptr);
}

void RemoveFileNow(std::intptr_t directory, char const* name) {
  // A negative handle or an empty name means there is nothing to remove. The observer is not told,
  // since it may do what a signal handler must not.
  if (directory >= 0 && name[0] != '\0') ::unlinkat(Fd(directory), name, 0);
}

// Meaningful only straight after the failed write, before another call changes errno. It depends
// on SIGPIPE being ignored, as InstallInterruptHandler arranges; by default the signal would end
// the process first.
bool LastWriteMetClosedPipe() { return errno == EPIPE; }

}  // namespace replay::platform
