// The nearest segment of a polyline as a user of Boost.Geometry would find
// it: boost::geometry::comparable_distance from the point to each segment,
// keeping the first smallest. Boost measures the distance to the nearest point
// of the closed segment (its ends included), so it answers a slightly
// different question than the agent's route search, which only counts
// segments whose perpendicular foot lies on them.
#pragma once

// Boost.Geometry 1.74 still includes headers that Boost itself has deprecated.
#ifndef BOOST_ALLOW_DEPRECATED_HEADERS
#define BOOST_ALLOW_DEPRECATED_HEADERS
#endif
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <cstddef>
#include <vector>

namespace tolvarin_bench {

using BoostPoint = boost::geometry::model::d2::point_xy<double>;
using BoostSegment = boost::geometry::model::referring_segment<BoostPoint const>;

struct BoostNearest {
  int segment = 0;        // from 1; 0 for a polyline without segments
  double comparable = 0;  // Boost's comparable (squared) distance to it
};

inline BoostNearest BoostNearestSegment(std::vector<BoostPoint> const& polyline, BoostPoint const& point) {
  BoostNearest nearest;
  for (std::size_t k = 1; k < polyline.size(); ++k) {
    BoostSegment const segment(polyline[k - 1], polyline[k]);
    double const d = boost::geometry::comparable_distance(point, segment);
    if (nearest.segment == 0 || d < nearest.comparable) {
      nearest.segment = static_cast<int>(k);
      nearest.comparable = d;
    }
  }
  return nearest;
}

// The same over coordinates as the host hands them out (X, Y pairs, a lone
// last value ignored), with (offsetX, offsetY) added to every point, the way a
// user would feed Boost from the host's list: a segment model per pair of
// points.
inline BoostNearest BoostNearestSegmentOfCoordinates(double const* xy, std::size_t values, double offsetX,
                                                     double offsetY, BoostPoint const& point) {
  using Segment = boost::geometry::model::segment<BoostPoint>;
  BoostNearest nearest;
  std::size_t const points = values / 2;
  for (std::size_t k = 1; k < points; ++k) {
    Segment const segment(BoostPoint(xy[2 * k - 2] + offsetX, xy[2 * k - 1] + offsetY),
                          BoostPoint(xy[2 * k] + offsetX, xy[2 * k + 1] + offsetY));
    double const d = boost::geometry::comparable_distance(point, segment);
    if (nearest.segment == 0 || d < nearest.comparable) {
      nearest.segment = static_cast<int>(k);
      nearest.comparable = d;
    }
  }
  return nearest;
}

// Whether Boost's nearest point on segment k (from 1) lies strictly inside it:
// the segment is strictly nearer than both of its ends.
inline bool BoostNearestPointIsInside(std::vector<BoostPoint> const& polyline, BoostPoint const& point, int k) {
  auto const& a = polyline[static_cast<std::size_t>(k - 1)];
  auto const& b = polyline[static_cast<std::size_t>(k)];
  double const toSegment = boost::geometry::comparable_distance(point, BoostSegment(a, b));
  return toSegment < boost::geometry::comparable_distance(point, a) &&
         toSegment < boost::geometry::comparable_distance(point, b);
}

}  // namespace tolvarin_bench
