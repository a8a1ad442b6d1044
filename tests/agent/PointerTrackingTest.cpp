// Pointer tracking: gestures of pointer notifications over small scenes, and
// what they leave in the rubber-band preview, in the agent and, where what
// was passed matters, in the journal of host calls.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>

#include "QORAgentScenes.h"
#include "QORRFLPLMLinkAgentProbe.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimPaths.h"

namespace {

using Probe = QORRFLPLMLinkAgentProbe;
using Points = std::vector<QORPreviewPoint>;
using Args = std::vector<std::string>;
using SnappingMode = QORRFLPLMLinkAgentObject::LinkAgentSnappingMode;

constexpr SnappingMode kByAngle = QORRFLPLMLinkAgentObject::SnapByAngle;
constexpr SnappingMode kByDistance = QORRFLPLMLinkAgentObject::SnapByDistance;

// Drives one agent with notifications through Decode and reads the outcome back through State and
// Preview. The window and command exist from SetUp on, the agent from its first use.
class PointerTrackingTest : public QORHostTest {
 protected:
  void SetUp() override {
    QORHostTest::SetUp();
    _window = &MakeSchematicWindowCurrent();
    _command = MakeCommand();
  }
  void TearDown() override {
    // Agent before command before base fixture, the reverse of the order in which they were made.
    _agent = nullptr;
    _command = nullptr;
    QORHostTest::TearDown();
  }

  // The agent is made on first use, so that a test can set up the host first.
  QORRFLPLMLinkAgentObject& Agent() {
    if (!_agent) _agent = MakeAgent();
    return *_agent.GetPointer();
  }
  // Reads the agent current at the time of the call, so take a new probe after Restart instead of
  // keeping an old one.
  Probe State() { return Probe(Agent()); }
  QORPolylinePreviewWrapper& Preview() { return *State().Preview(); }
  // Renews the agent, for tables whose rows each start afresh.
  void Restart() {
    // Emptied first, because Agent() makes a new agent only when the member is null.
    _agent = nullptr;
    Agent();
  }

  void* Decode(QORNotification* notification) {
    return Agent().DecodeNotification(_command.GetPointer(), notification);
  }
  // Sends a 2D indication. The temporary notification lives until Decode has returned.
  void* MoveTo(double x, double y) { return Decode(MakeIndicationNotification(x, y).GetPointer()); }

  // Starts the rubber band at (x, y), with no origin object.
  void StartAt(float x, float y, unsigned char viewMode) { Agent().SetOrigin(x, y, viewMode, 0, NULL_var, 1); }
  // Puts points into the preview directly, leaving the agent in view mode 1.
  void GivePreview(std::initializer_list<QORPreviewPoint> points) {
    // The agent's own origin stays at its initial (0, 0) with no side, which is why many tests
    // also put their first point at (0, 0).
    for (QORPreviewPoint const& p : points) Preview().AddPoint({p.x, p.y}, static_cast<int>(p.direction));
  }
  // Needs at least one point in the preview, as back() on an empty vector is undefined.
  QORPreviewPoint LastPreviewPoint() { return PreviewPoints(Preview()).back(); }
  void ExpectLastPreviewPointNear(double x, double y, std::uint32_t direction) {
    // Projected coordinates come out of floating-point arithmetic, so they are compared within a
    // tolerance and the direction exactly.
    QORPreviewPoint const last = LastPreviewPoint();
    EXPECT_NEAR(last.x, x, 1e-9);
    EXPECT_NEAR(last.y, y, 1e-9);
    EXPECT_EQ(last.direction, direction);
  }

  // Not owned. A window goes when another is made current in its place, so this pointer must not
  // be used after such a switch.
  QORSimSchematicWindow* _window = nullptr;
  QORHandle<QORCommand> _command;
  QORLinkAgent_var _agent;
};

TEST_F(PointerTrackingTest, ANullCommandOrNotificationOnlyMovesThePreviewToTheStoredPointAndHandsOver) {
  GivePreview({{0, 0, DirectionDown}});
  // An ordinary move stores (30, 40), the point each of the rows below must return to.
  MoveTo(30.0, 40.0);
  ASSERT_EQ(PreviewPoints(Preview()), (Points{{0, 0, DirectionDown}, {30, 40, DirectionFree}}));

  struct {
    char const* name;
    bool command;
    bool notification;
  } const cases[] = {{"null command", false, true}, {"null notification", true, false}, {"both null", false, false}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    // Pulls the moving end away to (1, 1). Without this, an end still at (30, 40) would not show
    // that the call puts it back.
    Agent().ModifyLastPointOfRubberBand({1.0, 1.0});
    long const decoded = Agent().GetDecodeCount();
    // Its (99, 99) differs from the stored point, so reading it despite the null command would
    // show.
    auto const notification = MakeIndicationNotification(99.0, 99.0);
    void* result = Agent().DecodeNotification(c.command ? _command.GetPointer() : nullptr,
                                              c.notification ? notification.GetPointer() : nullptr);
    EXPECT_EQ(result, Agent().GetDecodeResult());
    // One more decode in the base agent, whose result is passed on: the early way out still hands
    // the notification over exactly once.
    EXPECT_EQ(Agent().GetDecodeCount(), decoded + 1);
    EXPECT_EQ(LastPreviewPoint(), (QORPreviewPoint{30, 40, DirectionFree}));
    EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(30.0, 40.0));
  }
}

TEST_F(PointerTrackingTest, EveryNotificationClearsTheObjectUnderThePointer) {
  QORBaseUnknown_var target = QORMake<QORBaseUnknown>();
  auto const path = QORSimMakeHandlerPath(target);
  for (bool nullCommand : {false, true}) {
    SCOPED_TRACE(nullCommand ? "null command" : "indication");
    // Set again in each round, since the notification of the round before has cleared it.
    Agent().PrecheckPath(path.GetPointer());
    ASSERT_TRUE(State().TargetObject() == target);
    // Both ways through DecodeNotification are tried, the early one for null arguments and the
    // full one.
    void* result = nullCommand ? Agent().DecodeNotification(nullptr, nullptr) : MoveTo(1.0, 2.0);
    EXPECT_EQ(result, Agent().GetDecodeResult());
    EXPECT_TRUE(!State().TargetObject());
  }
}

TEST_F(PointerTrackingTest, TheIndicationGivesThePositionPlusTheViewOffsetsNarrowedToFloats) {
  Host().settings.use3DViewpoint = 2;  // only exactly 1 is a 3D viewpoint
  Host().viewPositionX = 2.0f;
  Host().viewPositionY = 3.0f;
  MoveTo(45.0, 18.5);
  // The offsets are added per axis: 45 + 2 = 47 and 18.5 + 3 = 21.5.
  EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(47.0, 21.5));
  MoveTo(0.1, 0.2);
  // The sum 2.1 has no exact binary form, so the float nearest to it differs from the double. The
  // comparison is exact and would fail if the position were kept in double precision.
  EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(static_cast<float>(2.1), static_cast<float>(3.2)));
  EXPECT_EQ(State().RubberBandEnd(), State().CurrentPoint());

  // Without an indication the position is (0, 0), with no offsets.
  Decode(MakeEmptyNotification().GetPointer());
  EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(0.0, 0.0));
}

