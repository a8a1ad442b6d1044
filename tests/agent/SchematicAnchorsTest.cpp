// Anchors on schematic ports, components and routes: the order of the three
// interfaces, the port's position and orientation, the component's grid and
// connection-point snap, the route's snapped projection, segment marks and
// directions, the angled projection, and the nearest-segment search.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "QORAgentScenes.h"
#include "QORRFLPLMLinkAgentProbe.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimScenes.h"
#include "qorsim/QORSimSchematic.h"

namespace {

// Start value for the direction output. It must stay different from the Direction values these
// tests expect, otherwise a direction that was written could pass for one that was left alone.
constexpr std::uint32_t kUntouched = 77;

QORIDifPort_var MakeDifPort(QORMathPoint2D position, QORMathVector2D orientation) {
  QORHandle<QORSimDifPort> port = QORMake<QORSimDifPort>();
  port->position = position;
  port->orientation = orientation;
  return port;
}

QORBaseUnknown_var MakePort(QORMathPoint2D position, QORMathVector2D orientation) {
  QORHandle<QORSimSchPort> port = QORMake<QORSimSchPort>();
  port->difPort = MakeDifPort(position, orientation);
  return port;
}

using qorsim::MakeSymbol;

QORBaseUnknown_var MakeComponent(QORIDifSymbol_var const& symbol) {
  QORHandle<QORSimSchComponent> component = QORMake<QORSimSchComponent>();
  component->symbol = symbol;
  return component;
}

// Returns the concrete handle, not the interface, so that a test can still change the route, for
// instance clear hasDescription, before wrapping it. The default kind 1 is one of the two kinds, 1
// and 3, that get the segment analysis below; kinds 0, 2 and 4 do not.
QORHandle<QORSimDifRoute> MakeDifRoute(std::vector<QORMathPoint2D> const& points, int kind = 1) {
  QORHandle<QORSimDifRoute> route = QORMake<QORSimDifRoute>();
  route->points = points;
  route->kind = kind;
  return route;
}

// Accepts a null difRoute, which gives a schematic route with no diagram route behind it.
QORBaseUnknown_var MakeRoute(QORIDifRoute_var const& difRoute) {
  QORHandle<QORSimSchRoute> route = QORMake<QORSimSchRoute>();
  route->difRoute = difRoute;
  return route;
}

// The explicit QORIDifRoute_var selects the overload above. Tests that want only the position,
// without marks or a direction from the segment, pass kind 2.
QORBaseUnknown_var MakeRoute(std::vector<QORMathPoint2D> const& points, int kind = 1) {
  return MakeRoute(QORIDifRoute_var(MakeDifRoute(points, kind)));
}

// A route whose description hands out extra values after its points.
class RouteWithExtraValues : public QORSimDifRoute {
 public:
  // The base class fills in the points first, so the extra values come last in the flat list of
  // coordinates. The base status is returned as it is, and the values are appended even if that
  // status is a failure.
  HRESULT GetCoordinates(QORRawColldouble& coordinates) override {
    HRESULT const status = QORSimDifRoute::GetCoordinates(coordinates);
    for (double value : extra) coordinates.Append(value);
    return status;
  }
  // Raw doubles, not points: one entry makes the number of coordinates odd, which leaves an X
  // without its Y.
  std::vector<double> extra;
};

// What a resolution gave.
struct Anchor {
  HRESULT status;
  float x;
  float y;
  std::uint32_t direction;
};

// The tests share one agent between all the calls of a test, so an origin, a segment mark or a
// preview point set by one call is still there for the next. Cases that need a fresh state make
// their own agent with MakeAgent instead of using Resolve.
class SchematicAnchorsTest : public QORAgentTest {
 protected:
  QORRFLPLMLinkAgentObject& Agent() { return *_agent.GetPointer(); }
  // Makes a new probe on each call, but always over the fixture's agent, so what one probe's call
  // changes in the agent is seen by the next probe.
  QORRFLPLMLinkAgentProbe State() { return QORRFLPLMLinkAgentProbe(Agent()); }

  // Resolves on `object` at `position`, the outputs starting at (-1, -1)
  // and kUntouched.
  Anchor Resolve(QORBaseUnknown_var const& object, QORMathPoint2D position) {
    // The start values differ from the zeroes that failing services leave, so a test can tell an
    // output that was written as (0, 0) from one that was never written. The status is replaced by
    // the call's result on the next line.
    Anchor anchor{E_NOTIMPL, -1.0f, -1.0f, kUntouched};
    anchor.status = State().GetSchematicCoordinates(object, position, anchor.x, anchor.y, anchor.direction);
    return anchor;
  }

