// Origin picking: the object under the pointer (PrecheckPath, CheckPath) and
// the link's origin in its point and path forms.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "QORLinkScenes.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

namespace {

using Points = std::vector<QORPreviewPoint>;

// Holds one link gesture that the helpers below share, so the agent a test drives is the one whose
// state and preview it reads back. Tests that run several cases mostly build a local
// QORLinkGesture per case instead, so that an origin, side or preview left by one case can't reach
// the next.
class OriginPickingTest : public QORHostTest {
 protected:
  // The gesture goes before the base teardown runs. Left to its destructor, the member would
  // outlive that teardown.
  void TearDown() override {
    _gesture.reset();
    QORHostTest::TearDown();
  }
  // The gesture is made on first use, in the host as the test has set it up.
  QORLinkGesture& Gesture() {
    // The first call to any helper fixes the moment of construction, so host settings or faults
    // meant to affect how the gesture is made must be set before it.
    if (!_gesture) _gesture.emplace();
    return *_gesture;
  }
  QORRFLPLMLinkAgentObject& Agent() { return Gesture().Agent(); }
  QORRFLPLMLinkAgentProbe State() { return Gesture().State(); }
  // Dereferences the preview pointer without a check, so it needs a gesture whose preview could be
  // created. The test that makes this creation fail uses its own gesture and compares the pointer
  // with null.
  QORPolylinePreviewWrapper& Preview() { return *State().Preview(); }
  Points PreviewPoints() { return Gesture().Preview(); }
  // Appends straight to the preview, past SetOrigin, so a test can start from points that no
  // origin call has put there.
  void Fill(Points const& points) {
    for (QORPreviewPoint const& p : points) Preview().AddPoint({p.x, p.y}, static_cast<int>(p.direction));
  }

