// Fuzzes the replay tool's readers and the replay behind them: a scenario,
// or a capture (told by its header as the tool tells it), is either refused
// with a ScenarioError, stopped with a CaptureMismatch where the agent parts
// from the capture, or replays to the end. Anything else (a crash, a
// sanitizer report, another exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Capture.h"
#include "Replay.h"
#include "ScenarioError.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string_view const text(reinterpret_cast<char const*>(data), size);
  try {
    if (replay::LooksLikeCapture(text)) {
      replay::ReplayOutput const output = replay::ReplayCaptureText(text, replay::ReplayOptions{});
      static_cast<void>(output);
      return 0;
    }
    replay::ReplayOutput const output = replay::ReplayScenarioText(text, replay::ReplayOptions{});
    static_cast<void>(output);
  } catch (replay::ScenarioError const&) {
  } catch (replay::CaptureMismatch const&) {
  }
  return 0;
}
