// The platform interface on Windows: paths are UTF-8 and every call goes
// through the wide-character API, so that any name works; every name is
// opened beside the open directory's path without following a reparse point
// (a symbolic link or a junction), and files stay open for deletion, so that
// an interrupt's cleanup can remove what a write has open.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After <windows.h>, which they need.
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <set>
#include <string>

#include "Platform.h"
#include "Sha256.h"

namespace replay::platform {
namespace {

// Other processes may read, write, rename or delete a file opened with this. Calls below that must
// keep others out, or pin a name, spell out a narrower set instead.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Asks for the size first, then converts into a buffer of exactly that size. The length is passed
// explicitly, so the size has no terminator in it. Empty text returns early because a length of 0
// is an error to the API.
std::wstring Wide(std::string const& text) {
  if (text.empty()) return std::wstring();
  int const size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Narrow(wchar_t const* text, std::size_t length) {
  if (length == 0) return std::string();
  int const size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), narrow.data(), size, nullptr, nullptr);
  return narrow;
}

Failure FromError(DWORD error) {
  FailureKind kind = FailureKind::Other;
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) kind = FailureKind::Missing;
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) kind = FailureKind::Exists;
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION) kind = FailureKind::Busy;
  if (error == ERROR_DISK_FULL || error == ERROR_FILE_TOO_LARGE) kind = FailureKind::TooLarge;
  wchar_t* text = nullptr;
  DWORD const length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string why = length > 0 ? Narrow(text, length) : "error " + std::to_string(error);
  if (text != nullptr) ::LocalFree(text);
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ' || why.back() == '.')) {
    why.pop_back();
  }
  if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z') why[0] = static_cast<char>(why[0] - 'A' + 'a');
  return Failure{kind, why};
}

// Call it straight after the call that failed, since a later API call may overwrite the thread's
// error code.
Failure LastError() { return FromError(::GetLastError()); }

// Sole owner of a kernel handle, closing it on every early return. A function that succeeds hands
// the handle on with Release, after which the destructor does nothing.
class Handle {
 public:
  explicit Handle(HANDLE handle) noexcept : _handle(handle) {}
  ~Handle() {
    if (Valid()) ::CloseHandle(_handle);
  }
  Handle(Handle const&) = delete;
  Handle& operator=(Handle const&) = delete;
  // Both values count as empty: CreateFileW reports failure with INVALID_HANDLE_VALUE, while other
  // calls use null.
  bool Valid() const noexcept { return _handle != INVALID_HANDLE_VALUE && _handle != nullptr; }
  HANDLE Get() const noexcept { return _handle; }
  HANDLE Release() noexcept {
    HANDLE const handle = _handle;
    _handle = INVALID_HANDLE_VALUE;
    return handle;
  }
  void Reset(HANDLE handle) noexcept {
    if (Valid()) ::CloseHandle(_handle);
    _handle = handle;
  }

 private:
  HANDLE _handle;
};

HANDLE Native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t Stored(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }
// The same bits as INVALID_HANDLE_VALUE, so the stored form of a failed open and "nothing open"
// are one value.
constexpr std::intptr_t kNoHandle = -1;

