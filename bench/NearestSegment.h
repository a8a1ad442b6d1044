// The nearest-segment search of a polyline, written for speed, with exactly
// the rule of the agent's route search: among the segments whose
// perpendicular foot parameter t lies in [0, 1] (ends included), the one
// nearest by perpendicular distance; a tie keeps the earlier segment; a
// segment through which no line can be set is skipped but keeps its number;
// the result is 1 when no segment qualifies, and the point then stays.
//
// Every value that decides the result is computed with the same operations,
// in the same order, as the host's QORMathLine2D::Set and Projection and
// QORMathPoint2D::DistanceTo, so the answer is bit-identical. The speed comes
// from two things:
// - no branch depends on the geometry of one segment: whether the foot lies
//   on it and whether it is nearer are folded into one flag, which is almost
//   always false once a near segment has been seen, so the processor
//   predicts it;
// - the square root of DistanceTo is taken only for a segment that may be
//   nearer than the best so far, judged on squared distances with a guard
//   wide enough to cover every rounding error.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

namespace tolvarin_bench {

namespace nearest_segment_detail {

// Relative guard for comparisons of squared distances that stand in for the
// comparison of the distances themselves. A few units of 2^-53 would do;
// 2^-40 leaves a wide margin.
inline constexpr double kGuard = 0x1p-40;
// Below this squared distance the relative error bound of a product no longer
// holds (subnormals), so nothing is pruned on distance.
inline constexpr double kSmallestPrunable = 0x1p-900;
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace nearest_segment_detail

// `xy` holds `values` doubles, the polyline's points as X, Y pairs (a lone
// last value is ignored); (offsetX, offsetY) is added to every X and Y, as the
// agent adds the view position. (x, y) is the point, moved onto the nearest
// qualifying segment (narrowed to float) when there is one. Returns the
// number of that segment, from 1.
inline int NearestSegmentOfPolyline(double const* xy, std::size_t values, double offsetX, double offsetY, float& x,
                                    float& y) noexcept {
  using namespace nearest_segment_detail;
  std::size_t const points = values / 2;
  if (points < 2) return 1;

  double const px = x;
  double const py = y;
  int result = 1;
  bool found = false;
  double best = 0.0;              // DistanceTo of the best so far
  double pruneAbove = kInfinity;  // a squared distance above this cannot win
  double bestX = 0.0;
  double bestY = 0.0;

  double ax = xy[0] + offsetX;
  double ay = xy[1] + offsetY;
  for (std::size_t k = 1; k < points; ++k) {
    double const bx = xy[2 * k] + offsetX;
    double const by = xy[2 * k + 1] + offsetY;
    double const dx = bx - ax;
    double const dy = by - ay;
    double const squared = dx * dx + dy * dy;
    // Computed for every segment, also one through which no line can be set;
    // the flag below discards what such a segment gives. A squared length of
    // 0 needs no test of its own: it makes t infinite or NaN.
    double const t = ((px - ax) * dx + (py - ay) * dy) * (1.0 / squared);
    double const qx = ax + t * dx;
    double const qy = ay + t * dy;
    double const ex = qx - px;
    double const ey = qy - py;
    double const distanceSquared = ex * ex + ey * ey;
    // Bitwise & keeps the tests free of branches; NaN fails each of them.
    bool const mayWin = (squared < kInfinity) & (t >= 0.0) & (t <= 1.0) & !(distanceSquared > pruneAbove);
    if (__builtin_expect(mayWin, 0)) {
      double const d = std::hypot(ex, ey);
      if (!found || d < best) {
        found = true;
        best = d;
        bestX = qx;
        bestY = qy;
        result = static_cast<int>(k);
        pruneAbove = distanceSquared >= kSmallestPrunable ? distanceSquared * (1.0 + kGuard) : kInfinity;
      }
    }
    ax = bx;
    ay = by;
  }
  if (found) {
    x = static_cast<float>(bestX);
    y = static_cast<float>(bestY);
  }
  return result;
}

}  // namespace tolvarin_bench
