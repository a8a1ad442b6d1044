// The schematic editor's geometry services in the simulated host: ports in
// context, a symbol's default orientation, box and connection points, route
// snapping, route descriptions and the angled-route projection; and the
// scene object that answers several schematic interfaces.
#include <gtest/gtest.h>

#include <initializer_list>

#include "QORIDifPort.h"
#include "QORIDifRoute.h"
#include "QORIDifRouteDescription.h"
#include "QORIDifSymbol.h"
#include "QORISch2DComponent.h"
#include "QORISch2DPort.h"
#include "QORISch2DRoute.h"
#include "QORSchSymbolViewServices.h"
#include "QORSchematic2DGraphTools.h"
#include "QORSchematic2DSymbolTools.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimScenes.h"
#include "qorsim/QORSimSchematic.h"

namespace {

using SchematicGeometryTest = QORHostTest;

// Returns the handle to the simulated class, so that a test can still reach its fields, while the
// services take it as an interface.
QORHandle<QORSimDifPort> MakeDifPort(QORMathPoint2D position, QORMathVector2D orientation) {
  QORHandle<QORSimDifPort> port = QORMake<QORSimDifPort>();
  port->position = position;
  port->orientation = orientation;
  return port;
}

using qorsim::MakeSymbol;

// The points are in sheet coordinates. An empty list gives a route that exists but has no points,
// which differs from having no route.
QORHandle<QORSimDifRoute> MakeRoute(std::initializer_list<QORMathPoint2D> points) {
  QORHandle<QORSimDifRoute> route = QORMake<QORSimDifRoute>();
  route->points = points;
  return route;
}

TEST_F(SchematicGeometryTest, PortPositionAndOrientationComeFromTheDiagramPort) {
  QORIDifPort_var const port = MakeDifPort({12.5, -3.0}, {0.0, -1.0});
  double x = 0.0;
  double y = 0.0;
  EXPECT_S_OK(QORSchematic2DGraphTools::GetPortPositionInCtx(port, x, y, 0));
  EXPECT_EQ(x, 12.5);
  EXPECT_EQ(y, -3.0);
  // Reuses x and y, which still hold the position, so the orientation is seen to be written over
  // both.
  EXPECT_S_OK(QORSchematic2DGraphTools::GetPortOrientationInCtx(port, x, y, 0));
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, -1.0);
}

TEST_F(SchematicGeometryTest, PortServicesFailWithoutWritingForNoPortOrWhenMadeToFail) {
  QORIDifPort_var const port = MakeDifPort({12.5, -3.0}, {0.0, -1.0});
  // Values that the port does not have. All four failing calls share them, so one check at the end
  // shows that none wrote.
  double x = 7.0;
  double y = 8.0;
  EXPECT_E_FAIL(QORSchematic2DGraphTools::GetPortPositionInCtx(QORIDifPort_var(), x, y, 0));
  EXPECT_E_FAIL(QORSchematic2DGraphTools::GetPortOrientationInCtx(QORIDifPort_var(), x, y, 0));
  // The call index counts from the arming, so the failing calls above do not use it up and the
  // next call with a valid port is the one that fails.
  QORSimFaults::FailCallWithoutWriting("GetPortPositionInCtx", 1);
  QORSimFaults::FailCallWithoutWriting("GetPortOrientationInCtx", 1);
  EXPECT_E_FAIL(QORSchematic2DGraphTools::GetPortPositionInCtx(port, x, y, 0));
  EXPECT_E_FAIL(QORSchematic2DGraphTools::GetPortOrientationInCtx(port, x, y, 0));
  EXPECT_EQ(x, 7.0);
  EXPECT_EQ(y, 8.0);
}

// The nearest side is the one at the least distance: (5, 25) is 5 from the left side, 25 from top
// and bottom and 95 from the right, so the normal is (-1, 0). Points outside the box get a normal
// too. On a corner two sides are equally near, and the cases fix that left and right win over
// bottom and top.
TEST_F(SchematicGeometryTest, DefaultOrientationIsTheOutwardNormalOfTheNearestSide) {
  struct Case {
    float x, y;
    double nx, ny;
  } const cases[] = {
      {5.0f, 25.0f, -1.0, 0.0},
      {95.0f, 25.0f, 1.0, 0.0},
      {50.0f, 3.0f, 0.0, -1.0},
      {50.0f, 48.0f, 0.0, 1.0},
      {120.0f, 25.0f, 1.0, 0.0},
      {50.0f, -30.0f, 0.0, -1.0},
      {0.0f, 0.0f, -1.0, 0.0},    // a corner: the left side wins
                                  // the tie
      {100.0f, 50.0f, 1.0, 0.0},  // the right side wins over the top
  };
  QORIDifSymbol_var const symbol = MakeSymbol(0.0, 100.0, 0.0, 50.0);
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << "at (" << c.x << ", " << c.y << ")");
    // 9 cannot be a component of a unit normal, so an output left unwritten would fail the
    // comparison.
    double nx = 9.0;
    double ny = 9.0;
    EXPECT_S_OK(QORSchematic2DGraphTools::GetDefaultOrientationInSymbol(symbol, c.x, c.y, nx, ny));
    EXPECT_EQ(nx, c.nx);
    EXPECT_EQ(ny, c.ny);
  }
}