std::int64_t Nanoseconds(FILETIME const& time) {
  std::uint64_t const ticks = (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  return static_cast<std::int64_t>(ticks) * 100;
}

// The status of an open handle: the volume and file index are the file's
// identity; a read-only file has no write bits.
Failure StatusOf(HANDLE file, EntryStatus& status) {
  status = EntryStatus{};
  DWORD const type = ::GetFileType(file);
  if (type == FILE_TYPE_PIPE) {
    status.kind = EntryKind::Fifo;
    return Failure{};
  }
  if (type == FILE_TYPE_CHAR) {
    status.kind = EntryKind::Device;
    return Failure{};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return LastError();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    status.kind = EntryKind::SymbolicLink;
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    status.kind = EntryKind::Directory;
  } else {
    status.kind = EntryKind::Regular;
  }
  status.device = info.dwVolumeSerialNumber;
  status.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  status.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  status.modifiedNs = Nanoseconds(info.ftLastWriteTime);
  status.changedNs = status.modifiedNs;
  status.permissions = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444u : 0666u;
  status.links = info.nNumberOfLinks;
  return Failure{};
}

// Opens a name's own entry (a reparse point is not followed) to read its
// status only.
HANDLE OpenEntry(std::wstring const& path) {
  // BACKUP_SEMANTICS is what lets CreateFileW open a directory at all. Asking for attributes alone
  // also avoids a sharing conflict with a process that holds the file exclusively.
  return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

char const* NotRegular(EntryKind kind) {
  switch (kind) {
    case EntryKind::Directory: return "it is a directory";
    case EntryKind::SymbolicLink: return "it is a symbolic link";
    case EntryKind::Fifo: return "it is a pipe (FIFO)";
    case EntryKind::Device: return "it is a device";
    default: return "it is not a regular file";
  }
}

// Opens a regular file for reading, never through a reparse point and never
// a device or a pipe; the opened handle is checked itself.
Failure OpenRegular(std::wstring const& path, Handle& file, EntryStatus& status) {
  HANDLE const opened = ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return LastError();
  Handle owned(opened);
  if (Failure failure = StatusOf(opened, status)) return failure;
  if (status.kind != EntryKind::Regular) return Failure{FailureKind::Other, NotRegular(status.kind)};
  file.Reset(owned.Release());
  return Failure{};
}

// Reads until the end or `limit` + 1 bytes; false on a read error.
bool ReadUpTo(HANDLE file, std::size_t limit, std::string& text) {
  char buffer[65536];
  // The bound is tested between reads of up to 65536 bytes, so the text can pass the limit by more
  // than one byte: with limit 10, a single read may bring 65536. Callers therefore compare the
  // size with the limit afterwards. Bytes already in `text` count too, so it should start empty.
  while (text.size() <= limit) {
    DWORD count = 0;
    if (!::ReadFile(file, buffer, sizeof buffer, &count, nullptr)) return false;
    if (count == 0) return true;
    text.append(buffer, count);
  }
  return true;
}

Failure WriteAll(HANDLE file, std::string_view content) {
  std::size_t done = 0;
  while (done < content.size()) {
    DWORD const piece = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 20));
    DWORD count = 0;
    if (!::WriteFile(file, content.data() + done, piece, &count, nullptr)) return LastError();
    if (count == 0) return Failure{FailureKind::Other, "nothing written"};
    done += count;
  }
  return Failure{};
}

}  // namespace

// Unlike Directory::Status, this follows links, so it describes the target, and it reports a
// missing path as a failure of kind kMissing.
Failure PathStatus(std::string const& path, EntryStatus& status) {
  HANDLE const opened = ::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    status = EntryStatus{};
    return LastError();
  }
  Handle const file(opened);
  return StatusOf(opened, status);
}

Failure StandardInputStatus(EntryStatus& status) {
  HANDLE const input = ::GetStdHandle(STD_INPUT_HANDLE);
  // A null handle means the process has no standard input; that sets no error code, so one is
  // supplied here.
  if (input == INVALID_HANDLE_VALUE || input == nullptr) return FromError(ERROR_INVALID_HANDLE);
  // The handle belongs to the process and is not wrapped in Handle, which would close it. A
  // redirected file shows as regular, a pipe as kFifo and a console as kDevice.
  return StatusOf(input, status);
}

// Creates one level only: a missing parent gives kMissing and a taken name gives kExists.
Failure MakeDirectory(std::string const& path) {
  if (!::CreateDirectoryW(Wide(path).c_str(), nullptr)) return LastError();
  return Failure{};
}

Failure RemoveEmptyDirectory(std::string const& path) {
  if (!::RemoveDirectoryW(Wide(path).c_str())) return LastError();
  return Failure{};
}

// The directory is held open without FILE_SHARE_DELETE, so that it cannot be
// renamed or removed while a run writes into it.
Directory::~Directory() {
  if (_handle != kNoHandle) ::CloseHandle(Native(_handle));
}

