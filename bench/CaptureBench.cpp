// One pointer event with a flight recorder attached: the cost of recording
// the event and every host call in it into a ring reserved beforehand, beside
// AgentEventBench's same events without one. Once the ring has gone round,
// recording allocates nothing.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "BenchScenes.h"
#include "BenchSupport.h"
#include "QORLinkAgentCapture.h"
#include "RouteGenerators.h"
#include "RouteSearchCases.h"

namespace tolvarin_bench {
namespace {

constexpr std::size_t kRingEvents = 64;

// Runs the scene's events with a capture of kRingEvents attached, after one
// round of the ring so that every slot has its room.
void RunCaptured(benchmark::State& state, EventScene& scene) {
  QORLinkAgentCapture capture(kRingEvents);
  capture.Attach(scene.Agent());
  for (std::size_t i = 0; i < kRingEvents; ++i) static_cast<void>(scene.Event());
  RunEvents(state, [&scene] { return scene.Event(); });
  capture.Detach(scene.Agent());
}

void CapturedFreeSpace(benchmark::State& state, Editor editor, unsigned char viewMode) {
  EventScene scene(editor, viewMode);
  RunCaptured(state, scene);
}

void CapturedOntoObject(benchmark::State& state, Editor editor, unsigned char viewMode, QORBaseUnknown_var (*make)()) {
  EventScene scene(editor, viewMode);
  scene.PointAt(make());
  RunCaptured(state, scene);
}

QORBaseUnknown_var Port() { return MakeSchematicPortAt(200.0, 200.0); }
QORBaseUnknown_var Box() { return MakeBoxInstance(100.0, 100.0, 200.0f, 100.0f); }

// A route's coordinates are recorded whole, twice an event: the cost grows
// with the route.
void CapturedOntoRoute(benchmark::State& state, RouteShape shape) {
  auto const points = static_cast<std::size_t>(state.range(0));
  EventScene scene(Editor::Schematic, 0);
  scene.FollowPointer(CachedPointerPositions(shape, points));
  scene.PointAt(MakeSchematicRoute(CachedRoute(shape, points)));
  RunCaptured(state, scene);
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK_CAPTURE(CapturedFreeSpace, schematic, Editor::Schematic, 0);
BENCHMARK_CAPTURE(CapturedFreeSpace, diagram_global, Editor::Diagram, 1);
BENCHMARK_CAPTURE(CapturedOntoObject, port, Editor::Schematic, 0, Port);
BENCHMARK_CAPTURE(CapturedOntoObject, box_global, Editor::Diagram, 1, Box);
BENCHMARK_CAPTURE(CapturedOntoRoute, schematic, RouteShape::Schematic)
    ->RangeMultiplier(8)
    ->Range(2, 4096)
    ->Complexity(benchmark::oN);

}  // namespace tolvarin_bench
