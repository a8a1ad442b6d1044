// Replays the scenario fuzzer's seed corpus through the fuzzer's own entry
// point, so that every build (not only clang's libFuzzer one) runs it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

// Defined by the fuzz target that is linked in; C linkage gives it the unmangled name that
// libFuzzer also calls.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size);

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: replay_scenario_corpus <corpus directory>\n";
    return 2;
  }
  std::vector<std::filesystem::path> inputs;
  for (auto const& entry : std::filesystem::directory_iterator(argv[1])) {
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting makes each run replay the inputs in the
  // same one.
  std::sort(inputs.begin(), inputs.end());
  // Without this, a wrong or emptied directory would pass with nothing replayed.
  if (inputs.empty()) {
    std::cerr << argv[1] << ": no corpus files\n";
    return 1;
  }
  for (auto const& input : inputs) {
    std::string data;
    if (std::FILE* file = std::fopen(input.string().c_str(), "rb")) {
      char buffer[4096];
      // Binary mode and appending by count keep zero bytes and line endings as they are in the
      // file.
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) data.append(buffer, n);
      std::fclose(file);
    }
    std::cout << input.filename().string() << "\n";
    LLVMFuzzerTestOneInput(reinterpret_cast<std::uint8_t const*>(data.data()), data.size());
  }
  std::cout << inputs.size() << " corpus inputs replayed\n";
  return 0;
}