Failure Directory::Open(std::string const& path) {
  HANDLE const opened =
      ::CreateFileW(Wide(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return LastError();
  Handle owned(opened);
  EntryStatus status;
  if (Failure failure = StatusOf(opened, status)) return failure;
  if (status.kind != EntryKind::Directory) return Failure{FailureKind::Other, "it is not a directory"};
  _handle = Stored(owned.Release());
  _path = path;
  return Failure{};
}

namespace {
// Adds a separator only where one is missing: "C:\data" and "a" give "C:\data\a", while "C:\" and
// "a" give "C:\a".
std::wstring Beside(std::string const& directory, std::string const& name) {
  std::wstring path = Wide(directory);
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  return path + Wide(name);
}
}  // namespace

Failure Directory::List(std::vector<std::string>& names) const {
  names.clear();
  WIN32_FIND_DATAW found{};
  HANDLE const search = ::FindFirstFileW(Beside(_path, "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD const error = ::GetLastError();
    // An empty drive root has no "." entry, so the search finds nothing there; that is an empty
    // list and not an error.
    return error == ERROR_FILE_NOT_FOUND ? Failure{} : FromError(error);
  }
  do {
    std::string const name = Narrow(found.cFileName, std::wcslen(found.cFileName));
    if (name != "." && name != "..") names.push_back(name);
  } while (::FindNextFileW(search, &found));
  // Read before FindClose, which could overwrite it. The loop ends the same way at the end of the
  // listing and on an error, and only this code tells them apart. After an error `names` holds
  // what was found so far.
  DWORD const error = ::GetLastError();
  ::FindClose(search);
  return error == ERROR_NO_MORE_FILES ? Failure{} : FromError(error);
}

Failure Directory::Status(std::string const& name, EntryStatus& status) const {
  HANDLE const opened = OpenEntry(Beside(_path, name));
  if (opened == INVALID_HANDLE_VALUE) {
    status = EntryStatus{};
    DWORD const error = ::GetLastError();
    // A missing name is a success with a cleared status, so callers have to look at the status and
    // not just the result.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Failure{} : FromError(error);
  }
  Handle const file(opened);
  return StatusOf(opened, status);
}

Failure Directory::ReadRegular(std::string const& name, std::size_t limit, std::string& text,
                               EntryStatus& status) const {
  text.clear();
  Handle file(INVALID_HANDLE_VALUE);
  if (Failure failure = OpenRegular(Beside(_path, name), file, status)) return failure;
  if (status.size > limit) return Failure{FailureKind::TooLarge, "it is too large"};
  if (!ReadUpTo(file.Get(), limit, text)) return LastError();
  if (text.size() > limit) {
    text.clear();
    return Failure{FailureKind::TooLarge, "it is too large"};
  }
  return Failure{};
}

Failure Directory::DigestOfRegular(std::string const& name, std::string& hex) const {
  Handle file(INVALID_HANDLE_VALUE);
  EntryStatus status;
  if (Failure failure = OpenRegular(Beside(_path, name), file, status)) return failure;
  Sha256 digest;
  char buffer[65536];
  // Feeds the digest a buffer at a time, so memory use doesn't depend on the file's size. `hex` is
  // set only after the whole file has been read.
  for (;;) {
    DWORD count = 0;
    if (!::ReadFile(file.Get(), buffer, sizeof buffer, &count, nullptr)) return LastError();
    if (count == 0) break;
    digest.Add(std::string_view(buffer, count));
  }
  hex = digest.Hex();
  return Failure{};
}

namespace {

// A read-only file can be neither removed nor replaced on Windows, as a
// read-only directory entry cannot on POSIX. So a temporary stays writable
// until it is put at its name and only then takes the read-only attribute
// asked for: a run that fails, or is interrupted, can always remove its
// temporaries. These are the temporaries waiting for it, by path; the tool
// writes from one thread.
std::set<std::wstring>& ReadOnlyOnceInPlace() {
  static std::set<std::wstring> paths;
  return paths;
}

bool IsReadOnly(std::wstring const& path) {
  DWORD const attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Sets or clears the read-only attribute, keeping the others.
bool MarkReadOnly(std::wstring const& path, bool readOnly) {
  DWORD const attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  DWORD const wanted =
      readOnly ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  return wanted == attributes || ::SetFileAttributesW(path.c_str(), wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted) != 0;
}

// `from` is now at `to`: it takes the read-only attribute it was written to
// take, if any.
Failure TakeAttributeInPlace(std::wstring const& from, std::wstring const& to) {
  if (ReadOnlyOnceInPlace().erase(from) == 0) return Failure{};
  if (!MarkReadOnly(to, true)) return LastError();
  return Failure{};
}

}  // namespace

// Written through to the disk, and flushed before it is closed. A file that
// was read-only becomes so again once the temporary is in its place.
Failure Directory::WriteNew(std::string const& name, std::string_view content, unsigned permissions) const {
  std::wstring const path = Beside(_path, name);
  HANDLE const created = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
  if (created == INVALID_HANDLE_VALUE) return LastError();
  Failure failure = WriteAll(created, content);
  if (!failure) TellCall("fsync", name);
  if (!failure && !::FlushFileBuffers(created)) failure = LastError();
  if (!::CloseHandle(created) && !failure) failure = LastError();
  if (!failure && permissions != 0 && (permissions & 0200u) == 0) ReadOnlyOnceInPlace().insert(path);
  return failure;
}

NewFile::~NewFile() {
  if (_handle != kNoHandle) ::CloseHandle(Native(_handle));
}

Failure NewFile::Create(Directory const& directory, std::string const& name) {
  std::wstring const path = Beside(directory.Path(), name);
  HANDLE const created = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
  if (created == INVALID_HANDLE_VALUE) return LastError();
  _handle = Stored(created);
  _name = name;
  _path = directory.Path();
  return Failure{};
}

Failure NewFile::Write(std::string_view bytes) { return WriteAll(Native(_handle), bytes); }

Failure NewFile::Rewind() {
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(Native(_handle), start, nullptr, FILE_BEGIN)) return LastError();
  return Failure{};
}

Failure NewFile::Read(char* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  DWORD count = 0;
  DWORD const piece = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!::ReadFile(Native(_handle), buffer, piece, &count, nullptr)) return LastError();
  got = count;
  return Failure{};
}

// As WriteNew: flushed before it is closed, read-only once in its place.
Failure NewFile::Finish(unsigned permissions) {
  HANDLE const file = Native(_handle);
  _handle = kNoHandle;
  TellCall("fsync", _name);
  Failure failure;
  if (!::FlushFileBuffers(file)) failure = LastError();
  if (!::CloseHandle(file) && !failure) failure = LastError();
  if (!failure && permissions != 0 && (permissions & 0200u) == 0) ReadOnlyOnceInPlace().insert(Beside(_path, _name));
  return failure;
}

// A read-only file at `to` is replaced all the same, as rename replaces
// one on POSIX; its attribute is put back should the move fail.
Failure Directory::Replace(std::string const& from, std::string const& to) const {
  TellCall("rename", from, to);
  std::wstring const source = Beside(_path, from);
  std::wstring const target = Beside(_path, to);
  bool const targetReadOnly = IsReadOnly(target);
  if (targetReadOnly && !MarkReadOnly(target, false)) return LastError();
  if (!::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Failure const failure = LastError();
    if (targetReadOnly) MarkReadOnly(target, true);
    return failure;
  }
  return TakeAttributeInPlace(source, target);
}

Failure Directory::MoveToFreeName(std::string const& from, std::string const& to) const {
  TellCall("noreplace", from, to);
  std::wstring const source = Beside(_path, from);
  std::wstring const target = Beside(_path, to);
  // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name.
  if (!::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return LastError();
  return TakeAttributeInPlace(source, target);
}

// ReplaceFileW puts `from` at `to` and what was there under a backup name,
// which then takes `from`'s name. Should the second move fail, the replaced
// file is put back first. ReplaceFileW refuses a read-only file and keeps
// no attribute, so each file's read-only attribute is taken off before and
// goes with it after.
Failure Directory::Exchange(std::string const& from, std::string const& to) const {
  TellCall("exchange", from, to);
  std::wstring const source = Beside(_path, from);
  std::wstring const target = Beside(_path, to);
  std::wstring const aside = source + L".swap";
  bool const sourceReadOnly = IsReadOnly(source);
  bool const targetReadOnly = IsReadOnly(target);
  if ((sourceReadOnly && !MarkReadOnly(source, false)) || (targetReadOnly && !MarkReadOnly(target, false))) {
    Failure const failure = LastError();
    if (sourceReadOnly) MarkReadOnly(source, true);
    return failure;
  }
  if (!::ReplaceFileW(target.c_str(), source.c_str(), aside.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                      nullptr)) {
    DWORD const error = ::GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) ::MoveFileExW(aside.c_str(), target.c_str(), 0);
    if (sourceReadOnly) MarkReadOnly(source, true);
    if (targetReadOnly) MarkReadOnly(target, true);
    return FromError(error);
  }
  if (!::MoveFileExW(aside.c_str(), source.c_str(), MOVEFILE_WRITE_THROUGH)) return LastError();
  if ((sourceReadOnly && !MarkReadOnly(target, true)) || (targetReadOnly && !MarkReadOnly(source, true))) {
    return LastError();
  }
  return TakeAttributeInPlace(source, target);
}

// Only the tool's own temporaries are removed, read-only or not, as unlink
// removes a read-only file on POSIX.
Failure Directory::RemoveFile(std::string const& name) const {
  TellCall("unlink", name);
  std::wstring const path = Beside(_path, name);
  ReadOnlyOnceInPlace().erase(path);
  bool const readOnly = IsReadOnly(path);
  if (readOnly && !MarkReadOnly(path, false)) return LastError();
  if (!::DeleteFileW(path.c_str())) {
    Failure const failure = LastError();
    if (readOnly) MarkReadOnly(path, true);
    return failure;
  }
  return Failure{};
}

// Windows flushes no directory handle; the moves above are written through.
void Directory::Sync() const { TellCall("syncdir", _path); }

FileLock::~FileLock() { Release(); }

// LockFileEx on the whole file; the lock is released with the handle, and the
// file is deleted while still held, so that the next holder finds it gone
// or new, never half released.
Failure FileLock::TryAcquire(Directory const& directory, std::string const& name) {
  std::wstring const path = Beside(directory.Path(), name);
  HANDLE const opened = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    // A lock file its last holder has deleted but not yet closed.
    if (::GetLastError() == ERROR_ACCESS_DENIED) return Failure{FailureKind::Busy, "the lock file is going away"};
    return LastError();
  }
  Handle file(opened);
  EntryStatus locked;
  if (Failure failure = StatusOf(opened, locked)) return failure;
  if (locked.kind != EntryKind::Regular) return Failure{FailureKind::Other, NotRegular(locked.kind)};
  OVERLAPPED whole{};
  if (!::LockFileEx(opened, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
    return LastError();
  }
  EntryStatus named;
  if (directory.Status(name, named) || !named.SameFile(locked)) {
    return Failure{FailureKind::Busy, "the lock file was replaced"};
  }
  _handle = Stored(file.Release());
  _directory = &directory;
  _name = name;
  return Failure{};
}

Failure FileLock::Read(std::size_t limit, std::string& text) const {
  text.clear();
  LARGE_INTEGER const start{};
  if (!::SetFilePointerEx(Native(_handle), start, nullptr, FILE_BEGIN)) return LastError();
  if (!ReadUpTo(Native(_handle), limit, text)) return LastError();
  if (text.size() > limit) return Failure{FailureKind::TooLarge, "it is too large"};
  return Failure{};
}

Failure FileLock::Status(EntryStatus& status) const { return StatusOf(Native(_handle), status); }

Failure FileLock::Write(std::string_view text) const {
  LARGE_INTEGER const start{};
  // Cutting the file to nothing first keeps the tail of a longer old text from surviving behind a
  // shorter new one.
  if (!::SetFilePointerEx(Native(_handle), start, nullptr, FILE_BEGIN) || !::SetEndOfFile(Native(_handle))) {
    return LastError();
  }
  if (Failure failure = WriteAll(Native(_handle), text)) return failure;
  if (!::FlushFileBuffers(Native(_handle))) return LastError();
  return Failure{};
}

void FileLock::Release(bool remove) {
  // Makes a second release harmless, such as the destructor's after an explicit one.
  if (_handle == kNoHandle) return;
  if (remove) ::DeleteFileW(Beside(_directory->Path(), _name).c_str());
  ::CloseHandle(Native(_handle));
  _handle = kNoHandle;
}

InputFile::~InputFile() {
  if (_handle != kNoHandle && _owned) ::CloseHandle(Native(_handle));
}

Failure InputFile::OpenStandardInput() {
  HANDLE const input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == INVALID_HANDLE_VALUE || input == nullptr) return FromError(ERROR_INVALID_HANDLE);
  _handle = Stored(input);
  // Keeps the destructor from closing a handle that belongs to the process.
  _owned = false;
  return Failure{};
}

Failure InputFile::Open(std::string const& path) {
  HANDLE const opened = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return LastError();
  Handle file(opened);
  EntryStatus status;
  if (Failure failure = StatusOf(opened, status)) return failure;
  if (status.kind != EntryKind::Regular) {
    std::string why = NotRegular(status.kind);
    if (status.kind != EntryKind::Directory) why += ", not a regular file";
    return Failure{FailureKind::Other, why};
  }
  _handle = Stored(file.Release());
  return Failure{};
}

// Success with `got` at 0 means the end of the input. A read may return fewer bytes than asked
// for, so callers loop until then.
Failure InputFile::Read(char* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  DWORD count = 0;
  // Caps one request at 1 GiB so that a 64-bit size can't be cut off in the cast to DWORD.
  DWORD const piece = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!::ReadFile(Native(_handle), buffer, piece, &count, nullptr)) {
    // The writing end of a pipe closed: the end of the input.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return Failure{};
    return LastError();
  }
  got = count;
  return Failure{};
}

