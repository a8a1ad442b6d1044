// The nearest-segment search. Its arithmetic is the agent's own, in every
// scan: no host call per segment. Each scan sets the line through a segment's
// two points as the host's QORMathLine2D::Set does (no line when they
// coincide or the squared length is not finite, else 1 / |AB|^2 kept) and
// projects as the host's published Projection does, the same operations in
// the same order, so the answer is the one the host's Set, Projection and
// DistanceTo give segment by segment, to the bit (RouteSearchAgreementTest
// compares every scan with that reading). Why not the host's Set: it is out
// of line, the vector scans cannot call it per segment, and called from the
// early-exit scan alone it made that scan 2.5 to 4.5 times slower (9 to 13 ns
// per segment against 3.3 to 3.6; bench/README.md). What that gives up: a fault
// armed on Set, or a host whose Set refuses more lines than it says, does not
// reach the search. Packed additions, multiplications and divisions round
// exactly as scalar ones do, and the build never contracts a * b + c, so the
// vector scans compute the very same values, several segments at a time.
// What makes it fast:
// - the distance (a square root) is taken only when a segment comes within
//   rounding of the best so far; squared distances decide everything else,
//   with a guard far wider than any rounding error;
// - a long route is scanned without any branch that depends on one segment's
//   geometry: such a branch is mispredicted about every other segment, which
//   costs more than the arithmetic it would skip; the tests of two or four
//   segments fold into one mask that is almost always empty;
// - a short route is scanned with early exits, whose pattern the processor
//   learns while the pointer moves over the same few segments.
#include "RouteSegmentSearch.h"

// The vector scans are x86-64's (SSE2 is its baseline); elsewhere, the
// WebAssembly build among them, both fall back to the scalar scan, which
// gives the same answer to the bit.
#if defined(__x86_64__)
#define TOLVARIN_X86_SCANS 1
#include <immintrin.h>
#else
#define TOLVARIN_X86_SCANS 0
#endif

#include <cstddef>
#include <limits>

#include "QORMath.h"

namespace tolvarin_route_search {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Relative guard on squared distances; a few units of 2^-53 would do.
constexpr double kSquaredGuard = 0x1p-40;
// Below this the relative error bound of a square fails (subnormals): there
// the distances themselves decide.
constexpr double kSmallestGuarded = 0x1p-900;

// The best segment so far: its number and its foot. Its distance from the
// point is taken only when a later segment comes within rounding of it.
//
// A segment pruned against an earlier best loses to every later one too: the
// best only ever gets nearer. So a vector scan may test a whole block
// against the bound at the block's start.
class NearestSoFar {
 public:
  explicit NearestSoFar(QORMathPoint2D const& point) noexcept : _point(point) {}

  QORMathPoint2D const& Point() const noexcept { return _point; }
  // A squared distance above this cannot win.
  double PruneAbove() const noexcept { return _pruneAbove; }
  bool Found() const noexcept { return _found; }
  int Segment() const noexcept { return _segment; }
  QORMathPoint2D const& Foot() const noexcept { return _foot; }

  // Segment k, whose foot lies on it at the squared distance `squared`.
  void Offer(int k, QORMathPoint2D const& foot, double squared) noexcept {
    if (_found && !(squared < _winsBelow)) {
      // Within rounding of the best: the distances decide; a tie keeps the best.
      if (!_distanceKnown) _distance = _point.DistanceTo(_foot);
      _distanceKnown = true;
      double const d = _point.DistanceTo(foot);
      if (!(d < _distance)) return;
      _distance = d;
    } else {
      _distanceKnown = false;
    }
    _found = true;
    _segment = k;
    _foot = foot;
    // An infinite square bounds nothing: a later finite one may lie at the
    // same distance, so the distances decide from here on.
    bool const guarded = squared >= kSmallestGuarded && squared < kInfinity;
    _pruneAbove = guarded ? squared * (1.0 + kSquaredGuard) : kInfinity;
    _winsBelow = guarded ? squared * (1.0 - kSquaredGuard) : -kInfinity;
  }

