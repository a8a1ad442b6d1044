#include "ReplayCommand.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <ostream>
#include <system_error>
#include <utility>

#include "Capture.h"
#include "JsonText.h"
#include "OutputDirectory.h"
#include "Platform.h"
#include "Replay.h"
#include "ScenarioError.h"
#include "ScenarioParser.h"

namespace replay {
namespace {

// Its message is the finished line, prefix and path included, so the handler in RunReplay prints
// it as it stands.
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void CannotRead(std::string const& path, std::string const& why) {
  throw ReadError(kErrorPrefix + OneLine(path) + ": error: cannot read the scenario: " + OneLine(why));
}

// Reads up to one byte past the larger of the size limits (a capture's), so
// that the parser can tell a file that is too large.
std::string ReadAll(platform::InputFile& file, std::string const& path) {
  std::string text;
  char buffer[65536];
  while (text.size() <= std::max(kMaxScenarioBytes, kMaxCaptureBytes)) {
    std::size_t got = 0;
    if (platform::Failure const failure = file.Read(buffer, sizeof buffer, got)) CannotRead(path, failure.why);
    if (got == 0) break;
    text.append(buffer, got);
  }
  return text;
}

// A regular file only: a FIFO would block until some writer came, a device
// might never end (the platform's InputFile opens without blocking and
// checks what it opened).
std::string ReadScenarioFile(std::string const& path) {
  platform::InputFile file;
  platform::Failure const failure = path == kStandardInput ? file.OpenStandardInput() : file.Open(path);
  if (failure) {
    std::string why = failure.why;
    // Matches the start of the platform's own wording: if that message is reworded, the hint
    // silently disappears.
    if (why.rfind("it is a pipe", 0) == 0) why += "; give - to read standard input";
    CannotRead(path == kStandardInput ? std::string("(standard input)") : path, why);
  }
  return ReadAll(file, path == kStandardInput ? std::string("(standard input)") : path);
}

// The replay's files in the order of the request's names.
class OutputSink final : public ReplaySink {
 public:
  explicit OutputSink(OutputWriter& writer) : _writer(writer) {}
  void Trace(std::string_view bytes) override { _writer.Write(0, bytes); }
  void Svg(std::string_view bytes) override { _writer.Write(1, bytes); }
  void Page(std::string_view bytes) override { _writer.Write(2, bytes); }
  void ReadTrace(std::function<void(std::string_view piece)> const& piece) override { _writer.ReadBack(0, piece); }

 private:
  OutputWriter& _writer;
};

}  // namespace

std::string RefusedCaptureName(std::string const& name) {
  if (name.empty()) return "an empty name";
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
    return "a path: give a file name, which goes into the output directory";
  }
  if (name == "." || name == "..") return "not a file name";
  for (char const* taken : {"trace.jsonl", "scene.svg", "index.html"}) {
    if (name == taken) return "the name of another output";
  }
  // The stamp, the lock and the temporaries are the tool's own.
  if (name.find(".tolvarin-replay") != std::string::npos) return "a name the tool keeps for its own files";
  return std::string();
}

int RunReplay(ReplayCommand const& command, std::ostream& out, std::ostream& err) {
  bool const demo = command.scenarioPath.empty();
  std::string const source = demo                                     ? std::string("(built-in demo scenario)")
                             : command.scenarioPath == kStandardInput ? std::string("(standard input)")
                                                                      : command.scenarioPath;
  bool const capturing = !command.capture.empty();
  if (capturing) {
    if (std::string const why = RefusedCaptureName(command.capture); !why.empty()) {
      err << kErrorPrefix << "error: --capture " << Quote(command.capture) << ": " << why << "\n";
      return kExitBadInput;
    }
  }
  try {
    std::string const text = demo ? std::string(DemoScenarioText()) : ReadScenarioFile(command.scenarioPath);
    // Read before the output directory is touched: a bad input leaves it
    // as it was.
    bool const isCapture = LooksLikeCapture(text);
    std::optional<Capture> capture;
    std::optional<Scenario> scenario;
    if (isCapture) {
      capture.emplace(ParseCapture(text));
    } else {
      scenario.emplace(ParseScenario(text));
    }
    OutputRequest request;
    request.directory = command.outDirectory;
    request.files = {{"trace.jsonl", {}}, {"scene.svg", {}}, {"index.html", {}}};
    if (capturing) request.files.push_back({command.capture, {}});
    ReplaySummary summary;
    // The files are written as the replay makes them, into the temporaries:
    // a long replay holds its largest step, not its trace and page.
    OutputProducer const produce = [&](OutputWriter& writer) {
      OutputSink sink(writer);
      std::string captured;
      ReplayOptions options{command.journal};
      if (capturing) options.capture = &captured;
      summary = isCapture ? ReplayCaptureInto(*capture, options, sink) : ReplayScenarioInto(*scenario, options, sink);
      if (capturing) writer.Write(3, captured);
    };
    request.input = demo ? std::string() : command.scenarioPath;
    request.force = command.force;
    request.notes = &err;
    WriteOutputDirectory(request, produce);
    std::error_code error;
    std::filesystem::path const page =
        std::filesystem::absolute(std::filesystem::u8path(command.outDirectory), error) / "index.html";
    out << "tolvarin-replay: replayed " << summary.steps << " steps of " << (isCapture ? "the capture " : "")
        << OneLine(source) << " into " << OneLine(command.outDirectory) << " (trace.jsonl, scene.svg, index.html"
        << (capturing ? ", " + OneLine(command.capture) : std::string()) << ")\n"
        << "open " << OneLine(page.lexically_normal().u8string()) << "\n";
    // The output shows the breach; the status says the run is not one to
    // trust.
    if (!summary.breaches.empty()) {
      err << kErrorPrefix << OneLine(source) << ": error: the host's contract was broken (" << summary.breaches.size()
          << " in all, \"hostContractBreaches\" in the trace): " << OneLine(summary.breaches.front()) << "\n";
      return kExitFailure;
    }
    return kExitOk;
  } catch (ScenarioError const& error) {
    err << error.Describe(source) << "\n";
  } catch (CaptureMismatch const& error) {
    err << error.Describe(source) << "\n";
    return kExitParted;
  } catch (ReadError const& error) {
    err << error.what() << "\n";
  } catch (OutputError const& error) {
    err << kErrorPrefix << OneLine(error.what()) << "\n";
  } catch (std::exception const& error) {
    err << kErrorPrefix << OneLine(source) << ": error: the replay failed: " << OneLine(error.what()) << "\n";
    return kExitFailure;
  }
  return kExitBadInput;
}

}  // namespace replay