TEST_F(PointerTrackingTest, WithA3DViewpointInViewModeOneTheIntersectionGivesThePosition) {
  Host().settings.use3DViewpoint = 1;
  // An offset that must not show: the intersection's X of 5.5 comes through without the 2 added.
  // Its third coordinate is dropped.
  Host().viewPositionX = 2.0f;
  Decode(MakeIntersectionNotification(5.5, 6.5, 7.0).GetPointer());
  EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(5.5, 6.5));
  EXPECT_EQ(State().StraightMode(), 0);
  // The 2D indication is not asked for.
  MoveTo(10.0, 10.0);
  // An indication carries no intersection, so the position falls back to (0, 0) and its (10, 10)
  // is ignored.
  EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(0.0, 0.0));
}

TEST_F(PointerTrackingTest, StraightByDefaultSwitchesStraightRoutingOnAtEveryIntersectionEvent) {
  Host().settings.use3DViewpoint = 1;
  Host().settings.straightConnectionByDefault = 1;
  Decode(MakeEmptyNotification().GetPointer());  // no intersection delivered
  // The setting takes effect even though the notification delivered no position, and it reaches
  // the agent and its preview together.
  EXPECT_EQ(State().StraightMode(), 1);
  EXPECT_EQ(Preview().GetStraightRouteMode(), 1);

  // Switches straight routing off by hand, so that the next event has something to switch back on.
  Agent().SetStraightRouteMode(0, 0, 0, 0, kByAngle, 0.0, 0.0);
  Decode(MakeIntersectionNotification(1.0, 2.0).GetPointer());
  EXPECT_EQ(State().StraightMode(), 1);
  EXPECT_EQ(Preview().GetStraightRouteMode(), 1);
}

// A schematic editor window that is an FL editor window too, through a
// window of its own: `editor`, which has its own view object.
class SchematicAndFLEditorWindow : public QORSimSchematicWindow {
 public:
  using QORSimSchematicWindow::QueryInterface;
  HRESULT QueryInterface(QORGuid const& iid, void** out) override {
    // Passes the query to a separate object, so the FL side answers with its own view object and
    // status, independent of the schematic side.
    if (iid == QORIFLEditorWindow::InterfaceId()) return editor->QueryInterface(iid, out);
    return QORSimSchematicWindow::QueryInterface(iid, out);
  }
  QORHandle<QORSimFLEditorWindow> editor = QORMake<QORSimFLEditorWindow>();
};

// Makes a window that is both kinds current, with the viewer and view
// object of `schematic`; its schematic side answers `status` and gives its
// view object only when `schematicGivesViewObject`.
void MakeBothKindsCurrent(QORSimSchematicWindow const& schematic, HRESULT status, bool schematicGivesViewObject) {
  QORHandle<SchematicAndFLEditorWindow> both = QORMake<SchematicAndFLEditorWindow>();
  // The viewer is shared by both sides; the view object goes to the FL side in any case and to the
  // schematic side on request, so a mapping that still works without the latter must have used the
  // editor.
  both->viewer = schematic.viewer;
  both->viewObjectStatus = status;
  if (schematicGivesViewObject) both->viewObject = schematic.viewObject;
  both->editor->viewObject = schematic.viewObject;
  // Comes last, since making this window current can release the one `schematic` refers to. What
  // is needed from it has been copied by now.
  QORSimHost::State().currentWindow = both;
}

struct MouseCase {
  char const* name;
  // Changes the finished scene just before the notification is sent. It receives the row's own
  // window, which it may also replace.
  std::function<void(QORSimHostState&, QORSimSchematicWindow&)> breakScene;
  bool mouseEvent;
  // The mapped point, or (0, 0) where a link in the chain from layout to view object is missing.
  QORMathPoint2D expected;
};

TEST_F(PointerTrackingTest, WithA3DViewpointInOtherViewModesTheMouseIsMappedByTheWindowsViewObject) {
  // The mouse at (150, 20) in a 200 by 100 view is 50 right of the middle and, with pixels counted
  // downwards, 30 above it. At one unit per pixel from the centre (10, 20) that is (10 + 50, 20 +
  // 30).
  QORMathPoint2D const mapped(60.0, 50.0);
  MouseCase const cases[] = {
      {"schematic window", [](auto&, auto&) {}, true, mapped},
      {"FL editor window",
       [](QORSimHostState&, QORSimSchematicWindow& schematic) {
         QORHandle<QORSimViewer> const viewer = schematic.viewer;  // the schematic window goes with the switch
         QORHandle<QORSimViewObject> const viewObject = schematic.viewObject;
         QORSimFLEditorWindow& editor = MakeFLEditorWindowCurrent();
         editor.viewer = viewer;
         editor.viewObject = viewObject;
       },
       true, mapped},
      {"no mouse event", [](auto&, auto&) {}, false, {0, 0}},
      {"no layout", [](QORSimHostState& host, auto&) { host.hasLayout = false; }, true, {0, 0}},
      {"no window", [](QORSimHostState& host, auto&) { host.currentWindow = nullptr; }, true, {0, 0}},
      {"no viewer", [](auto&, QORSimSchematicWindow& w) { w.viewer = nullptr; }, true, {0, 0}},
      {"no view object", [](auto&, QORSimSchematicWindow& w) { w.viewObject = nullptr; }, true, {0, 0}},
      {"view object refused", [](auto&, QORSimSchematicWindow& w) { w.viewObjectStatus = E_FAIL; }, true, {0, 0}},
      {"view object given with S_FALSE", [](auto&, QORSimSchematicWindow& w) { w.viewObjectStatus = S_FALSE; }, true,
       mapped},
      {"schematic view object refused: the FL editor's",
       [](auto&, QORSimSchematicWindow& w) { MakeBothKindsCurrent(w, E_FAIL, true); }, true, mapped},
      {"no schematic view object: the FL editor's",
       [](auto&, QORSimSchematicWindow& w) { MakeBothKindsCurrent(w, S_OK, false); }, true, mapped},
      {"window of no editor",
       [](auto&, auto&) { MakeOtherWindowCurrent().viewer = QORMake<QORSimViewer>(); },
       true,
       {0, 0}},
  };
  for (MouseCase const& c : cases) {
    SCOPED_TRACE(c.name);
    // A row may have removed the layout or the window, so the host is rebuilt for each one,
    // settings included.
    QORSimHost::Reset();
    Host().settings.use3DViewpoint = 1;
    QORSimSchematicWindow& window = MakeSchematicWindowCurrent();
    window.viewer->graphicWidth = 200.0f;
    window.viewer->graphicHeight = 100.0f;
    window.viewer->mmInSupportUnit = 2.0f;
    window.viewer->support.SetSupportScale(4.0f);
    window.viewObject->centreX = 10.0;
    window.viewObject->centreY = 20.0;
    window.viewObject->zoom = 0.5;  // one model unit per pixel
    // A tilted view: the far point lies off the one under the pointer, at
    // (67.5, 46.75), and the position is the near one.
    window.viewObject->depth = {7.5f, -3.25f, -1.0f};
    // After the host is set up, so that no row goes on with an agent made in the scene of the row
    // before.
    Restart();
    // View mode 0 is what leads to the mouse event; in view mode 1 the 3D viewpoint would ask for
    // an intersection.
    StartAt(0.0f, 0.0f, 0);
    c.breakScene(Host(), window);
    // The row without a mouse event sends an indication at (5, 5), which must be ignored in favour
    // of (0, 0).
    Decode((c.mouseEvent ? MakeMouseNotification(150.0f, 20.0f) : MakeIndicationNotification(5.0, 5.0)).GetPointer());
    EXPECT_EQ(State().CurrentPoint(), c.expected);
  }
}

