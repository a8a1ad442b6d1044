// The simulated schematic view tools: sheet/view conversions, the projection
// on a route angle, and the nearest grid point on a line.
#include <gtest/gtest.h>

#include "QORSchematic2DGraphTools.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"

namespace {

using GraphToolsViewsTest = QORHostTest;

// Compares coordinate by coordinate with a margin of 1e-9, because a projection on an oblique
// heading need not come out bit-exact. The tests that compare points with EXPECT_EQ use inputs
// whose results are exact.
void ExpectNear(QORMathPoint2D const& actual, QORMathPoint2D const& expected) {
  EXPECT_NEAR(actual.GetX(), expected.GetX(), 1e-9);
  EXPECT_NEAR(actual.GetY(), expected.GetY(), 1e-9);
}

TEST_F(GraphToolsViewsTest, ConversionsApplyTheSheetToViewTransformBothWays) {
  // The values are x scale, y scale, x offset and y offset: 1 * 2 + 10 = 12 and 3 * 4 - 20 = -8.
  // Both scales and both offsets differ, so that swapped axes would show.
  Host().sheetToView = {2.0, 4.0, 10.0, -20.0};
  QORMathPoint2D point(1.0, 3.0);
  EXPECT_S_OK(QORSchematic2DGraphTools::ConvertCoordinatesFromActiveSheetToActiveView(&point));
  EXPECT_EQ(point, QORMathPoint2D(12.0, -8.0));
  // Converts the result of the first call in place, so this checks the inverse: (12 - 10) / 2 = 1
  // and (-8 + 20) / 4 = 3.
  EXPECT_S_OK(QORSchematic2DGraphTools::ConvertCoordinatesFromActiveViewToActiveSheet(&point));
  EXPECT_EQ(point, QORMathPoint2D(1.0, 3.0));
  EXPECT_STATUS(QORSchematic2DGraphTools::ConvertCoordinatesFromActiveSheetToActiveView(nullptr), E_INVALIDARG);
  EXPECT_STATUS(QORSchematic2DGraphTools::ConvertCoordinatesFromActiveViewToActiveSheet(nullptr), E_INVALIDARG);
}

TEST_F(GraphToolsViewsTest, AFailingConversionLeavesThePoint) {
  // This transform would move (1, 3) to (2, 6), so a conversion that took place despite the fault
  // would show.
  Host().sheetToView = {2.0, 2.0, 0.0, 0.0};
  QORSimFaults::FailCallWithoutWriting("ConvertCoordinatesFromActiveSheetToActiveView", 1);
  QORMathPoint2D point(1.0, 3.0);
  EXPECT_E_FAIL(QORSchematic2DGraphTools::ConvertCoordinatesFromActiveSheetToActiveView(&point));
  EXPECT_EQ(point, QORMathPoint2D(1.0, 3.0));
}

struct ProjectionCase {
  char const* name;
  int angle;
  QORMathPoint2D point;
  QORMathPoint2D expected;
};

TEST_F(GraphToolsViewsTest, ProjectPointOnAngleProjectsOnTheNearestMultipleOfTheAngle) {
  ProjectionCase const cases[] = {
      {"near the axis", 45, {10.0, 2.0}, {10.0, 1.0}},
      {"near the diagonal", 45, {10.0, 8.0}, {9.0, 9.0}},
      {"right angle, downwards", 90, {2.0, -9.0}, {1.0, -9.0}},
      {"behind the ray: the previous point", 360, {-4.0, 1.0}, {1.0, 1.0}},
      {"on the previous point", 30, {1.0, 1.0}, {1.0, 1.0}},
  };
  for (ProjectionCase const& c : cases) {
    SCOPED_TRACE(c.name);
    // The service overwrites its last argument, so each case works on a copy.
    QORMathPoint2D point = c.point;
    EXPECT_S_OK(QORSchematic2DGraphTools::ProjectPointOnAngle({1.0, 1.0}, c.angle, point));
    ExpectNear(point, c.expected);
  }
}

// A host projects for any angle: 0 puts no step on the heading, a negative
// angle steps as its opposite, so that a caller's own guard decides.
TEST_F(GraphToolsViewsTest, ProjectPointOnAngleProjectsForAnAngleNotAboveZero) {
  // With angle 0 the heading runs through the point itself, so projecting (5, 6) gives it back.
  ProjectionCase const cases[] = {
      {"no angle: the point itself", 0, {5.0, 6.0}, {5.0, 6.0}},
      {"-45 as 45, near the axis", -45, {10.0, 2.0}, {10.0, 1.0}},
      {"-90 as 90, downwards", -90, {2.0, -9.0}, {1.0, -9.0}},
  };
  for (ProjectionCase const& c : cases) {
    SCOPED_TRACE(c.name);
    QORMathPoint2D point = c.point;
    EXPECT_S_OK(QORSchematic2DGraphTools::ProjectPointOnAngle({1.0, 1.0}, c.angle, point));
    ExpectNear(point, c.expected);
  }
}

// The steep line passes (4, 16). The nearest grid lines there are x = 0, met 16.5 away at the
// origin, and y = 20, met 4.1 away at (5, 20), so the second crossing wins.
TEST_F(GraphToolsViewsTest, NearestGridPointOnALineIsWhereTheLineCrossesTheNearestGridLine) {
  Host().gridPitch = 10.0f;
  QORMathLine2D diagonal;
  ASSERT_EQ(diagonal.Set({0.0, 0.0}, {1.0, 1.0}), S_OK);
  QORMathPoint2D point(12.0, 12.0);
  EXPECT_S_OK(QORSchematic2DGraphTools::GetNearestGridPointsOnLine(diagonal, point));
  EXPECT_EQ(point, QORMathPoint2D(10.0, 10.0));

  QORMathLine2D steep;
  ASSERT_EQ(steep.Set({0.0, 0.0}, {1.0, 4.0}), S_OK);
  point = QORMathPoint2D(4.0, 16.0);  // crosses y = 20 at x = 5, x = 0 at the origin
  EXPECT_S_OK(QORSchematic2DGraphTools::GetNearestGridPointsOnLine(steep, point));
  EXPECT_EQ(point, QORMathPoint2D(5.0, 20.0));

  // A pitch of 0 means that there is no grid to cross, and the call still succeeds with the point
  // as it was.
  Host().gridPitch = 0.0f;
  point = QORMathPoint2D(4.0, 16.0);
  EXPECT_S_OK(QORSchematic2DGraphTools::GetNearestGridPointsOnLine(steep, point));
  EXPECT_EQ(point, QORMathPoint2D(4.0, 16.0));
}

}  // namespace
