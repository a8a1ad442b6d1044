// The nearest-segment search on points already in memory, over routes of 2 to
// 100,000 points and schematic routes of 5 to 50: the memory floor (reading
// the coordinates and nothing else, the physical limit), each of the
// search's scans (the scalar reference among them), and Boost.Geometry as a
// user would write it, on the same routes and the same pointer positions.
// The agent's own search from the host's route is in AgentRouteSearchBench.cpp.
#include <benchmark/benchmark.h>
#include <emmintrin.h>

#include <cstddef>
#include <vector>

#include "BenchSupport.h"
#include "BoostNearestSegment.h"
#include "RouteGenerators.h"
#include "RouteSearchCases.h"
#include "RouteSegmentSearch.h"

namespace tolvarin_bench {
namespace {

using tolvarin_route_search::Scan;

// Reads every coordinate once, shifted by the offset as the search shifts
// them, and keeps their maximum: four independent two-wide maxima, so that
// the loop runs at the speed of the loads. No search can read its input in
// less time.
double ReadCoordinates(double const* xy, std::size_t values, double ox, double oy) {
  __m128d const offset = _mm_setr_pd(ox, oy);
  __m128d m0 = _mm_set1_pd(-1e308);
  __m128d m1 = m0;
  __m128d m2 = m0;
  __m128d m3 = m0;
  std::size_t i = 0;
  for (; i + 8 <= values; i += 8) {
    m0 = _mm_max_pd(m0, _mm_add_pd(_mm_loadu_pd(xy + i), offset));
    m1 = _mm_max_pd(m1, _mm_add_pd(_mm_loadu_pd(xy + i + 2), offset));
    m2 = _mm_max_pd(m2, _mm_add_pd(_mm_loadu_pd(xy + i + 4), offset));
    m3 = _mm_max_pd(m3, _mm_add_pd(_mm_loadu_pd(xy + i + 6), offset));
  }
  for (; i + 2 <= values; i += 2) m0 = _mm_max_pd(m0, _mm_add_pd(_mm_loadu_pd(xy + i), offset));
  __m128d const m = _mm_max_pd(_mm_max_pd(m0, m1), _mm_max_pd(m2, m3));
  double out[2];
  _mm_storeu_pd(out, m);
  return out[0] > out[1] ? out[0] : out[1];
}

template <class Search>
void RunOnRoute(benchmark::State& state, RouteShape shape, Search&& search) {
  auto const points = static_cast<std::size_t>(state.range(0));
  RouteXY const& route = CachedRoute(shape, points);
  std::vector<PointerPosition> const& positions = CachedPointerPositions(shape, points);
  std::size_t next = 0;
  AllocationProbe probe;
  for ([[maybe_unused]] auto _ : state) {
    PointerPosition const& at = positions[next];
    next = (next + 1) % positions.size();
    float x = at.x;
    float y = at.y;
    int const k = search(route, x, y);
    benchmark::DoNotOptimize(k);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
  }
  probe.Report(state);
  ReportSegments(state);
}

void MemoryFloor(benchmark::State& state, RouteShape shape) {
  RunOnRoute(state, shape, [](RouteXY const& route, float& x, float&) {
    double const m = ReadCoordinates(route.data(), route.size(), static_cast<double>(x), 0.0);
    benchmark::DoNotOptimize(m);
    return 1;
  });
}

void RunScan(benchmark::State& state, RouteShape shape, Scan scan) {
  if (scan == Scan::Avx && !tolvarin_route_search::AvxAvailable()) {
    state.SkipWithError("this processor has no AVX");
    return;
  }
  RunOnRoute(state, shape, [scan](RouteXY const& route, float& x, float& y) {
    return tolvarin_route_search::NearestSegment(route.data(), static_cast<int>(route.size()), 0.0, 0.0, x, y, scan);
  });
}

void EarlyExits(benchmark::State& state, RouteShape shape) { RunScan(state, shape, Scan::EarlyExits); }
// The branch-free scalar scan: what the agent ran above the short-route
// threshold before the vector scans, and what they are measured against.
void ScalarReference(benchmark::State& state, RouteShape shape) { RunScan(state, shape, Scan::Scalar); }
void Sse2(benchmark::State& state, RouteShape shape) { RunScan(state, shape, Scan::Sse2); }
void Avx(benchmark::State& state, RouteShape shape) { RunScan(state, shape, Scan::Avx); }

void BoostGeometry(benchmark::State& state, RouteShape shape) {
  std::vector<BoostPoint> const& route = CachedBoostRoute(shape, static_cast<std::size_t>(state.range(0)));
  RunOnRoute(state, shape, [&route](RouteXY const&, float& x, float& y) {
    return BoostNearestSegment(route, BoostPoint(x, y)).segment;
  });
}

}  // namespace

TOLVARIN_ROUTE_SEARCH_BENCHMARK(MemoryFloor);
TOLVARIN_ROUTE_SEARCH_BENCHMARK(EarlyExits);
TOLVARIN_ROUTE_SEARCH_BENCHMARK(ScalarReference);
TOLVARIN_ROUTE_SEARCH_BENCHMARK(Sse2);
TOLVARIN_ROUTE_SEARCH_BENCHMARK(Avx);
TOLVARIN_ROUTE_SEARCH_BENCHMARK(BoostGeometry);

}  // namespace tolvarin_bench
