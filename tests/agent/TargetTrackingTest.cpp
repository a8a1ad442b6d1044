// Target tracking: one pointer event with an object under the pointer, in a
// schematic and in diagrams, and what the FL editor's auto-routing preview is
// fed.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "QORLinkScenes.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

namespace {

using Points = std::vector<QORPreviewPoint>;

using TargetTrackingTest = QORHostTest;

// The setting goes into the shared host state, not into the window, so a test that resets the host
// between cases must call this again after the reset.
QORSimFLEditorWindow& MakeAutoRoutingEditorCurrent() {
  QORSimFLEditorWindow& window = MakeFLEditorWindowCurrent();
  QORSimHost::State().settings.autoRoutingForNewConnection = 1;
  return window;
}

// A link in an FL editor that auto-routes new connections, from the middle of
// the right side of a box instance 40 by 20 placed at (100, 100): the origin
// is (140, 110), left going left.
struct DiagramLink {
  // The pick (40, 10) is in the box's own frame: added to the placement (100, 100) it gives the
  // global origin (140, 110). The constructor body runs after every member is initialised, so the
  // editor is already current and the origin box exists when the agent gets its origin.
  DiagramLink() { gesture.Agent().SetOrigin(PathTo(origin).GetPointer(), 1, {40, 10}, 1); }
  std::vector<QORSimAutoRoutePreview::Update> Updates() const { return AutoRouteUpdates(window); }

  // Members are initialised in declaration order, and the order matters: the editor has to be
  // current and auto-routing on before the box and the gesture are made. Moving the gesture up
  // would construct it without that editor.
  QORSimFLEditorWindow& window = MakeAutoRoutingEditorCurrent();
  QORHandle<QORSimInstanceOccurrence> origin = MakeBoxInstance(100, 100, 40, 20);
  QORLinkGesture gesture;
};

// A link in a schematic editor from a free point at (0, 0), left going down.
struct SchematicLink {
  // NULL_var means that no object lies under the origin. The tests below rely on this start: the
  // preview leaves (0, 0) going down until a target rule turns it.
  SchematicLink() { gesture.Agent().SetOrigin(0.0f, 0.0f, 0, 0, NULL_var, 1); }