// Takes the arguments from the wide command line, so that characters outside the narrow code page
// survive as UTF-8. If that can't be split, or gives a different count from the runtime's, the
// runtime's own argv is used.
std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** const wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr || count != argc) {
    if (wide != nullptr) ::LocalFree(wide);
    return std::vector<std::string>(argv, argv + argc);
  }
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Narrow(wide[i], std::wcslen(wide[i])));
  ::LocalFree(wide);
  return arguments;
}

void UseStandardStreamsAsBytes() {
  // In text mode the runtime writes "\n" as "\r\n". Flushing first sends what is already buffered
  // out under the mode it was written in.
  std::fflush(stdout);
  std::fflush(stderr);
  static_cast<void>(::_setmode(::_fileno(stdout), _O_BINARY));  // status not looked at: a closed stream stays so
  static_cast<void>(::_setmode(::_fileno(stderr), _O_BINARY));  // status not looked at: as above
}

std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD const length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::string();
    // A result equal to the buffer's size means the path was cut short, so the buffer doubles,
    // from 260 to 520 to 1040, until the path fits with room to spare.
    if (length < path.size()) return Narrow(path.c_str(), length);
    path.resize(path.size() * 2);
  }
}

unsigned long ProcessId() { return ::GetCurrentProcessId(); }