 private:
  std::optional<QORLinkGesture> _gesture;
};

// The point form on a preview as it stands, with no object.
struct PointFormCase {
  char const* name;
  Points before;
  // Counts as set for any nonzero value tried here: 2 acts like 1. With a point in the preview,
  // the origin then overwrites the first point and nothing is appended.
  unsigned char firstPoint;
  // Appends on exactly 1; the case with 2 leaves the empty preview empty.
  unsigned char add;
  Points after;
  // Down, except where the first-point flag found a point to move: then it is DirectionNone, the
  // same value the moved point gets.
  std::uint32_t originSide;
};

TEST_F(OriginPickingTest, PointFormPutsTheOriginIntoThePreview) {
  // Two start states, as the last point is treated differently. With two points the end (5, 5)
  // moves to (10, 20) and keeps DirectionFree, then the origin is appended going down. With one
  // point that point is also the start, so its direction changes too, from right to down.
  Points const two{{0, 0, DirectionRight}, {5, 5, DirectionFree}};
  Points const one{{0, 0, DirectionRight}};
  PointFormCase const cases[] = {
      {"empty, add", {}, 0, 1, {{10, 20, DirectionDown}}, DirectionDown},
      {"empty, no add", {}, 0, 0, {}, DirectionDown},
      {"empty, add 2 adds nothing", {}, 0, 2, {}, DirectionDown},
      {"empty, first point has nothing to move", {}, 1, 1, {{10, 20, DirectionDown}}, DirectionDown},
      {"two, first point moves the origin as it is",
       two,
       1,
       1,
       {{10, 20, DirectionNone}, {5, 5, DirectionFree}},
       DirectionNone},
      {"first point 2 counts as set", one, 2, 1, {{10, 20, DirectionNone}}, DirectionNone},
      {"two, fixes the end and appends",
       two,
       0,
       1,
       {{0, 0, DirectionRight}, {10, 20, DirectionFree}, {10, 20, DirectionDown}},
       DirectionDown},
      {"one, replaces it and appends", one, 0, 1, {{10, 20, DirectionDown}, {10, 20, DirectionDown}}, DirectionDown},
      {"one, no add", one, 0, 0, {{10, 20, DirectionDown}}, DirectionDown},
  };
  for (PointFormCase const& c : cases) {
    SCOPED_TRACE(c.name);
    QORLinkGesture gesture;
    QORPolylinePreviewWrapper& preview = *gesture.State().Preview();
    for (QORPreviewPoint const& p : c.before) preview.AddPoint({p.x, p.y}, static_cast<int>(p.direction));
    // NULL_var stands for no object, so the coordinates themselves become the origin.
    gesture.Agent().SetOrigin(10.0f, 20.0f, 0, c.firstPoint, NULL_var, c.add);
    EXPECT_EQ(gesture.Preview(), c.after);
    EXPECT_EQ(gesture.State().OriginSide(), c.originSide);
    // Point, flag, view mode and empty object come out the same in all cases, even where the
    // preview gets no point: recording the origin doesn't depend on the add flag.
    EXPECT_EQ(gesture.State().OriginPoint(), QORMathPoint2D(10, 20));
    EXPECT_EQ(gesture.State().OriginSet(), 1);
    EXPECT_EQ(gesture.State().ViewMode(), 0);
    EXPECT_FALSE(gesture.State().OriginObject());
  }
}

// A second origin with the add flag fixes a corner: the preview keeps the
// link's start as its first point, except in a schematic drawn orthogonally,
// where every event over free space puts the origin, now the corner, back
// into the first point with the direction it chose.
TEST_F(OriginPickingTest, SecondOriginKeepsTheStartOutsideAnOrthogonalSchematic) {
  struct Case {
    char const* name;
    unsigned char viewMode;
    unsigned char straight;
    // Where the preview's first point must be after the last move: (10.5, 20.25) is the first
    // origin, (40.75, 33.5) the second. All are multiples of a quarter, so they pass through float
    // unchanged and can be compared exactly.
    double firstX, firstY;
  } const cases[] = {
      {"orthogonal schematic", 0, 0, 40.75, 33.5},
      {"straight schematic", 0, 1, 10.5, 20.25},
      {"diagram", 1, 0, 10.5, 20.25},
      {"diagram in view coordinates", 2, 0, 10.5, 20.25},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    QORLinkGesture gesture;
    gesture.Agent().SetStraightRouteMode(c.straight, 0, 0, 0, QORRFLPLMLinkAgentObject::SnapByDistance, 0.0, 0.0);
    gesture.Agent().SetOrigin(10.5f, 20.25f, c.viewMode, 0, NULL_var, 1);
    // A move lies between the two origins and another follows the second, because the first point
    // is rewritten by the move events. Checking right after the second SetOrigin would skip the
    // last of them.
    gesture.MoveTo(40.75, 27.0);
    gesture.Agent().SetOrigin(40.75f, 33.5f, c.viewMode, 0, NULL_var, 1);
    gesture.MoveTo(61.5, 47.25);
    Points const points = gesture.Preview();
    // Stops the case here on a wrong count, since the lines below index into the points.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, c.firstX);
    EXPECT_EQ(points[0].y, c.firstY);
    // The corner is the second point in all four cases, so in the orthogonal schematic the first
    // two points coincide.
    EXPECT_EQ(points[1].x, 40.75);
    EXPECT_EQ(points[1].y, 33.5);
  }
}

TEST_F(OriginPickingTest, PointFormResolvesTheAnchorOnTheObject) {
  QORHandle<QORSimSchPort> const port = MakeSchematicPort({30, 40}, {0, 1});
  // The coordinates (1, 2) must not show up anywhere: with an object that resolves, its anchor
  // (30, 40) and its direction replace them.
  Agent().SetOrigin(1.0f, 2.0f, 0, 0, port, 1);
  EXPECT_EQ(PreviewPoints(), (Points{{30, 40, DirectionUp}}));
  EXPECT_EQ(State().OriginPoint(), QORMathPoint2D(30, 40));
  EXPECT_EQ(State().OriginObject().GetPointer(), port.GetPointer());
  EXPECT_EQ(Preview().GetStartObject().GetPointer(), port.GetPointer());
}

TEST_F(OriginPickingTest, UnresolvedObjectGivesTheSheetOriginGoingDown) {
  // A bare QORBaseUnknown offers no anchor. The result is (0, 0), not the (10, 20) passed in, and
  // the unresolved direction is turned into down on this way through the add flag.
  Agent().SetOrigin(10.0f, 20.0f, 1, 0, QORMake<QORBaseUnknown>(), 1);
  EXPECT_EQ(PreviewPoints(), (Points{{0, 0, DirectionDown}}));
  EXPECT_EQ(State().OriginSide(), DirectionDown);
}

TEST_F(OriginPickingTest, UnresolvedDirectionReachesThePreviewThroughTheFirstPointFlag) {
  // The preview needs a point beforehand, as the first-point flag has nothing to move in an empty
  // one. Moving it skips the change to down seen in the test above, so DirectionUnresolved stays
  // visible.
  Fill({{5, 5, DirectionRight}});
  Agent().SetOrigin(10.0f, 20.0f, 1, 1, QORMake<QORBaseUnknown>(), 1);
  EXPECT_EQ(PreviewPoints(), (Points{{0, 0, DirectionUnresolved}}));
  EXPECT_EQ(State().OriginSide(), DirectionUnresolved);
}

TEST_F(OriginPickingTest, WithoutAPreviewOnlyTheViewModePointAndFlagChange) {
  // Must come before the gesture is built: it makes the wrapper's creation fail from the first
  // call on.
  QORSimFaults::FailCall("QORPolylinePreviewWrapper::new", 1, QORSimFaults::Mode::FromThenOn);
  QORLinkGesture gesture;
  ASSERT_EQ(gesture.State().Preview(), nullptr);
  QORHandle<QORSimSchPort> const port = MakeSchematicPort({30, 40}, {0, 1});
  // Passes view mode 0, yet the mode still reads 1 afterwards: without a preview the path form
  // returns before it stores anything checked here.
  gesture.Agent().SetOrigin(PathTo(port).GetPointer(), 0, {1, 2}, 0);
  EXPECT_EQ(gesture.State().ViewMode(), 1);
  EXPECT_FALSE(gesture.State().OriginObject());
  // The point form does store its view mode, point and flag first. The point stays (10, 20) and
  // not the port's (30, 40), because the object is never resolved.
  gesture.Agent().SetOrigin(10.0f, 20.0f, 0, 0, port, 1);
  EXPECT_EQ(gesture.State().ViewMode(), 0);
  EXPECT_EQ(gesture.State().OriginPoint(), QORMathPoint2D(10, 20));
  EXPECT_EQ(gesture.State().OriginSet(), 1);
  EXPECT_FALSE(gesture.State().OriginObject());
  EXPECT_EQ(gesture.State().OriginSide(), DirectionNone);
}

TEST_F(OriginPickingTest, PathFormWithoutAPathDoesNothing) {
  // The last argument asks for view mode 0; reading 1 afterwards shows that a null path is turned
  // away before the mode is stored.
  Agent().SetOrigin(nullptr, 1, {1, 2}, 0);
  EXPECT_EQ(State().ViewMode(), 1);
  EXPECT_EQ(State().OriginSet(), 0);
  EXPECT_TRUE(PreviewPoints().empty());
}

// A box instance 40 by 20 whose frame starts at (103, 57), picked at (40, 10)
// in its own frame: the right side's middle, entered going left.
struct PathFormCase {
  char const* name;
  unsigned char viewMode;
  // Tells whether the picked point counts. At 1 the anchor follows the pick at (40, 10); at 0 the
  // pick is ignored and the left side's middle (0, 10) is used.
  unsigned char positionFlag;
  // The one point expected in the preview; its direction is also the expected origin side.
  QORPreviewPoint origin;
};

TEST_F(OriginPickingTest, PathFormConvertsAndSnapsOnlyAPositionedAnchorInGlobalCoordinates) {
  // Snapping is on for all three cases, so view mode and position flag alone decide. In the first,
  // (40, 10) plus the frame's (103, 57) gives (143, 67), which snaps to (140, 70). The fixed
  // anchor isn't converted either, or it would read (103, 67).
  Host().settings.snapToGrid = 1;
  PathFormCase const cases[] = {
      {"global, positioned: converted and snapped", 1, 1, {140, 70, DirectionLeft}},
      {"global, fixed: middle of the left side", 1, 0, {0, 10, DirectionDown}},
      {"view coordinates, positioned: as resolved", 2, 1, {40, 10, DirectionLeft}},
  };
  for (PathFormCase const& c : cases) {
    SCOPED_TRACE(c.name);
    QORLinkGesture gesture;
    QORHandle<QORSimInstanceOccurrence> const instance = MakeBoxInstance(103, 57, 40, 20);
    gesture.Agent().SetOrigin(PathTo(instance).GetPointer(), c.positionFlag, {40, 10}, c.viewMode);
    EXPECT_EQ(gesture.Preview(), Points{c.origin});
    EXPECT_EQ(gesture.State().OriginObject().GetPointer(), instance.GetPointer());
    EXPECT_EQ(gesture.State().OriginSide(), c.origin.direction);
    EXPECT_EQ(gesture.State().ViewMode(), c.viewMode);
    EXPECT_EQ(gesture.State().OriginSet(), 1);
    EXPECT_EQ(gesture.State().Preview()->GetStartObject().GetPointer(), instance.GetPointer());
  }
}

TEST_F(OriginPickingTest, PathFormInASchematicAnchorsOnThePort) {
  QORHandle<QORSimSchPort> const port = MakeSchematicPort({30, 40}, {-1, 0});
  // The component precedes the port in the path, and the pick (25, 38) is off the port. Both the
  // origin object and the point must still come from the port.
  Agent().SetOrigin(QORSimMakePath({MakeSchematicComponent(0, 30, 30, 50), port}).GetPointer(), 0, {25, 38}, 0);
  EXPECT_EQ(PreviewPoints(), (Points{{30, 40, DirectionLeft}}));
  EXPECT_EQ(State().OriginObject().GetPointer(), port.GetPointer());
  EXPECT_EQ(State().ViewMode(), 0);
}

TEST_F(OriginPickingTest, RouteOriginPickedFirstRecordsItsSegment) {
  QORHandle<QORSimSchRoute> const route = MakeSchematicRoute({{0, 0}, {100, 0}});
  // The pick lies 3 units off the line, so the origin is its foot (50, 0). That segment runs along
  // X, hence the horizontal flag alone is set.
  Agent().SetOrigin(PathTo(route).GetPointer(), 0, {50, 3}, 0);
  EXPECT_EQ(PreviewPoints(), (Points{{50, 0, DirectionDown}}));
  EXPECT_EQ(State().OriginOnHorizontalSegment(), 1);
  EXPECT_EQ(State().OriginOnVerticalSegment(), 0);
}

TEST_F(OriginPickingTest, PathFormWhoseAnchorFailsStopsAfterTheResolution) {
  QORHandle<QORSimPortOccurrence> const notANode = MakePortOccurrence(5, 5, DirectionUp);
  // The port is still found as the path's occurrence but no longer yields an anchor, which
  // separates a failed anchor from a failed lookup.
  notANode.GetPointer()->isNode = false;
  struct Case {
    char const* name;
    QORHandle<QORPathElement> path;
    // What the origin object must be after the failure: it is stored before the anchor is
    // resolved, so the second case keeps the port.
    QORBaseUnknown* occurrence;
  } const cases[] = {
      {"no occurrence", QORSimMakePath({QORMake<QORBaseUnknown>()}), nullptr},
      {"occurrence that is no node", PathTo(notANode), notANode.GetPointer()},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    QORLinkGesture gesture;
    // A first, successful origin gives known values. After the failing call, view mode, object and
    // side have changed, while point and preview still hold (10, 20) and the preview has no start
    // object.
    gesture.Agent().SetOrigin(10.0f, 20.0f, 0, 0, NULL_var, 1);
    gesture.Agent().SetOrigin(c.path.GetPointer(), 1, {1, 2}, 2);
    EXPECT_EQ(gesture.State().ViewMode(), 2);
    EXPECT_EQ(gesture.State().OriginObject().GetPointer(), c.occurrence);
    EXPECT_EQ(gesture.State().OriginSide(), DirectionUnresolved);
    EXPECT_EQ(gesture.State().OriginPoint(), QORMathPoint2D(10, 20));
    EXPECT_EQ(gesture.Preview(), (Points{{10, 20, DirectionDown}}));
    EXPECT_FALSE(gesture.State().Preview()->GetStartObject());
  }
}

TEST_F(OriginPickingTest, PrecheckPathTargetsTheOccurrenceAndHandsThePathBack) {
  QORHandle<QORSimInstanceOccurrence> const instance = MakeBoxInstance(0, 0, 40, 20);
  QORHandle<QORPathElement> const path = PathTo(instance);
  // Two results are checked: the path comes back as the same pointer, and the target is set as a
  // side effect.
  EXPECT_EQ(Agent().PrecheckPath(path.GetPointer()), path.GetPointer());
  EXPECT_EQ(State().TargetObject().GetPointer(), instance.GetPointer());
}

TEST_F(OriginPickingTest, RefusedPathClearsTheTarget) {
  QORHandle<QORSimInstanceOccurrence> const instance = MakeBoxInstance(0, 0, 40, 20);
  QORHandle<QORPathElement> const path = PathTo(instance);
  // Sets a target first; otherwise the empty target at the end would prove nothing about clearing.
  static_cast<void>(Agent().PrecheckPath(path.GetPointer()));
  Agent().SetAcceptPaths(false);
  EXPECT_EQ(Agent().PrecheckPath(path.GetPointer()), nullptr);
  EXPECT_FALSE(State().TargetObject());
}

TEST_F(OriginPickingTest, PathWithoutAnOccurrenceTargetsNothing) {
  // One path has elements but no occurrence, the other has no elements. Unlike a refused path,
  // both are handed back.
  QORHandle<QORPathElement> const paths[] = {
      QORSimMakePath({QORMake<QORBaseUnknown>(), MakePlainGraphObject()}),
      QORSimMakePath({}),
  };
  for (QORHandle<QORPathElement> const& path : paths) {
    // Gives the agent a target again in each round, so that the second path is also tested for
    // clearing it.
    static_cast<void>(Agent().PrecheckPath(PathTo(MakeBoxInstance(0, 0, 40, 20)).GetPointer()));
    EXPECT_EQ(Agent().PrecheckPath(path.GetPointer()), path.GetPointer());
    EXPECT_FALSE(State().TargetObject());
  }
}

// A handler that answers for its interface with `interfaceStatus` when it
// gives it, and that can hand out its object along with a failure.
class HandlerAnswering : public QORSimGphHandlerSelection {
 public:
  using QORSimGphHandlerSelection::QueryInterface;
  // The base class does the lookup and fills `out`; a successful status for this one interface is
  // then replaced. With S_FALSE the caller thus gets a usable pointer along with a success code
  // other than S_OK. Failures and other interfaces pass through unchanged.
  HRESULT QueryInterface(QORGuid const& iid, void** out) override {
    HRESULT const given = QORSimGphHandlerSelection::QueryInterface(iid, out);
    return iid == IID_QORIRFLPLMGphHandlerSelection && given == S_OK ? interfaceStatus : given;
  }
  HRESULT GetSelectedObject(QORBaseUnknown** object) override {
    if (!writesOnFailure || object == nullptr) return QORSimGphHandlerSelection::GetSelectedObject(object);
    *object = selected.GetPointer();
    // The caller receives a reference of its own, as COM out parameters require, even though the
    // status returned next may be a failure.
    if (*object != nullptr) (*object)->AddRef();
    return status;
  }
  HRESULT interfaceStatus = S_OK;
  // Meant for a failing `status`: the object is written all the same, so a caller that tests the
  // pointer instead of the status would take it.
  bool writesOnFailure = false;
};

TEST_F(OriginPickingTest, HandlerSelectionDecidesTheTargetWhateverItGives) {
  // Stands in the path above the handler and is no case's expected target: when the handler gives
  // nothing, the search must not fall back to it.
  QORHandle<QORSimInstanceOccurrence> const above = MakeBoxInstance(0, 0, 40, 20);
  QORHandle<QORSimPortOccurrence> const designated = MakePortOccurrence(5, 5, DirectionUp);
  struct Case {
    char const* name;
    QORBaseUnknown_var selected;
    HRESULT status;
    QORBaseUnknown* target;
    HRESULT interfaceStatus = S_OK;
    bool writesOnFailure = false;
  } const cases[] = {
      {"designated object", designated, S_OK, designated.GetPointer()},
      {"designated with S_FALSE", designated, S_FALSE, designated.GetPointer()},
      {"handler given with S_FALSE", designated, S_OK, designated.GetPointer(), S_FALSE},
      {"nothing designated", NULL_var, S_OK, nullptr},
      {"selection fails", designated, E_FAIL, nullptr},
      {"selection fails, handing out the object all the same", designated, E_FAIL, nullptr, S_OK, true},
  };
  // The cases share one agent and their order helps: "nothing designated" follows three cases that
  // leave the designated object as target, so its null also shows that the old target is dropped.
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    QORHandle<HandlerAnswering> const handler = QORMake<HandlerAnswering>();
    handler->selected = c.selected;
    handler->status = c.status;
    handler->interfaceStatus = c.interfaceStatus;
    handler->writesOnFailure = c.writesOnFailure;
    QORHandle<QORPathElement> const path = QORSimMakePath({above, handler});
    // The path is handed back in the failing cases too; a failed selection empties the target but
    // doesn't refuse the path.
    EXPECT_EQ(Agent().PrecheckPath(path.GetPointer()), path.GetPointer());
    EXPECT_EQ(State().TargetObject().GetPointer(), c.target);
  }
}

