// Whole link gestures, as a host command drives them: an origin set on a port,
// a component, a route, a free point or a diagram occurrence, then the pointer
// over free space, over targets and back, event by event.
#include <gtest/gtest.h>

#include <vector>

#include "QORLinkScenes.h"
#include "QORTestFixture.h"

namespace {

using Points = std::vector<QORPreviewPoint>;
using LinkGestureTest = QORHostTest;

// One pointer event and what the agent shows once it is handled.
struct Step {
  char const* name;
  QORBaseUnknown_var over;  // the object under the pointer; null over free space
  QORHandle<QORNotification> event;
  Points preview;
  std::uint32_t originSide;
  std::uint32_t targetSide;
};

Step FreeAt(char const* name, double x, double y, Points preview, std::uint32_t originSide, std::uint32_t targetSide) {
  return {name, NULL_var, MakeIndicationNotification(x, y), std::move(preview), originSide, targetSide};
}

Step Over(char const* name, QORBaseUnknown_var over, double x, double y, Points preview, std::uint32_t originSide,
          std::uint32_t targetSide) {
  return {name, std::move(over), MakeIndicationNotification(x, y), std::move(preview), originSide, targetSide};
}

// Plays `steps` and checks, after each, the preview, both directions, the
// moving end, the one-event life of the target, the preview's end object
// (schematics only set it) and, with an FL editor window, that exactly the
// events with an object under the pointer fed its auto-routing preview with
// both ends.
void Play(QORLinkGesture& gesture, std::vector<Step> const& steps, bool schematic,
          QORSimFLEditorWindow const* window = nullptr) {
  std::size_t fed = 0;
  for (Step const& step : steps) {
    SCOPED_TRACE(step.name);
    gesture.Move(step.over ? PathTo(step.over).GetPointer() : nullptr, step.event.GetPointer());
    QORRFLPLMLinkAgentProbe const state = gesture.State();
    EXPECT_EQ(gesture.Preview(), step.preview);
    EXPECT_EQ(state.OriginSide(), step.originSide);
    EXPECT_EQ(state.TargetSide(), step.targetSide);
    QORMathPoint2D const end(step.preview.back().x, step.preview.back().y);
    EXPECT_EQ(state.CurrentPoint(), end);
    EXPECT_EQ(gesture.Agent().GetLastPointOfRubberBand(), end);
    EXPECT_FALSE(state.TargetObject());
    QORBaseUnknown* const endObject = schematic ? step.over.GetPointer() : nullptr;
    EXPECT_EQ(state.Preview()->GetEndObject().GetPointer(), endObject);
    if (window == nullptr) continue;
    std::vector<QORSimAutoRoutePreview::Update> const updates = AutoRouteUpdates(*window);
    if (step.over) ++fed;
    ASSERT_EQ(updates.size(), fed);
    if (!step.over) continue;
    QORSimAutoRoutePreview::Update const& last = updates.back();
    EXPECT_EQ(last.origin, state.OriginObject().GetPointer());
    EXPECT_EQ(last.originX, static_cast<float>(state.OriginPoint().GetX()));
    EXPECT_EQ(last.originY, static_cast<float>(state.OriginPoint().GetY()));
    EXPECT_EQ(last.originSide, step.originSide);
    EXPECT_EQ(last.target, step.over.GetPointer());
    EXPECT_EQ(last.targetX, static_cast<float>(end.GetX()));
    EXPECT_EQ(last.targetY, static_cast<float>(end.GetY()));
    EXPECT_EQ(last.targetSide, step.targetSide);
  }
}

// The link leaves a port whose routes' junction turns towards the pointer,
// snapped to the grid, and ends on another port.
TEST_F(LinkGestureTest, SchematicFromAPortToAPort) {
  MakeSchematicWindowCurrent();
  Host().settings.snapToGrid = 1;
  QORLinkGesture gesture;
  QORHandle<QORSimSchPort> const origin = MakeSchematicPort({0, 0}, {1, 0});
  QORHandle<QORSimSchPort> const target = MakeSchematicPort({100, 40}, {-1, 0});
  gesture.Agent().SetOrigin(PathTo(origin).GetPointer(), 0, {2, 1}, 0);
  ASSERT_EQ(gesture.Preview(), (Points{{0, 0, DirectionRight}}));
  ASSERT_EQ(gesture.State().OriginObject().GetPointer(), origin.GetPointer());
  ASSERT_EQ(gesture.State().Preview()->GetStartObject().GetPointer(), origin.GetPointer());
  Play(gesture,
       {FreeAt("free, mostly right", 43, 18, {{0, 0, DirectionRight}, {40, 20, DirectionLeft}}, DirectionRight,
               DirectionLeft),
        FreeAt("free, mostly up", 12, 57, {{0, 0, DirectionUp}, {10, 60, DirectionDown}}, DirectionUp, DirectionDown),
        Over("over the target port", target, 97, 43, {{0, 0, DirectionRight}, {100, 40, DirectionLeft}}, DirectionRight,
             DirectionLeft),
        FreeAt("free again, down", -21, -38, {{0, 0, DirectionDown}, {-20, -40, DirectionUp}}, DirectionDown,
               DirectionUp)},
       true);
  EXPECT_EQ(gesture.State().AutoRoutePreview(), nullptr);
}

// The link leaves a component's connection point; no port rule applies to
// it, so its direction stays; a route target on a horizontal segment above
// the origin is entered going down.
TEST_F(LinkGestureTest, SchematicFromAComponentToARoute) {
  MakeSchematicWindowCurrent();
  Host().settings.snapToGrid = 1;
  QORLinkGesture gesture;
  QORHandle<QORSimSchRoute> const route = MakeSchematicRoute({{60, 50}, {160, 50}});
  gesture.Agent().SetOrigin(38.0f, 13.0f, 0, 0, MakeSchematicComponent(0, 40, 0, 20), 1);
  ASSERT_EQ(gesture.Preview(), (Points{{40, 10, DirectionRight}}));
  Play(gesture,
       {FreeAt("free", 77, 32, {{40, 10, DirectionRight}, {80, 30, DirectionFree}}, DirectionRight, DirectionFree),
        Over("over the route", route, 103, 54, {{40, 10, DirectionRight}, {100, 50, DirectionDown}}, DirectionRight,
             DirectionDown),
        FreeAt("free again", 38, -12, {{40, 10, DirectionRight}, {40, -10, DirectionFree}}, DirectionRight,
               DirectionFree)},
       true);
  EXPECT_EQ(gesture.State().OriginOnHorizontalSegment(), 0);
}

// The link leaves a vertical route segment: it goes left or right, towards
// the pointer, over free space and over a target alike.
TEST_F(LinkGestureTest, SchematicFromARouteToAPort) {
  MakeSchematicWindowCurrent();
  Host().settings.snapToGrid = 1;
  QORLinkGesture gesture;
  QORHandle<QORSimSchPort> const target = MakeSchematicPort({-60, 20}, {0, 1});
  gesture.Agent().SetOrigin(PathTo(MakeSchematicRoute({{0, 0}, {0, 100}})).GetPointer(), 0, {3, 47}, 0);
  ASSERT_EQ(gesture.Preview(), (Points{{0, 50, DirectionDown}}));
  ASSERT_EQ(gesture.State().OriginOnVerticalSegment(), 1);
  Play(
      gesture,
      {FreeAt("free, right", 42, 71, {{0, 50, DirectionRight}, {40, 70, DirectionLeft}}, DirectionRight, DirectionLeft),
       Over("over a port on the left", target, -58, 22, {{0, 50, DirectionLeft}, {-60, 20, DirectionUp}}, DirectionLeft,
            DirectionUp),
       FreeAt("free, right again", 18, 3, {{0, 50, DirectionRight}, {20, 0, DirectionLeft}}, DirectionRight,
              DirectionLeft)},
      true);
  EXPECT_EQ(gesture.State().OriginOnHorizontalSegment(), 0);
}

// A free origin faces the pointer, and leaves opposite to a target's side.
TEST_F(LinkGestureTest, SchematicFromAFreePointToAComponent) {
  MakeSchematicWindowCurrent();
  QORLinkGesture gesture;
  QORHandle<QORSimSchComponent> const target = MakeSchematicComponent(40, 80, -20, 20);
  gesture.Agent().SetOrigin(0.0f, 0.0f, 0, 0, NULL_var, 1);
  ASSERT_EQ(gesture.Preview(), (Points{{0, 0, DirectionDown}}));
  Play(gesture,
       {FreeAt("free, right", 30, 5, {{0, 0, DirectionRight}, {30, 5, DirectionLeft}}, DirectionRight, DirectionLeft),
        FreeAt("free, straight below", 0, -25, {{0, 0, DirectionDown}, {0, -25, DirectionUp}}, DirectionDown,
               DirectionUp),
        Over("over the component's left side", target, 41.5, 3.25,
             {{0, 0, DirectionRight}, {41.5, 3.25, DirectionLeft}}, DirectionRight, DirectionLeft),
        FreeAt("free, left", -10, 10, {{0, 0, DirectionLeft}, {-10, 10, DirectionRight}}, DirectionLeft,
               DirectionRight)},
       true);
}

// In global coordinates: free space snaps to the grid and chooses no side; a
// box target is anchored in its own frame and brought back on the grid; a
// port occurrence gives its own anchor; the origin object itself gives none.
// The auto-routing preview follows every target.
TEST_F(LinkGestureTest, DiagramFromABoxInstanceAcrossTargets) {
  QORSimFLEditorWindow& window = MakeFLEditorWindowCurrent();
  Host().settings.autoRoutingForNewConnection = 1;
  Host().settings.snapToGrid = 1;
  QORLinkGesture gesture;
  QORHandle<QORSimInstanceOccurrence> const origin = MakeBoxInstance(100, 100, 40, 20);
  QORHandle<QORSimInstanceOccurrence> const box = MakeBoxInstance(303, 100, 40, 20);
  QORHandle<QORSimPortOccurrence> const port = MakePortOccurrence(250, 60, DirectionDown);
  gesture.Agent().SetOrigin(PathTo(origin).GetPointer(), 1, {40, 10}, 1);
  Points const start{{140, 110, DirectionLeft}};
  ASSERT_EQ(gesture.Preview(), start);
  auto const then = [&start](QORPreviewPoint end) { return Points{start[0], end}; };
  Play(gesture,
       {FreeAt("free", 187, 133, then({190, 130, DirectionFree}), DirectionLeft, DirectionFree),
        Over("over a box instance", box, 308, 113, then({300, 110, DirectionRight}), DirectionLeft, DirectionRight),
        Over("over a port occurrence", port, 251, 61, then({250, 60, DirectionDown}), DirectionLeft, DirectionDown),
        Over("over the origin itself", origin, 150, 115, then({150, 115, DirectionDown}), DirectionLeft, DirectionDown),
        FreeAt("free again", 222, 48, then({220, 50, DirectionFree}), DirectionLeft, DirectionFree)},
       false, &window);
}

// In 2D view coordinates with the 3D viewpoint on, the pointer comes from the
// mouse; a box target is anchored with the view offsets (50, 30) counted once.
TEST_F(LinkGestureTest, DiagramInViewCoordinatesFromAPortOccurrenceWithTheMouse) {
  QORSimFLEditorWindow& window = MakeFLEditorWindowCurrent();
  Host().settings.autoRoutingForNewConnection = 1;
  Host().settings.use3DViewpoint = 1;
  Host().viewPositionX = 50;
  Host().viewPositionY = 30;
  QORLinkGesture gesture;
  QORHandle<QORSimPortOccurrence> const origin = MakePortOccurrence(20, 30, DirectionUp);
  QORHandle<QORSimInstanceOccurrence> const box = MakeBoxInstance(0, 0, 100, 50);
  gesture.Agent().SetOrigin(PathTo(origin).GetPointer(), 0, {0, 0}, 2);
  ASSERT_EQ(gesture.Preview(), (Points{{20, 30, DirectionUp}}));
  // The viewer maps the mouse (x, y) to the model point (x - 400, 300 - y).
  Play(gesture,
       {{"free",
         NULL_var,
         MakeMouseNotification(450, 200),
         {{20, 30, DirectionUp}, {50, 100, DirectionFree}},
         DirectionUp,
         DirectionFree},
        {"over a box instance",
         box,
         MakeMouseNotification(410, 275),
         {{20, 30, DirectionUp}, {60, 50, DirectionDown}},
         DirectionUp,
         DirectionDown},
        {"free again",
         NULL_var,
         MakeMouseNotification(380, 320),
         {{20, 30, DirectionUp}, {-20, -20, DirectionFree}},
         DirectionUp,
         DirectionFree}},
       false, &window);
}

}  // namespace