// The four variables serve as outputs of six failing calls and are checked once at the end. They
// differ from each other and from the values that the symbol would give, so a write by one of the
// calls shows.
TEST_F(SchematicGeometryTest, SymbolServicesFailWithoutWritingForNoSymbolOrWhenMadeToFail) {
  QORIDifSymbol_var const symbol = MakeSymbol(0.0, 100.0, 0.0, 50.0);
  double a = 1.0;
  double b = 2.0;
  double c = 3.0;
  double d = 4.0;
  EXPECT_E_FAIL(QORSchematic2DGraphTools::GetDefaultOrientationInSymbol(QORIDifSymbol_var(), 5.0f, 5.0f, a, b));
  EXPECT_E_FAIL(QORSchematic2DSymbolTools::GetSymbolBoundingBox(QORIDifSymbol_var(), a, b, c, d));
  EXPECT_E_FAIL(QORSchSymbolViewServices::CheckAndUpdateConnectionPointPosition(QORIDifSymbol_var(), a, b, 1, 1));
  // Armed after the calls without a symbol, so that the failures below come from the switch and
  // not from a missing symbol.
  QORSimFaults::FailCallWithoutWriting("GetDefaultOrientationInSymbol", 1);
  QORSimFaults::FailCallWithoutWriting("GetSymbolBoundingBox", 1);
  QORSimFaults::FailCallWithoutWriting("CheckAndUpdateConnectionPointPosition", 1);
  EXPECT_E_FAIL(QORSchematic2DGraphTools::GetDefaultOrientationInSymbol(symbol, 5.0f, 5.0f, a, b));
  EXPECT_E_FAIL(QORSchematic2DSymbolTools::GetSymbolBoundingBox(symbol, a, b, c, d));
  EXPECT_E_FAIL(QORSchSymbolViewServices::CheckAndUpdateConnectionPointPosition(symbol, a, b, 1, 1));
  EXPECT_EQ(a, 1.0);
  EXPECT_EQ(b, 2.0);
  EXPECT_EQ(c, 3.0);
  EXPECT_EQ(d, 4.0);
}

TEST_F(SchematicGeometryTest, BoundingBoxIsTheSymbolsBox) {
  double minX = 0.0;
  double maxX = 0.0;
  double minY = 0.0;
  double maxY = 0.0;
  // The outputs come as both x limits and then both y limits, not as two corner points. Four
  // different values make a mixed-up order show.
  EXPECT_S_OK(
      QORSchematic2DSymbolTools::GetSymbolBoundingBox(MakeSymbol(100.0, 200.0, 50.0, 75.0), minX, maxX, minY, maxY));
  EXPECT_EQ(minX, 100.0);
  EXPECT_EQ(maxX, 200.0);
  EXPECT_EQ(minY, 50.0);
  EXPECT_EQ(maxY, 75.0);
}

