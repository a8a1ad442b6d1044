// Routes and pointer positions for the route-search benchmarks and the test
// that checks the searches agree. Deterministic: the same seed gives the same
// route on every run.
//
// - Random: points drawn uniformly in a square; long segments crossing each
//   other, most of them with the pointer's foot somewhere along them.
// - Orthogonal: what a schematic editor draws, a walk of alternating
//   horizontal and vertical runs whose lengths are multiples of the grid
//   pitch, kept inside the square; many equal distances (ties).
// - Schematic: what a user draws between two symbols, 5 to 50 points: long
//   straight runs of 3 to 30 grid steps, alternating horizontal and vertical.
//
// Random and orthogonal routes of up to 100,000 points in the 1000-unit
// square, with the pointer jumping at random, are stress cases; a schematic
// route with the pointer moving smoothly along it is what an editor sees.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace tolvarin_bench {

enum class RouteShape { Random, Orthogonal, Schematic };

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
  bool const schematic = shape == RouteShape::Schematic;
  std::uniform_int_distribution<int> steps(schematic ? 3 : 1, schematic ? 30 : 10);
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

// `count` positions of a pointer that moves smoothly along the route `xy`,
// from its first point to its last at an even pace, swaying up to 12 units
// to either side of it, as a user's hand does while aiming at the route.
inline std::vector<PointerPosition> MakePointerPath(RouteXY const& xy, std::size_t count) {
  std::vector<PointerPosition> positions;
  std::size_t const points = xy.size() / 2;
  if (points < 2) return positions;
  double length = 0.0;
  for (std::size_t i = 1; i < points; ++i)
    length += std::hypot(xy[2 * i] - xy[2 * i - 2], xy[2 * i + 1] - xy[2 * i - 1]);
  std::size_t segment = 1;
  double start = 0.0;  // the length along the route where `segment` starts
  for (std::size_t j = 0; j < count; ++j) {
    double const along = length * static_cast<double>(j) / static_cast<double>(count);
    double dx = xy[2 * segment] - xy[2 * segment - 2];
    double dy = xy[2 * segment + 1] - xy[2 * segment - 1];
    double run = std::hypot(dx, dy);
    while (start + run < along && segment + 1 < points) {
      start += run;
      ++segment;
      dx = xy[2 * segment] - xy[2 * segment - 2];
      dy = xy[2 * segment + 1] - xy[2 * segment - 1];
      run = std::hypot(dx, dy);
    }
    double const f = run > 0.0 ? (along - start) / run : 0.0;
    double const sway = 12.0 * std::sin(0.21 * static_cast<double>(j));
    double const nx = run > 0.0 ? -dy / run : 0.0;
    double const ny = run > 0.0 ? dx / run : 0.0;
    positions.push_back({static_cast<float>(xy[2 * segment - 2] + f * dx + sway * nx),
                         static_cast<float>(xy[2 * segment - 1] + f * dy + sway * ny)});
  }
  return positions;
}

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