// The FLITF mode is asked about only once the leaf is known to be an FL type
// instance, and before the path is cut at the type exposition.
TEST_F(OriginPickingTest, FlitfModeTakesTheOccurrenceOfTheTypeExposition) {
  // The path runs outer, exposition, inner, leaf. Cut at the exposition, its last occurrence is
  // outer; uncut, it is inner. The target therefore tells whether the cut took place.
  QORHandle<QORSimInstanceOccurrence> const outer = MakeBoxInstance(0, 0, 40, 20);
  QORHandle<QORSimInstanceOccurrence> const inner = MakeBoxInstance(0, 0, 10, 10);
  QORBaseUnknown_var const exposition = QORMake<QORSimFLTypeExpositionInstance>();
  using Calls = std::vector<std::string>;
  struct Case {
    char const* name;
    unsigned char flitf;
    QORBaseUnknown_var leaf;
    QORBaseUnknown* target;
    // The expected services in call order. A leaf of another type must not cause the mode query at
    // all, even with the mode on.
    Calls calls;
  } const cases[] = {
      {"type instance, mode on",
       1,
       QORMake<QORSimFLTypeInstance>(),
       outer.GetPointer(),
       {"IsFLITFModeActivated", "GetSubPath", "GiveOccurenceFromPLMObject"}},
      {"type instance, mode off",
       0,
       QORMake<QORSimFLTypeInstance>(),
       inner.GetPointer(),
       {"IsFLITFModeActivated", "GiveOccurenceFromPLMObject"}},
      {"other leaf, mode on", 1, QORMake<QORBaseUnknown>(), inner.GetPointer(), {"GiveOccurenceFromPLMObject"}},
  };
  QORSimJournal::Enable(true);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // Changed between cases on the same agent, so the mode must be read anew at each precheck and
    // not kept from an earlier one.
    Host().settings.flitfMode = c.flitf;
    QORHandle<QORPathElement> const path = QORSimMakePath({outer, exposition, inner, c.leaf});
    // Cleared after the path is built, so that the entries compared below come from the precheck
    // alone.
    QORSimJournal::Clear();
    static_cast<void>(Agent().PrecheckPath(path.GetPointer()));
    EXPECT_EQ(State().TargetObject().GetPointer(), c.target);
    Calls calls;
    for (QORSimJournalEntry const& entry : QORSimJournal::Entries()) {
      // Keeps just the three services under test, in their order, so other journal entries don't
      // affect the comparison.
      if (entry.service == "IsFLITFModeActivated" || entry.service == "GetSubPath" ||
          entry.service == "GiveOccurenceFromPLMObject") {
        calls.push_back(entry.service);
      }
    }
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(OriginPickingTest, FlitfModeWithoutATypeExpositionTargetsNothing) {
  Host().settings.flitfMode = 1;
  // A box instance is in the path, but with no exposition to cut at it isn't taken as a
  // substitute, and the target stays empty.
  QORHandle<QORPathElement> const path =
      QORSimMakePath({MakeBoxInstance(0, 0, 40, 20), QORMake<QORSimFLTypeInstance>()});
  static_cast<void>(Agent().PrecheckPath(path.GetPointer()));
  EXPECT_FALSE(State().TargetObject());
}

TEST_F(OriginPickingTest, CheckPathIsTheBaseAgentsAnswer) {
  QORHandle<QORPathElement> const path = PathTo(MakeBoxInstance(0, 0, 40, 20));
  EXPECT_EQ(Agent().CheckPath(path.GetPointer(), 3), path.GetPointer());
  Agent().SetAcceptPaths(false);
  EXPECT_EQ(Agent().CheckPath(path.GetPointer(), 3), nullptr);
  // The refused check counts as well: one accepted and one refused call make 2.
  EXPECT_EQ(Agent().GetCheckCount(), 2);
  // CheckPath leaves the target alone, even for the accepted path; in these tests PrecheckPath is
  // what sets it.
  EXPECT_FALSE(State().TargetObject());
}

}  // namespace
