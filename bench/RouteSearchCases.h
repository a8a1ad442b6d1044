// The routes and pointer positions every route-search benchmark runs on, made
// once per process, and the sizes they run over.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "BoostNearestSegment.h"
#include "RouteGenerators.h"

namespace tolvarin_bench {

inline constexpr std::uint64_t kRouteSeed = 20261222;
inline constexpr std::uint64_t kPointerSeed = 7;
inline constexpr std::size_t kPointerPositions = 256;

inline RouteXY const& CachedRoute(RouteShape shape, std::size_t points) {
  static std::map<std::pair<RouteShape, std::size_t>, RouteXY> routes;
  auto [where, made] = routes.try_emplace({shape, points});
  if (made) where->second = MakeRoute(shape, points, kRouteSeed + points);
  return where->second;
}

inline std::vector<BoostPoint> const& CachedBoostRoute(RouteShape shape, std::size_t points) {
  static std::map<std::pair<RouteShape, std::size_t>, std::vector<BoostPoint>> routes;
  auto [where, made] = routes.try_emplace({shape, points});
  if (made) {
    RouteXY const& xy = CachedRoute(shape, points);
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) where->second.emplace_back(xy[i], xy[i + 1]);
  }
  return where->second;
}

// The pointer positions for a route: jumping at random over the square for
// the stress shapes, moving smoothly along the route for schematic routes.
inline std::vector<PointerPosition> const& CachedPointerPositions(RouteShape shape, std::size_t points) {
  static std::map<std::pair<RouteShape, std::size_t>, std::vector<PointerPosition>> paths;
  if (shape != RouteShape::Schematic) {
    static std::vector<PointerPosition> const positions = MakePointerPositions(kPointerPositions, kPointerSeed);
    return positions;
  }
  auto [where, made] = paths.try_emplace({shape, points});
  if (made) where->second = MakePointerPath(CachedRoute(shape, points), kPointerPositions);
  return where->second;
}

// Segments searched per second, and N for the complexity fit.
inline void ReportSegments(benchmark::State& state) {
  auto const points = state.range(0);
  state.SetComplexityN(points);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * (points - 1));
}

// Registers `function` for the stress shapes over N = 2 ... 100,000 points
// (powers of 8, and 1,000), with the complexity in N fitted per shape, and
// for schematic routes of 5 to 50 points (30, 40 and 50 around the length
// where the agent changes scans).
#define TOLVARIN_ROUTE_SEARCH_BENCHMARK(function)                                   \
  BENCHMARK_CAPTURE(function, random, ::tolvarin_bench::RouteShape::Random)         \
      ->RangeMultiplier(8)                                                          \
      ->Range(2, 100000)                                                            \
      ->Arg(1000)                                                                   \
      ->Complexity(benchmark::oN);                                                  \
  BENCHMARK_CAPTURE(function, orthogonal, ::tolvarin_bench::RouteShape::Orthogonal) \
      ->RangeMultiplier(8)                                                          \
      ->Range(2, 100000)                                                            \
      ->Arg(1000)                                                                   \
      ->Complexity(benchmark::oN);                                                  \
  BENCHMARK_CAPTURE(function, schematic, ::tolvarin_bench::RouteShape::Schematic)   \
      ->Arg(5)                                                                      \
      ->Arg(10)                                                                     \
      ->Arg(20)                                                                     \
      ->Arg(30)                                                                     \
      ->Arg(40)                                                                     \
      ->Arg(50)

}  // namespace tolvarin_bench