 private:
  QORMathPoint2D _point;
  bool _found = false;
  bool _distanceKnown = false;
  int _segment = 1;
  QORMathPoint2D _foot;
  double _distance = 0.0;
  double _pruneAbove = kInfinity;
  double _winsBelow = kInfinity;  // a squared distance below this wins on its own
};

// Segment k from a to b against the point: whether a line can be set, the
// foot and its parameter, and the squared distance from the point to the foot.
struct SegmentFoot {
  double length;
  bool isLine;
  double t;
  QORMathPoint2D foot;
  double squared;
};

// Inlined into both scalar scans: a call per segment would cost as much as
// its work. The line and its projection as the host's line computes them
// (see the top of this file); the vector scans spell out the same steps.
[[gnu::always_inline]] inline SegmentFoot FootOnSegment(QORMathPoint2D const& a, QORMathPoint2D const& b,
                                                        QORMathPoint2D const& point) {
  SegmentFoot f{};
  double const lx = b.GetX() - a.GetX();
  double const ly = b.GetY() - a.GetY();
  double const length = lx * lx + ly * ly;
  f.length = length;
  f.isLine = length > 0.0 && length < kInfinity;
  double const inverse = 1.0 / length;
  f.t = ((point.GetX() - a.GetX()) * lx + (point.GetY() - a.GetY()) * ly) * inverse;
  f.foot = QORMathPoint2D(a.GetX() + f.t * lx, a.GetY() + f.t * ly);
  double const dx = f.foot.GetX() - point.GetX();
  double const dy = f.foot.GetY() - point.GetY();
  f.squared = dx * dx + dy * dy;
  return f;
}

// Point `index` (from 0) of the flat x, y array; the offset is computed in
// the pointer's width, not in int.
inline double const* PointAt(double const* xy, int index) noexcept {
  return xy + 2 * static_cast<std::ptrdiff_t>(index);
}

// Scans segments `first` to points - 1 of `xy` shifted by (ox, oy). With
// early exits, a segment leaves as soon as it cannot win; without, every test
// folds into one flag (bitwise &, so NaN fails each test and no test branches).
template <bool kEarlyExits>
[[gnu::always_inline]] inline void ScanScalar(double const* xy, int first, int points, double ox, double oy,
                                              NearestSoFar& nearest) noexcept {
  double const* value = PointAt(xy, first - 1);
  QORMathPoint2D a(value[0] + ox, value[1] + oy);
  for (int k = first; k < points; ++k) {
    value += 2;
    QORMathPoint2D const b(value[0] + ox, value[1] + oy);
    SegmentFoot const f = FootOnSegment(a, b, nearest.Point());
    a = b;
    if constexpr (kEarlyExits) {
      // A zero length needs no test of its own: its parameter is 0 times an
      // infinite inverse, NaN, which the parameter's test refuses.
      if (!(f.length < kInfinity) || !(f.t >= 0.0 && f.t <= 1.0) || f.squared > nearest.PruneAbove()) continue;
      nearest.Offer(k, f.foot, f.squared);
    } else {
      bool const mayWin = f.isLine & (f.t >= 0.0) & (f.t <= 1.0) & !(f.squared > nearest.PruneAbove());
      if (__builtin_expect(mayWin, 0)) nearest.Offer(k, f.foot, f.squared);
    }
  }
}

// The lanes of a block whose tests passed, offered in the order of their
// segments: `lanes[j]` is the lane of the block's segment j.
template <std::size_t kWidth>
void OfferLanes(int mask, int first, int const (&lanes)[kWidth], double const (&qx)[kWidth], double const (&qy)[kWidth],
                double const (&squared)[kWidth], NearestSoFar& nearest) noexcept {
  for (int j = 0; j < static_cast<int>(kWidth); ++j) {
    int const lane = lanes[j];
    if (((mask >> lane) & 1) == 0 || squared[lane] > nearest.PruneAbove()) continue;
    nearest.Offer(first + j, QORMathPoint2D(qx[lane], qy[lane]), squared[lane]);
  }
}

#if TOLVARIN_X86_SCANS
// Two segments from a to b and from b to c, points shifted already: the
// feet, their squared distances and whether each segment may win (bit 0 the
// first, bit 1 the second).
struct TwoFeet {
  __m128d qx, qy, squared;
  int mask;
};

[[gnu::always_inline]] inline TwoFeet FeetOfTwo(__m128d a, __m128d b, __m128d c, __m128d px, __m128d py,
                                                __m128d pruneAbove) noexcept {
  __m128d const zero = _mm_setzero_pd();
  __m128d const one = _mm_set1_pd(1.0);
  __m128d const ax = _mm_unpacklo_pd(a, b);
  __m128d const ay = _mm_unpackhi_pd(a, b);
  __m128d const dx = _mm_sub_pd(_mm_unpacklo_pd(b, c), ax);
  __m128d const dy = _mm_sub_pd(_mm_unpackhi_pd(b, c), ay);
  __m128d const length = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
  __m128d const inverse = _mm_div_pd(one, length);
  __m128d const t =
      _mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(px, ax), dx), _mm_mul_pd(_mm_sub_pd(py, ay), dy)), inverse);
  TwoFeet f;
  f.qx = _mm_add_pd(ax, _mm_mul_pd(t, dx));
  f.qy = _mm_add_pd(ay, _mm_mul_pd(t, dy));
  __m128d const ex = _mm_sub_pd(f.qx, px);
  __m128d const ey = _mm_sub_pd(f.qy, py);
  f.squared = _mm_add_pd(_mm_mul_pd(ex, ex), _mm_mul_pd(ey, ey));
  __m128d const isLine = _mm_and_pd(_mm_cmpgt_pd(length, zero), _mm_cmplt_pd(length, _mm_set1_pd(kInfinity)));
  __m128d const onSegment = _mm_and_pd(_mm_cmpge_pd(t, zero), _mm_cmple_pd(t, one));
  f.mask = _mm_movemask_pd(_mm_and_pd(_mm_and_pd(isLine, onSegment), _mm_cmpngt_pd(f.squared, pruneAbove)));
  return f;
}