  // An origin at (x, y), which also ends the route marks' recording.
  void SetOriginAt(float x, float y) { Agent().SetOrigin(x, y, 0, 0, QORBaseUnknown_var(), 0); }
};

// Compares the floats exactly. That works because the expected values are whole numbers or binary
// fractions such as 12.5 and 23.25; the angled projection, whose results carry rounding, uses
// EXPECT_NEAR instead.
void ExpectAnchor(Anchor const& actual, HRESULT status, float x, float y, std::uint32_t direction) {
  EXPECT_STATUS(actual.status, status);
  EXPECT_EQ(actual.x, x);
  EXPECT_EQ(actual.y, y);
  EXPECT_EQ(actual.direction, direction);
}

// Covers the four axis directions and an orientation that is not a number. In that last case the
// position is still written and the call still succeeds, but the direction keeps its start value.
TEST_F(SchematicAnchorsTest, PortGivesItsPositionAndTheDirectionOfItsOrientation) {
  struct Case {
    double ox, oy;
    std::uint32_t direction;
  } const cases[] = {{0.0, 1.0, DirectionUp},
                     {-1.0, 0.0, DirectionLeft},
                     {0.0, -1.0, DirectionDown},
                     {1.0, 0.0, DirectionRight},
                     {std::numeric_limits<double>::quiet_NaN(), 0.0, kUntouched}};
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation (" << c.ox << ", " << c.oy << ")");
    // The pointer at (500, 500) is far from the port, so an anchor of (12.5, -3) can only come
    // from the port itself.
    ExpectAnchor(Resolve(MakePort({12.5, -3.0}, {c.ox, c.oy}), {500.0, 500.0}), S_OK, 12.5f, -3.0f, c.direction);
  }
}

// The call succeeds although nothing is written, so S_OK alone does not tell a caller that the
// outputs hold an anchor.
TEST_F(SchematicAnchorsTest, PortWithoutDiagramPortWritesNothing) {
  ExpectAnchor(Resolve(QORMake<QORSimSchPort>(), {5.0, 6.0}), S_OK, -1.0f, -1.0f, kUntouched);
}

// Unlike a missing diagram port, failing services do lead to written outputs: (0, 0) replaces (-1,
// -1), and a zero orientation gives DirectionRight. The status stays S_OK, so neither failure
// reaches the caller.
TEST_F(SchematicAnchorsTest, PortServicesThatFailLeaveTheirZeroes) {
  QORSimFaults::FailCallWithoutWriting("GetPortPositionInCtx", 1);
  QORSimFaults::FailCallWithoutWriting("GetPortOrientationInCtx", 1);
  ExpectAnchor(Resolve(MakePort({12.5, -3.0}, {0.0, 1.0}), {5.0, 6.0}), S_OK, 0.0f, 0.0f, DirectionRight);
}

