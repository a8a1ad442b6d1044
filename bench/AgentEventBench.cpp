// One pointer event through the agent, as the host's dialog engine makes it:
// over free space in a schematic and in a diagram; onto a port, a component
// and a box in each view mode; onto a route of N points (random, orthogonal
// and schematic routes), beside the host's own work for that route.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "BenchScenes.h"
#include "BenchSupport.h"
#include "QORIDifRouteDescription.h"
#include "QORRFLPLMBaseUIServices.h"
#include "QORSchematic2DGraphTools.h"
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

// A schematic route of N points; the pointer moves as for the searches
// (jumping over the square, or along a schematic route). The first event on
// the route happens before the timed loop: the buffers it grows stay.
void OntoRoute(benchmark::State& state, RouteShape shape) {
  auto const points = static_cast<std::size_t>(state.range(0));
  EventScene scene(Editor::Schematic, 0);
  scene.FollowPointer(CachedPointerPositions(shape, points));
  scene.PointAt(MakeSchematicRoute(CachedRoute(shape, points)));
  static_cast<void>(scene.Event());
  RunEvents(state, [&scene] { return scene.Event(); });
  state.SetComplexityN(state.range(0));
}

// The host's work for one event onto that route, the calls whose cost grows
// with it: the snapped projection (when `fetch` is false, that alone) and
// then the copy of the route's description, the description's coordinates
// and the view position, each list reused as the agent reuses its own.
void HostRouteCalls(benchmark::State& state, RouteShape shape, bool fetch) {
  auto const points = static_cast<std::size_t>(state.range(0));
  ResetHostWithEditor(Editor::Schematic);
  QORBaseUnknown_var const route = MakeSchematicRoute(CachedRoute(shape, points));
  QORHandle<QORIDifRoute> const difRoute = DiagramRouteOf(route);
  std::vector<PointerPosition> const& positions = CachedPointerPositions(shape, points);
  std::size_t next = 0;
  QORRawColldouble description;
  QORRawColldouble coordinates;
  auto const step = [&] {
    PointerPosition const& at = positions[next];
    next = (next + 1) % positions.size();
    QORMathPoint2D point(static_cast<double>(at.x), static_cast<double>(at.y));
    static_cast<void>(QORSchematic2DGraphTools::GetSnappedProjectedPointOnDifRoute(difRoute, point));
    benchmark::DoNotOptimize(point);
    if (!fetch) return;
    description.RemoveAll();
    static_cast<void>(QORSchematic2DGraphTools::GetRouteDescription(difRoute, description, QORBaseUnknown_var(), 0));
    coordinates.RemoveAll();
    static_cast<void>(QORIDifRouteDescription_var(difRoute)->GetCoordinates(coordinates));
    float vx = 0.0f;
    float vy = 0.0f;
    static_cast<void>(QORRFLPLMBaseUIServices::GetViewPosition(QORBaseUnknown_var(), vx, vy));
    benchmark::DoNotOptimize(vx);
  };
  step();
  RunEvents(state, [&step] {
    step();
    return nullptr;
  });
  state.SetComplexityN(state.range(0));
}

void RouteHostWork(benchmark::State& state, RouteShape shape) { HostRouteCalls(state, shape, true); }
void HostSnap(benchmark::State& state, RouteShape shape) { HostRouteCalls(state, shape, false); }

}  // namespace

BENCHMARK_CAPTURE(FreeSpace, schematic, Editor::Schematic, 0);
BENCHMARK_CAPTURE(FreeSpace, diagram_global, Editor::Diagram, 1);
BENCHMARK_CAPTURE(FreeSpace, diagram_symbol, Editor::Diagram, 2);
BENCHMARK_CAPTURE(OntoObject, port, Editor::Schematic, 0, Port);
BENCHMARK_CAPTURE(OntoObject, component, Editor::Schematic, 0, Component);
BENCHMARK_CAPTURE(OntoObject, box_schematic, Editor::Schematic, 0, Box);
BENCHMARK_CAPTURE(OntoObject, box_global, Editor::Diagram, 1, Box);
BENCHMARK_CAPTURE(OntoObject, box_symbol, Editor::Diagram, 2, Box);
TOLVARIN_ROUTE_SEARCH_BENCHMARK(OntoRoute);
TOLVARIN_ROUTE_SEARCH_BENCHMARK(RouteHostWork);
TOLVARIN_ROUTE_SEARCH_BENCHMARK(HostSnap);

}  // namespace tolvarin_bench