// Four segments at a time, as two independent pairs; the last three or
// fewer scalar.
void ScanSse2(double const* xy, int points, double ox, double oy, NearestSoFar& nearest) noexcept {
  __m128d const px = _mm_set1_pd(nearest.Point().GetX());
  __m128d const py = _mm_set1_pd(nearest.Point().GetY());
  __m128d const offset = _mm_setr_pd(ox, oy);
  static constexpr int kLanes[4] = {0, 1, 2, 3};
  __m128d a = _mm_add_pd(_mm_loadu_pd(xy), offset);  // point 1 as (X, Y)
  int k = 1;
  for (; k + 3 < points; k += 4) {
    // Segments k to k + 3 join points k to k + 4 (a to e).
    __m128d const b = _mm_add_pd(_mm_loadu_pd(PointAt(xy, k)), offset);
    __m128d const c = _mm_add_pd(_mm_loadu_pd(PointAt(xy, k + 1)), offset);
    __m128d const d = _mm_add_pd(_mm_loadu_pd(PointAt(xy, k + 2)), offset);
    __m128d const e = _mm_add_pd(_mm_loadu_pd(PointAt(xy, k + 3)), offset);
    __m128d const pruneAbove = _mm_set1_pd(nearest.PruneAbove());
    TwoFeet const first = FeetOfTwo(a, b, c, px, py, pruneAbove);
    TwoFeet const second = FeetOfTwo(c, d, e, px, py, pruneAbove);
    a = e;
    int const mask = first.mask | second.mask << 2;
    if (__builtin_expect(mask != 0, 0)) {
      double foot[2][4];
      double distance[4];
      _mm_storeu_pd(foot[0], first.qx);
      _mm_storeu_pd(foot[0] + 2, second.qx);
      _mm_storeu_pd(foot[1], first.qy);
      _mm_storeu_pd(foot[1] + 2, second.qy);
      _mm_storeu_pd(distance, first.squared);
      _mm_storeu_pd(distance + 2, second.squared);
      OfferLanes(mask, k, kLanes, foot[0], foot[1], distance, nearest);
    }
  }
  if (k < points) ScanScalar<false>(xy, k, points, ox, oy, nearest);
}

// The AVX scan takes a route in groups of up to kGroupBlocks blocks of four
// segments and first compares, on the points as stored and the pointer moved
// by minus the view offset (P = p - o, rounded), bounds that take no
// division: a group by its points' box, then each segment of a block by its
// line and by where along it the pointer's foot falls. Only a block with a
// segment that no bound rules out gets the full arithmetic (on the shifted
// points, as every scan). Why a bound never rules out a segment the full
// arithmetic would keep, to the bit, with u = 2^-53, M a bound on the stored
// coordinates' magnitude (raised whenever a group exceeds it), S = 4M + |P|
// + |o| (components summed), which bounds every coordinate met, E = 2^-45 S
// + 2^-500, and r = sqrt(bound) (1 + 2^-45):
// - the full arithmetic's foot q of a segment from A to B whose parameter
//   lies in [0, 1] lies within 2^-48 S (plus 2^-1073 for underflow) of the
//   exact segment from A + o to B + o: the shifted ends, the difference, the
//   product by t and the sum each round by at most u of a magnitude <= 2S;
// - the group's box: that exact segment lies in the box of the stored points
//   (minima and maxima round nothing), moved by o. A side of the box beyond
//   P by more than r + E, as computed, puts that coordinate of q - p, as the
//   full arithmetic computes it, beyond r: its square alone exceeds the bound;
// - the line: the cross product P x (B - A), computed, is within 10 u S |B -
//   A| (plus 2^-1073) of the exact one, so cross^2 > max(L, T) (r + E)^2,
//   with L the computed squared length and T = 2^-900 (below it L's rounding
//   is no longer relative; a segment shorter than that has a tiny L, and T
//   stands for it), proves that the distance from P to the line exceeds r +
//   E less 11 u S, and the foot's distance from p exceeds sqrt(bound) (1 +
//   2^-47): its square, as computed, exceeds the bound (which is never below
//   2^-900; rounding is monotone);
// - the foot's parameter: the full arithmetic's lies in [0, 1] only if its
//   dot product (p - a) . (b - a) lies between -2^-1075 L and L (1 + 3u) (a
//   negative product rounds to -0 only that close); the shift moves each end
//   by up to u S, so the stored points' dot product and squared length are
//   within 40 u S^2 of the shifted ones'. One below -2^-43 S^2 or above L +
//   2^-43 S^2 rules the segment out, however short it is.
// The bound is the one at the block's start: it only ever comes down (see
// NearestSoFar), so an older one rules out less. A ruled-out segment lies
// farther than the best so far by far more than any rounding, so it could
// not even tie. What a NaN touches compares false and keeps its block for the
// full arithmetic, which refuses it; a group whose box is not finite gets the
// full arithmetic throughout. A pointer that is not finite gives no segment
// a parameter in [0, 1] (its products are infinite or NaN): nothing to do.
constexpr int kGroupBlocks = 8;

// The lane of a block's segment j, after in-lane unpacking.
constexpr int kLaneOf[4] = {0, 2, 1, 3};

