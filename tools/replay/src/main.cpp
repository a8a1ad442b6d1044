// tolvarin-replay's command line; everything else is in the library.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <string>

#include "Replay.h"

namespace {

// Printed by --help. It names the output files and the rule for replacing the output directory, so
// it must change together with the code that writes them.
constexpr char const* kDescription =
    "tolvarin-replay: replay a link gesture through the link agent and see what it did.\n"
    "\n"
    "It reads a scenario (JSON: the host state, the scene and a script of steps that\n"
    "drive the agent as a host command and its dialog engine would; see\n"
    "docs/scenario-format.md), runs it in the simulated host and writes into the\n"
    "output directory:\n"
    "  trace.jsonl  one JSON object per step: the step and its arguments, the agent's\n"
    "               fields after it, the preview's points with their directions, what\n"
    "               the auto-routing preview received, and with --journal the host\n"
    "               calls the step made\n"
    "  scene.svg    the scene with the final rubber band, the grid, and the origin\n"
    "               and target sides drawn as arrows\n"
    "  index.html   one self-contained page that steps through the trace (slider,\n"
    "               arrow keys), showing the scene, the rubber band and the agent's\n"
    "               state at each step\n"
    "With no scenario file it replays its built-in demo (a schematic with a component,\n"
    "two ports and a bent route).\n"
    "\n"
    "The files are written into a temporary directory first and renamed into place;\n"
    "an existing output directory is replaced only if it holds nothing but these\n"
    "files. The output is the same, byte for byte, on every machine.\n";

// Printed after the options. The statuses promised here are those Run and main return, so a change
// to either needs a change to this text.
constexpr char const* kFooter =
    "Exit status: 0 on success; 2 for a bad scenario (not JSON, a missing or mistyped\n"
    "field, an unknown object id, a step before construct, a number out of range), a\n"
    "scenario file that cannot be read or an output directory that cannot be written,\n"
    "each reported as one line on stderr naming the file and the place; 1 for an\n"
    "unexpected failure.\n"
    "\n"
    "Examples:\n"
    "  tolvarin-replay                              the demo, into ./replay-out\n"
    "  tolvarin-replay examples/diagram-global.json --out /tmp/global --journal";

// Parses the command line and runs the replay; RunReplay reports what can go
// wrong with the scenario and the files.
int Run(int argc, char** argv) {
  CLI::App app(kDescription, "tolvarin-replay");
  app.footer(kFooter);
  // Must outlive the parse: the options below are bound to its fields by reference, and CLI11
  // writes into them while parsing.
  replay::ReplayCommand command;
  // Not marked as required, so leaving it out is no error and the field keeps its initial value.
  app.add_option("scenario", command.scenarioPath, "Scenario file (JSON); the built-in demo when omitted");
  // capture_default_str copies the field's present value into the help, so the default shown is
  // the one ReplayCommand starts with.
  app.add_option("-o,--out", command.outDirectory, "Output directory")->capture_default_str();
  app.add_flag("-j,--journal", command.journal, "Add the host calls of each step to the trace");
  try {
    app.parse(argc, argv);
  } catch (CLI::ParseError const& error) {
    // CLI11 throws for --help as well as for a real mistake. exit() prints the help or the message
    // and returns 0 for help, or a code from CLI11's own numbering otherwise; that code is
    // replaced by kExitBadInput, to keep to the statuses the footer lists.
    int const status = app.exit(error);
    return status == 0 ? 0 : replay::kExitBadInput;
  }
  return replay::RunReplay(command, std::cout, std::cerr);
}

}  // namespace

// Anything else that escapes is an unexpected failure (exit status 1), not a
// call to std::terminate.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (std::exception const& error) {
    // Both handlers only report; control then falls through to the one return below.
    std::cerr << "tolvarin-replay: error: " << error.what() << "\n";
  } catch (...) {
    std::cerr << "tolvarin-replay: error: an exception of unknown type\n";
  }
  return replay::kExitFailure;
}