// A pointer position and the sides expected of the link's two ends; in the tables below the sides
// of a row face each other.
struct SideCase {
  double x, y;
  std::uint32_t originSide, targetSide;
};

TEST_F(PointerTrackingTest, OverFreeSpaceWithoutAnOriginObjectTheSidesFaceEachOther) {
  // With the origin at (0, 0), a pointer to the right or left picks that side. At the same X the
  // sign of Y decides, and a pointer on the origin itself counts as above it.
  StartAt(0.0f, 0.0f, 0);
  SideCase const cases[] = {
      {10, 5, DirectionRight, DirectionLeft}, {-10, 5, DirectionLeft, DirectionRight},
      {0, 5, DirectionUp, DirectionDown},     {0, -5, DirectionDown, DirectionUp},
      {0, 0, DirectionUp, DirectionDown},
  };
  for (SideCase const& c : cases) {
    SCOPED_TRACE(testing::Message() << "pointer at (" << c.x << ", " << c.y << ")");
    MoveTo(c.x, c.y);
    EXPECT_EQ(State().OriginSide(), c.originSide);
    EXPECT_EQ(State().TargetSide(), c.targetSide);
    // The origin's side is also rewritten on the preview's first point, so agent and preview agree
    // after each move.
    EXPECT_EQ(PreviewPoints(Preview()), (Points{{0, 0, c.originSide}, {c.x, c.y, c.targetSide}}));
  }
}

// The side is chosen across the segment and not by the longer offset: from a horizontal segment a
// pointer at (50, 5) leaves upwards, although it is ten times farther to the right.
TEST_F(PointerTrackingTest, AnOriginOnAnAxisSegmentGivesTheSidesAcrossTheSegment) {
  struct {
    char const* name;
    std::vector<QORMathPoint2D> route;
    SideCase moves[2];
  } const cases[] = {
      {"horizontal segment",
       {{-100, 0}, {100, 0}},
       {{50, 5, DirectionUp, DirectionDown}, {-50, -5, DirectionDown, DirectionUp}}},
      {"vertical segment",
       {{0, -100}, {0, 100}},
       {{10, 50, DirectionRight, DirectionLeft}, {-10, -50, DirectionLeft, DirectionRight}}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    // A new agent for each route, so the segment flags of the first cannot leak into the second.
    Restart();
    QORHandle<QORSimSchRoute> route = QORMake<QORSimSchRoute>();
    QORHandle<QORSimDifRoute> difRoute = QORMake<QORSimDifRoute>();
    difRoute->points = c.route;
    route->difRoute = difRoute;
    Agent().SetOrigin(0.0f, 0.0f, 0, 0, route, 1);
    ASSERT_EQ(State().OriginPoint(), QORMathPoint2D(0.0, 0.0));
    // Exactly one flag is set; the moves below mean nothing if the origin was not recognised as
    // lying on the segment.
    ASSERT_EQ(State().OriginOnHorizontalSegment() + State().OriginOnVerticalSegment(), 1);
    for (SideCase const& move : c.moves) {
      MoveTo(move.x, move.y);
      EXPECT_EQ(State().OriginSide(), move.originSide);
      EXPECT_EQ(State().TargetSide(), move.targetSide);
      EXPECT_EQ(PreviewPoints(Preview()).front(), (QORPreviewPoint{0, 0, move.originSide}));
    }
  }
}

TEST_F(PointerTrackingTest, OverFreeSpaceTheEndObjectIsClearedAndTheTargetSideIsFree) {
  QORBaseUnknown_var target = QORMake<QORBaseUnknown>();
  GivePreview({{0, 0, DirectionUp}});
  // Put there by hand, so that there is an end object for the move to clear.
  Preview().SetEndObject(target);
  MoveTo(10.0, 5.0);  // view mode 1: no side is chosen
  EXPECT_TRUE(!Preview().GetEndObject());
  EXPECT_EQ(State().TargetSide(), DirectionFree);
  EXPECT_EQ(State().OriginSide(), DirectionNone);
  // The agent's own side is none, yet the first point keeps its up: where no side is chosen, the
  // move does not write the agent's side into the preview.
  EXPECT_EQ(PreviewPoints(Preview()), (Points{{0, 0, DirectionUp}, {10, 5, DirectionFree}}));
}

// Free space in view coordinates: no side is chosen (that is the
// schematic's), but the grid lies in the active view as in a schematic.
TEST_F(PointerTrackingTest, InViewModeTwoFreeSpaceChoosesNoSideAndSnapsInTheActiveView) {
  Host().settings.snapToGrid = 1;
  // The axes have different scales, so the conversion shows on both. Snapped directly on the
  // sheet, (7, 3) would go to (10, 0) instead.
  Host().sheetToView = {2.0, 4.0, 0.0, 0.0};
  StartAt(0.0f, 0.0f, 2);
  // Read after StartAt, as the test is about the move not changing it, whatever the side is.
  std::uint32_t const originSide = State().OriginSide();
  MoveTo(7.0, 3.0);  // (14, 12) in the active view, on the grid (10, 10): (5, 2.5) on the sheet
  EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(5.0, 2.5));
  EXPECT_EQ(State().OriginSide(), originSide);
  EXPECT_EQ(State().TargetSide(), DirectionFree);
  EXPECT_EQ(PreviewPoints(Preview()), (Points{{0, 0, originSide}, {5, 2.5, DirectionFree}}));
}