void Pause() { ::Sleep(5); }

Failure RandomHex(std::size_t bytes, std::string& hex) {
  std::string raw(bytes, '\0');
  if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(raw.data()), static_cast<ULONG>(bytes),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    return Failure{FailureKind::Other, "no randomness"};
  }
  static char const kHex[] = "0123456789abcdef";
  hex.clear();
  for (char c : raw) {
    auto const byte = static_cast<unsigned char>(c);
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0xf];
  }
  return Failure{};
}

namespace {

// A console control event runs its handler on a thread of its own while the
// tool's thread goes on. The handler waits for the tool to leave a deferred
// stretch (the critical section), stops the tool's thread, cleans up and
// ends the process with the code Ctrl+C gives, so that nothing the tool does
// after the cleanup is left behind.
InterruptHandler gHandler = nullptr;
CRITICAL_SECTION gDeferred;
HANDLE gMainThread = nullptr;

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  ::EnterCriticalSection(&gDeferred);
  // Must come after the section is entered. A thread suspended inside a deferred stretch would
  // never leave it, and this one would wait forever.
  if (gMainThread != nullptr) ::SuspendThread(gMainThread);
  if (gHandler != nullptr) gHandler();
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  return TRUE;
}

// Its constructor runs during static initialisation, so the section is ready before main can defer
// an interrupt or install the handler.
struct DeferredInit {
  DeferredInit() { ::InitializeCriticalSection(&gDeferred); }
};
DeferredInit const gDeferredInit;

}  // namespace

