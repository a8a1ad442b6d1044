// Fuzzes the replay tool's scenario parser and the replay behind it: any
// input either is refused with a ScenarioError or replays to the end. Anything
// else (a crash, a sanitizer report, another exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Replay.h"
#include "ScenarioError.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string_view const text(reinterpret_cast<char const*>(data), size);
  try {
    replay::ReplayOutput const output = replay::ReplayScenarioText(text, replay::ReplayOptions{});
    static_cast<void>(output);
  } catch (replay::ScenarioError const&) {
  }
  return 0;
}