// The full arithmetic on the segments k to k + 3 (points k to k + 4 from
// `at`), offering those of the `lanes` (bit i for lane i) that may win;
// whether any was offered. In-lane unpacking puts the block's segments 0, 2,
// 1, 3 into lanes 0 to 3.
[[gnu::target("avx")]] inline bool FullBlock(double const* at, int k, int lanes, __m256d offset, __m256d px, __m256d py,
                                             NearestSoFar& nearest) noexcept {
  __m256d const zero = _mm256_setzero_pd();
  __m256d const one = _mm256_set1_pd(1.0);
  __m256d const a01 = _mm256_add_pd(_mm256_loadu_pd(at), offset);      // points k, k + 1
  __m256d const a23 = _mm256_add_pd(_mm256_loadu_pd(at + 4), offset);  // points k + 2, k + 3
  __m256d const b01 = _mm256_add_pd(_mm256_loadu_pd(at + 2), offset);  // points k + 1, k + 2
  __m256d const b23 = _mm256_add_pd(_mm256_loadu_pd(at + 6), offset);  // points k + 3, k + 4
  __m256d const ax = _mm256_unpacklo_pd(a01, a23);
  __m256d const ay = _mm256_unpackhi_pd(a01, a23);
  __m256d const dx = _mm256_sub_pd(_mm256_unpacklo_pd(b01, b23), ax);
  __m256d const dy = _mm256_sub_pd(_mm256_unpackhi_pd(b01, b23), ay);
  __m256d const length = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
  __m256d const inverse = _mm256_div_pd(one, length);
  __m256d const t = _mm256_mul_pd(
      _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(px, ax), dx), _mm256_mul_pd(_mm256_sub_pd(py, ay), dy)), inverse);
  __m256d const qx = _mm256_add_pd(ax, _mm256_mul_pd(t, dx));
  __m256d const qy = _mm256_add_pd(ay, _mm256_mul_pd(t, dy));
  __m256d const ex = _mm256_sub_pd(qx, px);
  __m256d const ey = _mm256_sub_pd(qy, py);
  __m256d const squared = _mm256_add_pd(_mm256_mul_pd(ex, ex), _mm256_mul_pd(ey, ey));
  __m256d const isLine = _mm256_and_pd(_mm256_cmp_pd(length, zero, _CMP_GT_OQ),
                                       _mm256_cmp_pd(length, _mm256_set1_pd(kInfinity), _CMP_LT_OQ));
  __m256d const onSegment = _mm256_and_pd(_mm256_cmp_pd(t, zero, _CMP_GE_OQ), _mm256_cmp_pd(t, one, _CMP_LE_OQ));
  __m256d const mayWin = _mm256_and_pd(_mm256_and_pd(isLine, onSegment),
                                       _mm256_cmp_pd(squared, _mm256_set1_pd(nearest.PruneAbove()), _CMP_NGT_UQ));
  int const mask = _mm256_movemask_pd(mayWin) & lanes;
  if (mask == 0) return false;
  double foot[2][4];
  double distance[4];
  _mm256_storeu_pd(foot[0], qx);
  _mm256_storeu_pd(foot[1], qy);
  _mm256_storeu_pd(distance, squared);
  OfferLanes(mask, k, kLaneOf, foot[0], foot[1], distance, nearest);
  return true;
}

// What the bounds compare with, for a bound on the squared distance and a
// bound M on the stored coordinates' magnitude: P + (r + E) and P - (r + E)
// (X, Y, X, Y), (r + E)^2, and the dot products' slack, 2^-43 S^2 (and
// 2^-1000, so that a tiny scale still leaves room for underflow).
struct Reach {
  __m256d above;
  __m256d below;
  double factor;
  double slack;
};

[[gnu::target("avx")]] inline Reach ReachOf(double bound, double magnitude, double storedX, double storedY,
                                            double outside) noexcept {
  double const scale = 4.0 * magnitude + outside;
  double const reach = __builtin_sqrt(bound) * (1.0 + 0x1p-45) + (scale * 0x1p-45 + 0x1p-500);
  __m256d const stored = _mm256_setr_pd(storedX, storedY, storedX, storedY);
  __m256d const r = _mm256_set1_pd(reach);
  return {_mm256_add_pd(stored, r), _mm256_sub_pd(stored, r), reach * reach, scale * scale * 0x1p-43 + 0x1p-1000};
}

// The lanes (as FullBlock's) of the segments k to k + 3 (points k to k + 4
// from `at`, as stored) that their lines or their feet rule out against P,
// (sx, sy).
[[gnu::target("avx")]] inline int RuledOut(double const* at, __m256d sx, __m256d sy, Reach const& reach) noexcept {
  __m256d const a01 = _mm256_loadu_pd(at);
  __m256d const a23 = _mm256_loadu_pd(at + 4);
  __m256d const b01 = _mm256_loadu_pd(at + 2);
  __m256d const b23 = _mm256_loadu_pd(at + 6);
  __m256d const ax = _mm256_unpacklo_pd(a01, a23);
  __m256d const ay = _mm256_unpackhi_pd(a01, a23);
  __m256d const dx = _mm256_sub_pd(_mm256_unpacklo_pd(b01, b23), ax);
  __m256d const dy = _mm256_sub_pd(_mm256_unpackhi_pd(b01, b23), ay);
  __m256d const length = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
  __m256d const wx = _mm256_sub_pd(sx, ax);
  __m256d const wy = _mm256_sub_pd(sy, ay);
  __m256d const cross = _mm256_sub_pd(_mm256_mul_pd(wx, dy), _mm256_mul_pd(wy, dx));
  __m256d const along = _mm256_add_pd(_mm256_mul_pd(wx, dx), _mm256_mul_pd(wy, dy));
  __m256d const farFromTheLine = _mm256_cmp_pd(
      _mm256_mul_pd(cross, cross),
      _mm256_mul_pd(_mm256_max_pd(length, _mm256_set1_pd(0x1p-900)), _mm256_set1_pd(reach.factor)), _CMP_GT_OQ);
  __m256d const slack = _mm256_set1_pd(reach.slack);
  __m256d const footOutside = _mm256_or_pd(_mm256_cmp_pd(along, _mm256_sub_pd(_mm256_setzero_pd(), slack), _CMP_LT_OQ),
                                           _mm256_cmp_pd(along, _mm256_add_pd(length, slack), _CMP_GT_OQ));
  return _mm256_movemask_pd(_mm256_or_pd(farFromTheLine, footOutside));
}