  QORSimSchematicWindow& window = MakeSchematicWindowCurrent();
  QORLinkGesture gesture;
};

// Objects are compared by pointer identity, with nullptr for a link that starts from a free point.
// The coordinates are compared exactly, which works because the callers expect whole numbers that
// a float holds without rounding. The checks are EXPECT, so one mismatch does not hide the others.
void ExpectUpdate(QORSimAutoRoutePreview::Update const& update, QORBaseUnknown const* origin, float originX,
                  float originY, std::uint32_t originSide, QORBaseUnknown const* target, float targetX, float targetY,
                  std::uint32_t targetSide) {
  EXPECT_EQ(update.origin, origin);
  EXPECT_EQ(update.originX, originX);
  EXPECT_EQ(update.originY, originY);
  EXPECT_EQ(update.originSide, originSide);
  EXPECT_EQ(update.target, target);
  EXPECT_EQ(update.targetX, targetX);
  EXPECT_EQ(update.targetY, targetY);
  EXPECT_EQ(update.targetSide, targetSide);
}

// Each case first moves over a port to give the link a target side, then over an object that
// offers no anchor. The second move has to take the pointer position but keep the side left by the
// first.
TEST_F(TargetTrackingTest, DiagramTargetWithoutAnAnchorKeepsThePointerAndTheEarlierSide) {
  enum class Kind { Origin, PlainGraphObject, NoGraphObject };
  struct Case {
    char const* name;
    Kind kind;
  } const cases[] = {
      {"the origin object itself", Kind::Origin},
      {"a graph object that is no box and no occurrence", Kind::PlainGraphObject},
      {"no graph object", Kind::NoGraphObject},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    DiagramLink link;
    // The port supplies the earlier side, DirectionUp, that must survive the next move. This move
    // also feeds the auto-routing preview, which is why two updates are expected below and the
    // second is the one examined.
    link.gesture.MoveOver(MakePortOccurrence(200, 50, DirectionUp), 0, 0);
    // Each branch is wrapped in QORBaseUnknown_var because the handles have different types and a
    // conditional expression needs a common one.
    QORBaseUnknown_var const target = c.kind == Kind::Origin             ? QORBaseUnknown_var(link.origin)
                                      : c.kind == Kind::PlainGraphObject ? QORBaseUnknown_var(MakePlainGraphObject())
                                                                         : QORBaseUnknown_var(MakeRoutable(-1.0));
    // A handler designates what no occurrence rule would give.
    link.gesture.Move(QORSimMakeHandlerPath(target).GetPointer(), MakeIndicationNotification(160, 120).GetPointer());
    EXPECT_EQ(link.gesture.Preview(), (Points{{140, 110, DirectionLeft}, {160, 120, DirectionUp}}));
    EXPECT_EQ(link.gesture.State().TargetSide(), DirectionUp);
    std::vector<QORSimAutoRoutePreview::Update> const updates = link.Updates();
    // This has to be an ASSERT, since the next statement indexes the second update and would read
    // past the end of a shorter vector.
    ASSERT_EQ(updates.size(), 2u);
    ExpectUpdate(updates[1], link.origin.GetPointer(), 140, 110, DirectionLeft, target.GetPointer(), 160, 120,
                 DirectionUp);
  }
}

// A box target in global coordinates is resolved in its own frame and
// snapped, whichever event gives the position: a 2D indication, or an
// intersection, which is global whatever the view offsets.
TEST_F(TargetTrackingTest, BoxTargetInGlobalCoordinatesIsResolvedInItsOwnFrameAndSnapped) {
  // The event is a function pointer, not a ready notification, so that each notification is
  // created inside the loop, after the host has been reset for its case.
  struct Case {
    char const* name;
    unsigned char use3DViewpoint;
    float viewPosition;
    QORHandle<QORNotification> (*event)();
  } const cases[] = {
      {"2D indication", 0, 0, [] { return MakeIndicationNotification(308, 113); }},
      {"intersection, with view offsets", 1, 30, [] { return MakeIntersectionNotification(308, 113, 7); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset comes before the settings and the link, because it would otherwise wipe what they
    // put into the host. It keeps the view offsets and viewpoint of one case out of the next.
    QORSimHost::Reset();
    Host().settings.snapToGrid = 1;
    Host().settings.use3DViewpoint = c.use3DViewpoint;
    // The second case sets offsets of 30 although its position is global. If they were added, the
    // point in the box's frame would be (35, 43) instead of (5, 13), and the conversion arguments
    // checked below would differ.
    Host().viewPositionX = c.viewPosition;
    Host().viewPositionY = c.viewPosition;
    DiagramLink link;
    QORHandle<QORSimInstanceOccurrence> const target = MakeBoxInstance(303, 100, 40, 20);
    // The journal starts only after the origin is set, so the single conversion expected below is
    // the one made by the move.
    QORSimJournal::Enable(true);
    link.gesture.Move(PathTo(target).GetPointer(), c.event().GetPointer());
    std::vector<QORSimJournalEntry> const toReference = QORSimJournal::EntriesOf("ConvertPointGlobalToReference");
    ASSERT_EQ(toReference.size(), 1u);
    // The conversion gets the raw pointer position, before any snapping, and a third coordinate of
    // 0: the 7 given to the intersection does not reach it.
    EXPECT_EQ(toReference[0].args, (std::vector<std::string>{"QORRFLPLMInstanceOccurrence#1", "308", "113", "0"}));
    // (5, 13) in the box's frame: nearest the left side, at (0, 10) on the
    // grid, entered going right; (303, 110) globally, (300, 110) on the grid.
    EXPECT_EQ(link.gesture.Preview(), (Points{{140, 110, DirectionLeft}, {300, 110, DirectionRight}}));
    EXPECT_EQ(link.gesture.Agent().GetLastPointOfRubberBand(), QORMathPoint2D(300, 110));
    std::vector<QORSimAutoRoutePreview::Update> const updates = link.Updates();
    ASSERT_EQ(updates.size(), 1u);
    // The update carries the snapped global point (300, 110), the same as the preview's end, and
    // not the pointer (308, 113).
    ExpectUpdate(updates[0], link.origin.GetPointer(), 140, 110, DirectionLeft, target.GetPointer(), 300, 110,
                 DirectionRight);
  }
}

// The position goes to the target's frame as it was acquired, in double:
// (308.3, 113.7) is no float, and narrowing it first would hand the
// conversion (308.299988, 113.699997).
TEST_F(TargetTrackingTest, PositionReachesTheTargetsFrameUnnarrowed) {
  DiagramLink link;
  QORHandle<QORSimInstanceOccurrence> const target = MakeBoxInstance(303, 100, 40, 20);
  QORSimJournal::Enable(true);
  link.gesture.MoveOver(target, 308.3, 113.7);
  std::vector<QORSimJournalEntry> const toReference = QORSimJournal::EntriesOf("ConvertPointGlobalToReference");
  ASSERT_EQ(toReference.size(), 1u);
  ASSERT_EQ(toReference[0].args.size(), 4u);
  // Comparing with the double literal is deliberate: a value that had passed through a float would
  // read back as 308.299988 and fail. The check also depends on the journal writing enough digits
  // for the text to give back the same double.
  EXPECT_EQ(std::stod(toReference[0].args[1]), 308.3);
  EXPECT_EQ(std::stod(toReference[0].args[2]), 113.7);
}

// Grid snapping is on and both targets have a shifted placement, so a snapped or converted anchor
// would show up as a different end point.
TEST_F(TargetTrackingTest, TargetThatIsNotPositionedKeepsItsOwnAnchorUnconverted) {
  Host().settings.snapToGrid = 1;
  // The extent runs from 11 to 33 in x and from 21 to 43 in y, so its centre is ((11 + 33) / 2,
  // (21 + 43) / 2) = (22, 32).
  QORHandle<QORSimInstanceOccurrence> const minimized = MakeMinimizedInstance(11, 33, 21, 43);
  // With this placement a conversion to global coordinates would move the centre from x = 22 to x
  // = 122. Left at zero, a wrongly made conversion could go unnoticed.
  minimized.GetPointer()->placement.originX = 100;
  QORHandle<QORSimPortOccurrence> const port = MakePortOccurrence(205, 55, DirectionUp);
  port.GetPointer()->placement.originX = 100;
  struct Case {
    char const* name;
    QORBaseUnknown_var target;
    QORPreviewPoint end;
  } const cases[] = {
      {"minimized instance: centre of its extent", minimized, {22, 32, DirectionUnresolved}},
      {"port occurrence: its own anchor", port, {205, 55, DirectionUp}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    DiagramLink link;
    QORSimJournal::Enable(true);
    // The host is not reset between these cases, so the journal is emptied here. That drops the
    // entries of the previous case and those from setting this link's origin, and the checks for
    // no conversion then cover the move alone.
    QORSimJournal::Clear();
    link.gesture.MoveOver(c.target, 50, 50);
    EXPECT_EQ(link.gesture.Preview(), (Points{{140, 110, DirectionLeft}, c.end}));
    EXPECT_TRUE(QORSimJournal::EntriesOf("ConvertPointGlobalToReference").empty());
    EXPECT_TRUE(QORSimJournal::EntriesOf("ConvertPointReferenceToGlobal").empty());
  }
}

// A box without its visualisation yields no anchor. The end then falls to (0, 0), not to the
// pointer at (305, 112), and the side becomes unresolved. The auto-routing preview is still fed,
// with the hidden object as its target.
TEST_F(TargetTrackingTest, FailedDiagramAnchorGivesTheSheetOriginUnresolved) {
  DiagramLink link;
  QORHandle<QORSimInstanceOccurrence> const hidden = MakeBoxInstance(300, 100, 40, 20);
  hidden.GetPointer()->hasVisu = false;
  link.gesture.MoveOver(hidden, 305, 112);
  EXPECT_EQ(link.gesture.Preview(), (Points{{140, 110, DirectionLeft}, {0, 0, DirectionUnresolved}}));
  std::vector<QORSimAutoRoutePreview::Update> const updates = link.Updates();
  ASSERT_EQ(updates.size(), 1u);
  ExpectUpdate(updates[0], link.origin.GetPointer(), 140, 110, DirectionLeft, hidden.GetPointer(), 0, 0,
               DirectionUnresolved);
}

// In 2D view coordinates the view offsets (50, 30) count once, whether the
// pointer position came from a 2D indication (which holds them) or from the
// mouse (which does not): the pointer at (10, 25) in the view is (60, 55) in
// the box's frame, nearest the top side.
enum class Source { Indication, Mouse };

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter
// in failure messages, so it has to stay in the namespace of Source.
void PrintTo(Source source, std::ostream* out) { *out << (source == Source::Mouse ? "mouse" : "2D indication"); }

class ViewOffsetTest : public QORHostTestWithParam<Source> {};

TEST_P(ViewOffsetTest, OffsetsCountOnceWhateverTheSource) {
  bool const mouse = GetParam() == Source::Mouse;
  Host().viewPositionX = 50;
  Host().viewPositionY = 30;
  // This setting decides which of the two sources the position is taken from, so it has to match
  // the kind of notification sent below.
  Host().settings.use3DViewpoint = mouse ? 1 : 0;
  QORSimFLEditorWindow& window = MakeAutoRoutingEditorCurrent();
  QORLinkGesture gesture;
  gesture.Agent().SetOrigin(0.0f, 0.0f, 2, 0, NULL_var, 1);
  QORHandle<QORSimInstanceOccurrence> const target = MakeBoxInstance(0, 0, 100, 50);
  // Both notifications describe the same spot, (10, 25) in the view, each in the form of its own
  // source. One set of expected values therefore serves both parameters.
  QORHandle<QORNotification> const event = mouse ? MakeMouseNotification(410, 275) : MakeIndicationNotification(10, 25);
  gesture.Move(PathTo(target).GetPointer(), event.GetPointer());
  // (60, 55) is 5 away from the top at y = 50 and at least 40 from the other sides, so the anchor
  // is (60, 50), entered going down. With the offsets left out, (10, 25) would be nearest the left
  // side instead, and counted twice they would give (110, 85).
  EXPECT_EQ(gesture.Preview(), (Points{{0, 0, DirectionDown}, {60, 50, DirectionDown}}));
  std::vector<QORSimAutoRoutePreview::Update> const updates = AutoRouteUpdates(window);
  ASSERT_EQ(updates.size(), 1u);
  ExpectUpdate(updates[0], nullptr, 0, 0, DirectionDown, target.GetPointer(), 60, 50, DirectionDown);
}

// The name generator is separate from PrintTo because GoogleTest does not accept spaces in
// parameterised test names, and the printed form "2D indication" has one.
INSTANTIATE_TEST_SUITE_P(Sources, ViewOffsetTest, ::testing::Values(Source::Indication, Source::Mouse),
                         [](::testing::TestParamInfo<Source> const& source) {
                           return source.param == Source::Mouse ? std::string("Mouse") : std::string("Indication");
                         });

// In 2D view coordinates a box target's anchor stays where the box's frame
// puts it: only a diagram in global coordinates converts it back, so the box
// placed at (300, 100) globally does not move it. Any non-zero box test
// makes a box. (10, 25) lies nearest the left side of 100 by 50.
TEST_F(TargetTrackingTest, InViewCoordinatesABoxTargetIsAnchoredInItsOwnFrame) {
  // Builds a graph object that is no occurrence and has a 100 by 50 extent. The box test is passed
  // as an int so that values other than 0 and 1 can be tried: code comparing it with 1 would miss
  // both 2 and -1.
  auto plainBox = [](int boxTest) {
    QORHandle<QORSimGphObject> box = MakePlainGraphObject();
    box->box = boxTest;
    box->width = 100;
    box->height = 50;
    return QORBaseUnknown_var(box);
  };
  struct Case {
    char const* name;
    QORBaseUnknown_var target;
  } const cases[] = {
      {"placed box instance", MakeBoxInstance(300, 100, 100, 50)},
      {"graph object whose box test is 2", plainBox(2)},
      {"graph object whose box test is -1", plainBox(-1)},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFLEditorWindowCurrent();
    QORLinkGesture gesture;
    gesture.Agent().SetOrigin(0.0f, 0.0f, 2, 0, NULL_var, 1);
    QORSimJournal::Enable(true);
    // Empties the journal after the origin is set and between cases, so that the check for no
    // conversion back to global concerns this move only.
    QORSimJournal::Clear();
    // A handler designates the graph objects, which no occurrence rule gives.
    gesture.Move(QORSimMakeHandlerPath(c.target).GetPointer(), MakeIndicationNotification(10, 25).GetPointer());
    // The left side is 10 away, the top and bottom 25 and the right 90, which gives (0, 25).
    // Converted back to global, the placed instance would give (300, 125) instead, while the plain
    // graph objects have no such placement set here.
    EXPECT_EQ(gesture.Preview(), (Points{{0, 0, DirectionDown}, {0, 25, DirectionRight}}));
    EXPECT_TRUE(QORSimJournal::EntriesOf("ConvertPointReferenceToGlobal").empty());
  }
}

// A notification without its event object gives (0, 0), which holds no view
// offsets: the box target takes them, whichever way the position was asked
// for. (30, 40) in a box of 200 by 200 lies nearest its left side.
TEST_F(TargetTrackingTest, PositionOfAMissingEventTakesTheOffsetsOnABox) {
  struct Case {
    char const* name;
    unsigned char use3DViewpoint;
  } const cases[] = {{"no 2D indication", 0}, {"no mouse event", 1}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets first, since the offsets, the viewpoint setting and the auto-routing setting made
    // below all live in the host state.
    QORSimHost::Reset();
    Host().viewPositionX = 30;
    Host().viewPositionY = 40;
    Host().settings.use3DViewpoint = c.use3DViewpoint;
    QORSimFLEditorWindow& window = MakeAutoRoutingEditorCurrent();
    QORLinkGesture gesture;
    gesture.Agent().SetOrigin(0.0f, 0.0f, 2, 0, NULL_var, 1);
    QORHandle<QORSimInstanceOccurrence> const target = MakeBoxInstance(0, 0, 200, 200);
    gesture.Move(PathTo(target).GetPointer(), MakeEmptyNotification().GetPointer());
    // The offsets turn (0, 0) into (30, 40): 30 from the left side, 40 from the bottom, 160 or
    // more from the others. The y of 40 in the anchor can only come from the offset, so it shows
    // that the offsets were applied.
    EXPECT_EQ(gesture.Preview().back(), (QORPreviewPoint{0, 40, DirectionRight}));
    std::vector<QORSimAutoRoutePreview::Update> const updates = AutoRouteUpdates(window);
    ASSERT_EQ(updates.size(), 1u);
    ExpectUpdate(updates[0], nullptr, 0, 0, DirectionDown, target.GetPointer(), 0, 40, DirectionRight);
  }
}

TEST_F(TargetTrackingTest, AutoRoutingPreviewGetsTheAnchorBeforeTheHeightSnap) {
  DiagramLink link;
  // Height snapping by distance, with a tolerance of 5: the port at y = 112 is 2 away from the
  // origin's height of 110, so the link's end is pulled level with the origin.
  link.gesture.Agent().SetStraightRouteMode(0, 0, 0, 1, QORRFLPLMLinkAgentObject::SnapByDistance, 5.0, 5.0);
  QORHandle<QORSimPortOccurrence> const port = MakePortOccurrence(200, 112, DirectionUp);
  link.gesture.MoveOver(port, 0, 0);
  std::vector<QORSimAutoRoutePreview::Update> const updates = link.Updates();
  ASSERT_EQ(updates.size(), 1u);
  // The update keeps the port's real anchor at y = 112, while the agent's current point and the
  // preview below have the snapped y = 110. Feeding the preview after the snap would make the two
  // agree and fail here.
  ExpectUpdate(updates[0], link.origin.GetPointer(), 140, 110, DirectionLeft, port.GetPointer(), 200, 112, DirectionUp);
  EXPECT_EQ(link.gesture.State().CurrentPoint(), QORMathPoint2D(200, 110));
  EXPECT_EQ(link.gesture.Preview().back(), (QORPreviewPoint{200, 110, DirectionUp}));
}

// The origin starts out going down, so the "up" case alone would pass even if nothing turned it.
// The other three cases prove that the side follows the target port.
TEST_F(TargetTrackingTest, FreeOriginLeavesOppositeToTheTargetPort) {
  struct Case {
    char const* name;
    QORMathVector2D orientation;
    std::uint32_t targetSide;
    std::uint32_t originSide;
  } const cases[] = {
      {"up", {0, 1}, DirectionUp, DirectionDown},
      {"left", {-1, 0}, DirectionLeft, DirectionRight},
      {"right", {1, 0}, DirectionRight, DirectionLeft},
      {"down", {0, -1}, DirectionDown, DirectionUp},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    SchematicLink link;
    QORHandle<QORSimSchPort> const port = MakeSchematicPort({50, 20}, c.orientation);
    // The pointer is deliberately beside the port, at (47, 23), so the expected end (50, 20) shows
    // that the port's anchor is used and not the pointer.
    link.gesture.MoveOver(port, 47, 23);
    EXPECT_EQ(link.gesture.Preview(), (Points{{0, 0, c.originSide}, {50, 20, c.targetSide}}));
    EXPECT_EQ(link.gesture.State().OriginSide(), c.originSide);
    EXPECT_EQ(link.gesture.State().TargetSide(), c.targetSide);
    EXPECT_EQ(link.gesture.State().Preview()->GetEndObject().GetPointer(), port.GetPointer());
  }
}

TEST_F(TargetTrackingTest, TargetWithoutADirectionLeavesTheOriginSide) {
  SchematicLink link;
  QORRFLPLMLinkAgentObject& agent = link.gesture.Agent();
  // Straight routing is switched on for one move over empty space, because that leaves the target
  // side at DirectionFree. It is switched off again before the port, so that the origin side would
  // be open to turning there.
  agent.SetStraightRouteMode(1, 0, 0, 0, QORRFLPLMLinkAgentObject::SnapByAngle, 0.0, 0.0);
  link.gesture.MoveTo(30, 40);
  ASSERT_EQ(link.gesture.State().TargetSide(), DirectionFree);
  agent.SetStraightRouteMode(0, 0, 0, 0, QORRFLPLMLinkAgentObject::SnapByAngle, 0.0, 0.0);
  // NaN compares false with everything, so this orientation matches none of the four directions.
  // The port still gives its position, but there is no side for the origin to be set opposite to.
  link.gesture.MoveOver(MakeSchematicPort({50, 20}, {std::nan(""), std::nan("")}), 47, 23);
  EXPECT_EQ(link.gesture.Preview(), (Points{{0, 0, DirectionDown}, {50, 20, DirectionFree}}));
  // No schematic object: the pointer and the earlier direction stay.
  link.gesture.MoveOver(MakeBoxInstance(0, 0, 40, 20), 33, 44);
  EXPECT_EQ(link.gesture.Preview(), (Points{{0, 0, DirectionDown}, {33, 44, DirectionFree}}));
}

// The pick is 2 off the segment and is projected onto it, so (50, 12) becomes (50, 10) on the
// horizontal one. The side is then across the segment, chosen by where the target lies. When the
// target is level with the segment the tie goes up for a horizontal one and right for a vertical
// one.
TEST_F(TargetTrackingTest, OriginOnASegmentLeavesAcrossItTowardsTheTarget) {
  struct Case {
    char const* name;
    QORMathPoint2D from, to;
    QORMathPoint2D pick;
    QORMathPoint2D target;
    QORMathPoint2D origin;
    std::uint32_t originSide;
  } const cases[] = {
      {"horizontal, target above", {0, 10}, {100, 10}, {50, 12}, {70, 20}, {50, 10}, DirectionUp},
      {"horizontal, target below", {0, 10}, {100, 10}, {50, 12}, {70, 0}, {50, 10}, DirectionDown},
      {"horizontal, target level", {0, 10}, {100, 10}, {50, 12}, {70, 10}, {50, 10}, DirectionUp},
      {"vertical, target right", {10, 0}, {10, 100}, {12, 50}, {20, 70}, {10, 50}, DirectionRight},
      {"vertical, target left", {10, 0}, {10, 100}, {12, 50}, {0, 70}, {10, 50}, DirectionLeft},
      {"vertical, target aligned", {10, 0}, {10, 100}, {12, 50}, {10, 70}, {10, 50}, DirectionRight},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    MakeSchematicWindowCurrent();
    QORLinkGesture gesture;
    gesture.Agent().SetOrigin(PathTo(MakeSchematicRoute({c.from, c.to})).GetPointer(), 0, c.pick, 0);
    // Checked before the move, because the side depends on comparing the target with the projected
    // origin: a wrong projection would make the later results meaningless.
    ASSERT_EQ(gesture.State().OriginPoint(), c.origin);
    // The target port points right in every case. By the rule for free origins the link would
    // always leave left, so the up, down and right results show that the segment rule decides.
    gesture.MoveOver(MakeSchematicPort(c.target, {1, 0}), 0, 0);
    EXPECT_EQ(gesture.State().OriginSide(), c.originSide);
    EXPECT_EQ(gesture.Preview().front(), (QORPreviewPoint{c.origin.GetX(), c.origin.GetY(), c.originSide}));
    EXPECT_EQ(gesture.State().TargetSide(), DirectionRight);
  }
}

TEST_F(TargetTrackingTest, OriginPortLeavesTheWayItsRouteJunctionTurns) {
  MakeSchematicWindowCurrent();
  QORLinkGesture gesture;
  // The origin port itself points right, and the rule opposite to the target port would also give
  // right. The expected DirectionUp can therefore come from neither: the target is 10 across and
  // 50 up.
  gesture.Agent().SetOrigin(PathTo(MakeSchematicPort({0, 0}, {1, 0})).GetPointer(), 0, {0, 0}, 0);
  gesture.MoveOver(MakeSchematicPort({10, 50}, {-1, 0}), 12, 48);
  // The junction turns towards the target's anchor, which lies mostly above.
  EXPECT_EQ(gesture.Preview(), (Points{{0, 0, DirectionUp}, {10, 50, DirectionLeft}}));
  EXPECT_EQ(gesture.State().TargetSide(), DirectionLeft);
}

TEST_F(TargetTrackingTest, OriginComponentKeepsItsSideWhenNoPortRuleApplies) {
  MakeSchematicWindowCurrent();
  QORLinkGesture gesture;
  // The point (40, 10) is the middle of the component's right side, which is where DirectionRight
  // comes from. The target port points up and would turn a free origin down, so an unchanged side
  // shows that a component origin is left alone.
  gesture.Agent().SetOrigin(40.0f, 10.0f, 0, 0, MakeSchematicComponent(0, 40, 0, 20), 1);
  ASSERT_EQ(gesture.State().OriginSide(), DirectionRight);
  gesture.MoveOver(MakeSchematicPort({100, 100}, {0, 1}), 0, 0);
  EXPECT_EQ(gesture.Preview(), (Points{{40, 10, DirectionRight}, {100, 100, DirectionUp}}));
}

// Without straight routing, a port pointing right would turn this free origin left. Here it stays
// down, while the end point, its side and the end object are still taken from the port.
TEST_F(TargetTrackingTest, StraightRoutingSetsTheEndObjectAndLeavesTheOrigin) {
  SchematicLink link;
  link.gesture.Agent().SetStraightRouteMode(1, 0, 0, 0, QORRFLPLMLinkAgentObject::SnapByAngle, 0.0, 0.0);
  QORHandle<QORSimSchPort> const port = MakeSchematicPort({50, 20}, {1, 0});
  link.gesture.MoveOver(port, 47, 23);
  EXPECT_EQ(link.gesture.Preview(), (Points{{0, 0, DirectionDown}, {50, 20, DirectionRight}}));
  EXPECT_EQ(link.gesture.State().Preview()->GetEndObject().GetPointer(), port.GetPointer());
}

TEST_F(TargetTrackingTest, SchematicTargetFeedsTheAutoRoutingPreviewToo) {
  QORSimFLEditorWindow& window = MakeAutoRoutingEditorCurrent();
  QORLinkGesture gesture;
  gesture.Agent().SetOrigin(0.0f, 0.0f, 0, 0, NULL_var, 1);
  QORHandle<QORSimSchPort> const port = MakeSchematicPort({50, 20}, {0, 1});
  gesture.MoveOver(port, 47, 23);
  std::vector<QORSimAutoRoutePreview::Update> const updates = AutoRouteUpdates(window);
  ASSERT_EQ(updates.size(), 1u);
  ExpectUpdate(updates[0], nullptr, 0, 0, DirectionDown, port.GetPointer(), 50, 20, DirectionUp);
}

TEST_F(TargetTrackingTest, WithoutAPreviewTheTargetIsStillResolvedAndFed) {
  QORSimFLEditorWindow& window = MakeAutoRoutingEditorCurrent();
  // The fault is set before the gesture is constructed and lasts from the first call on, so no
  // later attempt can create a preview either. The assertion after it confirms that the test
  // really runs without one.
  QORSimFaults::FailCall("QORPolylinePreviewWrapper::new", 1, QORSimFaults::Mode::FromThenOn);
  QORLinkGesture gesture;
  ASSERT_EQ(gesture.State().Preview(), nullptr);
  gesture.Agent().SetOrigin(0.0f, 0.0f, 0, 0, NULL_var, 1);
  QORHandle<QORSimSchPort> const port = MakeSchematicPort({50, 20}, {0, 1});
  gesture.MoveOver(port, 47, 23);
  // The agent's own state still holds the port's anchor, not the pointer (47, 23), so resolving
  // the target does not depend on having a preview to draw into.
  EXPECT_EQ(gesture.State().CurrentPoint(), QORMathPoint2D(50, 20));
  std::vector<QORSimAutoRoutePreview::Update> const updates = AutoRouteUpdates(window);
  ASSERT_EQ(updates.size(), 1u);
  // No preview: the origin's direction is neither defaulted nor turned.
  ExpectUpdate(updates[0], nullptr, 0, 0, DirectionNone, port.GetPointer(), 50, 20, DirectionUp);
}

}  // namespace
