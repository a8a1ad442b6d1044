// Link-end directions: the direction of an orientation vector and the
// opposite of a direction.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LinkEndDirection.h"
#include "QORTestFixture.h"

namespace {

// atan2 of a NaN is NaN, which fails every ordered comparison, so a rule built from angle ranges
// must refuse it and not let it drop into a last default.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint32_t kNoDirection = 0xFFFFu;  // what a rule with no result must leave in place

struct OrientationCase {
  char const* name;
  double x, y;
  std::uint32_t expected;  // kNoDirection: no direction
};

using LinkEndDirectionsTest = QORHostTest;

TEST_F(LinkEndDirectionsTest, OrientationGivesItsDirectionByAngleWithTheDiagonalsHorizontal) {
  // The diagonal cases below sit exactly on the host's constants.
  ASSERT_EQ(std::atan2(1.0, 1.0), QORPIBY4);
  // Compared bit for bit: one rounding step of difference would put the diagonals beside the bound
  // instead of on it. The negative diagonals need no check of their own, as atan2 only changes
  // sign with y.
  ASSERT_EQ(std::atan2(1.0, -1.0), QOR3PIBY4);
  // The sign of a zero y matters: atan2(0.0, -1.0) is pi but atan2(-0.0, -1.0) is -pi, and both
  // ends of the range must give left.
  OrientationCase const cases[] = {
      {"angle 0", 1.0, 0.0, DirectionRight},
      {"angle pi/2", 0.0, 1.0, DirectionUp},
      {"angle pi", -1.0, 0.0, DirectionLeft},
      {"angle -pi", -1.0, -0.0, DirectionLeft},
      {"angle -pi/2", 0.0, -1.0, DirectionDown},
      {"exactly pi/4", 1.0, 1.0, DirectionRight},
      {"exactly -pi/4", 1.0, -1.0, DirectionRight},
      {"exactly 3pi/4", -1.0, 1.0, DirectionLeft},
      {"exactly -3pi/4", -1.0, -1.0, DirectionLeft},
      {"just above pi/4", 1.0, 1.000001, DirectionUp},
      {"just below 3pi/4", -1.0, 1.000001, DirectionUp},
      {"just below -pi/4", 1.0, -1.000001, DirectionDown},
      {"just above -3pi/4", -1.0, -1.000001, DirectionDown},
      {"zero vector: angle 0", 0.0, 0.0, DirectionRight},
      {"not a number", kNaN, 0.0, kNoDirection},
      {"not a number in y", 1.0, kNaN, kNoDirection},
  };
  for (OrientationCase const& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded afresh for each case, so a refused vector shows an untouched output and not the
    // previous case's answer.
    std::uint32_t direction = kNoDirection;
    bool const found = GetDirectionFromOrientation(c.x, c.y, direction);
    EXPECT_EQ(found, c.expected != kNoDirection);
    EXPECT_EQ(direction, c.expected);
  }
}

TEST_F(LinkEndDirectionsTest, OppositeSwapsTheAxisDirectionsAndNothingElse) {
  std::uint32_t const cases[][2] = {
      {DirectionRight, DirectionLeft},     {DirectionLeft, DirectionRight},
      {DirectionDown, DirectionUp},        {DirectionUp, DirectionDown},
      {DirectionFree, kNoDirection},       {DirectionNone, kNoDirection},
      {DirectionUnresolved, kNoDirection}, {7, kNoDirection},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c[0]);
    std::uint32_t opposite = kNoDirection;
    // For 7 the expected value is the seed itself, so the call must return false and write
    // nothing.
    EXPECT_EQ(GetOppositeDirection(c[0], opposite), c[1] != kNoDirection);
    EXPECT_EQ(opposite, c[1]);
  }
}

}  // namespace
