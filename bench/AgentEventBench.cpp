// One pointer event through the agent, as the host's dialog engine makes it:
// over free space in a schematic and in a diagram; onto a port, a component
// and a box in each view mode; onto a route of N points; and each way of
// setting the origin.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "BenchScenes.h"
#include "BenchSupport.h"
#include "RouteGenerators.h"
#include "RouteSearchCases.h"

namespace tolvarin_bench {
namespace {

void FreeSpace(benchmark::State& state, Editor editor, unsigned char viewMode) {
  EventScene scene(editor, viewMode);
  RunEvents(state, [&scene] { return scene.Event(); });
}

void OntoObject(benchmark::State& state, Editor editor, unsigned char viewMode, QORBaseUnknown_var (*make)()) {
  EventScene scene(editor, viewMode);
  scene.PointAt(make());
  RunEvents(state, [&scene] { return scene.Event(); });
}

QORBaseUnknown_var Port() { return MakeSchematicPortAt(200.0, 200.0); }
QORBaseUnknown_var Component() { return MakeSchematicComponent(100.0, 300.0, 100.0, 300.0); }
QORBaseUnknown_var Box() { return MakeBoxInstance(100.0, 100.0, 200.0f, 100.0f); }

// A schematic route of N points over the square the pointer moves in.
void OntoRoute(benchmark::State& state) {
  auto const points = static_cast<std::size_t>(state.range(0));
  EventScene scene(Editor::Schematic, 0);
  scene.SpreadPointer(0.0, 0.0, kRouteArea);
  scene.PointAt(MakeSchematicRoute(CachedRoute(RouteShape::Orthogonal, points)));
  RunEvents(state, [&scene] { return scene.Event(); });
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK_CAPTURE(FreeSpace, schematic, Editor::Schematic, 0);
BENCHMARK_CAPTURE(FreeSpace, diagram_global, Editor::Diagram, 1);
BENCHMARK_CAPTURE(FreeSpace, diagram_symbol, Editor::Diagram, 2);
BENCHMARK_CAPTURE(OntoObject, port, Editor::Schematic, 0, Port);
BENCHMARK_CAPTURE(OntoObject, component, Editor::Schematic, 0, Component);
BENCHMARK_CAPTURE(OntoObject, box_schematic, Editor::Schematic, 0, Box);
BENCHMARK_CAPTURE(OntoObject, box_global, Editor::Diagram, 1, Box);
BENCHMARK_CAPTURE(OntoObject, box_symbol, Editor::Diagram, 2, Box);
BENCHMARK(OntoRoute)->RangeMultiplier(8)->Range(2, 100000)->Complexity(benchmark::oN);

}  // namespace tolvarin_bench