// Each interface gives a different answer, which shows the one that was used. The port answers (1,
// 2) facing up. The component keeps (5, 6) and faces left, since the left side is 5 away and the
// bottom 6. The route, of kind 2, keeps (5, 6) too but leaves the direction alone.
TEST_F(SchematicAnchorsTest, ObjectWithSeveralInterfacesTakesThePortThenTheComponentThenTheRoute) {
  struct Case {
    char const* what;
    bool port, component, route;
    Anchor expected;
  } const cases[] = {
      {"port and component", true, true, false, {S_OK, 1.0f, 2.0f, DirectionUp}},
      {"all three", true, true, true, {S_OK, 1.0f, 2.0f, DirectionUp}},
      {"component and route", false, true, true, {S_OK, 5.0f, 6.0f, DirectionLeft}},
      {"route only", false, false, true, {S_OK, 5.0f, 6.0f, kUntouched}},
      {"none", false, false, false, {E_FAIL, -1.0f, -1.0f, kUntouched}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    QORHandle<QORSimSchMultiObject> const object = QORMake<QORSimSchMultiObject>();
    object->offersPort = c.port;
    object->offersComponent = c.component;
    object->offersRoute = c.route;
    object->difPort = MakeDifPort({1.0, 2.0}, {0.0, 1.0});
    object->symbol = MakeSymbol(0.0, 100.0, 0.0, 50.0);
    object->difRoute = MakeDifRoute({{0.0, 0.0}, {10.0, 0.0}}, 2);
    Anchor const a = Resolve(object, {5.0, 6.0});
    ExpectAnchor(a, c.expected.status, c.expected.x, c.expected.y, c.expected.direction);
  }
}

// An object with none of the three interfaces is an error, whereas a port without its diagram port
// is not: the outputs stay untouched in both cases, and only the status tells them apart.
TEST_F(SchematicAnchorsTest, ObjectOfNoSchematicKindFailsAndWritesNothing) {
  ExpectAnchor(Resolve(QORMake<QORBaseUnknown>(), {5.0, 6.0}), E_FAIL, -1.0f, -1.0f, kUntouched);
}

// Snapping is on, yet (23.25, 47.5) does not go to the grid point (20, 50): without a symbol the
// component skips the snap and falls back to DirectionRight.
TEST_F(SchematicAnchorsTest, ComponentWithoutSymbolKeepsThePositionAndFacesRight) {
  Host().settings.snapToGrid = 1;
  ExpectAnchor(Resolve(MakeComponent(QORIDifSymbol_var()), {23.25, 47.5}), S_OK, 23.25f, 47.5f, DirectionRight);
}

// The side is the one nearest to the position. In a symbol from 0 to 100 by 0 to 50, (23.25, 47.5)
// is 2.5 from the top and 23.25 from the left, so it faces up; (3, 20) is 3 from the left and
// faces left.
TEST_F(SchematicAnchorsTest, ComponentWithoutSnappingFacesTheSymbolsSideAtThePosition) {
  QORIDifSymbol_var const symbol = MakeSymbol(0.0, 100.0, 0.0, 50.0);
  ExpectAnchor(Resolve(MakeComponent(symbol), {23.25, 47.5}), S_OK, 23.25f, 47.5f, DirectionUp);
  ExpectAnchor(Resolve(MakeComponent(symbol), {3.0, 20.0}), S_OK, 3.0f, 20.0f, DirectionLeft);
}

// The setting holds 1, but its read fails, and the value must then not be used. With snapping the
// component would go to (20, 50) and the route's anchor to (0, 30); both keep the position they
// were given.
TEST_F(SchematicAnchorsTest, SnapSettingThatCannotBeReadCountsAsOff) {
  Host().settings.snapToGrid = 1;
  Host().settings.snapToGridStatus = E_FAIL;
  ExpectAnchor(Resolve(MakeComponent(MakeSymbol(0.0, 100.0, 0.0, 50.0)), {23.25, 47.5}), S_OK, 23.25f, 47.5f,
               DirectionUp);
  ExpectAnchor(Resolve(MakeRoute({{0.0, 0.0}, {0.0, 100.0}}, 2), {3.0, 33.0}), S_OK, 3.0f, 33.0f, kUntouched);
}

// Sheet to view: view = 2 * sheet + (10, 0). The position (6.3, 23.6) is
// (22.6, 47.2) in the view, on the grid (20, 50), on the symbol's top side;
// back in the sheet (5, 25).
// The grid setting goes to the connection-point check as the host gave it,
// whatever non-zero value that is.
TEST_F(SchematicAnchorsTest, ComponentSnapsInTheViewToTheGridAndAConnectionPoint) {
  // The direction is also taken in the view: (20, 50) is on the top side, while the sheet point
  // (5, 25) would lie nearest the left side and give DirectionLeft.
  struct Case {
    char const* what;
    unsigned char setting;
    char const* passed;
  } const cases[] = {{"setting 1", 1, "1"}, {"setting 6", 6, "6"}, {"setting 255", 255, "255"}};
  Host().sheetToView = {2.0, 2.0, 10.0, 0.0};
  QORSimJournal::Enable(true);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // The answer set below stays in force from the first call on, so it has to be removed, and the
    // journal emptied, before the next case; otherwise the count of one check per case would not
    // hold.
    QORSimFaults::Reset();
    QORSimJournal::Clear();
    QORSimFaults::AnswerCall("GetSnapGrid", 1, QORSimFaults::Mode::FromThenOn, S_OK, {static_cast<double>(c.setting)});
    ExpectAnchor(Resolve(MakeComponent(MakeSymbol(0.0, 100.0, 0.0, 50.0)), {6.3, 23.6}), S_OK, 5.0f, 25.0f,
                 DirectionUp);
    auto const checks = QORSimJournal::EntriesOf("CheckAndUpdateConnectionPointPosition");
    // The arguments are read by index below, so the test has to stop here if the check was not
    // recorded.
    ASSERT_EQ(checks.size(), 1u);
    // The check receives the grid point in view coordinates. The way back to the sheet comes
    // later: (20 - 10) / 2 = 5 and 50 / 2 = 25.
    EXPECT_EQ(checks[0].args[1], "20");
    EXPECT_EQ(checks[0].args[2], "50");
    EXPECT_EQ(checks[0].args[3], "1");       // any outline point
    EXPECT_EQ(checks[0].args[4], c.passed);  // the grid setting
  }
}