// Points 2i and 2i + 1 from `first`, as stored.
[[gnu::target("avx")]] inline __m256d TwoPointsAt(double const* first, int i) noexcept {
  return _mm256_loadu_pd(first + 4 * static_cast<std::ptrdiff_t>(i));
}

// Segments `first` to points - 1.
[[gnu::target("avx")]] void ScanAvx(double const* xy, int first, int points, double ox, double oy,
                                    NearestSoFar& nearest) noexcept {
  double const pointX = nearest.Point().GetX();
  double const pointY = nearest.Point().GetY();
  if (!(__builtin_fabs(pointX) < kInfinity && __builtin_fabs(pointY) < kInfinity)) return;
  __m256d const px = _mm256_set1_pd(pointX);
  __m256d const py = _mm256_set1_pd(pointY);
  __m256d const offset = _mm256_setr_pd(ox, oy, ox, oy);
  double const storedX = pointX - ox;
  double const storedY = pointY - oy;
  __m256d const sx = _mm256_set1_pd(storedX);
  __m256d const sy = _mm256_set1_pd(storedY);
  double const outside =
      (__builtin_fabs(storedX) + __builtin_fabs(storedY)) + (__builtin_fabs(ox) + __builtin_fabs(oy));
  __m256d const signless = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
  // No coordinate lies within a negative M: the first group with a finite
  // box sets M and the reach, before either is used.
  double magnitude = -1.0;
  Reach reach{};
  int k = first;
  while (k + 3 < points) {
    int const remaining = (points - k) / 4;
    int const blocks = remaining < kGroupBlocks ? remaining : kGroupBlocks;
    // The group's segments k to k + 4 * blocks - 1 join points k to k + 4 * blocks.
    double const* const start = PointAt(xy, k - 1);
    // Four minima and four maxima side by side, so that no comparison waits
    // for the one before. A NaN loaded is dropped (its segments never
    // qualify); one already held stays there and makes the box not finite.
    __m256d lo0 = TwoPointsAt(start, 0);
    __m256d lo1 = lo0;
    __m256d lo2 = lo0;
    __m256d lo3 = lo0;
    __m256d hi0 = lo0;
    __m256d hi1 = lo0;
    __m256d hi2 = lo0;
    __m256d hi3 = lo0;
    int i = 1;
    for (; i + 3 < 2 * blocks; i += 4) {
      __m256d const v0 = TwoPointsAt(start, i);
      __m256d const v1 = TwoPointsAt(start, i + 1);
      __m256d const v2 = TwoPointsAt(start, i + 2);
      __m256d const v3 = TwoPointsAt(start, i + 3);
      lo0 = _mm256_min_pd(v0, lo0);
      lo1 = _mm256_min_pd(v1, lo1);
      lo2 = _mm256_min_pd(v2, lo2);
      lo3 = _mm256_min_pd(v3, lo3);
      hi0 = _mm256_max_pd(v0, hi0);
      hi1 = _mm256_max_pd(v1, hi1);
      hi2 = _mm256_max_pd(v2, hi2);
      hi3 = _mm256_max_pd(v3, hi3);
    }
    for (; i < 2 * blocks; ++i) {
      __m256d const v = TwoPointsAt(start, i);
      lo0 = _mm256_min_pd(v, lo0);
      hi0 = _mm256_max_pd(v, hi0);
    }
    // The last point, in both halves; a NaN there is held.
    __m256d const last =
        _mm256_broadcast_pd(reinterpret_cast<__m128d const*>(start + 8 * static_cast<std::ptrdiff_t>(blocks)));
    __m256d const lo = _mm256_min_pd(last, _mm256_min_pd(_mm256_min_pd(lo0, lo1), _mm256_min_pd(lo2, lo3)));
    __m256d const hi = _mm256_max_pd(last, _mm256_max_pd(_mm256_max_pd(hi0, hi1), _mm256_max_pd(hi2, hi3)));
    __m256d const size = _mm256_max_pd(_mm256_and_pd(lo, signless), _mm256_and_pd(hi, signless));
    // Within M (a NaN is not).
    bool const withinM = _mm256_movemask_pd(_mm256_cmp_pd(size, _mm256_set1_pd(magnitude), _CMP_LE_OQ)) == 0xF;
    if (__builtin_expect(!withinM, 0)) {
      if (_mm256_movemask_pd(_mm256_cmp_pd(size, _mm256_set1_pd(kInfinity), _CMP_LT_OQ)) != 0xF) {
        // No bound for this group: the full arithmetic throughout. The
        // reach kept is that of an older bound, which rules out less.
        for (int block = 0; block < blocks; ++block, k += 4) {
          FullBlock(PointAt(xy, k - 1), k, 0xF, offset, px, py, nearest);
        }
        continue;
      }
      // Twice the largest, so that M is raised only as often as it doubles.
      __m128d const halves = _mm_max_pd(_mm256_castpd256_pd128(size), _mm256_extractf128_pd(size, 1));
      magnitude = 2.0 * _mm_cvtsd_f64(_mm_max_pd(halves, _mm_unpackhi_pd(halves, halves)));
      reach = ReachOf(nearest.PruneAbove(), magnitude, storedX, storedY, outside);
    }
    // Each half holds the box of half the points; both must lie beyond.
    int const beyond = _mm256_movemask_pd(_mm256_cmp_pd(lo, reach.above, _CMP_GT_OQ)) |
                       _mm256_movemask_pd(_mm256_cmp_pd(hi, reach.below, _CMP_LT_OQ)) << 4;
    if ((beyond & (beyond >> 2) & 0x33) != 0) {
      k += 4 * blocks;
      continue;
    }
    for (int block = 0; block < blocks; ++block, k += 4) {
      // Segments k to k + 3 join points k to k + 4.
      double const* at = PointAt(xy, k - 1);
      if (__builtin_expect(RuledOut(at, sx, sy, reach) == 0xF, 1)) continue;
      // A segment offered may have brought the bound down.
      if (FullBlock(at, k, 0xF, offset, px, py, nearest))
        reach = ReachOf(nearest.PruneAbove(), magnitude, storedX, storedY, outside);
    }
  }
  if (k == points) return;
  if (points < 5) {
    ScanScalar<false>(xy, k, points, ox, oy, nearest);
    return;
  }
  // The last one to three segments: the block of the last four, its lanes
  // of segments already scanned left out. Its points must lie within M too.
  int const last = points - 4;
  double const* at = PointAt(xy, last - 1);
  int lanes = 0;
  for (int j = 0; j < 4; ++j) {
    if (last + j >= k) lanes |= 1 << kLaneOf[j];
  }
  __m256d const size = _mm256_max_pd(
      _mm256_max_pd(_mm256_and_pd(_mm256_loadu_pd(at), signless), _mm256_and_pd(_mm256_loadu_pd(at + 4), signless)),
      _mm256_and_pd(_mm256_loadu_pd(at + 6), signless));
  if (_mm256_movemask_pd(_mm256_cmp_pd(size, _mm256_set1_pd(magnitude), _CMP_LE_OQ)) != 0xF) {
    if (_mm256_movemask_pd(_mm256_cmp_pd(size, _mm256_set1_pd(kInfinity), _CMP_LT_OQ)) != 0xF) {
      FullBlock(at, last, lanes, offset, px, py, nearest);
      return;
    }
    __m128d const halves = _mm_max_pd(_mm256_castpd256_pd128(size), _mm256_extractf128_pd(size, 1));
    magnitude = 2.0 * _mm_cvtsd_f64(_mm_max_pd(halves, _mm_unpackhi_pd(halves, halves)));
    reach = ReachOf(nearest.PruneAbove(), magnitude, storedX, storedY, outside);
  }
  if ((RuledOut(at, sx, sy, reach) | (~lanes & 0xF)) == 0xF) return;
  FullBlock(at, last, lanes, offset, px, py, nearest);
}

