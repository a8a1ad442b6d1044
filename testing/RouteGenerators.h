// Routes and pointer positions for the route-search benchmarks and the test
// that checks the searches agree. Deterministic: the same seed gives the same
// route on every run.
//
// - Random: points drawn uniformly in a square; long segments crossing each
//   other, most of them with the pointer's foot somewhere along them.
// - Orthogonal: what a schematic editor draws, a walk of alternating
//   horizontal and vertical runs whose lengths are multiples of the grid
//   pitch, kept inside the square; many equal distances (ties).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace tolvarin_bench {

enum class RouteShape { Random, Orthogonal };

inline constexpr double kRouteArea = 1000.0;  // routes lie in [0, kRouteArea]^2
inline constexpr double kGridPitch = 10.0;

// A route as X, Y pairs.
using RouteXY = std::vector<double>;

inline RouteXY MakeRoute(RouteShape shape, std::size_t points, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  RouteXY xy;
  xy.reserve(2 * points);
  if (shape == RouteShape::Random) {
    std::uniform_real_distribution<double> coordinate(0.0, kRouteArea);
    for (std::size_t i = 0; i < points; ++i) {
      xy.push_back(coordinate(random));
      xy.push_back(coordinate(random));
    }
    return xy;
  }
  std::uniform_int_distribution<int> steps(1, 10);
  std::uniform_int_distribution<int> sign(0, 1);
  double x = kRouteArea / 2.0;
  double y = kRouteArea / 2.0;
  for (std::size_t i = 0; i < points; ++i) {
    xy.push_back(x);
    xy.push_back(y);
    double const run = kGridPitch * steps(random) * (sign(random) == 0 ? -1.0 : 1.0);
    // Reflect a run that would leave the square; alternate the axes.
    double& along = (i % 2 == 0) ? x : y;
    double next = along + run;
    if (next < 0.0 || next > kRouteArea) next = along - run;
    along = std::clamp(next, 0.0, kRouteArea);
  }
  return xy;
}

struct PointerPosition {
  float x;
  float y;
};

// Positions spread over the route's square and a margin around it.
inline std::vector<PointerPosition> MakePointerPositions(std::size_t count, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<float> coordinate(-0.1f * static_cast<float>(kRouteArea),
                                                   1.1f * static_cast<float>(kRouteArea));
  std::vector<PointerPosition> positions;
  positions.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    float const px = coordinate(random);
    float const py = coordinate(random);
    positions.push_back({px, py});
  }
  return positions;
}

}  // namespace tolvarin_bench