TEST_F(PointerTrackingTest, InStraightRoutingTheOriginsSideIsLeftAlone) {
  StartAt(0.0f, 0.0f, 0);
  // In orthogonal routing the same pointer at (10, 5) would turn the origin right and the target
  // left. With straight routing on, the origin keeps the down it got from StartAt.
  Agent().SetStraightRouteMode(1, 0, 0, 0, kByAngle, 0.0, 0.0);
  MoveTo(10.0, 5.0);
  EXPECT_EQ(State().TargetSide(), DirectionFree);
  EXPECT_EQ(State().OriginSide(), DirectionDown);
  EXPECT_EQ(PreviewPoints(Preview()), (Points{{0, 0, DirectionDown}, {10, 5, DirectionFree}}));
}

// Adds a port as the link's origin. Its connection count and the host's answer on managed
// orientation decide whether pointer moves may turn the origin.
class PortRuleTest : public PointerTrackingTest {
 protected:
  // Starts the link at a schematic port at (0, 0) facing up.
  void StartAtPort(int connections, int managed) {
    _port = MakeSchematicPort({0.0, 0.0}, QORMathVector2D(0.0, 1.0), connections, managed);
    Agent().SetOrigin(0.0f, 0.0f, 0, 0, _port, 1);
    // Up comes from the port's vector (0, 1). The rows rely on it as the side that stays when the
    // rule does not apply.
    ASSERT_EQ(State().OriginSide(), DirectionUp);
    // The preview's first point takes the origin's side even when the rule changes nothing.
    Preview().ModifyPoint(1, State().OriginPoint(), DirectionFree);
  }
  void TearDown() override {
    _port = nullptr;
    PointerTrackingTest::TearDown();
  }
  QORHandle<QORSimSchPort> _port;
};

TEST_F(PortRuleTest, AManagedPortSendsTheLinkTowardsThePointerAlongTheDominantAxis) {
  StartAtPort(1, 1);
  // At (10, 5) the horizontal offset is the longer, so the link leaves right; at (2, -30) the
  // vertical one is, so it leaves down. The target faces back each time.
  SideCase const cases[] = {{10, 5, DirectionRight, DirectionLeft}, {2, -30, DirectionDown, DirectionUp}};
  for (SideCase const& c : cases) {
    // Both moves go to the same agent, so the second shows that a side already turned by the rule
    // is turned again.
    MoveTo(c.x, c.y);
    EXPECT_EQ(State().OriginSide(), c.originSide);
    EXPECT_EQ(State().TargetSide(), c.targetSide);
    EXPECT_EQ(PreviewPoints(Preview()).front(), (QORPreviewPoint{0, 0, c.originSide}));
  }
}

TEST_F(PortRuleTest, TheOrientationIsAskedInTheActiveViewWithNoOtherPort) {
  // Doubles the coordinates, so that the (20, 10) in the journal can only be the pointer (10, 5)
  // converted to the active view.
  Host().sheetToView = {2.0, 2.0, 0.0, 0.0};
  StartAtPort(1, 1);
  // Switched on after the origin is set, so the calls counted are those of the move.
  QORSimJournal::Enable(true);
  MoveTo(10.0, 5.0);
  auto const managed = QORSimJournal::EntriesOf("IsRouteExtremityOrientationToBeManaged");
  ASSERT_EQ(managed.size(), 1u);
  EXPECT_EQ(managed[0].args[1], "1");  // the port's connections
  auto const asked = QORSimJournal::EntriesOf("GetOrientationAtRouteExtremityJunction");
  ASSERT_EQ(asked.size(), 1u);
  // The third argument, null, is the other port: over free space there is none.
  EXPECT_EQ(asked[0].args, (Args{"1", "QORBaseUnknown#2", "null", "20", "10"}));
}

TEST_F(PortRuleTest, WithoutAnOrientationToManageTheOriginKeepsItsSide) {
  struct {
    char const* name;
    int connections;
    int managed;
    std::size_t managedAsked;
  } const cases[] = {{"no connection: the host is not asked", 0, 1, 0},
                     {"not managed", 1, 0, 1},
                     {"managed only when exactly 1", 1, 2, 1}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    StartAtPort(c.connections, c.managed);
    // Drops the entries of the row before, which the counts below would otherwise include.
    QORSimJournal::Clear();
    QORSimJournal::Enable(true);
    MoveTo(10.0, 5.0);
    QORSimJournal::Enable(false);
    // Without connections the host is not even asked. An answer of 2 is asked for and then taken
    // as no, as only 1 means managed.
    EXPECT_EQ(QORSimJournal::EntriesOf("IsRouteExtremityOrientationToBeManaged").size(), c.managedAsked);
    EXPECT_TRUE(QORSimJournal::EntriesOf("GetOrientationAtRouteExtremityJunction").empty());
    EXPECT_EQ(State().OriginSide(), DirectionUp);
    EXPECT_EQ(State().TargetSide(), DirectionFree);
    // StartAtPort left the first point free, so the up found here was written by this move, even
    // though the rule chose nothing.
    EXPECT_EQ(PreviewPoints(Preview()), (Points{{0, 0, DirectionUp}, {10, 5, DirectionFree}}));
  }
}

TEST_F(PortRuleTest, AFailedOrientationQueryIsNotLookedAtAndReadsAsRight) {
  StartAtPort(1, 1);
  // The call fails and leaves its output as it was. The pointer at (2, -30) would give down on
  // success, so right can only be read from the untouched output.
  QORSimFaults::FailCallWithoutWriting("GetOrientationAtRouteExtremityJunction", 1);
  MoveTo(2.0, -30.0);
  EXPECT_EQ(State().OriginSide(), DirectionRight);
  EXPECT_EQ(State().TargetSide(), DirectionLeft);
}

TEST_F(PointerTrackingTest, APortWithoutADiagramPortChangesNoSide) {
  // A bare port with no diagram port behind it, so there is nothing to read connections from and
  // the port rule does not apply.
  QORHandle<QORSimSchPort> port = QORMake<QORSimSchPort>();
  Agent().SetOrigin(0.0f, 0.0f, 0, 0, port, 1);
  std::uint32_t const originSide = State().OriginSide();
  MoveTo(10.0, 5.0);
  EXPECT_EQ(State().OriginSide(), originSide);
  EXPECT_EQ(State().TargetSide(), DirectionFree);
}

TEST_F(PointerTrackingTest, InViewModeOneTheGridSnapsTheAnchorInPlaceWithoutLimits) {
  Host().settings.snapToGrid = 1;
  QORSimJournal::Enable(true);
  MoveTo(14.0, 26.0);
  // On the grid of 10, 14 goes down to 10 and 26 up to 30. No origin was set, so the agent is in
  // view mode 1 and no conversion takes place.
  EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(10.0, 30.0));
  auto const snaps = QORSimJournal::EntriesOf("GetPositionSnapToGrid(limits)");
  ASSERT_EQ(snaps.size(), 1u);
  // The pointer goes in as it is, and the bounds of 100000 either way are far too wide to hold the
  // snapped point back.
  EXPECT_EQ(snaps[0].args, (Args{"14", "26", "-100000", "100000", "-100000", "100000", "0"}));
}

