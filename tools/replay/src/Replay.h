// tolvarin-replay: replays a link gesture through the link agent in the
// simulated host and shows, event by event, what the agent did.
//
// A scenario (docs/scenario-format.md) gives the host state, the scene and a
// script of steps that drive the agent as a host command and its dialog
// engine would. The replay gives:
// - trace.jsonl: one JSON object per step: the step, the agent's fields after
//   it, the preview's points with their directions, what the auto-routing
//   preview received and, when asked, the host calls made;
// - scene.svg: the scene with the final rubber band, the grid, and the origin
//   and target sides drawn as arrows;
// - index.html: one self-contained page stepping through the trace.
//
// Output is deterministic: the same scenario gives the same bytes on every
// machine.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace replay {

struct ReplayOptions {
  bool journal = false;  // add each step's host calls to the trace
};

struct ReplayOutput {
  std::string trace;  // trace.jsonl: one line per step
  std::string svg;    // scene.svg
  std::string html;   // index.html
  std::size_t steps = 0;
};

// Parses and replays a scenario in memory. Throws ScenarioError when the
// scenario is bad; never touches a file.
ReplayOutput ReplayScenarioText(std::string_view text, ReplayOptions const& options);

// The built-in demo scenario, the same text as examples/demo.json.
std::string_view DemoScenarioText();

// The scenario path that reads standard input.
inline constexpr char kStandardInput[] = "-";

struct ReplayCommand {
  std::string scenarioPath;  // empty: the built-in demo; kStandardInput: standard input
  std::string outDirectory = "replay-out";
  bool journal = false;
  bool force = false;  // replace an output directory that holds files the tool did not write
};

// Exit statuses of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;   // an unexpected internal failure
inline constexpr int kExitBadInput = 2;  // a bad scenario, or a file that cannot be read or written

// The whole tool: reads the scenario, replays it and writes the output
// directory. Reports on `out`; each failure is one line on `err`.
int RunReplay(ReplayCommand const& command, std::ostream& out, std::ostream& err);

}  // namespace replay
