// The replay's time over the steps of a script: pointer moves over free
// space after one origin (the usual gesture, a preview of a few points), and
// the costly cases, where every step adds a point to the rubber band so that
// the preview grows with the script, or every other step does and the steps
// between move both of its ends. Played, written as a trace, drawn
// and put into its page, as the tool does; the scripts are built in memory.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "HtmlWriter.h"
#include "JsonText.h"
#include "Player.h"
#include "Scenario.h"
#include "ScenarioParser.h"
#include "SvgWriter.h"
#include "TraceText.h"

namespace {

replay::Scenario GrowingScript(std::size_t steps) {
  replay::Scenario scenario = replay::ParseScenario(R"({"host": {"window": "schematic"}, "script": []})");
  scenario.script.push_back(replay::Step{"construct", "", replay::ConstructStep{}});
  for (std::size_t i = 0; i < steps; ++i) {
    replay::SetOriginStep origin;
    // Off the grid and not on a line, so that no two points coincide.
    origin.x = 10.5f + 3.25f * static_cast<float>(i);
    origin.y = 7.75f + static_cast<float>(i % 17) * 1.5f;
    origin.firstPoint = i == 0 ? 1 : 0;
    origin.add = 1;
    scenario.script.push_back(replay::Step{"setOrigin", "", origin});
  }
  return scenario;
}

replay::Scenario PointerScript(std::size_t steps) {
  replay::Scenario scenario = GrowingScript(1);
  for (std::size_t i = 0; i < steps; ++i) {
    replay::PointerStep pointer;
    pointer.at[0] = 170.0 + static_cast<double>(i % 97);
    pointer.at[1] = 20.0 + static_cast<double>(i % 61);
    pointer.atCount = 2;
    scenario.script.push_back(replay::Step{"pointer", "", pointer});
  }
  return scenario;
}

// Clicks and moves: a setOrigin that adds a point, then a pointer move,
// which writes the latest origin into the first point and moves the last:
// both lists change at both ends at every step.
replay::Scenario ClickAndMoveScript(std::size_t steps) {
  replay::Scenario scenario = GrowingScript(1);
  for (std::size_t i = 1; i < steps; ++i) {
    if (i % 2 == 0) {
      replay::SetOriginStep origin;
      origin.x = 10.5f + 3.25f * static_cast<float>(i);
      origin.y = 7.75f + static_cast<float>(i % 17) * 1.5f;
      origin.add = 1;
      scenario.script.push_back(replay::Step{"setOrigin", "", origin});
    } else {
      replay::PointerStep pointer;
      pointer.at[0] = 12.0 + 3.25 * static_cast<double>(i);
      pointer.at[1] = 9.0 + static_cast<double>(i % 13) * 2.5;
      pointer.atCount = 2;
      scenario.script.push_back(replay::Step{"pointer", "", pointer});
    }
  }
  return scenario;
}

void Replay(benchmark::State& state, replay::Scenario const& scenario) {
  auto const steps = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    // As the tool does it (Replay.cpp): each line text as its step ends.
    std::string text;
    replay::TraceOutline outline;
    replay::Played const played =
        replay::PlayWriting(scenario, replay::PlayOptions{}, [&](replay::TraceStep const& step) {
          text += replay::DumpLine(step.line);
          text += '\n';
          outline.Add(step.frame, step.op);
        });
    outline.SetSpace(played.space);
    std::string const svg = replay::SceneSvg(scenario, outline);
    std::string const page = replay::ReplayPageOfText(scenario, outline, text);
    benchmark::DoNotOptimize(text.data());
    benchmark::DoNotOptimize(svg.data());
    benchmark::DoNotOptimize(page.data());
  }
  state.SetComplexityN(state.range(0));
  state.counters["per_step"] = benchmark::Counter(
      static_cast<double>(steps), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ReplayPointerSteps(benchmark::State& state) {
  Replay(state, PointerScript(static_cast<std::size_t>(state.range(0))));
}

void ReplayGrowingSteps(benchmark::State& state) {
  Replay(state, GrowingScript(static_cast<std::size_t>(state.range(0))));
}

void ReplayClickAndMoveSteps(benchmark::State& state) {
  Replay(state, ClickAndMoveScript(static_cast<std::size_t>(state.range(0))));
}

// Every replay benchmark over the same gesture lengths, so that their
// growth compares.
void StepCounts(benchmark::internal::Benchmark* run) {
  for (int const steps : {8, 250, 1000, 2500, 10000}) run->Arg(steps);
  run->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

}  // namespace

BENCHMARK(ReplayPointerSteps)->Apply(StepCounts);
BENCHMARK(ReplayGrowingSteps)->Apply(StepCounts);
BENCHMARK(ReplayClickAndMoveSteps)->Apply(StepCounts);