TEST_F(PointerTrackingTest, InASchematicTheGridSnapsInTheActiveViewUnlessAnAngledRouteHasAnAngle) {
  Host().settings.snapToGrid = 1;
  // With a scale of 2 the pointer (7, 7) is (14, 14) in the view, snaps to (10, 10) and comes back
  // as (5, 5). Snapped on the sheet it would be (10, 10), unsnapped (7, 7).
  Host().sheetToView = {2.0, 2.0, 0.0, 0.0};
  struct {
    char const* name;
    unsigned char angled;
    int angle;
    QORMathPoint2D expected;
    std::size_t snaps;
  } const cases[] = {
      {"orthogonal", 0, 0, {5.0, 5.0}, 1},
      {"angled without an angle", 1, 0, {5.0, 5.0}, 1},
      {"angled at 30 degrees", 1, 30, {7.0, 7.0}, 0},
      {"angled at -30 degrees", 1, -30, {7.0, 7.0}, 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    StartAt(0.0f, 0.0f, 0);
    // Angled routing with an angle other than 0, of either sign, skips the grid here; an angle of
    // 0 does not.
    Agent().SetStraightRouteMode(0, c.angled, c.angle, 0, kByAngle, 0.0, 0.0);
    QORSimJournal::Clear();
    QORSimJournal::Enable(true);
    MoveTo(7.0, 7.0);  // (14, 14) in the active view
    QORSimJournal::Enable(false);
    EXPECT_EQ(State().CurrentPoint(), c.expected);
    auto const snaps = QORSimJournal::EntriesOf("GetPositionSnapToGrid(pointers)");
    ASSERT_EQ(snaps.size(), c.snaps);
    if (c.snaps == 1) {
      EXPECT_EQ(snaps[0].args, (Args{"14", "14", "1", "null", "null", "null", "null"}));
    }
  }
}

TEST_F(PointerTrackingTest, AnUnreadableGridSettingSnapsNothing) {
  Host().settings.snapToGrid = 1;
  // The value still says 1, so the point staying at (14, 26) shows that the status is checked
  // before the value is used.
  Host().settings.snapToGridStatus = E_FAIL;
  MoveTo(14.0, 26.0);
  EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(14.0, 26.0));
}

struct HeightSnapCase {
  SnappingMode mode;
  // How far above and below the origin's height the pointer may be: a distance or an angle,
  // depending on `mode`.
  double upper, lower;
  double x, y;
  // The origin's height 0 when the pointer snaps, otherwise the pointer's own Y. X is left alone
  // either way.
  double expectedY;
};

// By distance, with 2 above and 1 below, 1.5 and -0.5 snap while -1.5 and exactly 2 do not. By
// angle the reach grows with the horizontal distance: at 100 away, a height of 4 is a slope of
// 0.04, inside 0.05, and 6 is outside. A pointer at the origin's X does not snap, nor does a mode
// that is neither of the two.
TEST_F(PointerTrackingTest, SnappingToTheOriginsHeightIsStrictOnBothSides) {
  HeightSnapCase const cases[] = {
      {kByDistance, 2.0, 1.0, 10, 1.5, 0},     {kByDistance, 2.0, 1.0, 10, -0.5, 0},
      {kByDistance, 2.0, 1.0, 10, -1.5, -1.5}, {kByDistance, 2.0, 1.0, 10, 2.0, 2.0},
      {kByDistance, 2.0, 1.0, 0, 1.5, 1.5},    {kByDistance, 2.0, 1.0, 10, 0.0, 0.0},
      {kByAngle, 0.05, 0.05, 100, 4, 0},       {kByAngle, 0.05, 0.05, 100, 6, 6},
      {kByAngle, 0.05, 0.05, 100, -4, 0},      {kByAngle, 0.05, 0.05, 100, -6, -6},
      {kByAngle, 0.05, 0.05, -100, 4, 0},      {kByAngle, 0.05, 0.05, -100, 6, 6},
      {kByDistance, 2.0, 1.0, -10, 1.5, 0},    {static_cast<SnappingMode>(2), 2.0, 1.0, 10, 1.5, 1.5},
  };
  for (HeightSnapCase const& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", pointer at (" << c.x << ", " << c.y << ")");
    // Every row passes the complete settings, so one agent can serve the whole table.
    Agent().SetStraightRouteMode(0, 0, 0, 1, c.mode, c.upper, c.lower);
    MoveTo(c.x, c.y);
    EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(c.x, c.expectedY));
    // The rubber band must follow the snapped height, not the raw pointer.
    EXPECT_EQ(State().RubberBandEnd(), State().CurrentPoint());
  }
}

TEST_F(PointerTrackingTest, HeightSnappingCountsOnlyWhenTheFlagIsExactlyOne) {
  // The pointer and tolerances are those that snap in the table above; the flag of 2 is the one
  // difference.
  Agent().SetStraightRouteMode(0, 0, 0, 2, kByDistance, 2.0, 1.0);
  MoveTo(10.0, 1.5);
  EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(10.0, 1.5));
}

// Only a pointer farther from the origin's X than the guard, on either
// side, snaps; at the guard itself it does not.
TEST_F(PointerTrackingTest, HeightSnappingIsGuardedByTheTolerance) {
  // The guard and the X values in the table are exact in binary, so the row at 12.75 tests
  // equality itself, free of rounding.
  Host().tolerances.heightSnapGuard = 12.75;
  // The tolerance reports an error along with its value, and the snaps expected below show that
  // the value is used regardless.
  Host().tolerances.reportsError = true;
  QORSimJournal::Enable(true);
  Agent().SetStraightRouteMode(0, 0, 0, 1, kByDistance, 2.0, 1.0);
  struct {
    double x;
    double expectedY;
  } const cases[] = {{10.0, 1.5}, {12.75, 1.5}, {-12.75, 1.5}, {12.8125, 0.0}, {-12.8125, 0.0}};
  std::size_t moves = 0;
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << "pointer at x " << c.x);
    MoveTo(c.x, 1.5);
    EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(c.x, c.expectedY));
    // The journal is not cleared between rows, so the running count shows one error call for each
    // move, snapped or not.
    EXPECT_EQ(QORSimJournal::EntriesOf("QORToleranceError").size(), ++moves);
  }
}

