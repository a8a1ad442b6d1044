// Writes the replay's files into their directory all at once, and replaces
// only what the tool itself wrote.
//
// The files go into a fresh temporary directory beside the output, each one
// flushed to disk, together with a stamp (.tolvarin-replay.sha256, in the
// format of sha256sum) that names every file and its digest. The temporary
// directory then takes the output's place in one step (an exchange of the two
// names; on a file system without it, two renames). A failure leaves the
// previous output as it was and no temporary behind.
//
// An existing output directory is replaced only when everything in it is
// named in its stamp and unchanged since (or it is empty). Anything else is
// refused, unless forced; never, forced or not, when it holds the scenario
// being replayed or the current directory. The new directory keeps the old
// one's permissions.
//
// Runs into one output directory take turns: each holds a lock on a file
// beside the output (.<name>.tolvarin-replay.lock) while it writes; a second
// run waits for the first. What a run killed on the way left of its own
// (temporaries named .<name>.tolvarin-replay-tmp.<pid>.* or -old.<pid>.*, of
// a process that is gone) is removed by the next run, and an output that was
// moved aside is put back first.
#pragma once

#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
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

// The points of a write where a test may stop the process.
enum class OutputStep {
  kStaged,      // the new files are flushed in the temporary directory
  kMovedAside,  // (two renames only) the old output is aside, the new one not yet in place
  kSwapped,     // the new output is in place, the old one not yet removed
};

struct OutputTestHooks {
  bool twoRenames = false;                 // swap with two renames even where an exchange works
  std::function<void(OutputStep)> onStep;  // called at each step
};

struct OutputRequest {
  std::string directory;
  std::vector<OutputFile> files;
  std::string input;              // the scenario's path, never replaced; empty for none
  bool force = false;             // replace a directory that holds files the tool did not write
  std::ostream* notes = nullptr;  // told when the run waits for another one
  OutputTestHooks const* hooks = nullptr;
};

// The stamp's file name inside the output directory.
inline constexpr char kOutputStampName[] = ".tolvarin-replay.sha256";

// Throws OutputError naming the directory and the reason; names in it are
// as they are on disk (the caller escapes them for its one line).
void WriteOutputDirectory(OutputRequest const& request);

// Under the output's lock, puts back an output that an interrupted run had
// moved aside and removes the temporaries of runs that are gone. Every write
// does this first.
void RecoverInterruptedWrites(std::string const& directory);

// Installs handlers for SIGINT, SIGTERM and SIGHUP that remove the
// temporaries of the write under way (putting back an output moved aside) and
// release its lock, then end the process by the same signal. A signal that
// was ignored when the tool started stays ignored.
void InstallInterruptCleanup();

}  // namespace replay