// The AVX-512 scan is the AVX scan eight segments at a time: the same
// groups of 32 segments, the same bounds lane by lane (so the same argument
// holds), a half block of four that they cannot rule out given the AVX scan's
// full arithmetic, and the one to seven segments left at the end given the
// AVX scan itself.

// Every lane: the masked forms of minimum, maximum and extraction, with all
// lanes kept, are the plain operations (and spare GCC 12 a false warning).
constexpr __mmask8 kAll = 0xFF;

// The lanes (bit l for lane l) of the segments k to k + 7 (points k to k + 8
// from `at`, as stored) that their lines or their feet rule out. In-lane
// unpacking puts segment j < 4 into lane 2j and segment j >= 4 into lane
// 2(j - 4) + 1.
[[gnu::target("avx512f")]] inline unsigned RuledOutOfEight(double const* at, __m512d sx, __m512d sy,
                                                           Reach const& reach) noexcept {
  __m512d const a0 = _mm512_loadu_pd(at);
  __m512d const a1 = _mm512_loadu_pd(at + 8);
  __m512d const b0 = _mm512_loadu_pd(at + 2);
  __m512d const b1 = _mm512_loadu_pd(at + 10);
  __m512d const ax = _mm512_maskz_unpacklo_pd(kAll, a0, a1);
  __m512d const ay = _mm512_maskz_unpackhi_pd(kAll, a0, a1);
  __m512d const dx = _mm512_sub_pd(_mm512_maskz_unpacklo_pd(kAll, b0, b1), ax);
  __m512d const dy = _mm512_sub_pd(_mm512_maskz_unpackhi_pd(kAll, b0, b1), ay);
  __m512d const length = _mm512_add_pd(_mm512_mul_pd(dx, dx), _mm512_mul_pd(dy, dy));
  __m512d const wx = _mm512_sub_pd(sx, ax);
  __m512d const wy = _mm512_sub_pd(sy, ay);
  __m512d const cross = _mm512_sub_pd(_mm512_mul_pd(wx, dy), _mm512_mul_pd(wy, dx));
  __m512d const along = _mm512_add_pd(_mm512_mul_pd(wx, dx), _mm512_mul_pd(wy, dy));
  __m512d const slack = _mm512_set1_pd(reach.slack);
  __mmask8 const farFromTheLine = _mm512_cmp_pd_mask(
      _mm512_mul_pd(cross, cross),
      _mm512_mul_pd(_mm512_maskz_max_pd(kAll, length, _mm512_set1_pd(0x1p-900)), _mm512_set1_pd(reach.factor)),
      _CMP_GT_OQ);
  __mmask8 const before = _mm512_cmp_pd_mask(along, _mm512_sub_pd(_mm512_setzero_pd(), slack), _CMP_LT_OQ);
  __mmask8 const beyond = _mm512_cmp_pd_mask(along, _mm512_add_pd(length, slack), _CMP_GT_OQ);
  return static_cast<unsigned>(farFromTheLine | before | beyond);
}

