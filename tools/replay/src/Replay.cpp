#include "Replay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "HtmlWriter.h"
#include "OutputDirectory.h"
#include "Player.h"
#include "ScenarioError.h"
#include "ScenarioParser.h"
#include "SvgWriter.h"

namespace replay {
namespace {

class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string ReadScenarioFile(std::string const& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    throw ReadError(path + ": error: cannot read the scenario: it is a directory");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw ReadError(path + ": error: cannot read the scenario: " + std::strerror(errno));
  std::string text;
  char buffer[65536];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= kMaxScenarioBytes) {
    text.append(buffer, count);
  }
  bool const failed = std::ferror(file) != 0;
  int const why = errno;
  std::fclose(file);
  if (failed) throw ReadError(path + ": error: cannot read the scenario: " + std::strerror(why));
  return text;
}

}  // namespace

ReplayOutput ReplayScenarioText(std::string_view text, ReplayOptions const& options) {
  Scenario const scenario = ParseScenario(text);
  Trace const trace = Play(scenario, PlayOptions{options.journal});
  ReplayOutput output;
  for (TraceStep const& step : trace.steps) output.trace += DumpLine(step.line) + "\n";
  output.svg = SceneSvg(scenario, trace);
  output.html = ReplayPage(scenario, trace);
  output.steps = trace.steps.size();
  return output;
}

int RunReplay(ReplayCommand const& command, std::ostream& out, std::ostream& err) {
  bool const demo = command.scenarioPath.empty();
  std::string const source = demo ? std::string("(built-in demo scenario)") : command.scenarioPath;
  try {
    std::string const text = demo ? std::string(DemoScenarioText()) : ReadScenarioFile(command.scenarioPath);
    ReplayOutput const output = ReplayScenarioText(text, ReplayOptions{command.journal});
    WriteOutputDirectory(command.outDirectory,
                         {{"trace.jsonl", output.trace}, {"scene.svg", output.svg}, {"index.html", output.html}});
    std::error_code error;
    std::filesystem::path const page = std::filesystem::absolute(command.outDirectory, error) / "index.html";
    out << "tolvarin-replay: replayed " << output.steps << " steps of " << source << " into " << command.outDirectory
        << " (trace.jsonl, scene.svg, index.html)\n"
        << "open " << page.lexically_normal().string() << "\n";
    return kExitOk;
  } catch (ScenarioError const& error) {
    err << error.Describe(source) << "\n";
  } catch (ReadError const& error) {
    err << error.what() << "\n";
  } catch (OutputError const& error) {
    err << error.what() << "\n";
  } catch (std::exception const& error) {
    err << source << ": error: the replay failed: " << error.what() << "\n";
    return kExitFailure;
  }
  return kExitBadInput;
}

}  // namespace replay