// The first row is the reference without a fault: (8, 21) goes to the grid point (10, 20), then to
// (0, 20) on the left side. When the check fails, the grid point stays, and it still lies nearest
// the left side. When the orientation fails, only the direction changes, to DirectionRight.
TEST_F(SchematicAnchorsTest, ComponentServicesThatFailChangeOnlyWhatTheyWouldHaveGiven) {
  struct Case {
    char const* failing;
    float x, y;
    std::uint32_t direction;
  } const cases[] = {
      // The grid point (10, 20) lies inside the symbol; the connection point moves it to the left side.
      {nullptr, 0.0f, 20.0f, DirectionLeft},
      {"CheckAndUpdateConnectionPointPosition", 10.0f, 20.0f, DirectionLeft},
      {"GetDefaultOrientationInSymbol", 0.0f, 20.0f, DirectionRight},
  };
  Host().settings.snapToGrid = 1;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.failing != nullptr ? c.failing : "none");
    QORSimFaults::Reset();
    if (c.failing != nullptr) QORSimFaults::FailCallWithoutWriting(c.failing, 1);
    ExpectAnchor(Resolve(MakeComponent(MakeSymbol(0.0, 100.0, 0.0, 50.0)), {8.0, 21.0}), S_OK, c.x, c.y, c.direction);
  }
}

// Here a failing status goes with written outputs: the position is copied before the diagram route
// is found missing. A caller must not take E_FAIL to mean that the outputs are unchanged.
TEST_F(SchematicAnchorsTest, RouteWithoutDiagramRouteFailsWithThePositionWritten) {
  ExpectAnchor(Resolve(MakeRoute(QORIDifRoute_var()), {5.25, 6.5}), E_FAIL, 5.25f, 6.5f, kUntouched);
}

// The route is vertical and of kind 1, so with a description it would set the vertical mark.
// Without one, snapping still works, from (3, 33) to (0, 30), and both marks stay 0 after the two
// calls.
TEST_F(SchematicAnchorsTest, RouteWithoutDescriptionGivesTheSnappedPositionAndNoMark) {
  QORHandle<QORSimDifRoute> const difRoute = MakeDifRoute({{0.0, 0.0}, {0.0, 100.0}});
  difRoute->hasDescription = false;
  ExpectAnchor(Resolve(MakeRoute(QORIDifRoute_var(difRoute)), {3.0, 33.0}), S_OK, 3.0f, 33.0f, kUntouched);
  Host().settings.snapToGrid = 1;
  ExpectAnchor(Resolve(MakeRoute(QORIDifRoute_var(difRoute)), {3.0, 33.0}), S_OK, 0.0f, 30.0f, kUntouched);
  EXPECT_EQ(State().OriginOnVerticalSegment(), 0);
  EXPECT_EQ(State().OriginOnHorizontalSegment(), 0);
}

// The way back is (40 - 10) / 2 = 15 and 10 / 2 = 5. Snapping in the sheet instead would take x =
// 13 to 10, so the expected 15 depends on the conversion coming first.
TEST_F(SchematicAnchorsTest, RouteSnapsInTheViewAndComesBackToTheSheet) {
  Host().settings.snapToGrid = 1;
  Host().sheetToView = {2.0, 2.0, 10.0, 0.0};
  // The route runs at sheet y = 5, view y = 10; (13, 7) is (36, 14) in the view, snapped to (40, 10).
  ExpectAnchor(Resolve(MakeRoute({{0.0, 5.0}, {50.0, 5.0}}, 2), {13.0, 7.0}), S_OK, 15.0f, 5.0f, kUntouched);
}