[[gnu::target("avx512f")]] void ScanAvx512(double const* xy, int points, double ox, double oy,
                                           NearestSoFar& nearest) noexcept {
  double const pointX = nearest.Point().GetX();
  double const pointY = nearest.Point().GetY();
  if (!(__builtin_fabs(pointX) < kInfinity && __builtin_fabs(pointY) < kInfinity)) return;
  __m256d const px = _mm256_set1_pd(pointX);
  __m256d const py = _mm256_set1_pd(pointY);
  __m256d const offset = _mm256_setr_pd(ox, oy, ox, oy);
  double const storedX = pointX - ox;
  double const storedY = pointY - oy;
  __m512d const sx = _mm512_set1_pd(storedX);
  __m512d const sy = _mm512_set1_pd(storedY);
  double const outside =
      (__builtin_fabs(storedX) + __builtin_fabs(storedY)) + (__builtin_fabs(ox) + __builtin_fabs(oy));
  __m256d const signless = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
  constexpr int kEightsPerGroup = kGroupBlocks / 2;
  double magnitude = -1.0;  // as in the AVX scan
  Reach reach{};
  int k = 1;
  while (k + 7 < points) {
    int const remaining = (points - k) / 8;
    int const blocks = remaining < kEightsPerGroup ? remaining : kEightsPerGroup;
    // The group's segments k to k + 8 * blocks - 1 join points k to k + 8 * blocks.
    double const* const start = PointAt(xy, k - 1);
    // Points 4i to 4i + 3 in each load; two minima and two maxima side by
    // side. NaN as in the AVX scan.
    __m512d lo0 = _mm512_loadu_pd(start);
    __m512d lo1 = lo0;
    __m512d hi0 = lo0;
    __m512d hi1 = lo0;
    for (int i = 1; i < 2 * blocks; i += 2) {
      __m512d const v0 = _mm512_loadu_pd(start + 8 * static_cast<std::ptrdiff_t>(i));
      lo0 = _mm512_maskz_min_pd(kAll, v0, lo0);
      hi0 = _mm512_maskz_max_pd(kAll, v0, hi0);
      if (i + 1 < 2 * blocks) {
        __m512d const v1 = _mm512_loadu_pd(start + 8 * static_cast<std::ptrdiff_t>(i + 1));
        lo1 = _mm512_maskz_min_pd(kAll, v1, lo1);
        hi1 = _mm512_maskz_max_pd(kAll, v1, hi1);
      }
    }
    __m512d const lo8 = _mm512_maskz_min_pd(kAll, lo0, lo1);
    __m512d const hi8 = _mm512_maskz_max_pd(kAll, hi0, hi1);
    // The last point, in both halves; a NaN there is held.
    __m256d const last =
        _mm256_broadcast_pd(reinterpret_cast<__m128d const*>(start + 16 * static_cast<std::ptrdiff_t>(blocks)));
    __m256d const lo = _mm256_min_pd(
        last, _mm256_min_pd(_mm512_maskz_extractf64x4_pd(kAll, lo8, 0), _mm512_maskz_extractf64x4_pd(kAll, lo8, 1)));
    __m256d const hi = _mm256_max_pd(
        last, _mm256_max_pd(_mm512_maskz_extractf64x4_pd(kAll, hi8, 0), _mm512_maskz_extractf64x4_pd(kAll, hi8, 1)));
    __m256d const size = _mm256_max_pd(_mm256_and_pd(lo, signless), _mm256_and_pd(hi, signless));
    bool const withinM = _mm256_movemask_pd(_mm256_cmp_pd(size, _mm256_set1_pd(magnitude), _CMP_LE_OQ)) == 0xF;
    if (__builtin_expect(!withinM, 0)) {
      if (_mm256_movemask_pd(_mm256_cmp_pd(size, _mm256_set1_pd(kInfinity), _CMP_LT_OQ)) != 0xF) {
        for (int block = 0; block < 2 * blocks; ++block, k += 4) {
          FullBlock(PointAt(xy, k - 1), k, 0xF, offset, px, py, nearest);
        }
        continue;
      }
      __m128d const halves = _mm_max_pd(_mm256_castpd256_pd128(size), _mm256_extractf128_pd(size, 1));
      magnitude = 2.0 * _mm_cvtsd_f64(_mm_max_pd(halves, _mm_unpackhi_pd(halves, halves)));
      reach = ReachOf(nearest.PruneAbove(), magnitude, storedX, storedY, outside);
    }
    int const beyond = _mm256_movemask_pd(_mm256_cmp_pd(lo, reach.above, _CMP_GT_OQ)) |
                       _mm256_movemask_pd(_mm256_cmp_pd(hi, reach.below, _CMP_LT_OQ)) << 4;
    if ((beyond & (beyond >> 2) & 0x33) != 0) {
      k += 8 * blocks;
      continue;
    }
    for (int block = 0; block < blocks; ++block, k += 8) {
      // Segments k to k + 7 join points k to k + 8.
      double const* at = PointAt(xy, k - 1);
      unsigned const out = RuledOutOfEight(at, sx, sy, reach);
      if (__builtin_expect(out == 0xFF, 1)) continue;
      // Each half in turn, the earlier segments first; a segment offered may
      // have brought the bound down.
      if ((out & 0x55U) != 0x55U && FullBlock(at, k, 0xF, offset, px, py, nearest))
        reach = ReachOf(nearest.PruneAbove(), magnitude, storedX, storedY, outside);
      if ((out & 0xAAU) != 0xAAU && FullBlock(at + 8, k + 4, 0xF, offset, px, py, nearest))
        reach = ReachOf(nearest.PruneAbove(), magnitude, storedX, storedY, outside);
    }
  }
  ScanAvx(xy, k, points, ox, oy, nearest);
}