void InstallInterruptHandler(InterruptHandler handler) {
  // Set before the control routine is registered, so that the first event already finds it.
  gHandler = handler;
  // GetCurrentThread gives a pseudo-handle that means whichever thread uses it, so the control
  // thread would suspend itself; the duplicate names this thread for good. Install must therefore
  // be called on the thread that does the work.
  if (gMainThread == nullptr) {
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &gMainThread, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
  }
  ::SetConsoleCtrlHandler(OnControl, TRUE);
}

// Holds the section for the object's lifetime, which makes OnControl wait. Critical sections are
// recursive, so these objects may nest on one thread; the interrupt gets through once the
// outermost is gone.
InterruptsDeferred::InterruptsDeferred() { ::EnterCriticalSection(&gDeferred); }

InterruptsDeferred::~InterruptsDeferred() { ::LeaveCriticalSection(&gDeferred); }

// The console handler runs on a thread of its own, where allocating is safe;
// the directory, held open without FILE_SHARE_DELETE, is still at its path.
void RemoveFileNow(std::intptr_t directory, char const* name) {
  if (directory == kNoHandle || name[0] == '\0') return;
  wchar_t path[32768];
  DWORD const length = ::GetFinalPathNameByHandleW(Native(directory), path, 32768, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= 32768) return;
  std::wstring const file = std::wstring(path, length) + L"\\" + Wide(name);
  // Only a temporary or the lock file: removed read-only or not.
  MarkReadOnly(file, false);
  ::DeleteFileW(file.c_str());
}

// Meaningful only directly after a failed write, before another call changes errno or the thread's
// error code. Either record is enough, as the C runtime reports through errno and the system
// through its own codes.
bool LastWriteMetClosedPipe() {
  DWORD const error = ::GetLastError();
  return errno == EPIPE || error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE;
}

}  // namespace replay::platform