// For kinds 1 and 3 the position moves to its foot on the nearest segment, as (60, 40) goes to
// (50, 50) on the diagonal, and an axis segment sets its mark. The vertical test comes first, so a
// segment within the tolerance both ways counts as vertical.
TEST_F(SchematicAnchorsTest, BeforeAnOriginTheRouteRecordsTheKindOfSegmentAndLeavesTheDirection) {
  struct Case {
    char const* what;
    int kind;
    std::vector<QORMathPoint2D> points;
    QORMathPoint2D position;
    float x, y;
    unsigned char vertical, horizontal;
  } const cases[] = {
      {"vertical, kind 1", 1, {{0.0, 0.0}, {10.0, 0.0}, {10.0, 100.0}}, {12.0, 50.0}, 10.0f, 50.0f, 1, 0},
      {"horizontal, kind 3", 3, {{0.0, 0.0}, {100.0, 0.0}}, {40.0, 3.0}, 40.0f, 0.0f, 0, 1},
      {"vertical within the tolerance", 1, {{10.0, 0.0}, {10.0005, 100.0}}, {10.0, 0.0}, 10.0f, 0.0f, 1, 0},
      {"short in both counts as vertical", 1, {{0.0, 0.0}, {0.0005, 0.0005}}, {0.0, 0.0}, 0.0f, 0.0f, 1, 0},
      {"vertical at exactly the tolerance", 1, {{0.0, 0.0}, {0.1, 100.0}}, {0.0, 0.0}, 0.0f, 0.0f, 1, 0},
      {"horizontal at exactly the tolerance", 1, {{0.0, 0.0}, {100.0, 0.1}}, {0.0, 0.0}, 0.0f, 0.0f, 0, 1},
      {"oblique", 1, {{0.0, 0.0}, {100.0, 100.0}}, {60.0, 40.0}, 50.0f, 50.0f, 0, 0},
      {"kind 2 is not analysed", 2, {{0.0, 0.0}, {0.0, 100.0}}, {3.0, 50.0}, 3.0f, 50.0f, 0, 0},
      {"kind 0 is not analysed", 0, {{0.0, 0.0}, {0.0, 100.0}}, {3.0, 50.0}, 3.0f, 50.0f, 0, 0},
      {"kind 4 is not analysed", 4, {{0.0, 0.0}, {0.0, 100.0}}, {3.0, 50.0}, 3.0f, 50.0f, 0, 0},
  };
  // The tolerance is inclusive: a segment that drifts by 0.1 still counts as on the axis. Those
  // rows start at 0 so that the difference is exactly 0.1 and no rounding decides the result.
  Host().tolerances.length = 0.1;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // A new agent for each case, because a mark that has been set stays set and would show up in
    // the cases after it.
    QORLinkAgent_var const agent = MakeAgent();
    QORRFLPLMLinkAgentProbe const state(*agent.GetPointer());
    Anchor a{E_NOTIMPL, -1.0f, -1.0f, kUntouched};
    a.status = state.GetSchematicCoordinates(MakeRoute(c.points, c.kind), c.position, a.x, a.y, a.direction);
    ExpectAnchor(a, S_OK, c.x, c.y, kUntouched);
    EXPECT_EQ(state.OriginOnVerticalSegment(), c.vertical);
    EXPECT_EQ(state.OriginOnHorizontalSegment(), c.horizontal);
  }
}

// The route has a vertical, a horizontal and an oblique segment, so one agent can meet all three.
// Each mark is only ever added: neither a segment of another kind nor an origin set afterwards
// takes it away.
TEST_F(SchematicAnchorsTest, SegmentMarksNeverClear) {
  QORBaseUnknown_var const route = MakeRoute({{0.0, 100.0}, {0.0, 0.0}, {100.0, 0.0}, {200.0, 100.0}});
  Resolve(route, {2.0, 50.0});  // vertical
  EXPECT_EQ(State().OriginOnVerticalSegment(), 1);
  EXPECT_EQ(State().OriginOnHorizontalSegment(), 0);
  Resolve(route, {50.0, 2.0});    // horizontal
  // The foot of (160, 50) on the last segment is (155, 55), about 7 away; the horizontal segment
  // ends at x = 100 and has no foot for it. An oblique segment sets no mark and leaves both
  // earlier ones.
  Resolve(route, {160.0, 50.0});  // oblique
  EXPECT_EQ(State().OriginOnVerticalSegment(), 1);
  EXPECT_EQ(State().OriginOnHorizontalSegment(), 1);
  SetOriginAt(0.0f, 0.0f);
  Resolve(route, {50.0, 2.0});
  EXPECT_EQ(State().OriginOnVerticalSegment(), 1);
  EXPECT_EQ(State().OriginOnHorizontalSegment(), 1);
}

