// tolvarin-replay's command line; everything else is in the library.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "JsonText.h"
#include "OutputDirectory.h"
#include "Platform.h"
#include "ReplayCommand.h"
#include "ScenarioError.h"
#include "TolvarinVersion.h"
#include "TraceDiffCommand.h"

namespace {

constexpr char const* kDescription =
    "tolvarin-replay: replay a link gesture through the link agent and see what it did.\n"
    "\n"
    "It reads a scenario (JSON: the host state, the scene and a script of steps that\n"
    "drive the agent as a host command and its dialog engine would; the format and\n"
    "its schema are named at the end), runs it in the simulated host and writes into\n"
    "the output directory:\n"
    "  trace.jsonl  one JSON object per step: the step and its arguments, the agent's\n"
    "               fields after it, the preview's points with their directions, what\n"
    "               the auto-routing preview received, and with --journal the host\n"
    "               calls the step made\n"
    "  scene.svg    the scene with the final rubber band, the grid, and the origin\n"
    "               and target sides drawn as arrows\n"
    "  index.html   one self-contained page that steps through the trace (slider,\n"
    "               arrow keys), showing the scene, the rubber band and the agent's\n"
    "               state at each step\n"
    "  FILE         with --capture FILE: the capture of the replay, what the host\n"
    "               answered the agent, as a host's capture holds it\n"
    "               (docs/capture-format.md)\n"
    "Given a capture instead of a scenario (a file whose first line says\n"
    "\"format\":\"tolvarin-capture\", as a host writes it), it replays the agent\n"
    "against a host that answers every call from the capture, in order, and writes\n"
    "the same files; the scene is what the agent learned of the host. Where the\n"
    "agent asks another call than the capture recorded, the replay stops with one\n"
    "line naming the event and the call.\n"
    "With no scenario file it replays its built-in demo (a schematic with a component,\n"
    "two ports and a bent route); with - it reads the scenario from standard input.\n"
    "A scenario file must be a regular file: a pipe or a device is refused.\n"
    "\n"
    "It writes only those files and a stamp (.tolvarin-replay.sha256) naming\n"
    "each with its digest; anything else in the output directory is left as it is,\n"
    "and no directory is ever removed. Each file is written to a temporary beside\n"
    "it, flushed and renamed into place. A file of those names is replaced only if\n"
    "the stamp lists it unchanged; --force replaces it anyway, but never the\n"
    "scenario being replayed. Runs into one output directory take turns: a second\n"
    "run waits until the first is done. An interrupted run removes its temporaries;\n"
    "what a killed one left, the next run removes. The output is the same, byte for\n"
    "byte, on every machine.\n";

constexpr char const* kFooter =
    "Exit status: 0 on success; 2 for a bad scenario (not JSON, a missing or mistyped\n"
    "field, an unknown object id, a step before construct, a number out of range) or\n"
    "a bad capture (past the format's bounds, an unknown version, a call that does\n"
    "not fit its service, one that cannot be replayed), a file that cannot be read\n"
    "or an output directory that cannot be written, each reported as one line on\n"
    "stderr that starts with \"tolvarin-replay:\" and names the file and the place;\n"
    "2 too for a bad command line; 4 when the agent parts from the capture it is\n"
    "replayed against (the line names the event and the call, what the agent asked\n"
    "and what the capture recorded); 1 for an unexpected failure.\n"
    "\n"
    "Examples:\n"
    "  tolvarin-replay                              the demo, into ./replay-out\n"
    "  tolvarin-replay examples/diagram-global.json --out /tmp/global --journal\n"
    "  tolvarin-replay examples/demo.json --out /tmp/demo --capture demo.jsonl\n"
    "  tolvarin-replay /tmp/demo/demo.jsonl --out /tmp/again  the same trace, from the capture\n"
    "  generate-scenario | tolvarin-replay - --out /tmp/generated\n"
    "  tolvarin-replay diff A.jsonl B.jsonl         where two traces part (exit 0 same, 1 not,\n"
    "                                               2 bad input, 3 a failure of the diff's own)\n";

// Where the format's documentation, its schema and the examples are: installed
// beside the tool (<prefix>/share/tolvarin), or, for a tool that runs from its
// build tree, in the source tree it was built from.
std::string DocumentationFooter() {
  namespace fs = std::filesystem;
  std::error_code error;
  std::string const program = replay::platform::ExecutablePath();
  fs::path const executable = fs::u8path(program);
  if (program.empty()) error = std::make_error_code(std::errc::no_such_file_or_directory);
  fs::path root = (executable.parent_path() / TOLVARIN_BIN_TO_DATA / "tolvarin").lexically_normal();
  std::string where = "installed with the tool";
  if (error || !fs::exists(root / "docs" / "scenario-format.md", error)) {
    fs::path const source(TOLVARIN_SOURCE_DIR);
    if (fs::exists(source / "docs" / "scenario-format.md", error)) {
      root = source;
      where = "in the source tree";
    }
  }
  std::string const base = replay::OneLine(root.u8string());
  return "\nThe scenario format, " + where +
         ":\n"
         "  " +
         base +
         "/docs/scenario-format.md    what each field means\n"
         "  " +
         base +
         "/docs/scenario.schema.json  its JSON Schema: put \"$schema\" in a\n"
         "      scenario to have an editor complete and check it\n"
         "  " +
         base + "/examples/                  example scenarios with their expected traces";
}

// Every command-line error is one line that names the tool, like the
// scenario's errors.
std::string OneLineFailure(CLI::App const* /*app*/, CLI::Error const& error) {
  return std::string(replay::kErrorPrefix) + "error: " + replay::OneLine(error.what()) +
         " (tolvarin-replay --help tells more)\n";
}

// Parses the command line and runs the replay, or the diff of two traces;
// RunReplay and RunTraceDiff report what can go wrong with the files.
int Run(int argc, char** argv) {
  CLI::App app(kDescription, "tolvarin-replay");
  // Built only when help is asked for: it looks at the file system.
  app.footer([] { return kFooter + DocumentationFooter(); });
  app.failure_message(OneLineFailure);
  // The same options on every system: on Windows a path such as /tmp/x is
  // a path, not an option.
  app.allow_windows_style_options(false);
  replay::ReplayCommand command;
  CLI::Option* const scenario = app.add_option(
      "scenario", command.scenarioPath,
      "Scenario file (JSON) or capture (JSON Lines); - for standard input; the built-in demo when omitted");
  CLI::Option* const out =
      app.add_option("-o,--out", command.outDirectory, "Output directory (given twice, the last wins)")
          ->capture_default_str()
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // No short form: elsewhere -j asks for parallel jobs.
  CLI::Option* const journal =
      app.add_flag("--journal", command.journal, "Add the host calls of each step to the trace");
  CLI::Option* const capture = app.add_option(
      "--capture", command.capture,
      "Also write FILE in the output directory: the capture of the replay, what the host answered the agent "
      "(docs/capture-format.md)");
  CLI::Option* const force = app.add_flag(
      "--force", command.force,
      "Replace trace.jsonl, scene.svg and index.html even where this tool did not write them, or they changed");
  app.set_version_flag("--version", "tolvarin-replay " TOLVARIN_VERSION_STRING);

  std::string traces[2];
  CLI::App* const diff = app.add_subcommand("diff", "Compare two traces: the first step and field where they part");
  diff->footer(
      "Either trace may be - for standard input. Exit status: 0 when the traces are\n"
      "equal, 1 when they part, 2 on a bad command line or a trace that cannot be\n"
      "read or is not one, 3 when the diff itself fails (out of memory, say).");
  diff->add_option("first", traces[0], "The first trace (a trace.jsonl; - for standard input)")->required();
  diff->add_option("second", traces[1], "The second trace (- for standard input)")->required();
  // A diff replays nothing: the replay's arguments beside it are a mistake
  // to report, not to ignore.
  for (CLI::Option* const replayOnly : {scenario, out, journal, capture, force}) diff->excludes(replayOnly);
  app.require_subcommand(0, 1);

  try {
    app.parse(argc, argv);
  } catch (CLI::ParseError const& error) {
    int const status = app.exit(error);
    return status == 0 ? 0 : replay::kExitBadInput;
  }
  if (*diff) return replay::RunTraceDiff(traces[0], traces[1], std::cout, std::cerr);
  return replay::RunReplay(command, std::cout, std::cerr);
}

// The report on standard output comes after the files are written: a reader
// that went away (a closed pipe) changes nothing, and the run ends quietly
// with its status; any other failure to write it is one line.
int ReportWritten(int status) {
  std::cout.flush();
  if (std::fflush(stdout) == 0 && !std::cout.fail()) return status;
  if (replay::platform::LastWriteMetClosedPipe()) return status;
  std::cerr << replay::kErrorPrefix << "error: cannot write standard output: " << std::strerror(errno) << "\n";
  return status == replay::kExitOk ? replay::kExitBadInput : status;
}

}  // namespace

// Anything else that escapes is an unexpected failure (exit status 1), not a
// call to std::terminate.
int main(int argc, char** argv) {
  try {
    // Before the command line is read: a closed pipe or a file-size limit
    // must not kill even a diff or the help.
    replay::InstallInterruptCleanup();
    replay::platform::UseStandardStreamsAsBytes();
    // Paths are UTF-8 everywhere below, also on a system whose argv is not.
    std::vector<std::string> arguments = replay::platform::CommandLineArguments(argc, argv);
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return ReportWritten(Run(static_cast<int>(arguments.size()), pointers.data()));
  } catch (std::exception const& error) {
    std::cerr << replay::kErrorPrefix << "error: " << replay::OneLine(error.what()) << "\n";
  } catch (...) {
    std::cerr << replay::kErrorPrefix << "error: an exception of unknown type\n";
  }
  return replay::kExitFailure;
}
