#include "ReplayCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "JsonText.h"
#include "OutputDirectory.h"
#include "Replay.h"
#include "ScenarioError.h"
#include "ScenarioParser.h"

namespace replay {
namespace {

class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void CannotRead(std::string const& path, std::string const& why) {
  throw ReadError(kErrorPrefix + OneLine(path) + ": error: cannot read the scenario: " + OneLine(why));
}

// Reads up to one byte past the size limit, so that the parser can tell a
// file that is too large.
std::string ReadAll(int descriptor, std::string const& path) {
  std::string text;
  char buffer[65536];
  while (text.size() <= kMaxScenarioBytes) {
    ssize_t const count = ::read(descriptor, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      CannotRead(path, std::strerror(errno));
    }
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

class Descriptor {
 public:
  explicit Descriptor(int descriptor) noexcept : _descriptor(descriptor) {}
  ~Descriptor() {
    if (_descriptor >= 0) ::close(_descriptor);
  }
  Descriptor(Descriptor const&) = delete;
  Descriptor& operator=(Descriptor const&) = delete;
  int Get() const noexcept { return _descriptor; }

 private:
  int _descriptor;
};

char const* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a directory";
  if (S_ISFIFO(mode)) return "it is a pipe (FIFO), not a regular file; give - to read standard input";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  return "it is not a regular file";
}

// A regular file only: a FIFO would block until some writer came, a device
// might never end. Opened without blocking, then checked on the descriptor
// itself, so that nothing can be swapped in between the check and the read.
std::string ReadScenarioFile(std::string const& path) {
  if (path == kStandardInput) return ReadAll(STDIN_FILENO, "(standard input)");
  Descriptor const file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.Get() < 0) CannotRead(path, std::strerror(errno));
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) CannotRead(path, std::strerror(errno));
  if (!S_ISREG(status.st_mode)) CannotRead(path, KindOf(status.st_mode));
  int const flags = ::fcntl(file.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) CannotRead(path, std::strerror(errno));
  return ReadAll(file.Get(), path);
}

}  // namespace

int RunReplay(ReplayCommand const& command, std::ostream& out, std::ostream& err) {
  bool const demo = command.scenarioPath.empty();
  std::string const source = demo                                     ? std::string("(built-in demo scenario)")
                             : command.scenarioPath == kStandardInput ? std::string("(standard input)")
                                                                      : command.scenarioPath;
  try {
    std::string const text = demo ? std::string(DemoScenarioText()) : ReadScenarioFile(command.scenarioPath);
    ReplayOutput const output = ReplayScenarioText(text, ReplayOptions{command.journal});
    OutputRequest request;
    request.directory = command.outDirectory;
    request.files = {{"trace.jsonl", output.trace}, {"scene.svg", output.svg}, {"index.html", output.html}};
    request.input = demo ? std::string() : command.scenarioPath;
    request.force = command.force;
    request.notes = &err;
    WriteOutputDirectory(request);
    std::error_code error;
    std::filesystem::path const page = std::filesystem::absolute(command.outDirectory, error) / "index.html";
    out << "tolvarin-replay: replayed " << output.steps << " steps of " << OneLine(source) << " into "
        << OneLine(command.outDirectory) << " (trace.jsonl, scene.svg, index.html)\n"
        << "open " << OneLine(page.lexically_normal().string()) << "\n";
    // The output shows the breach; the status says the run is not one to
    // trust.
    if (!output.breaches.empty()) {
      err << kErrorPrefix << OneLine(source) << ": error: the host's contract was broken (" << output.breaches.size()
          << " in all, \"hostContractBreaches\" in the trace): " << OneLine(output.breaches.front()) << "\n";
      return kExitFailure;
    }
    return kExitOk;
  } catch (ScenarioError const& error) {
    err << error.Describe(source) << "\n";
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