// The anchor faces right if the origin's X is greater than its own, otherwise left; on a
// horizontal segment it faces up if the origin's Y is greater, otherwise down. Equal coordinates
// therefore give left and down. An oblique segment still moves the anchor but leaves the direction
// alone.
TEST_F(SchematicAnchorsTest, OnceAnOriginIsSetAnAxisSegmentFacesTheOriginsSide) {
  struct Case {
    char const* what;
    float originX, originY;
    std::vector<QORMathPoint2D> points;
    QORMathPoint2D position;
    float x, y;
    std::uint32_t direction;
  } const cases[] = {
      {"vertical, origin to the right",
       20.0f,
       0.0f,
       {{10.0, 0.0}, {10.0, 100.0}},
       {12.0, 50.0},
       10.0f,
       50.0f,
       DirectionRight},
      {"vertical, origin at the same X",
       10.0f,
       0.0f,
       {{10.0, 0.0}, {10.0, 100.0}},
       {12.0, 50.0},
       10.0f,
       50.0f,
       DirectionLeft},
      {"vertical, origin to the left",
       0.0f,
       0.0f,
       {{10.0, 0.0}, {10.0, 100.0}},
       {12.0, 50.0},
       10.0f,
       50.0f,
       DirectionLeft},
      {"horizontal, origin above", 0.0f, 20.0f, {{0.0, 0.0}, {100.0, 0.0}}, {40.0, 3.0}, 40.0f, 0.0f, DirectionUp},
      {"horizontal, origin at the same Y",
       0.0f,
       0.0f,
       {{0.0, 0.0}, {100.0, 0.0}},
       {40.0, 3.0},
       40.0f,
       0.0f,
       DirectionDown},
      {"horizontal, origin below", 0.0f, -5.0f, {{0.0, 0.0}, {100.0, 0.0}}, {40.0, 3.0}, 40.0f, 0.0f, DirectionDown},
      // The origin lies between the segment and the position: the side is
      // taken from the point moved onto the segment, not from the position.
      {"vertical, origin between the segment and the position",
       11.0f,
       0.0f,
       {{10.0, 0.0}, {10.0, 100.0}},
       {12.0, 50.0},
       10.0f,
       50.0f,
       DirectionRight},
      {"horizontal, origin between the segment and the position",
       0.0f,
       1.5f,
       {{0.0, 0.0}, {100.0, 0.0}},
       {40.0, 3.0},
       40.0f,
       0.0f,
       DirectionUp},
      {"oblique", 0.0f, 0.0f, {{0.0, 0.0}, {100.0, 100.0}}, {60.0, 40.0}, 50.0f, 50.0f, kUntouched},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    SetOriginAt(c.originX, c.originY);
    ExpectAnchor(Resolve(MakeRoute(c.points), c.position), S_OK, c.x, c.y, c.direction);
    // The marks stay 0 through all the cases although they share one agent, because the origin was
    // set before the first resolution and the marks are recorded only until then.
    EXPECT_EQ(State().OriginOnVerticalSegment(), 0);
    EXPECT_EQ(State().OriginOnHorizontalSegment(), 0);
  }
}

// The anchor still moves from (12, 50) to (10, 50) on the route, and the call succeeds. What goes
// missing is the vertical mark that this segment would otherwise set.
TEST_F(SchematicAnchorsTest, RouteDescriptionThatFailsLeavesNoSegmentToAnalyse) {
  QORSimFaults::FailCall("GetRouteDescription", 1);
  ExpectAnchor(Resolve(MakeRoute({{10.0, 0.0}, {10.0, 100.0}}), {12.0, 50.0}), S_OK, 10.0f, 50.0f, kUntouched);
  EXPECT_EQ(State().OriginOnVerticalSegment(), 0);
}

// The result is the position as it was given, not its grid point (0, 30): the snap and the
// projection come from the same service, so both are lost when it fails.
TEST_F(SchematicAnchorsTest, SnappedProjectionThatFailsLeavesThePosition) {
  Host().settings.snapToGrid = 1;
  QORSimFaults::FailCallWithoutWriting("GetSnappedProjectedPointOnDifRoute", 1);
  ExpectAnchor(Resolve(MakeRoute({{0.0, 0.0}, {10.0, 10.0}}, 2), {3.0, 33.0}), S_OK, 3.0f, 33.0f, kUntouched);
}