TEST_F(SchematicGeometryTest, ConnectionPointLiesOnTheOutlineOnTheGridOrAtASideMiddle) {
  struct Case {
    char const* what;
    double minY, maxY;
    unsigned char flag, grid;
    double x, y, expectedX, expectedY;
  } const cases[] = {
      {"inside, near the left side", 0.0, 50.0, 1, 0, 5.0, 23.0, 0.0, 23.0},
      {"inside, near the top", 0.0, 50.0, 1, 0, 50.0, 48.0, 50.0, 50.0},
      {"outside, right", 0.0, 50.0, 1, 0, 120.0, 23.0, 100.0, 23.0},
      {"outside, below a corner", 0.0, 50.0, 1, 0, -5.0, -5.0, 0.0, 0.0},
      {"on the grid along the left side", 0.0, 50.0, 1, 1, 5.0, 23.0, 0.0, 20.0},
      {"on the grid along the top", 0.0, 50.0, 1, 1, 47.0, 48.0, 50.0, 50.0},
      {"no grid line along the side", 21.0, 28.0, 1, 1, 1.0, 24.0, 0.0, 24.0},
      {"fixed points: left middle", 0.0, 50.0, 0, 1, 5.0, 23.0, 0.0, 25.0},
      {"fixed points: right middle", 0.0, 50.0, 0, 0, 90.0, 45.0, 100.0, 25.0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // The position is input and output at once, so the table entry is copied first.
    double x = c.x;
    double y = c.y;
    EXPECT_S_OK(QORSchSymbolViewServices::CheckAndUpdateConnectionPointPosition(MakeSymbol(0.0, 100.0, c.minY, c.maxY),
                                                                                x, y, c.flag, c.grid));
    EXPECT_EQ(x, c.expectedX);
    EXPECT_EQ(y, c.expectedY);
  }
}

// The point is first projected on the nearest segment and then moved along it to the grid: (104,
// 57) goes to (100, 57) and on to (100, 60). Points past either end stop at that end of the route.
TEST_F(SchematicGeometryTest, SnappedProjectionLandsOnTheNearestSegmentOnTheGrid) {
  struct Case {
    char const* what;
    double x, y, expectedX, expectedY;
  } const cases[] = {
      {"on the first segment", 33.0, 4.0, 30.0, 0.0},
      {"on the second segment", 104.0, 57.0, 100.0, 60.0},
      {"beyond the last point", 130.0, 130.0, 100.0, 100.0},
      {"before the first point", -20.0, -3.0, 0.0, 0.0},
  };
  // The segments are parallel to the axes, so one coordinate is fixed by the segment and the other
  // is free to snap.
  QORIDifRoute_var const route = MakeRoute({{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}});
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    QORMathPoint2D point(c.x, c.y);
    EXPECT_S_OK(QORSchematic2DGraphTools::GetSnappedProjectedPointOnDifRoute(route, point));
    EXPECT_EQ(point, QORMathPoint2D(c.expectedX, c.expectedY));
  }
}

TEST_F(SchematicGeometryTest, SnappedProjectionWorksOnTheRouteInTheView) {
  // The route is stored in sheet coordinates and the point is given in view coordinates, so the
  // route has to be transformed first: (50, 0) becomes (50 * 2 + 5, 0 * 2 + 5) = (105, 5).
  Host().sheetToView = {2.0, 2.0, 5.0, 5.0};
  QORMathPoint2D point(33.0, 9.0);  // the route runs from (5, 5) to (105, 5) in the view
  EXPECT_S_OK(
      QORSchematic2DGraphTools::GetSnappedProjectedPointOnDifRoute(MakeRoute({{0.0, 0.0}, {50.0, 0.0}}), point));
  // x is snapped from 33 to 30, but y stays at 5, although that is off the grid, because the point
  // has to remain on the segment.
  EXPECT_EQ(point, QORMathPoint2D(30.0, 5.0));
}

TEST_F(SchematicGeometryTest, SnappedProjectionOnAnObliqueSegmentOrALonePoint) {
  QORMathPoint2D point(50.0, 40.0);
  EXPECT_S_OK(
      QORSchematic2DGraphTools::GetSnappedProjectedPointOnDifRoute(MakeRoute({{0.0, 0.0}, {100.0, 100.0}}), point));
  // The foot of the perpendicular from (50, 40) on the diagonal is (45, 45). It is not moved to
  // the grid, unlike on a segment parallel to an axis.
  EXPECT_EQ(point, QORMathPoint2D(45.0, 45.0));
  // A route of one point has no segment, so that point is the answer, unsnapped, wherever the
  // input lies. The input here is the result of the call before.
  EXPECT_S_OK(QORSchematic2DGraphTools::GetSnappedProjectedPointOnDifRoute(MakeRoute({{7.0, 8.0}}), point));
  EXPECT_EQ(point, QORMathPoint2D(7.0, 8.0));
}

TEST_F(SchematicGeometryTest, SnappedProjectionLeavesThePointWithoutARouteOrWhenMadeToFail) {
  QORMathPoint2D point(3.0, 4.0);
  EXPECT_E_FAIL(QORSchematic2DGraphTools::GetSnappedProjectedPointOnDifRoute(QORIDifRoute_var(), point));
  // A route without points counts as a failure, just as no route does, and the caller's point is
  // kept.
  EXPECT_E_FAIL(QORSchematic2DGraphTools::GetSnappedProjectedPointOnDifRoute(MakeRoute({}), point));
  QORSimFaults::FailCallWithoutWriting("GetSnappedProjectedPointOnDifRoute", 1);
  EXPECT_E_FAIL(
      QORSchematic2DGraphTools::GetSnappedProjectedPointOnDifRoute(MakeRoute({{0.0, 0.0}, {100.0, 0.0}}), point));
  EXPECT_EQ(point, QORMathPoint2D(3.0, 4.0));
}

