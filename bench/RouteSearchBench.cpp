// The nearest-segment search on points already in memory, over routes of 2 to
// 100,000 points and schematic routes of 5 to 50: the memory floor (reading
// the coordinates and nothing else, the physical limit; and with 512-bit
// loads, which no scan uses, where the processor has them), each of the
// search's scans (the scalar reference among them), and Boost.Geometry as a
// user would write it, on the same routes and the same pointer positions.
// The agent's own search from the host's route is in AgentRouteSearchBench.cpp.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "BenchSupport.h"
#include "BoostNearestSegment.h"
#include "RouteGenerators.h"
#include "RouteSearchCases.h"
#include "RouteSegmentSearch.h"

namespace tolvarin_bench {
namespace {

using tolvarin_route_search::Scan;

// The values before the first one at an address that is a multiple of
// `bytes`, so that the wide loads after them never straddle a cache line.
std::size_t Unaligned(double const* xy, std::size_t values, std::size_t bytes) {
  auto const address = reinterpret_cast<std::uintptr_t>(xy);
  std::size_t const head = ((bytes - address % bytes) % bytes) / sizeof(double);
  return head < values ? head : values;
}

// Reads every coordinate once and sums them: 256-bit loads (where the
// processor has AVX, else 128-bit ones) into eight independent sums, so that
// no addition waits for another and the loop runs at the speed of the loads,
// aligned, so that none straddles a cache line (a route's allocation is only
// 16-byte aligned). No search can read its input in less time.
[[gnu::target("avx")]] double ReadCoordinatesAvx(double const* whole, std::size_t all) {
  std::size_t const head = Unaligned(whole, all, 32);
  double total = 0.0;
  for (std::size_t i = 0; i < head; ++i) total += whole[i];
  double const* const xy = whole + head;
  std::size_t const values = all - head;
  __m256d s0 = _mm256_setzero_pd();
  __m256d s1 = s0;
  __m256d s2 = s0;
  __m256d s3 = s0;
  __m256d s4 = s0;
  __m256d s5 = s0;
  __m256d s6 = s0;
  __m256d s7 = s0;
  std::size_t i = 0;
  for (; i + 32 <= values; i += 32) {
    s0 = _mm256_add_pd(s0, _mm256_loadu_pd(xy + i));
    s1 = _mm256_add_pd(s1, _mm256_loadu_pd(xy + i + 4));
    s2 = _mm256_add_pd(s2, _mm256_loadu_pd(xy + i + 8));
    s3 = _mm256_add_pd(s3, _mm256_loadu_pd(xy + i + 12));
    s4 = _mm256_add_pd(s4, _mm256_loadu_pd(xy + i + 16));
    s5 = _mm256_add_pd(s5, _mm256_loadu_pd(xy + i + 20));
    s6 = _mm256_add_pd(s6, _mm256_loadu_pd(xy + i + 24));
    s7 = _mm256_add_pd(s7, _mm256_loadu_pd(xy + i + 28));
  }
  for (; i + 4 <= values; i += 4) s0 = _mm256_add_pd(s0, _mm256_loadu_pd(xy + i));
  __m256d const sum = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(s0, s1), _mm256_add_pd(s2, s3)),
                                    _mm256_add_pd(_mm256_add_pd(s4, s5), _mm256_add_pd(s6, s7)));
  double out[4];
  _mm256_storeu_pd(out, sum);
  total += (out[0] + out[1]) + (out[2] + out[3]);
  for (; i < values; ++i) total += xy[i];
  return total;
}

// The same with 512-bit loads, where the processor has AVX-512: no scan of
// the search uses them, so this is only the machine's limit, beside the
// floor the scans are measured against.
[[gnu::target("avx512f")]] double ReadCoordinatesAvx512(double const* whole, std::size_t all) {
  std::size_t const head = Unaligned(whole, all, 64);
  double total = 0.0;
  for (std::size_t i = 0; i < head; ++i) total += whole[i];
  double const* const xy = whole + head;
  std::size_t const values = all - head;
  __m512d s0 = _mm512_setzero_pd();
  __m512d s1 = s0;
  __m512d s2 = s0;
  __m512d s3 = s0;
  __m512d s4 = s0;
  __m512d s5 = s0;
  __m512d s6 = s0;
  __m512d s7 = s0;
  std::size_t i = 0;
  for (; i + 64 <= values; i += 64) {
    s0 = _mm512_add_pd(s0, _mm512_loadu_pd(xy + i));
    s1 = _mm512_add_pd(s1, _mm512_loadu_pd(xy + i + 8));
    s2 = _mm512_add_pd(s2, _mm512_loadu_pd(xy + i + 16));
    s3 = _mm512_add_pd(s3, _mm512_loadu_pd(xy + i + 24));
    s4 = _mm512_add_pd(s4, _mm512_loadu_pd(xy + i + 32));
    s5 = _mm512_add_pd(s5, _mm512_loadu_pd(xy + i + 40));
    s6 = _mm512_add_pd(s6, _mm512_loadu_pd(xy + i + 48));
    s7 = _mm512_add_pd(s7, _mm512_loadu_pd(xy + i + 56));
  }
  for (; i + 8 <= values; i += 8) s0 = _mm512_add_pd(s0, _mm512_loadu_pd(xy + i));
  __m512d const sum = _mm512_add_pd(_mm512_add_pd(_mm512_add_pd(s0, s1), _mm512_add_pd(s2, s3)),
                                    _mm512_add_pd(_mm512_add_pd(s4, s5), _mm512_add_pd(s6, s7)));
  double out[8];
  _mm512_storeu_pd(out, sum);
  total += ((out[0] + out[1]) + (out[2] + out[3])) + ((out[4] + out[5]) + (out[6] + out[7]));
  for (; i < values; ++i) total += xy[i];
  return total;
}