TEST_F(PointerTrackingTest, APreviewWithOnePointGainsTheMovingEndAndAnEmptyOneNothing) {
  // With no start point there is nothing to draw from, so the move must not create one.
  MoveTo(10.0, 5.0);
  EXPECT_EQ(Preview().GetNumberOfPoints(), 0);
  GivePreview({{0, 0, DirectionDown}});
  MoveTo(10.0, 5.0);
  EXPECT_EQ(PreviewPoints(Preview()), (Points{{0, 0, DirectionDown}, {10, 5, DirectionFree}}));
  // The second move shifts the end added by the first; the preview stays at two points.
  MoveTo(20.0, 15.0);
  EXPECT_EQ(PreviewPoints(Preview()), (Points{{0, 0, DirectionDown}, {20, 15, DirectionFree}}));
}

// A schematic route that is a routable too, with a creation setting of 30:
// only a route without a schematic-route interface may fall back on it.
class RouteThatIsRoutable : public QORSimSchRoute {
 public:
  using QORSimSchRoute::QueryInterface;
  HRESULT QueryInterface(QORGuid const& iid, void** out) override {
    // Routed to a separate routable. If the fallback were taken for such a route, its creation
    // setting of 30 would show up as the angle.
    if (iid == IID_QORISchRepresentedRoutable) return routable->QueryInterface(iid, out);
    return QORSimSchRoute::QueryInterface(iid, out);
  }
  QORHandle<QORSimRoutable> routable = MakeRoutable(30.0);
};

// A schematic route that hands out its diagram route and still answers a
// failure.
class RouteRefusedWithItsDiagramRoute : public QORSimSchRoute {
 public:
  HRESULT GetDifRoute(QORIDifRoute** route) override {
    // The base writes the diagram route out, and its status is dropped in favour of a failure. A
    // caller that looks just at the pointer would go on with it.
    static_cast<void>(QORSimSchRoute::GetDifRoute(route));
    return E_FAIL;
  }
};

// A routable whose interface comes with S_FALSE, which is no failure.
class RoutableGivenWithSFalse : public QORSimRoutable {
 public:
  using QORSimRoutable::QueryInterface;
  HRESULT QueryInterface(QORGuid const& iid, void** out) override {
    // The interface is handed out first and S_OK then turned into S_FALSE, so a test for S_OK
    // alone would wrongly refuse it.
    HRESULT const status = QORSimRoutable::QueryInterface(iid, out);
    return iid == IID_QORISchRepresentedRoutable && status == S_OK ? S_FALSE : status;
  }
};

// A routable that hands out its interface and still answers a failure.
class RoutableRefusedWithItsInterface : public QORSimRoutable {
 public:
  using QORSimRoutable::QueryInterface;
  HRESULT QueryInterface(QORGuid const& iid, void** out) override {
    HRESULT const status = QORSimRoutable::QueryInterface(iid, out);
    // The counterpart of the class above: the pointer is valid but the status says failure, and
    // the status must win.
    return iid == IID_QORISchRepresentedRoutable && status == S_OK ? E_FAIL : status;
  }
};

struct AngledCase {
  char const* name;
  // A factory rather than an object, so each row builds its route after Restart and shares nothing
  // with the other rows.
  std::function<QORBaseUnknown_var()> route;
  unsigned char angled;
  int angle;
};

TEST_F(PointerTrackingTest, TheRepresentedRoutesSettingSwitchesAngledRoutingOn) {
  double const inf = std::numeric_limits<double>::infinity();
  double const nan = std::numeric_limits<double>::quiet_NaN();
  // Edition settings are read from the diagram route of a schematic route, creation settings from
  // a routable. Each helper returns a factory that captures its setting by value.
  auto edition = [](double setting) {
    return [setting] { return QORBaseUnknown_var(MakeAngledEditionRoute(setting)); };
  };
  auto creation = [](double setting) { return [setting] { return QORBaseUnknown_var(MakeRoutable(setting)); }; };
  auto withoutDifRoute = [](HRESULT status) {
    return [status] {
      QORHandle<QORSimSchRoute> route = QORMake<QORSimSchRoute>();
      route->difRouteStatus = status;
      return QORBaseUnknown_var(route);
    };
  };
  // As above, but the object answers as a routable too, so a forbidden fallback would turn angled
  // routing on.
  auto routableRouteWithoutDifRoute = [](HRESULT status) {
    return [status] {
      QORHandle<RouteThatIsRoutable> route = QORMake<RouteThatIsRoutable>();
      route->difRouteStatus = status;
      return QORBaseUnknown_var(route);
    };
  };
  auto difRouteWithSFalse = [] {
    QORHandle<QORSimSchRoute> route = MakeAngledEditionRoute(45.0);
    route->difRouteStatus = S_FALSE;
    return QORBaseUnknown_var(route);
  };
  auto difRouteWithAFailure = [] {
    QORHandle<RouteRefusedWithItsDiagramRoute> route = QORMake<RouteRefusedWithItsDiagramRoute>();
    // The route made here is a temporary; the copied handle keeps its diagram route alive.
    route->difRoute = MakeAngledEditionRoute(45.0)->difRoute;
    return QORBaseUnknown_var(route);
  };
  auto routableWithSFalse = [] {
    QORHandle<RoutableGivenWithSFalse> routable = QORMake<RoutableGivenWithSFalse>();
    routable->angledCreationSetting = 30.0;
    return QORBaseUnknown_var(routable);
  };
  auto routableWithAFailure = [] {
    QORHandle<RoutableRefusedWithItsInterface> routable = QORMake<RoutableRefusedWithItsInterface>();
    routable->angledCreationSetting = 30.0;
    return QORBaseUnknown_var(routable);
  };
  AngledCase const cases[] = {
      {"edition setting 45.7", edition(45.7), 1, 45},
      {"creation setting 30", creation(30.0), 1, 30},
      {"setting 0.9", edition(0.9), 1, 0},
      {"setting 0", creation(0.0), 1, 0},
      {"setting -1", edition(-1.0), 0, 0},
      {"setting -0.5", creation(-0.5), 0, 0},
      {"setting beyond an int", edition(1e12), 0, 0},
      {"setting just beyond an int", creation(2147483648.0), 0, 0},
      {"setting at the int's end", creation(2147483647.5), 1, 2147483647},
      {"infinite setting", edition(inf), 0, 0},
      {"setting not a number", creation(nan), 0, 0},
      {"no diagram route", withoutDifRoute(S_FALSE), 0, 0},
      {"diagram route refused", withoutDifRoute(E_FAIL), 0, 0},
      {"no diagram route, and a routable: no fallback", routableRouteWithoutDifRoute(S_OK), 0, 0},
      {"diagram route refused, and a routable: no fallback", routableRouteWithoutDifRoute(E_FAIL), 0, 0},
      {"diagram route given with S_FALSE", difRouteWithSFalse, 1, 45},
      {"diagram route given with a failure", difRouteWithAFailure, 0, 0},
      {"routable given with S_FALSE", routableWithSFalse, 1, 30},
      {"routable given with a failure", routableWithAFailure, 0, 0},
      {"neither route nor routable", [] { return QORMake<QORBaseUnknown>(); }, 0, 0},
  };
  for (AngledCase const& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    // These settings all differ from the ones angled routing brings, so the checks below tell
    // apart a row that replaced them from one that left them alone.
    Agent().SetStraightRouteMode(0, 0, 0, 1, kByDistance, 2.0, 1.0);
    // Two points, because the setting is looked at only once the preview has a moving end.
    GivePreview({{0, 0, DirectionDown}, {0, 0, DirectionFree}});
    QORBaseUnknown_var const route = c.route();
    EXPECT_S_OK(Agent().UpdateRepresentedRoute(route.GetPointer()));
    MoveTo(10.0, 40.0);
    Probe const state = State();
    EXPECT_EQ(state.AngledMode(), c.angled);
    EXPECT_EQ(state.RouteAngle(), c.angle);
    bool const on = c.angled == 1;
    EXPECT_EQ(state.StraightMode(), on ? 1 : 0);
    EXPECT_EQ(state.Preview()->GetStraightRouteMode(), on ? 1 : 0);
    // Switching on turns height snapping off and sets by-angle mode with tolerances of 0.05. When
    // angled routing stays off, the values passed above must be intact.
    EXPECT_EQ(state.HorizontalSnap(), on ? 0 : 1);
    EXPECT_EQ(state.SnappingMode(), on ? kByAngle : kByDistance);
    EXPECT_EQ(state.UpperSnapTolerance(), on ? 0.05 : 2.0);
    EXPECT_EQ(state.LowerSnapTolerance(), on ? 0.05 : 1.0);
    EXPECT_TRUE(state.RepresentedRoute() == route);
  }
}

