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
  std::string scenarioPath;  // empty: the built-in demo; kStandardInput: standard input
  std::string outDirectory = "replay-out";
  bool journal = false;
  bool force = false;    // replace an output directory that holds files the tool did not write
  bool capture = false;  // also write capture.jsonl: what the simulated host answered the agent
};

// Exit statuses of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;   // an unexpected internal failure
inline constexpr int kExitBadInput = 2;  // a bad scenario, or a file that cannot be read or written

// The whole tool: reads the scenario, replays it and writes the output
// directory. Reports on `out`; each failure is one line on `err`.
int RunReplay(ReplayCommand const& command, std::ostream& out, std::ostream& err);

}  // namespace replay