#endif  // TOLVARIN_X86_SCANS

}  // namespace

#if TOLVARIN_X86_SCANS
bool AvxAvailable() noexcept { return __builtin_cpu_supports("avx") != 0; }
bool Avx512Available() noexcept { return __builtin_cpu_supports("avx512f") != 0; }
#else
bool AvxAvailable() noexcept { return false; }
bool Avx512Available() noexcept { return false; }
#endif

namespace {

// The answer of a finished search: (x, y) moved onto the nearest segment.
int Answer(NearestSoFar const& nearest, float& x, float& y) noexcept {
  if (!nearest.Found()) return 1;
  x = static_cast<float>(nearest.Foot().GetX());
  y = static_cast<float>(nearest.Foot().GetY());
  return nearest.Segment();
}

// The scans that call out of line, each with its own state. Kept apart from
// the early-exit scan, whose state then never leaves registers.
[[gnu::noinline]] int ScanOutOfLine(double const* xy, int points, double ox, double oy, float& x, float& y,
                                    Scan scan) noexcept {
  NearestSoFar nearest(QORMathPoint2D(static_cast<double>(x), static_cast<double>(y)));
  if (scan == Scan::Avx512 && !Avx512Available()) scan = Scan::Avx;
  if (scan == Scan::Avx && !AvxAvailable()) scan = Scan::Sse2;
  switch (scan) {
#if TOLVARIN_X86_SCANS
    case Scan::Sse2: ScanSse2(xy, points, ox, oy, nearest); break;
    case Scan::Avx: ScanAvx(xy, 1, points, ox, oy, nearest); break;
    case Scan::Avx512: ScanAvx512(xy, points, ox, oy, nearest); break;
#else
    case Scan::Sse2:
    case Scan::Avx:
    case Scan::Avx512:
#endif
    case Scan::Automatic:
    case Scan::EarlyExits:
    case Scan::Scalar: ScanScalar<false>(xy, 1, points, ox, oy, nearest); break;
  }
  return Answer(nearest, x, y);
}

}  // namespace

int NearestSegment(double const* xy, int values, double ox, double oy, float& x, float& y) noexcept {
  int const points = values / 2;
  if (points > kShortRoute)
    return ScanOutOfLine(xy, points, ox, oy, x, y, points > kWideRoute ? Scan::Avx512 : Scan::Avx);
  if (points < 2) return 1;
  NearestSoFar nearest(QORMathPoint2D(static_cast<double>(x), static_cast<double>(y)));
  ScanScalar<true>(xy, 1, points, ox, oy, nearest);
  return Answer(nearest, x, y);
}

int NearestSegment(double const* xy, int values, double ox, double oy, float& x, float& y, Scan scan) noexcept {
  if (scan == Scan::Automatic) return NearestSegment(xy, values, ox, oy, x, y);
  int const points = values / 2;
  if (points < 2) return 1;
  if (scan != Scan::EarlyExits) return ScanOutOfLine(xy, points, ox, oy, x, y, scan);
  NearestSoFar nearest(QORMathPoint2D(static_cast<double>(x), static_cast<double>(y)));
  ScanScalar<true>(xy, 1, points, ox, oy, nearest);
  return Answer(nearest, x, y);
}

}  // namespace tolvarin_route_search