TEST_F(PointerTrackingTest, AngledModeIsNotDetectedBeforeThePreviewHasItsMovingEnd) {
  GivePreview({{0, 0, DirectionDown}});
  Agent().UpdateRepresentedRoute(MakeAngledEditionRoute(45.0).GetPointer());
  // This move adds the end, and the route is looked at before that happens. The same move repeated
  // below finds two points and switches the mode on.
  MoveTo(10.0, 2.0);
  EXPECT_EQ(State().AngledMode(), 0);
  MoveTo(10.0, 2.0);
  EXPECT_EQ(State().AngledMode(), 1);
}

TEST_F(PointerTrackingTest, WithTheGridOffThePreviewShowsTheProjectionAndTheRubberBandThePointer) {
  // The line starts at the second of the three points, (20, 0), not at the link's origin; the
  // moving end begins on top of it.
  GivePreview({{0, 0, DirectionDown}, {20, 0, DirectionFree}, {20, 0, DirectionFree}});
  Agent().UpdateRepresentedRoute(MakeAngledEditionRoute(45.0).GetPointer());
  QORSimJournal::Enable(true);
  MoveTo(30.0, 9.0);  // 42 degrees from the point before the moving end

  auto const projections = QORSimJournal::EntriesOf("ProjectPointOnAngle");
  ASSERT_EQ(projections.size(), 1u);
  EXPECT_EQ(projections[0].args, (Args{"20", "0", "45", "30", "9"}));
  // The pointer is (10, 9) away from (20, 0). On a 45 degree line both offsets become their mean,
  // 9.5, which gives (29.5, 9.5).
  ExpectLastPreviewPointNear(29.5, 9.5, DirectionFree);
  EXPECT_EQ(State().RubberBandEnd(), QORMathPoint2D(30.0, 9.0));
  EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(30.0, 9.0));
}

TEST_F(PointerTrackingTest, WithTheGridOnTheProjectionGoesToTheNearestGridPointOnItsLine) {
  Host().settings.snapToGrid = 1;
  // A shift of (3, 4) without scaling: the grid of the active view does not fall on the sheet's
  // own, so the two snaps in this test can be told apart.
  Host().sheetToView = {1.0, 1.0, 3.0, 4.0};
  GivePreview({{0, 0, DirectionDown}});
  Agent().UpdateRepresentedRoute(MakeAngledEditionRoute(45.0).GetPointer());

  // In view mode 1 the pointer is snapped on the sheet itself, without the shift: (-3, 2) goes to
  // (0, 0).
  MoveTo(-3.0, 2.0);  // the moving end appears, on the grid
  EXPECT_EQ(LastPreviewPoint(), (QORPreviewPoint{0, 0, DirectionFree}));

  // On the diagonal from (3, 4) in the active view, the nearest grid line
  // crossing to (13, 14) is x = 10, at (10, 11): (7, 7) on the sheet.
  MoveTo(13.0, 14.0);
  EXPECT_EQ(State().AngledMode(), 1);
  // The pointer (13, 14) is first snapped on the sheet to (10, 10), which lies on the diagonal
  // already; shifted into the view it is the (13, 14) named above. The current point keeps this
  // value, while the rubber band takes the grid point on the line.
  EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(10.0, 10.0));
  EXPECT_NEAR(State().RubberBandEnd().GetX(), 7.0, 1e-9);
  EXPECT_NEAR(State().RubberBandEnd().GetY(), 7.0, 1e-9);
  ExpectLastPreviewPointNear(7.0, 7.0, DirectionFree);

  // Back on the point before the moving end: no line, so the end stays.
  MoveTo(1.0, -2.0);
  EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(0.0, 0.0));
  EXPECT_EQ(State().RubberBandEnd(), QORMathPoint2D(0.0, 0.0));
  // Current point and rubber band have gone to (0, 0), but the preview still shows the end of the
  // move before.
  ExpectLastPreviewPointNear(7.0, 7.0, DirectionFree);
}