double ReadCoordinatesSse2(double const* xy, std::size_t values) {
  __m128d s0 = _mm_setzero_pd();
  __m128d s1 = s0;
  __m128d s2 = s0;
  __m128d s3 = s0;
  std::size_t i = 0;
  for (; i + 8 <= values; i += 8) {
    s0 = _mm_add_pd(s0, _mm_loadu_pd(xy + i));
    s1 = _mm_add_pd(s1, _mm_loadu_pd(xy + i + 2));
    s2 = _mm_add_pd(s2, _mm_loadu_pd(xy + i + 4));
    s3 = _mm_add_pd(s3, _mm_loadu_pd(xy + i + 6));
  }
  for (; i + 2 <= values; i += 2) s0 = _mm_add_pd(s0, _mm_loadu_pd(xy + i));
  __m128d const all = _mm_add_pd(_mm_add_pd(s0, s1), _mm_add_pd(s2, s3));
  double out[2];
  _mm_storeu_pd(out, all);
  double total = out[0] + out[1];
  for (; i < values; ++i) total += xy[i];
  return total;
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
  bool const avx = tolvarin_route_search::AvxAvailable();
  RunOnRoute(state, shape, [avx](RouteXY const& route, float&, float&) {
    double const sum =
        avx ? ReadCoordinatesAvx(route.data(), route.size()) : ReadCoordinatesSse2(route.data(), route.size());
    benchmark::DoNotOptimize(sum);
    return 1;
  });
}

void WideRead(benchmark::State& state, RouteShape shape) {
  if (__builtin_cpu_supports("avx512f") == 0) {
    state.SkipWithError("this processor has no AVX-512");
    return;
  }
  RunOnRoute(state, shape, [](RouteXY const& route, float&, float&) {
    double const sum = ReadCoordinatesAvx512(route.data(), route.size());
    benchmark::DoNotOptimize(sum);
    return 1;
  });
}

void RunScan(benchmark::State& state, RouteShape shape, Scan scan) {
  if (scan == Scan::Avx && !tolvarin_route_search::AvxAvailable()) {
    state.SkipWithError("this processor has no AVX");
    return;
  }
  if (scan == Scan::Avx512 && !tolvarin_route_search::Avx512Available()) {
    state.SkipWithError("this processor has no AVX-512");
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
void Avx512(benchmark::State& state, RouteShape shape) { RunScan(state, shape, Scan::Avx512); }

void BoostGeometry(benchmark::State& state, RouteShape shape) {
  std::vector<BoostPoint> const& route = CachedBoostRoute(shape, static_cast<std::size_t>(state.range(0)));
  RunOnRoute(state, shape, [&route](RouteXY const&, float& x, float& y) {
    return BoostNearestSegment(route, BoostPoint(x, y)).segment;
  });
}

}  // namespace

TOLVARIN_ROUTE_SEARCH_BENCHMARK(MemoryFloor);
TOLVARIN_ROUTE_SEARCH_BENCHMARK(WideRead);
TOLVARIN_ROUTE_SEARCH_BENCHMARK(EarlyExits);
TOLVARIN_ROUTE_SEARCH_BENCHMARK(ScalarReference);
TOLVARIN_ROUTE_SEARCH_BENCHMARK(Sse2);
TOLVARIN_ROUTE_SEARCH_BENCHMARK(Avx);
TOLVARIN_ROUTE_SEARCH_BENCHMARK(Avx512);
TOLVARIN_ROUTE_SEARCH_BENCHMARK(BoostGeometry);

}  // namespace tolvarin_bench
