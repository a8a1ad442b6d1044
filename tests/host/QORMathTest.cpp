// The host's 2D vector angle: its contract (a signed angle within -pi to pi)
// holds for vectors with infinite or huge components too.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "QORMath.h"
#include "QORTestFixture.h"

namespace {

using QORMathTest = QORHostTest;

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST_F(QORMathTest, AngleToKeepsItsRangeForInfiniteAndHugeComponents) {
  struct Case {
    char const* what;
    QORMathVector2D from, to;
    // Counter-clockwise is positive. From (inf, 0) to (0, 1) a plain dot product contains inf x 0,
    // which is NaN, though the directions are clearly a quarter turn apart. With (1e200, 1e200)
    // the products reach 1e400, beyond the range of a double. Beside an infinite component a
    // finite one carries no weight, so (inf, 5) points along +X.
    double expected;
  } const cases[] = {
      {"finite, a quarter turn", {2.0, 0.0}, {0.0, 3.0}, QORPI / 2.0},
      {"finite, clockwise", {1.0, 1.0}, {1.0, -1.0}, -QORPI / 2.0},
      {"0 x inf: along +X to +Y", {kInf, 0.0}, {0.0, 1.0}, QORPI / 2.0},
      {"to an infinite vector", {1.0, 0.0}, {0.0, -kInf}, -QORPI / 2.0},
      {"an infinite diagonal", {kInf, kInf}, {1.0, 0.0}, -QORPI / 4.0},
      {"an infinite component beside a finite one", {kInf, 5.0}, {0.0, 2.0}, QORPI / 2.0},
      {"both infinite, a quarter turn", {-kInf, 0.0}, {0.0, -kInf}, QORPI / 2.0},
      {"products that overflow", {1e200, 1e200}, {1e200, -1e200}, -QORPI / 2.0},
      {"products that overflow, opposite", {1e300, 3e299}, {-1e300, -3e299}, QORPI},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    double const angle = c.from.GetAngleTo(c.to);
    ASSERT_FALSE(std::isnan(angle));
    EXPECT_GE(angle, -QORPI);
    EXPECT_LE(angle, QORPI);
    // Pi and -pi describe the same half turn and both lie in the range, so either sign is accepted
    // for opposite vectors.
    if (std::fabs(c.expected) == QORPI) {
      EXPECT_NEAR(std::fabs(angle), QORPI, 1e-12);
    } else {
      EXPECT_NEAR(angle, c.expected, 1e-12);
    }
  }
}

TEST_F(QORMathTest, AngleToOfANaNComponentIsNaN) {
  // Infinite components get a meaningful angle, but NaN must come through from either vector, even
  // when the other one is infinite.
  double const nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(QORMathVector2D(nan, 1.0).GetAngleTo({1.0, 0.0})));
  EXPECT_TRUE(std::isnan(QORMathVector2D(kInf, 0.0).GetAngleTo({nan, 0.0})));
}

}  // namespace
