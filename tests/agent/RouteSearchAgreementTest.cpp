// Every scan of the nearest-segment search (scalar with early exits, scalar
// without branches, two-wide SSE2, four-wide AVX, eight-wide AVX-512), the
// agent's own search and
// a literal reading of the rule (the host's line, projection and distance,
// segment by segment) give the same answer, to the bit: on random and
// orthogonal routes, with ties, feet outside every segment, coincident,
// degenerate, infinite and NaN points, view positions that shift and round
// the coordinates, polygons round the pointer whose distances tie or differ
// in the last bit at every magnitude (squares that overflow included),
// coordinates that grow along the route, and lengths around every block and
// group width and the short-route threshold. Boost.Geometry, which measures the distance to the
// closed segment, gives the same segment wherever its nearest point lies strictly inside one.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "BoostNearestSegment.h"
#include "QORIDifRoute.h"
#include "QORMath.h"
#include "QORRFLPLMLinkAgentProbe.h"
#include "QORTestFixture.h"
#include "RouteGenerators.h"
#include "RouteSegmentSearch.h"
#include "qorsim/QORSimScenes.h"
#include "qorsim/QORSimSchematic.h"

namespace {

using tolvarin_bench::MakePointerPositions;
using tolvarin_bench::MakeRoute;
using tolvarin_bench::PointerPosition;
using tolvarin_bench::RouteShape;
using tolvarin_bench::RouteXY;
using tolvarin_route_search::Scan;

// One search's answer: the segment and the point's bits.
struct Answer {
  int segment;
  std::uint32_t xBits;
  std::uint32_t yBits;
  friend bool operator==(Answer const& a, Answer const& b) {
    return a.segment == b.segment && a.xBits == b.xBits && a.yBits == b.yBits;
  }
};

std::uint32_t Bits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

void PrintTo(Answer const& answer, std::ostream* out) {
  *out << "segment " << answer.segment << " at bits (" << std::hex << answer.xBits << ", " << answer.yBits << ")"
       << std::dec;
}

// The rule read word for word; also counts the qualifying segments that tie
// with the one kept, and those whose squared distance has no finite value,
// and tells whether the squared distances alone (the first smallest) would
// have chosen another segment.
Answer LiteralSearch(std::vector<double> const& shifted, PointerPosition at, int& ties, int& overflowing,
                     bool& squaresMislead) {
  float x = at.x;
  float y = at.y;
  QORMathPoint2D const p(static_cast<double>(x), static_cast<double>(y));
  int result = 1;
  bool found = false;
  double smallest = 0.0;
  int bySquares = 0;
  double smallestSquare = 0.0;
  ties = 0;
  overflowing = 0;
  int const points = static_cast<int>(shifted.size() / 2);
  for (int k = 1; k < points; ++k) {
    std::size_t const i = 2 * static_cast<std::size_t>(k - 1);
    QORMathLine2D line;
    if (QORFailed(line.Set({shifted[i], shifted[i + 1]}, {shifted[i + 2], shifted[i + 3]}))) continue;
    double t = 0.0;
    QORMathPoint2D const q = line.Projection(p, t);
    if (!(t >= 0.0 && t <= 1.0)) continue;
    double const ex = q.GetX() - p.GetX();
    double const ey = q.GetY() - p.GetY();
    double const square = ex * ex + ey * ey;
    if (std::isinf(square)) ++overflowing;
    if (bySquares == 0 || square < smallestSquare) {
      bySquares = k;
      smallestSquare = square;
    }
    double const d = p.DistanceTo(q);
    if (found && d == smallest) ++ties;
    if (!found || d < smallest) {
      found = true;
      smallest = d;
      ties = 0;
      x = static_cast<float>(q.GetX());
      y = static_cast<float>(q.GetY());
      result = k;
    }
  }
  squaresMislead = found && bySquares != result;
  return {result, Bits(x), Bits(y)};
}

// A diagram route through `xy` (active sheet), as the host hands it out.
QORIDifRoute_var MakeDifRoute(RouteXY const& xy) {
  QORHandle<QORSimDifRoute> route = QORMake<QORSimDifRoute>();
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) route->points.emplace_back(xy[i], xy[i + 1]);
  return QORIDifRoute_var(route);
}

