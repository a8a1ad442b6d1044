// The nearest-segment search over routes of 2 to 100,000 points: the plain
// loop that is the practical limit, Boost.Geometry as a user would write it,
// and (in AgentRouteSearchBench.cpp) the agent's own search, on the same
// routes and the same pointer positions.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "BenchSupport.h"
#include "BoostNearestSegment.h"
#include "NearestSegment.h"
#include "RouteGenerators.h"
#include "RouteSearchCases.h"

namespace tolvarin_bench {
namespace {

void PlainLoop(benchmark::State& state, RouteShape shape) {
  RouteXY const& route = CachedRoute(shape, static_cast<std::size_t>(state.range(0)));
  std::vector<PointerPosition> const& positions = CachedPointerPositions();
  std::size_t next = 0;
  AllocationProbe probe;
  for ([[maybe_unused]] auto _ : state) {
    PointerPosition const& at = positions[next];
    next = (next + 1) % positions.size();
    float x = at.x;
    float y = at.y;
    int const k = NearestSegmentOfPolyline(route.data(), route.size(), 0.0, 0.0, x, y);
    benchmark::DoNotOptimize(k);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
  }
  probe.Report(state);
  ReportSegments(state);
}

void BoostGeometry(benchmark::State& state, RouteShape shape) {
  std::vector<BoostPoint> const& route = CachedBoostRoute(shape, static_cast<std::size_t>(state.range(0)));
  std::vector<PointerPosition> const& positions = CachedPointerPositions();
  std::size_t next = 0;
  AllocationProbe probe;
  for ([[maybe_unused]] auto _ : state) {
    PointerPosition const& at = positions[next];
    next = (next + 1) % positions.size();
    BoostNearest const nearest = BoostNearestSegment(route, BoostPoint(at.x, at.y));
    benchmark::DoNotOptimize(nearest);
  }
  probe.Report(state);
  ReportSegments(state);
}

}  // namespace

TOLVARIN_ROUTE_SEARCH_BENCHMARK(PlainLoop);
TOLVARIN_ROUTE_SEARCH_BENCHMARK(BoostGeometry);

}  // namespace tolvarin_bench