// The service gives absolute coordinates, while the route's own description gives them relative to
// the view position (100, 50). Adding that position to the second must give the first, for example
// 10 + 50 = 60 for the last y.
TEST_F(SchematicGeometryTest, BothCoordinateSourcesOfARouteDescribeTheSamePoints) {
  Host().viewPositionX = 100.0f;
  Host().viewPositionY = 50.0f;
  QORIDifRoute_var const route = MakeRoute({{100.0, 50.0}, {110.0, 50.0}, {110.0, 60.0}});
  QORRawColldouble described;
  EXPECT_S_OK(QORSchematic2DGraphTools::GetRouteDescription(route, described, QORBaseUnknown_var(), 0));
  QORRawColldouble relative;
  // The second source is another interface of the same route object, obtained by converting the
  // route.
  EXPECT_S_OK(QORIDifRouteDescription_var(route)->GetCoordinates(relative));
  double const expected[] = {100.0, 50.0, 110.0, 50.0, 110.0, 60.0};
  // Stops the test on a wrong size, since the loop below indexes up to 6.
  ASSERT_EQ(described.Size(), 6);
  ASSERT_EQ(relative.Size(), 6);
  // The collection is indexed from 1 and the expected array from 0, hence the i - 1. Odd indexes
  // hold x and even ones y, which picks the offset of 100 or 50.
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(described[i], expected[i - 1]);
    EXPECT_EQ(relative[i] + (i % 2 == 1 ? 100.0 : 50.0), expected[i - 1]);
  }
  EXPECT_EQ(relative[1], 0.0);
  EXPECT_EQ(relative[6], 10.0);
}

TEST_F(SchematicGeometryTest, RouteDescriptionAppendsNothingWithoutARouteOrWhenMadeToFail) {
  QORRawColldouble coordinates;
  EXPECT_E_FAIL(
      QORSchematic2DGraphTools::GetRouteDescription(QORIDifRoute_var(), coordinates, QORBaseUnknown_var(), 0));
  // The route passed next is valid, so its failure comes from the switch alone. Both failures
  // share one collection, whose size shows whether either appended.
  QORSimFaults::FailCall("GetRouteDescription", 1);
  EXPECT_E_FAIL(
      QORSchematic2DGraphTools::GetRouteDescription(MakeRoute({{1.0, 2.0}}), coordinates, QORBaseUnknown_var(), 0));
  EXPECT_EQ(coordinates.Size(), 0);
}

// The ray starts at (0, 0). For (60, 10) at 9.5 degrees it goes to 0 and meets the route at (50,
// 0) and (80, 0); the first is nearer the point, while for (75, 5) it is the second. With angle 0
// the ray keeps its heading and meets x = 50 at y = 50 * 10 / 60. The result is 0 for a crossing
// and 1 for none, and then the point is left as it was.
TEST_F(SchematicGeometryTest, AngledProjectionTakesTheRayAtTheNearestMultipleOfTheAngle) {
  struct Case {
    char const* what;
    int angle;
    double x, y;
    int expectedResult;
    double expectedX, expectedY;
  } const cases[] = {
      {"33.7 degrees goes to 45", 45, 60.0, 40.0, 0, 50.0, 50.0},
      {"9.5 degrees goes to 0", 45, 60.0, 10.0, 0, 50.0, 0.0},
      {"of two crossings the one nearer the point", 45, 75.0, 5.0, 0, 80.0, 0.0},
      {"the ray away from the route misses it", 45, -60.0, 10.0, 1, -60.0, 10.0},
      {"no angle: the ray through the point", 0, 60.0, 10.0, 0, 50.0, 50.0 / 6.0},
      {"a negative angle steps as its opposite", -30, 60.0, 10.0, 0, 50.0, 0.0},
      {"the point on the previous one", 45, 0.0, 0.0, 1, 0.0, 0.0},
  };
  // Up at x = 50, across the top, down at x = 80.
  QORRawColldouble route;
  // The route is a flat list of x, y pairs: (50, -100), (50, 100), (80, 100) and (80, -100).
  for (double value : {50.0, -100.0, 50.0, 100.0, 80.0, 100.0, 80.0, -100.0}) route.Append(value);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    QORMathPoint2D point(c.x, c.y);
    EXPECT_EQ(QORSchematic2DGraphTools::GetProjectedPointForAngledRoute({0.0, 0.0}, route, c.angle, point),
              c.expectedResult);
    // Crossings are computed values such as 50 / 6, so they are compared with a margin.
    EXPECT_NEAR(point.GetX(), c.expectedX, 1e-9);
    EXPECT_NEAR(point.GetY(), c.expectedY, 1e-9);
  }
}