// The coordinates the search works on: the description's, plus the view
// position.
std::vector<double> Shifted(QORIDifRoute_var const& route) {
  QORRawColldouble coordinates;
  EXPECT_S_OK(QORIDifRouteDescription_var(route)->GetCoordinates(coordinates));
  std::vector<double> shifted(coordinates.begin(), coordinates.end());
  for (std::size_t i = 0; i < shifted.size(); ++i) {
    shifted[i] +=
        static_cast<double>(i % 2 == 0 ? QORSimHost::State().viewPositionX : QORSimHost::State().viewPositionY);
  }
  return shifted;
}

Answer AgentSearch(QORIDifRoute_var const& route, PointerPosition at) {
  float x = at.x;
  float y = at.y;
  int const k = QORRFLPLMLinkAgentProbe::GetIntersectingSegmentOfRoute(route, x, y);
  return {k, Bits(x), Bits(y)};
}

// The scans to check: every one this processor runs.
std::vector<Scan> Scans() {
  std::vector<Scan> scans{Scan::EarlyExits, Scan::Scalar, Scan::Sse2};
  if (tolvarin_route_search::AvxAvailable()) scans.push_back(Scan::Avx);
  if (tolvarin_route_search::Avx512Available()) scans.push_back(Scan::Avx512);
  return scans;
}

char const* NameOf(Scan scan) {
  switch (scan) {
    case Scan::Automatic: return "automatic";
    case Scan::EarlyExits: return "early exits";
    case Scan::Scalar: return "scalar";
    case Scan::Sse2: return "SSE2";
    case Scan::Avx: return "AVX";
    case Scan::Avx512: return "AVX-512";
  }
  return "?";
}

// One scan on the description's coordinates and the view position, as the
// agent feeds its search. A lone value follows the last pair: it must be
// ignored.
Answer ScanSearch(QORIDifRoute_var const& route, PointerPosition at, Scan scan) {
  QORRawColldouble coordinates;
  EXPECT_S_OK(QORIDifRouteDescription_var(route)->GetCoordinates(coordinates));
  std::vector<double> values(coordinates.begin(), coordinates.end());
  values.push_back(0.5);
  float x = at.x;
  float y = at.y;
  int const k = tolvarin_route_search::NearestSegment(
      values.data(), static_cast<int>(values.size()), static_cast<double>(QORSimHost::State().viewPositionX),
      static_cast<double>(QORSimHost::State().viewPositionY), x, y, scan);
  return {k, Bits(x), Bits(y)};
}

class RouteSearchAgreementTest : public QORHostTest {
 protected:
  // Every scan, the agent and the literal rule on every position; counts the
  // positions that had a tie for the nearest segment, those that had no
  // qualifying segment and those where several qualifying segments had an
  // infinite squared distance.
  void ExpectAllAgree(RouteXY const& xy, std::vector<PointerPosition> const& positions) {
    QORIDifRoute_var const route = MakeDifRoute(xy);
    std::vector<double> const shifted = Shifted(route);
    for (PointerPosition const& at : positions) {
      int ties = 0;
      int overflowing = 0;
      bool squaresMislead = false;
      Answer const literal = LiteralSearch(shifted, at, ties, overflowing, squaresMislead);
      ASSERT_EQ(AgentSearch(route, at), literal) << "agent at (" << at.x << ", " << at.y << ")";
      for (Scan const scan : Scans()) {
        ASSERT_EQ(ScanSearch(route, at, scan), literal) << NameOf(scan) << " at (" << at.x << ", " << at.y << ")";
      }
      ++searched;
      if (ties > 0) ++withTies;
      if (overflowing > 1) ++withOverflows;
      if (squaresMislead) ++misledBySquares;
      if (literal.segment == 1 && literal.xBits == Bits(at.x) && literal.yBits == Bits(at.y)) ++withoutFoot;
    }
  }

  int searched = 0;
  int withTies = 0;
  int withoutFoot = 0;
  int withOverflows = 0;
  int misledBySquares = 0;
};

struct WorkedCase {
  char const* what;
  RouteXY route;
  PointerPosition at;
  int segment;
  float x;
  float y;
};

void PrintTo(WorkedCase const& c, std::ostream* out) { *out << c.what; }