// The line through the projection counts by its status: S_FALSE is a line,
// a failure ends the update even when the line was set all the same.
TEST_F(PointerTrackingTest, TheLineThroughTheProjectionCountsByItsStatus) {
  struct Case {
    char const* what;
    HRESULT status;
    // On a failure this is still the (0, 0) from the first move, as the preview is not updated,
    // while the rubber band already holds the snapped pointer (10, 10).
    QORPreviewPoint end;
    QORMathPoint2D rubberBandEnd;
  } const cases[] = {
      {"S_FALSE", S_FALSE, {7, 7, DirectionFree}, {7, 7}},
      {"a failure", E_FAIL, {0, 0, DirectionFree}, {10, 10}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts from a clean host, so the settings have to be made again before the agent is
    // renewed.
    QORSimHost::Reset();
    Host().settings.snapToGrid = 1;
    Host().sheetToView = {1.0, 1.0, 3.0, 4.0};
    Restart();
    GivePreview({{0, 0, DirectionDown}});
    Agent().UpdateRepresentedRoute(MakeAngledEditionRoute(45.0).GetPointer());
    MoveTo(-3.0, 2.0);  // the moving end appears at (0, 0)
    // Armed between the two moves, so that it meets the line set during the second one. The call
    // does its work and only its answer is replaced.
    QORSimFaults::AnswerCall("QORMathLine2D::Set", 1, QORSimFaults::Mode::Once, c.status);
    MoveTo(13.0, 14.0);  // (7, 7) on the grid of the line, as above
    ExpectLastPreviewPointNear(c.end.x, c.end.y, c.end.direction);
    EXPECT_NEAR(State().RubberBandEnd().GetX(), c.rubberBandEnd.GetX(), 1e-9);
    EXPECT_NEAR(State().RubberBandEnd().GetY(), c.rubberBandEnd.GetY(), 1e-9);
  }
}

TEST_F(PointerTrackingTest, AnAngleOfZeroSwitchesAngledModeOnWithoutProjectionAndTheGridGoesOn) {
  Host().settings.snapToGrid = 1;
  StartAt(0.0f, 0.0f, 0);
  Agent().UpdateRepresentedRoute(MakeAngledEditionRoute(0.0).GetPointer());
  // Two equal moves are needed: the first adds the moving end, the second finds it there and reads
  // the route's setting.
  MoveTo(14.0, 26.0);
  MoveTo(14.0, 26.0);
  ASSERT_EQ(State().AngledMode(), 1);
  QORSimJournal::Enable(true);
  MoveTo(13.0, 27.0);
  EXPECT_TRUE(QORSimJournal::EntriesOf("ProjectPointOnAngle").empty());
  // With an angle of 0 the schematic's grid snapping still runs: 13 goes to 10 and 27 to 30.
  EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(10.0, 30.0));
  EXPECT_EQ(LastPreviewPoint(), (QORPreviewPoint{10, 30, DirectionFree}));
}

TEST_F(PointerTrackingTest, AnAngleThatIsNotPositiveIsNotProjected) {
  for (int angle : {0, -45}) {
    SCOPED_TRACE(angle);
    Restart();
    // Switches angled routing on directly, with no represented route whose setting could replace
    // the angle; a route could not bring in -45, as negative settings are off.
    Agent().SetStraightRouteMode(1, 1, angle, 0, kByAngle, 0.05, 0.05);
    GivePreview({{0, 0, DirectionDown}, {20, 0, DirectionFree}});
    QORSimJournal::Clear();
    QORSimJournal::Enable(true);
    MoveTo(30.0, 9.0);
    QORSimJournal::Enable(false);
    EXPECT_TRUE(QORSimJournal::EntriesOf("ProjectPointOnAngle").empty());
    // The moving end takes the pointer unprojected, as with angled routing off.
    EXPECT_EQ(PreviewPoints(Preview()), (Points{{0, 0, DirectionDown}, {30, 9, DirectionFree}}));
  }
}

TEST_F(PointerTrackingTest, AnObjectUnderThePointerIsNotProjected) {
  StartAt(0.0f, 0.0f, 0);
  Agent().SetStraightRouteMode(1, 1, 45, 0, kByAngle, 0.05, 0.05);
  // Gives the preview its moving end, so that a missing projection later is due to the target and
  // not to a missing end.
  MoveTo(5.0, 5.0);
  QORBaseUnknown_var target = QORMake<QORBaseUnknown>();
  // Must come right before the move it is meant for, since each notification clears the target.
  Agent().PrecheckPath(QORSimMakeHandlerPath(target).GetPointer());
  QORSimJournal::Enable(true);
  MoveTo(30.0, 9.0);
  EXPECT_TRUE(QORSimJournal::EntriesOf("ProjectPointOnAngle").empty());
  QORPreviewPoint const last = LastPreviewPoint();
  EXPECT_EQ(last.x, 30.0);
  EXPECT_EQ(last.y, 9.0);
  // Compared with whatever side the agent chose for the object; the point here is that the pointer
  // (30, 9) arrives unprojected.
  EXPECT_EQ(last.direction, State().TargetSide());
}

}  // namespace

namespace {

TEST_F(PointerTrackingTest, AFailedConversionIsNotLookedAtAndTheSnapWorksOnThePointAsItStands) {
  Host().settings.snapToGrid = 1;
  // With a scale of 2, converted and unconverted points snap to different places, which makes the
  // skipped conversion visible.
  Host().sheetToView = {2.0, 2.0, 0.0, 0.0};
  StartAt(0.0f, 0.0f, 0);
  MoveTo(4.0, 4.0);  // (8, 8) in the active view snaps to (10, 10): (5, 5) on the sheet
  EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(5.0, 5.0));
  // Armed after a good move, which shows the normal result for the same pointer.
  QORSimFaults::FailCallWithoutWriting("ConvertCoordinatesFromActiveSheetToActiveView", 1);
  MoveTo(4.0, 4.0);  // (4, 4) snaps to (0, 0)
  EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(0.0, 0.0));
}

TEST_F(PointerTrackingTest, AFailedProjectionIsNotLookedAtAndThePreviewTakesThePointer) {
  GivePreview({{0, 0, DirectionDown}, {0, 0, DirectionFree}});
  Agent().UpdateRepresentedRoute(MakeAngledEditionRoute(45.0).GetPointer());
  // The output stays as it was before the call. A working projection would have put the end at
  // (19.5, 19.5), so (30, 9) is the pointer itself.
  QORSimFaults::FailCallWithoutWriting("ProjectPointOnAngle", 1);
  MoveTo(30.0, 9.0);
  EXPECT_EQ(State().AngledMode(), 1);
  EXPECT_EQ(LastPreviewPoint(), (QORPreviewPoint{30, 9, DirectionFree}));
}

TEST_F(PointerTrackingTest, AFailedGridPointOnTheLineIsNotLookedAtAndTheProjectionStands) {
  Host().settings.snapToGrid = 1;
  // At the usual pitch of 10 the pointer would snap to (10, 10), on the diagonal and on the grid
  // at once. With 1 it stays at (13, 14) and its projection falls between grid points.
  Host().gridPitch = 1.0f;
  GivePreview({{0, 0, DirectionDown}, {0, 0, DirectionFree}});
  Agent().UpdateRepresentedRoute(MakeAngledEditionRoute(45.0).GetPointer());
  QORSimFaults::FailCallWithoutWriting("GetNearestGridPointsOnLine", 1);
  MoveTo(13.0, 14.0);  // projected to (13.5, 13.5), which the grid would move to (13, 13)
  EXPECT_EQ(State().CurrentPoint(), QORMathPoint2D(13.0, 14.0));
  // The rubber band takes the projection as it stands: the failed grid step neither moves the
  // point nor ends the update.
  EXPECT_NEAR(State().RubberBandEnd().GetX(), 13.5, 1e-9);
  EXPECT_NEAR(State().RubberBandEnd().GetY(), 13.5, 1e-9);
  ExpectLastPreviewPointNear(13.5, 13.5, DirectionFree);
}

}  // namespace