TEST_F(SchematicGeometryTest, AngledProjectionIgnoresSegmentsAlongTheRayAndALoneLastValue) {
  QORRawColldouble route;
  // Two full points make one segment on the x axis, and the last 50 is an x without its y. From
  // (60, 1) a step of 90 gives the heading 0, so the ray runs along the segment and there is no
  // single crossing to report.
  for (double value : {10.0, 0.0, 100.0, 0.0, 50.0}) route.Append(value);
  QORMathPoint2D point(60.0, 1.0);
  EXPECT_EQ(QORSchematic2DGraphTools::GetProjectedPointForAngledRoute({0.0, 0.0}, route, 90, point), 1);
  EXPECT_EQ(point, QORMathPoint2D(60.0, 1.0));
}

class SchematicSceneTest : public QORHostTest {
 protected:
  // Fills the port, the symbol and the route, so a getter on the result has something to give
  // unless a test withholds it. The handles keep these objects alive as long as the scene object.
  static QORHandle<QORSimSchMultiObject> MakeMixed() {
    QORHandle<QORSimSchMultiObject> object = QORMake<QORSimSchMultiObject>();
    object->difPort = MakeDifPort({1.0, 2.0}, {1.0, 0.0});
    object->symbol = MakeSymbol(0.0, 10.0, 0.0, 10.0);
    object->difRoute = MakeRoute({{0.0, 0.0}});
    return object;
  }
};

TEST_F(SchematicSceneTest, MixedObjectOffersWhatItsFlagsSayAndHandsOutWithAReference) {
  QORHandle<QORSimSchMultiObject> const object = MakeMixed();
  // Set before the object is converted to its interfaces below, as the flag decides whether the
  // component interface is offered. The symbol is still there; what goes is the interface.
  object->offersComponent = false;
  QORBaseUnknown_var const base(object);
  EXPECT_TRUE(QORISch2DPort_var(base));
  EXPECT_FALSE(QORISch2DComponent_var(base));
  EXPECT_TRUE(QORISch2DRoute_var(base));
  QORIDifPort* port = nullptr;
  EXPECT_S_OK(QORISch2DPort_var(base)->GetDifPort(&port));
  // The getter hands out a reference that the caller owns. QORAdopt takes it over, so it is given
  // back when the temporary handle ends; without that the port would never be freed.
  EXPECT_EQ(QORAdopt(port).GetPointer(), object->difPort.GetPointer());
  QORIDifRoute* route = nullptr;
  EXPECT_S_OK(QORISch2DRoute_var(base)->GetDifRoute(&route));
  EXPECT_EQ(QORAdopt(route).GetPointer(), object->difRoute.GetPointer());
}

TEST_F(SchematicSceneTest, MixedObjectWithoutItsDiagramObjectsGivesNull) {
  QORHandle<QORSimSchMultiObject> const object = QORMake<QORSimSchMultiObject>();
  QORHandle<QORSimDifSymbol> const other = MakeSymbol(0.0, 1.0, 0.0, 1.0);
  // Starts at a valid object, so that the null written by the failing getter shows. The handle
  // still owns that object, so overwriting the raw pointer loses no reference.
  QORIDifSymbol* symbol = other.GetPointer();
  EXPECT_E_FAIL(object->GetDifSymbol(&symbol));
  EXPECT_EQ(symbol, nullptr);
}

TEST_F(SchematicSceneTest, MixedObjectMadeToFailGivesNull) {
  QORHandle<QORSimSchMultiObject> const object = MakeMixed();
  // The object does have a port here, so the null comes from the armed failure. This is the plain
  // failure, which writes the output, and not the variant without writing.
  QORSimFaults::FailCall("GetDifPort", 1);
  QORIDifPort* port = object->difPort.GetPointer();
  EXPECT_E_FAIL(object->GetDifPort(&port));
  EXPECT_EQ(port, nullptr);
}

TEST_F(SchematicSceneTest, RouteHandleNamesTheSceneObjectOnly) {
  QORHandle<QORSimDifRoute> const route = MakeRoute({{1.0, 2.0}});
  QORIDifRoute_var const difRoute(route);
  EXPECT_EQ(difRoute->GetNumberOfPoints(), 1);
  // The interface refers to a QORSimDifRoute, yet a handle to that class made from the interface
  // is empty. Code that needs the fields has to keep the handle it got when it made the route.
  EXPECT_FALSE(QORHandle<QORSimDifRoute>(difRoute));
}

}  // namespace