// The route runs up at x = 50; from the preview's point before the moving
// end, (0, 0), the position (60, 40) lies at 33.7 degrees: the 45-degree ray
// meets the route at (50, 50).
TEST_F(SchematicAnchorsTest, AngledProjectionFromThePointBeforeTheMovingEnd) {
  struct Case {
    char const* what;
    unsigned char angled;
    int angle;
    std::vector<QORMathPoint2D> preview;
    QORMathPoint2D position;
    float x, y;
    // Number of calls expected. It separates the two ways of keeping the position: the service was
    // not asked (0), or it was asked and the ray did not meet the route (1).
    std::size_t projections;
  } const cases[] = {
      {"two points", 1, 45, {{0.0, 0.0}, {60.0, 40.0}}, {60.0, 40.0}, 50.0f, 50.0f, 1},
      {"three points: from the second",
       1,
       45,
       {{-500.0, 0.0}, {0.0, 0.0}, {60.0, 40.0}},
       {60.0, 40.0},
       50.0f,
       50.0f,
       1},
      {"one point", 1, 45, {{0.0, 0.0}}, {60.0, 40.0}, 60.0f, 40.0f, 0},
      {"angled mode off", 0, 45, {{0.0, 0.0}, {60.0, 40.0}}, {60.0, 40.0}, 60.0f, 40.0f, 0},
      {"no angle", 1, 0, {{0.0, 0.0}, {60.0, 40.0}}, {60.0, 40.0}, 60.0f, 40.0f, 0},
      {"negative angle", 1, -45, {{0.0, 0.0}, {60.0, 40.0}}, {60.0, 40.0}, 60.0f, 40.0f, 0},
      {"the ray misses the route", 1, 45, {{0.0, 0.0}, {-60.0, 40.0}}, {-60.0, 40.0}, -60.0f, 40.0f, 1},
  };
  QORSimJournal::Enable(true);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    QORSimJournal::Clear();
    // Preview points add up in an agent, and the projection looks at the last two, so each case
    // starts with an empty preview.
    QORLinkAgent_var const agent = MakeAgent();
    agent->SetStraightRouteMode(0, c.angled, c.angle, 0, QORRFLPLMLinkAgentObject::SnapByAngle, 0.0, 0.0);
    QORRFLPLMLinkAgentProbe const state(*agent.GetPointer());
    for (QORMathPoint2D const& point : c.preview) state.Preview()->AddPoint(point, DirectionFree);
    Anchor a{E_NOTIMPL, -1.0f, -1.0f, kUntouched};
    a.status =
        state.GetSchematicCoordinates(MakeRoute({{50.0, -100.0}, {50.0, 100.0}}, 2), c.position, a.x, a.y, a.direction);
    EXPECT_STATUS(a.status, S_OK);
    EXPECT_NEAR(a.x, c.x, 1e-4);
    EXPECT_NEAR(a.y, c.y, 1e-4);
    EXPECT_EQ(a.direction, kUntouched);
    EXPECT_EQ(QORSimJournal::EntriesOf("GetProjectedPointForAngledRoute").size(), c.projections);
  }
}

// The segment analysis first moves the anchor to (50, 40) and sets the direction from there; the
// projection then moves it along the route to (50, 50) and leaves the direction as it was.
TEST_F(SchematicAnchorsTest, AngledProjectionFollowsTheSegmentAnalysis) {
  SetOriginAt(0.0f, 0.0f);
  Agent().SetStraightRouteMode(0, 1, 45, 0, QORRFLPLMLinkAgentObject::SnapByAngle, 0.0, 0.0);
  State().Preview()->AddPoint({0.0, 0.0}, DirectionFree);
  State().Preview()->AddPoint({60.0, 40.0}, DirectionFree);
  // The nearest segment is vertical and lies right of the origin: Left; then the projection moves the anchor.
  Anchor const a = Resolve(MakeRoute({{50.0, -100.0}, {50.0, 100.0}}), {60.0, 40.0});
  EXPECT_EQ(a.direction, DirectionLeft);
  EXPECT_NEAR(a.x, 50.0f, 1e-4);
  EXPECT_NEAR(a.y, 50.0f, 1e-4);
}

using SegmentSearchTest = SchematicAnchorsTest;

