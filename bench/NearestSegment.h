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
// from leaving out work that cannot change the answer, and from branches the
// processor can predict:
// - the distance itself (a square root) is taken only when a segment comes
//   within rounding of the best so far; otherwise squared distances decide,
//   with a guard far wider than any rounding error;
// - a long route is scanned without any branch that depends on one segment's
//   geometry (on a long route such a branch is mispredicted about every other
//   segment, which costs more than the arithmetic it would skip): whether the
//   foot lies on the segment and whether it may be nearer fold into one flag
//   that is almost always false once a near segment has been seen;
// - a short route is scanned with early exits: the processor learns their
//   pattern while the pointer moves over the same few segments, and the exits
//   skip the arithmetic.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

namespace tolvarin_bench {

namespace nearest_segment_detail {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Relative guard for comparisons of squared distances that stand in for the
// comparison of the distances themselves. A few units of 2^-53 would do;
// 2^-40 leaves a wide margin.
inline constexpr double kGuard = 0x1p-40;
// Below this squared distance the relative error bound of a product no longer
// holds (subnormals), so the exact distances decide.
inline constexpr double kSmallestGuarded = 0x1p-900;
// Routes of at most this many points are scanned with early exits.
inline constexpr std::size_t kShortRoute = 128;

// The best segment so far.
class Best {
 public:
  // A squared distance above this cannot win.
  double PruneAbove() const noexcept { return _pruneAbove; }
  bool Found() const noexcept { return _found; }
  int Segment() const noexcept { return _segment; }
  double FootX() const noexcept { return _qx; }
  double FootY() const noexcept { return _qy; }

  // Segment k, whose foot (qx, qy) lies on it, at the offset (ex, ey) from the
  // point and the squared distance `squared` (not above PruneAbove()).
  void Offer(int k, double qx, double qy, double ex, double ey, double squared) noexcept {
    if (_found && !(squared < _winsBelow)) {
      // Within rounding of the best: the distances decide, a tie keeps the best.
      if (!_distanceKnown) _distance = std::hypot(_ex, _ey);
      double const d = std::hypot(ex, ey);
      if (!(d < _distance)) {
        _distanceKnown = true;
        return;
      }
      _distance = d;
      _distanceKnown = true;
    } else {
      _distanceKnown = false;
    }
    _found = true;
    _segment = k;
    _qx = qx;
    _qy = qy;
    _ex = ex;
    _ey = ey;
    bool const guarded = squared >= kSmallestGuarded;
    _pruneAbove = guarded ? squared * (1.0 + kGuard) : kInfinity;
    _winsBelow = guarded ? squared * (1.0 - kGuard) : -kInfinity;
  }

 private:
  bool _found = false;
  bool _distanceKnown = false;
  int _segment = 1;
  double _qx = 0.0;
  double _qy = 0.0;
  double _ex = 0.0;
  double _ey = 0.0;
  double _distance = 0.0;
  double _pruneAbove = kInfinity;
  double _winsBelow = kInfinity;  // a squared distance below this wins without the distances
};

// One segment from A to B against the point P, as Set and Projection
// compute it. A squared length of 0 makes t infinite or NaN, so only a length
// that is not finite needs a test of its own.
struct Foot {
  double squared;  // the squared length of the segment
  double t;        // the foot's parameter, 0 at A and 1 at B
  double qx, qy;   // the foot
  double ex, ey;   // the foot minus P
  double distanceSquared;
};

inline Foot FootOn(double ax, double ay, double bx, double by, double px, double py) noexcept {
  Foot f;
  double const dx = bx - ax;
  double const dy = by - ay;
  f.squared = dx * dx + dy * dy;
  f.t = ((px - ax) * dx + (py - ay) * dy) * (1.0 / f.squared);
  f.qx = ax + f.t * dx;
  f.qy = ay + f.t * dy;
  f.ex = f.qx - px;
  f.ey = f.qy - py;
  f.distanceSquared = f.ex * f.ex + f.ey * f.ey;
  return f;
}

inline void ScanWithEarlyExits(double const* xy, std::size_t points, double ox, double oy, double px, double py,
                               Best& best) noexcept {
  double ax = xy[0] + ox;
  double ay = xy[1] + oy;
  for (std::size_t k = 1; k < points; ++k) {
    double const bx = xy[2 * k] + ox;
    double const by = xy[2 * k + 1] + oy;
    Foot const f = FootOn(ax, ay, bx, by, px, py);
    ax = bx;
    ay = by;
    if (!(f.squared < kInfinity) || !(f.t >= 0.0 && f.t <= 1.0)) continue;
    if (f.distanceSquared > best.PruneAbove()) continue;
    best.Offer(static_cast<int>(k), f.qx, f.qy, f.ex, f.ey, f.distanceSquared);
  }
}

inline void ScanWithoutBranches(double const* xy, std::size_t points, double ox, double oy, double px, double py,
                                Best& best) noexcept {
  double ax = xy[0] + ox;
  double ay = xy[1] + oy;
  for (std::size_t k = 1; k < points; ++k) {
    double const bx = xy[2 * k] + ox;
    double const by = xy[2 * k + 1] + oy;
    Foot const f = FootOn(ax, ay, bx, by, px, py);
    ax = bx;
    ay = by;
    // Bitwise & keeps the tests free of branches; NaN fails each of them.
    bool const mayWin =
        (f.squared < kInfinity) & (f.t >= 0.0) & (f.t <= 1.0) & !(f.distanceSquared > best.PruneAbove());
    if (__builtin_expect(mayWin, 0)) best.Offer(static_cast<int>(k), f.qx, f.qy, f.ex, f.ey, f.distanceSquared);
  }
}

}  // namespace nearest_segment_detail

// `xy` holds `values` doubles, the polyline's points as X, Y pairs (a lone
// last value is ignored); (offsetX, offsetY) is added to every X and Y, as the
// agent adds the view position. (x, y) is the point, moved onto the nearest
// qualifying segment (narrowed to float) when there is one. Returns the
// number of that segment, from 1.
inline int NearestSegmentOfPolyline(double const* xy, std::size_t values, double offsetX, double offsetY, float& x,
                                    float& y) noexcept {
  using nearest_segment_detail::Best;
  using nearest_segment_detail::kShortRoute;
  using nearest_segment_detail::ScanWithEarlyExits;
  using nearest_segment_detail::ScanWithoutBranches;
  std::size_t const points = values / 2;
  if (points < 2) return 1;
  Best best;
  double const px = x;
  double const py = y;
  if (points <= kShortRoute) {
    ScanWithEarlyExits(xy, points, offsetX, offsetY, px, py, best);
  } else {
    ScanWithoutBranches(xy, points, offsetX, offsetY, px, py, best);
  }
  if (best.Found()) {
    x = static_cast<float>(best.FootX());
    y = static_cast<float>(best.FootY());
  }
  return best.Segment();
}

}  // namespace tolvarin_bench
