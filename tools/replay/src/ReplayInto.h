// The one path every replay writes its files by: the player's trace lines
// into the sink as the steps end, then the picture, then the page around the
// trace read back. A scenario's replay and a capture's differ only in the
// world they play in.
#pragma once

#include <functional>
#include <string_view>

#include "Player.h"
#include "Replay.h"

namespace replay {

// The files as strings, for the playground and the tests.
class StringSink final : public ReplaySink {
 public:
  explicit StringSink(ReplayOutput& output) : _output(output) {}
  void Trace(std::string_view bytes) override { _output.trace += bytes; }
  void Svg(std::string_view bytes) override { _output.svg += bytes; }
  void Page(std::string_view bytes) override {
    // The trace is most of the page: room for it at once, not by doubling.
    if (_output.html.empty()) _output.html.reserve(_output.trace.size() + _output.trace.size() / 16 + (1u << 20));
    _output.html += bytes;
  }
  void ReadTrace(std::function<void(std::string_view piece)> const& piece) override { piece(_output.trace); }

 private:
  ReplayOutput& _output;
};

// Plays `scenario` in the world `makeWorld` makes, writing into `sink`;
// `played` runs once the session has ended, before the picture and the page.
ReplaySummary ReplayInto(Scenario const& scenario, WorldMaker const& makeWorld, ReplayOptions const& options,
                         ReplaySink& sink, std::function<void()> const& played);

}  // namespace replay
