// One pointer move through a live replay session, as the playground makes
// it, after 8, 1,000 and 10,000 moves of the same gesture over the demo's
// scene: what a move costs must not grow with the gesture.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Player.h"
#include "Replay.h"
#include "ScenarioParser.h"

namespace tolvarin_bench {
namespace {

// The demo up to its origin, and moves that wander over free space, the
// route and the second port.
struct Gesture {
  std::string base;
  std::vector<std::string> moves;
};

Gesture DemoGesture() {
  nlohmann::ordered_json demo = nlohmann::ordered_json::parse(replay::DemoScenarioText());
  nlohmann::ordered_json& script = demo["script"];
  std::size_t kept = 0;
  while (kept < script.size() && script[kept]["op"] != "pointer") ++kept;
  script.erase(script.begin() + static_cast<std::ptrdiff_t>(kept), script.end());
  Gesture gesture{demo.dump(), {}};
  char const* const over[] = {"null", "\"bus\"", "null", "\"in\"", "null"};
  for (int i = 0; i < 97; ++i) {
    double const x = 180.0 + (i % 31) * 5.3;
    double const y = 40.0 + (i % 17) * 8.9;
    gesture.moves.push_back(R"({"op": "pointer", "event": "indication", "at": [)" + std::to_string(x) + ", " +
                            std::to_string(y) + R"(], "over": )" + over[i % 5] + "}");
  }
  return gesture;
}

void BM_ReplaySessionMove(benchmark::State& state) {
  Gesture const gesture = DemoGesture();
  replay::ScriptReader reader(gesture.base);
  std::vector<replay::Step> moves;
  for (std::string const& text : gesture.moves) moves.push_back(reader.Read(text));
  replay::Session session(reader.Base(), replay::PlayOptions{});
  for (replay::Step const& step : reader.Base().script) session.Next(step);
  std::size_t next = 0;
  for (auto made = state.range(0); made > 0; --made) session.Next(moves[next++ % moves.size()]);
  for ([[maybe_unused]] auto _ : state) {
    replay::TraceStep line = session.Next(moves[next++ % moves.size()]);
    benchmark::DoNotOptimize(line);
  }
  state.counters["moves before"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ReplaySessionMove)->Arg(8)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace tolvarin_bench
