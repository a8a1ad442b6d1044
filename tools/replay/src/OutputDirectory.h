// Writes the replay's files into their directory all at once: they go into a
// fresh temporary directory beside it, which is then renamed into place. A
// failure leaves no partial directory behind.
//
// An existing directory is replaced only when it holds nothing but files a
// replay writes (an earlier replay's output); anything else is refused, so a
// mistyped --out never deletes someone's files.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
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

// Throws OutputError with a one-line message naming the directory.
void WriteOutputDirectory(std::string const& directory, std::vector<OutputFile> const& files);

}  // namespace replay
