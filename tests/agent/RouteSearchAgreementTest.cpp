// The agent's nearest-segment search, the benchmarks' fast plain loop and a
// literal reading of the rule (the host's line, projection and distance,
// segment by segment) give the same answer, to the bit, on random and
// orthogonal routes: ties, feet outside every segment, degenerate segments
// and view positions included. Boost.Geometry, which measures the distance to
// the closed segment, gives the same segment wherever its nearest point lies
// strictly inside one.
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

#include "../../bench/BoostNearestSegment.h"
#include "../../bench/NearestSegment.h"
#include "../../bench/RouteGenerators.h"
#include "QORIDifRoute.h"
#include "QORMath.h"
#include "QORRFLPLMLinkAgentProbe.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimSchematic.h"

namespace {

using tolvarin_bench::MakePointerPositions;
using tolvarin_bench::MakeRoute;
using tolvarin_bench::PointerPosition;
using tolvarin_bench::RouteShape;
using tolvarin_bench::RouteXY;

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
// with the one kept.
Answer LiteralSearch(std::vector<double> const& shifted, PointerPosition at, int& ties) {
  float x = at.x;
  float y = at.y;
  QORMathPoint2D const p(static_cast<double>(x), static_cast<double>(y));
  int result = 1;
  bool found = false;
  double smallest = 0.0;
  ties = 0;
  int const points = static_cast<int>(shifted.size() / 2);
  for (int k = 1; k < points; ++k) {
    std::size_t const i = 2 * static_cast<std::size_t>(k - 1);
    QORMathLine2D line;
    if (QORFailed(line.Set({shifted[i], shifted[i + 1]}, {shifted[i + 2], shifted[i + 3]}))) continue;
    double t = 0.0;
    QORMathPoint2D const q = line.Projection(p, t);
    if (!(t >= 0.0 && t <= 1.0)) continue;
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
  return {result, Bits(x), Bits(y)};
}

// A diagram route through `xy` (active sheet), as the host hands it out.
QORIDifRoute_var MakeDifRoute(RouteXY const& xy) {
  QORHandle<QORSimDifRoute> route = QORAdopt(new QORSimDifRoute);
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

Answer PlainSearch(QORIDifRoute_var const& route, PointerPosition at) {
  QORRawColldouble coordinates;
  EXPECT_S_OK(QORIDifRouteDescription_var(route)->GetCoordinates(coordinates));
  float x = at.x;
  float y = at.y;
  int const k =
      tolvarin_bench::NearestSegmentOfPolyline(coordinates.begin(), static_cast<std::size_t>(coordinates.Size()),
                                               static_cast<double>(QORSimHost::State().viewPositionX),
                                               static_cast<double>(QORSimHost::State().viewPositionY), x, y);
  return {k, Bits(x), Bits(y)};
}

class RouteSearchAgreementTest : public QORHostTest {
 protected:
  // Agent, plain loop and literal rule on every position; returns how many
  // positions had a tie for the nearest segment and how many had no
  // qualifying segment.
  void ExpectAllAgree(RouteXY const& xy, std::vector<PointerPosition> const& positions, int& withTies,
                      int& withoutFoot) {
    QORIDifRoute_var const route = MakeDifRoute(xy);
    std::vector<double> const shifted = Shifted(route);
    for (PointerPosition const& at : positions) {
      int ties = 0;
      Answer const literal = LiteralSearch(shifted, at, ties);
      ASSERT_EQ(AgentSearch(route, at), literal) << "at (" << at.x << ", " << at.y << ")";
      ASSERT_EQ(PlainSearch(route, at), literal) << "at (" << at.x << ", " << at.y << ")";
      if (ties > 0) ++withTies;
      if (literal.segment == 1 && literal.xBits == Bits(at.x) && literal.yBits == Bits(at.y)) ++withoutFoot;
    }
  }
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

TEST_P(RouteSearchWorkedCaseTest, PlainLoopAndAgentGiveTheExpectedAnswer) {
  WorkedCase const& c = GetParam();
  QORIDifRoute_var const route = MakeDifRoute(c.route);
  Answer const expected{c.segment, Bits(c.x), Bits(c.y)};
  EXPECT_EQ(PlainSearch(route, c.at), expected);
  EXPECT_EQ(AgentSearch(route, c.at), expected);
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

TEST_F(RouteSearchAgreementTest, RandomRoutesAgreeToTheBit) {
  int withTies = 0;
  int withoutFoot = 0;
  for (std::size_t const points : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                   std::size_t{64}, std::size_t{1000}}) {
    ExpectAllAgree(MakeRoute(RouteShape::Random, points, 100 + points), MakePointerPositions(300, points), withTies,
                   withoutFoot);
  }
  EXPECT_GT(withoutFoot, 0) << "positions whose foot lies outside every segment";
}

TEST_F(RouteSearchAgreementTest, OrthogonalRoutesWithTiesAgreeToTheBit) {
  // Positions on a 5-unit lattice over a route on a 10-unit grid: many are at
  // equal distances from several segments.
  std::vector<PointerPosition> lattice;
  for (int i = 0; i < 40; ++i) {
    for (int j = 0; j < 40; ++j) lattice.push_back({static_cast<float>(300 + 5 * i), static_cast<float>(300 + 5 * j)});
  }
  int withTies = 0;
  int withoutFoot = 0;
  for (std::size_t const points : {std::size_t{2}, std::size_t{5}, std::size_t{50}, std::size_t{500}}) {
    ExpectAllAgree(MakeRoute(RouteShape::Orthogonal, points, 200 + points), lattice, withTies, withoutFoot);
  }
  EXPECT_GT(withTies, 100) << "positions with a tie for the nearest segment";
  EXPECT_GT(withoutFoot, 0) << "positions whose foot lies outside every segment";
}

TEST_F(RouteSearchAgreementTest, ViewPositionAndDegenerateSegmentsAgreeToTheBit) {
  Host().viewPositionX = 12.375f;
  Host().viewPositionY = -7.1f;
  RouteXY xy = MakeRoute(RouteShape::Random, 200, 300);
  // Coincident points and a point too far out for a line: skipped, counted.
  xy.insert(xy.begin() + 20, {xy[18], xy[19]});
  xy.insert(xy.begin() + 60, {1e300, -1e300});
  xy.insert(xy.begin() + 90, {std::numeric_limits<double>::infinity(), 5.0});
  int withTies = 0;
  int withoutFoot = 0;
  ExpectAllAgree(xy, MakePointerPositions(500, 301), withTies, withoutFoot);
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
      ASSERT_EQ(PlainSearch(route, at).segment, k) << "at (" << at.x << ", " << at.y << ")";
    }
  }
  EXPECT_GT(checked, positions / 4) << "positions where Boost's nearest point lies inside a segment";
}

}  // namespace