class RouteSearchWorkedCaseTest : public QORHostTestWithParam<WorkedCase> {};

TEST_P(RouteSearchWorkedCaseTest, EveryScanAndTheAgentGiveTheExpectedAnswer) {
  WorkedCase const& c = GetParam();
  QORIDifRoute_var const route = MakeDifRoute(c.route);
  Answer const expected{c.segment, Bits(c.x), Bits(c.y)};
  EXPECT_EQ(AgentSearch(route, c.at), expected);
  for (Scan const scan : Scans()) EXPECT_EQ(ScanSearch(route, c.at, scan), expected) << NameOf(scan);
}

double const kJustBelowOne = 1.0 - 0x1p-52;
double const kFarOut = 1e300;  // a segment this long has no finite squared length

INSTANTIATE_TEST_SUITE_P(
    Cases, RouteSearchWorkedCaseTest,
    ::testing::Values(WorkedCase{"foot inside", {0, 0, 10, 0, 10, 10}, {5, 2}, 1, 5, 0},
                      WorkedCase{"second segment", {0, 0, 10, 0, 10, 10}, {12, 5}, 2, 10, 5},
                      WorkedCase{"tie keeps the earlier", {0, 0, 10, 0, 10, 10}, {7, 3}, 1, 7, 0},
                      WorkedCase{"no foot on any segment", {0, 0, 10, 0, 10, 10}, {11, -1}, 1, 11, -1},
                      WorkedCase{"foot on an end counts", {0, 0, 10, 0}, {10, 4}, 1, 10, 0},
                      WorkedCase{"coincident points are skipped and counted", {0, 0, 0, 0, 10, 0}, {5, 2}, 2, 5, 0},
                      WorkedCase{"no line through an endless segment", {0, 0, kFarOut, 0}, {0, -1}, 1, 0, -1},
                      WorkedCase{"one point, no segment", {3, 4}, {0, 0}, 1, 0, 0},
                      // A later segment nearer by the last bit wins; an equally near one
                      // does not. Between them lie segments that do not qualify.
                      WorkedCase{"nearer by one bit wins",
                                 {0, 1, 1, 1, 100, 50, 100, -kJustBelowOne, -100, -kJustBelowOne},
                                 {0.5f, 0},
                                 4,
                                 0.5f,
                                 static_cast<float>(-kJustBelowOne)},
                      WorkedCase{
                          "equally near loses", {0, 1, 1, 1, 100, 50, 100, -1, -100, -1}, {0.5f, 0}, 1, 0.5f, 1}),
    [](::testing::TestParamInfo<WorkedCase> const& param) {
      std::string name = param.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// Route lengths in points: around both block widths (2 and 4 segments),
// around the short-route and the wide-route thresholds, where the agent
// changes scans, and around one and two of the AVX scan's groups (32
// segments, 33 points).
std::vector<std::size_t> Lengths() {
  std::vector<std::size_t> lengths{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 32, 33, 34, 37, 64, 65, 66, 69, 1000};
  auto const threshold = static_cast<std::size_t>(tolvarin_route_search::kShortRoute);
  for (std::size_t n = threshold - 1; n <= threshold + 5; ++n) lengths.push_back(n);
  auto const wide = static_cast<std::size_t>(tolvarin_route_search::kWideRoute);
  for (std::size_t n = wide - 1; n <= wide + 2; ++n) lengths.push_back(n);
  return lengths;
}

double const kQuietNaN = std::numeric_limits<double>::quiet_NaN();
double const kInfinity = std::numeric_limits<double>::infinity();

RouteXY Random(std::size_t points, std::uint64_t seed) { return MakeRoute(RouteShape::Random, points, seed); }
RouteXY Orthogonal(std::size_t points, std::uint64_t seed) { return MakeRoute(RouteShape::Orthogonal, points, seed); }

// Every third point repeats the one before (a segment without a line), and
// one point lies too far out for a finite squared length.
RouteXY Repeated(std::size_t points, std::uint64_t seed) {
  RouteXY xy = Random(points, seed);
  for (std::size_t i = 2; i < points; i += 3) {
    xy[2 * i] = xy[2 * i - 2];
    xy[2 * i + 1] = xy[2 * i - 1];
  }
  if (points > 5) xy[2 * (points / 2)] = 1e300;
  return xy;
}

// Infinite and NaN coordinates, at every place within a block of four.
RouteXY NotFinite(std::size_t points, std::uint64_t seed) {
  RouteXY xy = Random(points, seed);
  double const specials[] = {kInfinity, kQuietNaN, -kInfinity, kQuietNaN};
  for (std::size_t i = 1; i < points; i += 5) xy[2 * i + i % 2] = specials[i % 4];
  return xy;
}

RouteXY Scaled(std::size_t points, std::uint64_t seed, double scale) {
  RouteXY xy = Random(points, seed);
  for (double& value : xy) value = (value - 500.0) * scale;
  return xy;
}
// Squared distances below the guard's range, down to subnormals and 0.
RouteXY Tiny(std::size_t points, std::uint64_t seed) { return Scaled(points, seed, 1e-162); }
// Squared lengths beyond the largest double for some segments, not others.
RouteXY Huge(std::size_t points, std::uint64_t seed) { return Scaled(points, seed, 3e150); }
// A random route 1e154 across, moved out by `offset`.
RouteXY FarOut(std::size_t points, std::uint64_t seed, double offset) {
  RouteXY xy = Scaled(points, seed, 1e151);
  for (double& value : xy) value += offset;
  return xy;
}
// Every point farther out than the one before (eight of them double the
// distance), so that the scale the AVX scan's bounds allow for grows along
// the route, from group to group.
RouteXY Growing(std::size_t points, std::uint64_t seed) {
  RouteXY xy = Random(points, seed);
  for (std::size_t i = 0; i < xy.size(); ++i) xy[i] = (xy[i] - 500.0) * std::exp2(static_cast<double>(i >> 1U) / 8.0);
  return xy;
}
// Coordinates around 1e154: the squared distances from near the origin to the
// farther feet pass the largest double and are infinite, those to the nearer
// ones are not, while every distance itself stays finite.
RouteXY Overflowing(std::size_t points, std::uint64_t seed) { return FarOut(points, seed, 1e154); }
// Around 1.9e154 every squared distance from near the origin is infinite: the
// distances alone tell the segments apart.
RouteXY OnlyOverflowing(std::size_t points, std::uint64_t seed) { return FarOut(points, seed, 1.9e154); }

// A polygon round the pointer at (kAroundX, kAroundY) (or the origin, where
// the distances are too small to keep it): every segment touches the circle
// of `radius`, so every foot lies on its segment and every distance equals
// the radius up to rounding, where squared distances and distances order the
// segments differently and ties abound. The radii span every magnitude: below
// the squares' guard, ordinary, huge, where some squares overflow and others
// do not, and where every square does.
constexpr float kAroundX = 0.375f;
constexpr float kAroundY = -0.625f;
double const kRadii[] = {1e-150, 0.7310585786300049, 3.9e150, 0x1p512, 1.6e154, 0.0123};
// The last radius round a pointer far out, where the feet's rounding (of
// their coordinates, not of their distances) decides.
constexpr int kFarOutRadius = 5;
constexpr float kFarOutX = 12582917.0f;
constexpr float kFarOutY = -3355443.0f;

template <int kRadius>
RouteXY RoundThePointer(std::size_t points, std::uint64_t seed) {
  double const radius = kRadii[kRadius];
  bool const tiny = radius < 1e-100;
  bool const farOut = kRadius == kFarOutRadius;
  double const cx = tiny ? 0.0 : static_cast<double>(farOut ? kFarOutX : kAroundX);
  double const cy = tiny ? 0.0 : static_cast<double>(farOut ? kFarOutY : kAroundY);
  double const sides = points > 3 ? static_cast<double>(points - 1) : 3.0;
  double const pi = std::acos(-1.0);
  double const corner = radius / std::cos(pi / sides);
  double const start = static_cast<double>(seed % 97) * 0.0647;
  RouteXY xy;
  for (std::size_t i = 0; i < points; ++i) {
    double const angle = start + 2.0 * pi * static_cast<double>(i) / sides;
    xy.push_back(cx + corner * std::cos(angle));
    xy.push_back(cy + corner * std::sin(angle));
  }
  return xy;
}

// After a group's worth of points in the square, segments from (-1e17,
// -1e17) to (1e17, 1e17) that pass the pointer within the rounding of their
// feet (about 16, across the segments as much as along them):
// their ends, not the pointer, set the scale the AVX scan's bounds must
// allow for, and it grows along the route.
RouteXY LongSegmentsPastThePointer(std::size_t points, std::uint64_t seed) {
  std::size_t const near = points < 66 ? points / 2 : 33;
  RouteXY xy = Random(points, seed);
  for (std::size_t i = near; i < points; ++i) {
    xy[2 * i] = i % 2 == 0 ? -1e17 : 1e17;
    xy[2 * i + 1] = xy[2 * i] + (xy[2 * i + 1] - 500.0) * 0.08;
  }
  return xy;
}

// Positions among those long segments, near the origin.
std::vector<PointerPosition> AmongTheLongSegments(std::size_t points) {
  std::vector<PointerPosition> positions = MakePointerPositions(48, 700 + points);
  for (PointerPosition& at : positions) {
    at.x = (at.x - 500.0f) * 0.1f;
    at.y = (at.y - 500.0f) * 0.08f;
  }
  return positions;
}

// The far-out polygon after a group's worth of points near the origin: the
// scale the AVX scan's bounds allow for must grow with the coordinates.
RouteXY RoundThePointerAfterPointsNearTheOrigin(std::size_t points, std::uint64_t seed) {
  std::size_t const near = points < 66 ? points / 2 : 33;
  RouteXY xy = Scaled(near, seed, 1e-3);
  RouteXY const polygon = RoundThePointer<kFarOutRadius>(points - near, seed);
  xy.insert(xy.end(), polygon.begin(), polygon.end());
  return xy;
}

template <int kRadius>
std::vector<PointerPosition> AtTheCentre(std::size_t) {
  if (kRadii[kRadius] < 1e-100) return {{0.0f, 0.0f}};
  if (kRadius == kFarOutRadius) return {{kFarOutX, kFarOutY}};
  return {{kAroundX, kAroundY}};
}

std::vector<PointerPosition> Spread(std::size_t points) {
  std::vector<PointerPosition> positions = MakePointerPositions(40, 900 + points);
  auto const nan = std::numeric_limits<float>::quiet_NaN();
  auto const inf = std::numeric_limits<float>::infinity();
  positions.insert(positions.end(), {{nan, 300.0f}, {inf, 5.0f}, {20.0f, -inf}});
  return positions;
}

// Positions on a 5-unit lattice around the start of the orthogonal routes, a
// 10-unit grid: many lie at equal distances from several segments.
std::vector<PointerPosition> Lattice(std::size_t) {
  std::vector<PointerPosition> lattice;
  for (int i = 0; i < 24; ++i) {
    for (int j = 0; j < 24; ++j) lattice.push_back({static_cast<float>(440 + 5 * i), static_cast<float>(440 + 5 * j)});
  }
  return lattice;
}

std::vector<PointerPosition> NearTheOrigin(std::size_t) {
  return {{0.0f, 0.0f}, {-0.0f, 0.0f}, {1e-45f, 0.0f}, {0.0f, -3e-39f}, {2.5e-38f, 1e-30f}, {1e20f, 1e30f}};
}

// The float next to `at` on each side, and `at`: positions around a view
// position so large that adding it rounds the route's coordinates.
std::vector<PointerPosition> AroundTheView(std::size_t) {
  float const at = 1.2e16f;
  float const around[] = {std::nextafter(at, 0.0f), at, std::nextafter(at, 3e38f)};
  std::vector<PointerPosition> positions;
  for (float const px : around) {
    for (float const py : around) positions.push_back({px, py});
  }
  return positions;
}

struct RouteFamily {
  char const* what;
  RouteXY (*route)(std::size_t points, std::uint64_t seed);
  std::vector<PointerPosition> (*positions)(std::size_t points);
  float viewX;
  float viewY;
  int minimumTies;  // positions with a tie that the family must produce
  // positions where several qualifying segments' squared distances overflow
  int minimumOverflows = 0;
  // positions where the squared distances alone would choose another segment
  int minimumMisled = 0;
};

void PrintTo(RouteFamily const& family, std::ostream* out) { *out << family.what; }

class RouteSearchFamilyTest : public RouteSearchAgreementTest, public ::testing::WithParamInterface<RouteFamily> {};

TEST_P(RouteSearchFamilyTest, EveryScanAgreesWithTheRuleToTheBitAtEveryLength) {
  RouteFamily const& family = GetParam();
  Host().viewPositionX = family.viewX;
  Host().viewPositionY = family.viewY;
  for (std::size_t const points : Lengths()) {
    SCOPED_TRACE(::testing::Message() << points << " points");
    ExpectAllAgree(family.route(points, 100 + points), family.positions(points));
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(withoutFoot, 0) << "positions whose foot lies outside every segment";
  EXPECT_GE(withTies, family.minimumTies) << "positions with a tie for the nearest segment";
  EXPECT_GE(withOverflows, family.minimumOverflows) << "positions with several overflowing squared distances";
  EXPECT_GE(misledBySquares, family.minimumMisled) << "positions where the squares alone choose another segment";
}

INSTANTIATE_TEST_SUITE_P(
    Families, RouteSearchFamilyTest,
    ::testing::Values(
        RouteFamily{"random", Random, Spread, 0.0f, 0.0f, 0},
        RouteFamily{"orthogonal_with_ties", Orthogonal, Lattice, 0.0f, 0.0f, 300},
        RouteFamily{"view_position", Random, Spread, 12.375f, -7.1f, 0},
        RouteFamily{"view_position_that_rounds", Orthogonal, AroundTheView, 1.2e16f, 1.2e16f, 0},
        RouteFamily{"repeated_and_degenerate_points", Repeated, Spread, -3.5f, 250.25f, 0},
        RouteFamily{"infinite_and_NaN_points", NotFinite, Spread, 0.0f, 0.0f, 0},
        RouteFamily{"tiny_distances", Tiny, NearTheOrigin, 0.0f, 0.0f, 0},
        RouteFamily{"huge_lengths", Huge, NearTheOrigin, 0.0f, 0.0f, 0},
        RouteFamily{"growing_along_the_route", Growing, Spread, 0.0f, 0.0f, 0},
        RouteFamily{"overflowing_squared_distances", Overflowing, NearTheOrigin, 0.0f, 0.0f, 0, 40},
        RouteFamily{"only_infinite_squared_distances", OnlyOverflowing, NearTheOrigin, 0.0f, 0.0f, 0, 30},
        RouteFamily{"round_the_pointer_tiny", RoundThePointer<0>, AtTheCentre<0>, 0.0f, 0.0f, 5, 0, 4},
        RouteFamily{"round_the_pointer", RoundThePointer<1>, AtTheCentre<1>, 0.0f, 0.0f, 5, 0, 4},
        RouteFamily{"round_the_pointer_huge", RoundThePointer<2>, AtTheCentre<2>, 0.0f, 0.0f, 5, 0, 5},
        RouteFamily{"round_the_pointer_where_squares_overflow", RoundThePointer<3>, AtTheCentre<3>, 0.0f, 0.0f, 5, 8,
                    3},
        RouteFamily{"round_the_pointer_far_out", RoundThePointer<5>, AtTheCentre<5>, 0.0f, 0.0f, 4, 0, 0},
        RouteFamily{"long_segments_past_the_pointer", LongSegmentsPastThePointer, AmongTheLongSegments, 0.0f, 0.0f, 0},
        RouteFamily{"round_the_pointer_far_out_after_points_near_the_origin", RoundThePointerAfterPointsNearTheOrigin,
                    AtTheCentre<kFarOutRadius>, 0.0f, 0.0f, 4, 0, 0},
        RouteFamily{"round_the_pointer_all_squares_infinite", RoundThePointer<4>, AtTheCentre<4>, 0.0f, 0.0f, 5, 8, 4}),
    [](::testing::TestParamInfo<RouteFamily> const& param) { return std::string(param.param.what); });

// A segment's end as computed, a + (b - a), can lie past b: from x = -0.5
// to 2^53 - 1 the difference rounds to 2^53, and so does the end. The
// pointer at 2^53 then has its foot there, at distance 0, outside the box
// of the route's points by 1. A scan that skipped what lies outside that box
// by more than the best distance so far (0.5, an earlier segment) would miss
// it: the AVX scan's group boxes are widened for this.
TEST_F(RouteSearchAgreementTest, AFootPastItsSegmentsLastPointStillCounts) {
  double const far = 0x1p53;  // the pointer's X, a float
  RouteXY xy{far - 16.0, 0.5, far + 16.0, 0.5};
  for (int k = 3; k < 40; ++k) xy.insert(xy.end(), {static_cast<double>(k), 1e6});
  xy.insert(xy.end(), {-0.5, 0.0, far - 1.0, 0.0});  // segment 40
  for (int k = 42; k <= 66; ++k) xy.insert(xy.end(), {static_cast<double>(k), -1e6});
  PointerPosition const at{static_cast<float>(far), 0.0f};
  ExpectAllAgree(xy, {at});
  int ties = 0;
  int overflowing = 0;
  bool squaresMislead = false;
  QORIDifRoute_var const route = MakeDifRoute(xy);
  EXPECT_EQ(LiteralSearch(Shifted(route), at, ties, overflowing, squaresMislead),
            (Answer{40, Bits(static_cast<float>(far)), Bits(0.0f)}));
}

// A view position of 2^53 + 2^51 rounds the shifted coordinates to even
// integers: X = 0.9 as stored shifts onto the pointer's X. So the third
// segment's foot (at parameter 0, an end) lies on it and it is the nearest,
// and the first one's lies on its end too, while on the stored points the
// pointer's feet lie 0.9 beyond both. A scan that ruled segments out by
// their stored points' parameter without allowing for the shift's rounding
// would miss both.
TEST_F(RouteSearchAgreementTest, AFootThatTheViewPositionsRoundingMovesOntoItsSegmentCounts) {
  double const view = 0x1.4p53;
  std::vector<double> const stored{5000.0, 9000.0, 0.9, 9000.0, 0.9, 5.0, 20.0, 5.0, 20.0, 3000.0};
  std::vector<double> shifted = stored;
  for (double& value : shifted) value += view;
  PointerPosition const at{static_cast<float>(view), static_cast<float>(view)};
  int ties = 0;
  int overflowing = 0;
  bool squaresMislead = false;
  Answer const literal = LiteralSearch(shifted, at, ties, overflowing, squaresMislead);
  ASSERT_EQ(literal.segment, 3);
  std::vector<Scan> scans = Scans();
  scans.push_back(Scan::Automatic);
  for (Scan const scan : scans) {
    float x = at.x;
    float y = at.y;
    int const k =
        tolvarin_route_search::NearestSegment(stored.data(), static_cast<int>(stored.size()), view, view, x, y, scan);
    EXPECT_EQ((Answer{k, Bits(x), Bits(y)}), literal) << NameOf(scan);
  }
}

TEST_F(RouteSearchAgreementTest, BoostFindsTheSameSegmentWhereItsNearestPointIsInside) {
  int checked = 0;
  int positions = 0;
  for (std::size_t const points :
       {std::size_t{2}, std::size_t{3}, std::size_t{10}, std::size_t{100}, std::size_t{1000}}) {
    RouteXY const xy = MakeRoute(RouteShape::Random, points, 400 + points);
    QORIDifRoute_var const route = MakeDifRoute(xy);
    std::vector<double> const shifted = Shifted(route);
    std::vector<tolvarin_bench::BoostPoint> polyline;
    for (std::size_t i = 0; i + 1 < shifted.size(); i += 2) polyline.emplace_back(shifted[i], shifted[i + 1]);
    for (PointerPosition const& at : MakePointerPositions(400, 401 + points)) {
      ++positions;
      tolvarin_bench::BoostPoint const p(at.x, at.y);
      int const k = tolvarin_bench::BoostNearestSegment(polyline, p).segment;
      if (!tolvarin_bench::BoostNearestPointIsInside(polyline, p, k)) continue;
      ++checked;
      ASSERT_EQ(AgentSearch(route, at).segment, k) << "at (" << at.x << ", " << at.y << ")";
    }
  }
  EXPECT_GT(checked, positions / 4) << "positions where Boost's nearest point lies inside a segment";
}

}  // namespace
