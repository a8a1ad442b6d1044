// Writes the replay's files into their output directory, and cannot take
// anyone else's file with it.
//
// The tool writes only the files it names: its outputs and a stamp
// (.tolvarin-replay.sha256, in the format of sha256sum) that lists each
// output with its digest. Each one is written to a temporary in the same
// directory, flushed to disk and renamed onto its name, so that a reader
// sees the old file or the new one, whole. Nothing else in the directory is
// read, replaced or removed, and no directory is ever removed.
//
// A named file that exists is replaced only when it is the tool's own (its
// digest is the one its stamp lists) or with --force; never, forced or not,
// when it is the scenario being replayed (the same file, standard input
// included) or a directory. The stamp must be a regular file of bounded
// size with no other name. A file that changes while the run writes, up to
// the rename itself, is left as it is and the run fails: a free name is
// taken only while free, a taken one is swapped and what came out looked
// at. An output directory that cannot be read is refused.
//
// Runs into one output directory take turns: each holds a lock on the file
// .tolvarin-replay.lock inside it, which records its process and a random
// token; the run's temporaries carry that token in their names. A run
// killed on the way leaves both in the lock file, and the next run says it
// recovers that lock and removes the regular files that carry the token,
// and only those.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OutputFile {
  std::string name;
  std::string content;
};

// The points of a write where a test may act or stop the process.
enum class OutputStep {
  Checked,   // what is there was found the tool's own (or forced); nothing written yet
  Staged,    // every new file is flushed in its temporary
  Replaced,  // one output (named with it) is in place
};

struct OutputTestHooks {
  std::function<void(OutputStep, std::string const& name)> onStep;
};

// What a request's `produce` writes its files through: each one's
// temporary, appended to as its bytes are made. A failure throws
// OutputError; nothing is put in place then.
class OutputWriter {
 public:
  virtual ~OutputWriter() = default;
  // Appends to request.files[file].
  virtual void Write(std::size_t file, std::string_view bytes) = 0;
  // Gives back in pieces, in order, everything written to the file so far.
  virtual void ReadBack(std::size_t file, std::function<void(std::string_view piece)> const& piece) = 0;
};

struct OutputRequest {
  std::string directory;
  std::vector<OutputFile> files;
  std::string input;              // the scenario's path, "-" for standard input, empty for none: never replaced
  bool force = false;             // replace named files the tool did not write
  std::ostream* notes = nullptr;  // told when the run waits for another one
  OutputTestHooks const* hooks = nullptr;
};

// The stamp's and the lock's file names inside the output directory.
inline constexpr char kOutputStampName[] = ".tolvarin-replay.sha256";
inline constexpr char kOutputLockName[] = ".tolvarin-replay.lock";

// Throws OutputError naming the directory and the reason; names in it are
// as they are on disk (the caller escapes them for its one line).
void WriteOutputDirectory(OutputRequest const& request);

// The same, with every file's bytes (their `content` is not used) written by
// `produce` into the temporaries once the directory is checked and locked,
// so that no file need be held whole. Whatever it throws fails the run, with
// nothing put in place and the temporaries removed.
using OutputProducer = std::function<void(OutputWriter&)>;
void WriteOutputDirectory(OutputRequest const& request, OutputProducer const& produce);

// Under the output's lock, removes the temporaries of a run that was
// killed. Every write does this first.
void RecoverInterruptedWrites(std::string const& directory);

// Installs handlers for SIGINT, SIGTERM and SIGHUP that remove the
// temporaries of the write under way and release its lock, by their names
// in the output directory the write holds open, then end the
// process by the same signal; writes past a file-size limit or into a
// closed pipe fail as writes instead of ending the process.
void InstallInterruptCleanup();

}  // namespace replay