// A segment takes part only if the perpendicular from the point meets it, its ends included. (7,
// 3) is 3 away from both segments, and the earlier one is kept. With no foot anywhere the result
// is 1 and the point does not move, so 1 alone does not prove a hit.
TEST_F(SegmentSearchTest, NearestSegmentByPerpendicularDistanceAmongThoseWithAFootOnThem) {
  struct Case {
    char const* what;
    float viewX, viewY;
    std::vector<QORMathPoint2D> points;
    float x, y;
    int segment;
    float expectedX, expectedY;
  } const cases[] = {
      {"onto the first", 0, 0, {{0, 0}, {10, 0}, {10, 10}}, 5.0f, 2.0f, 1, 5.0f, 0.0f},
      {"onto the second", 0, 0, {{0, 0}, {10, 0}, {10, 10}}, 12.0f, 5.0f, 2, 10.0f, 5.0f},
      {"a tie keeps the earlier", 0, 0, {{0, 0}, {10, 0}, {10, 10}}, 7.0f, 3.0f, 1, 7.0f, 0.0f},
      {"no foot on any segment", 0, 0, {{0, 0}, {10, 0}, {10, 10}}, 11.0f, -1.0f, 1, 11.0f, -1.0f},
      {"a foot on a segment's end counts", 0, 0, {{0, 0}, {10, 0}, {10, 10}}, 10.0f, -3.0f, 1, 10.0f, 0.0f},
      {"a nearer end point without a foot does not", 0, 0, {{0, 0}, {10, 0}, {30, 40}}, 11.0f, -1.0f, 1, 11.0f, -1.0f},
      {"shifted by the view position", 100, 50, {{100, 50}, {110, 50}, {110, 60}}, 105.0f, 52.0f, 1, 105.0f, 50.0f},
      {"shifted, onto the second", 100, 50, {{100, 50}, {110, 50}, {110, 60}}, 112.0f, 55.0f, 2, 110.0f, 55.0f},
      {"a repeated point still counts", 0, 0, {{0, 0}, {0, 0}, {10, 0}}, 5.0f, 2.0f, 2, 5.0f, 0.0f},
      {"one point", 0, 0, {{0, 0}}, 5.0f, 2.0f, 1, 5.0f, 2.0f},
      {"no point", 0, 0, {}, 5.0f, 2.0f, 1, 5.0f, 2.0f},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // The description hands out points relative to the view position, and the search has to allow
    // for that, so that the point goes in and comes out in the coordinates of the route's own
    // points.
    Host().viewPositionX = c.viewX;
    Host().viewPositionY = c.viewY;
    // The search overwrites its coordinates, so each case passes copies.
    float x = c.x;
    float y = c.y;
    EXPECT_EQ(QORRFLPLMLinkAgentProbe::GetIntersectingSegmentOfRoute(MakeDifRoute(c.points), x, y), c.segment);
    EXPECT_EQ(x, c.expectedX);
    EXPECT_EQ(y, c.expectedY);
  }
}

// The values are read in pairs. If the lone 10 were taken as a point (10, 0), the first case would
// have a segment from (0, 0) and move (5, 2) to (5, 0); instead the point stays.
TEST_F(SegmentSearchTest, ALoneLastValueIsNoPoint) {
  struct Case {
    char const* what;
    std::vector<QORMathPoint2D> points;
    std::vector<double> extra;
    float x, y;
    float expectedX, expectedY;
  } const cases[] = {
      {"three values: one point", {{0, 0}}, {10.0}, 5.0f, 2.0f, 5.0f, 2.0f},
      {"five values: one segment", {{0, 0}, {10, 0}}, {10.0}, 12.0f, 5.0f, 12.0f, 5.0f},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    QORHandle<RouteWithExtraValues> const route = QORMake<RouteWithExtraValues>();
    route->points = c.points;
    route->extra = c.extra;
    float x = c.x;
    float y = c.y;
    EXPECT_EQ(QORRFLPLMLinkAgentProbe::GetIntersectingSegmentOfRoute(QORIDifRoute_var(route), x, y), 1);
    EXPECT_EQ(x, c.expectedX);
    EXPECT_EQ(y, c.expectedY);
  }
}

// 0 is kept for a missing route; a route that cannot be described gives 1, the same as a search
// without a hit. Neither call changes the coordinates, which are checked once after both.
TEST_F(SegmentSearchTest, NullRouteGivesZeroAndARouteWithoutDescriptionOne) {
  float x = 5.0f;
  float y = 2.0f;
  EXPECT_EQ(QORRFLPLMLinkAgentProbe::GetIntersectingSegmentOfRoute(QORIDifRoute_var(), x, y), 0);
  QORHandle<QORSimDifRoute> const route = MakeDifRoute({{0, 0}, {10, 0}});
  route->hasDescription = false;
  EXPECT_EQ(QORRFLPLMLinkAgentProbe::GetIntersectingSegmentOfRoute(QORIDifRoute_var(route), x, y), 1);
  EXPECT_EQ(x, 5.0f);
  EXPECT_EQ(y, 2.0f);
}

// With the shift the segment would run from x = 100 to 110 and (5, 2) would have no foot on it.
// Being moved to (5, 0) shows that the search went on with the description's own values.
TEST_F(SegmentSearchTest, ViewPositionThatFailsLeavesTheCoordinatesUnshifted) {
  Host().viewPositionX = 100.0f;
  QORHandle<QORSimDifRoute> const route = MakeDifRoute({{100, 0}, {110, 0}});
  QORSimFaults::FailCallWithoutWriting("GetViewPosition", 1);
  float x = 5.0f;
  float y = 2.0f;
  EXPECT_EQ(QORRFLPLMLinkAgentProbe::GetIntersectingSegmentOfRoute(QORIDifRoute_var(route), x, y), 1);
  EXPECT_EQ(x, 5.0f);  // the description's (0, 0) to (10, 0), unshifted
  EXPECT_EQ(y, 0.0f);
}

}  // namespace
