// The replay as the command line runs it: reads the scenario (a file, standard
// input or the built-in demo), replays it with the core (Replay.h) and writes
// the output directory (OutputDirectory.h), reporting each failure as one line.
#pragma once

#include <iosfwd>
#include <string>

namespace replay {

// The scenario path that reads standard input.
inline constexpr char kStandardInput[] = "-";

struct ReplayCommand {
  // A scenario or a capture (told by its first line); empty: the built-in
  // demo; kStandardInput: standard input.
  std::string scenarioPath;
  std::string outDirectory = "replay-out";
  bool journal = false;
  bool force = false;  // replace an output directory that holds files the tool did not write
  // Also write, under this name in the output directory, the capture of the
  // replay: what the host answered the agent. Empty: none.
  std::string capture = {};
};

// Exit statuses of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;   // an unexpected internal failure
inline constexpr int kExitBadInput = 2;  // a bad scenario or capture, or a file that cannot be read or written
inline constexpr int kExitParted = 4;    // the agent parted from the capture it was replayed against

// Why `name` cannot be the capture's file name in the output directory (a
// path, the name of another output or of the tool's own files), or "".
std::string RefusedCaptureName(std::string const& name);

// The whole tool: reads the scenario or capture, replays it and writes the
// output directory. Reports on `out`; each failure is one line on `err`.
int RunReplay(ReplayCommand const& command, std::ostream& out, std::ostream& err);

}  // namespace replay
