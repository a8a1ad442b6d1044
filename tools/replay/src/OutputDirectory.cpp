/*
 * Replaces an output directory as a whole by building the new one beside it and renaming.
 * WriteOutputDirectory first checks the path and any existing content, then fills a staging
 * directory, moves the old directory aside and renames the staging one into its place. Each
 * failing step undoes the earlier ones before Fail throws, so the order of the steps matters.
 */
#include "OutputDirectory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>  // mkdtemp, which POSIX declares in <stdlib.h>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

namespace replay {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(std::string const& directory, std::string const& why) {
  throw OutputError(directory + ": error: cannot write the output directory: " + why);
}

// A new empty directory named after `base`, beside it.
fs::path MakeTemporary(fs::path const& base, char const* purpose) {
  // For /runs/out and "tmp" this is /runs/.out.tmp-XXXXXX. Being in the same parent keeps the
  // later renames within one directory.
  std::string pattern = (base.parent_path() / ("." + base.filename().string() + "." + purpose + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so the pattern then holds the real name. An empty path
  // means failure, with the reason in errno.
  if (mkdtemp(pattern.data()) == nullptr) return fs::path();
  return fs::path(pattern);
}

void WriteFile(fs::path const& path, std::string const& content, std::string const& directory) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Fail(directory, std::strerror(errno));
  bool const written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  // Saved before fclose can overwrite it. A failed fclose counts too, as buffered bytes may be
  // written only then.
  int const error = errno;
  bool const closed = std::fclose(file) == 0;
  if (!written || !closed) Fail(directory, std::strerror(written ? errno : error));
}

// True when `path` holds only files named in `names` (or nothing at all).
bool HoldsOnly(fs::path const& path, std::set<std::string> const& names) {
  std::error_code error;
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    if (names.count(it->path().filename().string()) == 0 || !it->is_regular_file(error)) return false;
  }
  return !error;
}

fs::path Normalize(std::string const& directory) {
  std::error_code error;
  fs::path path = fs::absolute(fs::path(directory), error).lexically_normal();
  if (error) return fs::path();
  // A trailing slash leaves an empty file name; /runs/out/ becomes /runs/out.
  if (path.filename().empty()) path = path.parent_path();
  return path;
}

}  // namespace

void WriteOutputDirectory(std::string const& directory, std::vector<OutputFile> const& files) {
  fs::path const target = Normalize(directory);
  if (directory.empty() || target.empty() || target == target.root_path()) Fail(directory, "not a usable path");
  std::error_code error;
  if (!fs::is_directory(target.parent_path(), error)) Fail(directory, "its parent directory does not exist");
  std::set<std::string> names;
  for (OutputFile const& file : files) names.insert(file.name);
  // symlink_status does not follow links, so even a dangling link counts as existing and is
  // refused.
  bool const exists = fs::exists(fs::symlink_status(target, error));
  if (exists && (fs::is_symlink(fs::symlink_status(target, error)) || !fs::is_directory(target, error))) {
    Fail(directory, "it exists and is not a directory");
  }
  if (exists && !HoldsOnly(target, names)) {
    Fail(directory, "it exists and holds files that an earlier replay did not write");
  }

  fs::path const staging = MakeTemporary(target, "tmp");
  if (staging.empty()) Fail(directory, std::strerror(errno));
  // mkdtemp makes the directory private; the output is an ordinary one.
  fs::permissions(staging,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  error);
  try {
    for (OutputFile const& file : files) WriteFile(staging / file.name, file.content, directory);
  } catch (OutputError const&) {
    fs::remove_all(staging, error);
    throw;
  }

  fs::path old;
  if (exists) {
    old = MakeTemporary(target, "old");
    // The rename lands on the empty directory just made, which POSIX lets a directory replace.
    if (old.empty() || std::rename(target.c_str(), old.c_str()) != 0) {
      int const why = errno;
      fs::remove_all(staging, error);
      if (!old.empty()) fs::remove(old, error);
      Fail(directory, std::strerror(why));
    }
  }
  if (std::rename(staging.c_str(), target.c_str()) != 0) {
    int const why = errno;
    fs::remove_all(staging, error);
    // The old output goes back to its place when the new one cannot take it.
    if (!old.empty()) std::rename(old.c_str(), target.c_str());
    Fail(directory, std::strerror(why));
  }
  if (!old.empty()) fs::remove_all(old, error);
}

}  // namespace replay
