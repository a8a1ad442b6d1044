#include "TraceDiffCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>
#include <vector>

#include "JsonText.h"
#include "ReplayCommand.h"
#include "ScenarioError.h"
#include "TraceDiff.h"

namespace replay {
namespace {

std::string ReadTraceFile(std::string const& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    throw TraceInputError(0, 0, "cannot read the trace: it is a directory");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw TraceInputError(0, 0, std::string("cannot read the trace: ") + std::strerror(errno));
  std::string text;
  char buffer[65536];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
  bool const failed = std::ferror(file) != 0;
  int const why = errno;
  std::fclose(file);
  if (failed) throw TraceInputError(0, 0, std::string("cannot read the trace: ") + std::strerror(why));
  return text;
}

}  // namespace

int RunTraceDiff(std::string const& first, std::string const& second, std::ostream& out, std::ostream& err) {
  std::string const* const paths[2] = {&first, &second};
  std::vector<OrderedJson> traces[2];
  for (int i = 0; i < 2; ++i) {
    try {
      traces[i] = ReadTrace(ReadTraceFile(*paths[i]));
    } catch (TraceInputError const& error) {
      err << error.Describe(*paths[i]) << "\n";
      return kExitBadInput;
    }
  }
  std::optional<TraceDifference> const difference = FirstDifference(traces[0], traces[1]);
  if (!difference) {
    out << kErrorPrefix << OneLine(first) << " and " << OneLine(second) << " are the same (" << traces[0].size()
        << " steps)\n";
    return kExitOk;
  }
  out << kErrorPrefix << "the traces part at " << DescribeDifference(*difference, first, second) << "\n";
  return kExitFailure;
}

}  // namespace replay
