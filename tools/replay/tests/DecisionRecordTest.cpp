// The agent's decision records as the trace shows them: for one step per
// rule, the record that rule made, with the numbers that decided it and, for
// a rule that declined, why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JsonText.h"
#include "QORTestFixture.h"
#include "Replay.h"
#include "ReplayTestSupport.h"

namespace replay {
namespace {

// A row is JSON text in pieces. ScenarioText joins host, scene and script into one scenario, the
// parameterised test replays it and picks one record out of the last scripted step's "why" list,
// and out, in and note are then held against that record. out and in are subsets, so a record may
// gain keys without breaking a row, while note has to match whole. Rows may share a script and
// look at different rules.
struct RecordCase {
  // Becomes the suffix of the test's name, so it has to be unique in the table and hold only
  // characters GoogleTest accepts there.
  char const* name;
  char const* host;       // the scenario's host object
  char const* scene;      // its scene object
  char const* script;     // the steps after construct, without the brackets
  char const* rule;       // the record looked at: the first of this rule in the last step
  char const* out;        // what its outcome must hold (a subset)
  char const* note;       // its note, "" for none
  // Kept last with a default so that a row can leave it out; "{}" then checks no inputs.
  char const* in = "{}";  // what its inputs must hold (a subset)
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in its messages
// instead of a dump of the struct's contents.
void PrintTo(RecordCase const& c, std::ostream* os) { *os << c.name; }

// The comma after the construct step is already written here, so a row's script needs at least one
// step and must not end in a comma; otherwise the text is not valid JSON.
std::string ScenarioText(RecordCase const& c) {
  return std::string(R"({"host": )") + c.host + R"(, "scene": )" + c.scene + R"(, "script": [{"op": "construct"}, )" +
         c.script + "]}";
}

// The view position is added to every 2D indication: (3, 4) here.
constexpr char const* kSchematic = R"({"window": "schematic", "viewPosition": [3, 4]})";
// No view position here, so the route rows' numbers carry no offset: a pointer at (100.5, 50) has
// its foot at (100, 50). Under kSchematic the same pointer would be at (103.5, 54) and the foot at
// (100, 54).
constexpr char const* kPlainSchematic = R"({"window": "schematic"})";
// With a pitch of 10 the pointer at (12, 17) goes to the nearest grid point, (10, 20).
constexpr char const* kSchematicOnGrid =
    R"({"window": "schematic", "settings": {"snapToGrid": true}, "gridPitch": 10})";
constexpr char const* kFlEditor =
    R"({"window": "fl", "settings": {"use3DViewpoint": 1, "autoRoutingForNewConnection": 1}})";
constexpr char const* kNoScene = "{}";
// The port sits where the pointer lands once the view position is added: (297, 36) + (3, 4) =
// (300, 40). Its orientation (0, -1) is expected as DirectionDown, so y grows upwards.
constexpr char const* kPortScene = R"({"ports": [{"id": "in", "position": [300, 40], "orientation": [0, -1]}]})";
// An L of two segments. The pointer at (100.5, 50) is half a unit from the upright one, (100, 0)
// to (100, 100), which the row expects under index 2, so the index is not a zero-based count of
// segments.
constexpr char const* kRouteScene = R"({"routes": [{"id": "bus", "points": [[0, 0], [100, 0], [100, 100]]}]})";
// For the hit at (150, 60) the rising diagonal is at y = 75 and the falling one at y = 25. The hit
// lies between them, right of the centre, so the side is the right one and the anchor moves out to
// (200, 60).
constexpr char const* kBoxScene =
    R"({"occurrences": [{"id": "box", "kind": "instance", "box": 1, "size": [200, 100],
        "placement": {"origin": [0, 0], "scale": [1, 1]}}]})";
// A box 200 wide and 3 high: its long sides are longer than the 4-unit
// margin kept from a corner, its short ones are not.
constexpr char const* kFlatBoxScene =
    R"({"occurrences": [{"id": "box", "kind": "instance", "box": 1, "size": [200, 3],
        "placement": {"origin": [0, 0], "scale": [1, 1]}}]})";
// The angle 30 set here is the routeAngle the "angled" row expects once updateRepresentedRoute has
// named this cable.
constexpr char const* kRoutableScene = R"({"routables": [{"id": "cable", "angledCreationSetting": 30}]})";

// Orthogonal routing with the height snap on, by distance within 6 or by angle within 0.06.
#define BY_DISTANCE                                                                             \
  R"({"op": "setStraightRouteMode", "straight": 0, "angled": 0, "angle": 0, "heightSnap": 1, )" \
  R"("snappingMode": "SnapByDistance", "upperTolerance": 6, "lowerTolerance": 6}, )"
// Tolerances are in radians here. From the origin (103, 46), a pointer at (37, 45) becomes (40,
// 49): 3 up over 63 to the left is about 0.048, within 0.06, so y snaps to 46. At (37, 75) it
// becomes (40, 79), about 0.48, and y stays 79. Measured from the positive x axis the first would
// be near pi, so this row also holds the angle to the nearer horizontal.
#define BY_ANGLE                                                                                \
  R"({"op": "setStraightRouteMode", "straight": 0, "angled": 0, "angle": 0, "heightSnap": 1, )" \
  R"("snappingMode": "SnapByAngle", "upperTolerance": 0.06, "lowerTolerance": 0.06}, )"
// The height snap on in a mode that is neither 0 nor 1, with tolerances wide
// enough for either of those to snap.
#define IN_MODE(mode)                                                                           \
  R"({"op": "setStraightRouteMode", "straight": 0, "angled": 0, "angle": 0, "heightSnap": 1, )" \
  R"("snappingMode": )" #mode R"(, "upperTolerance": 6, "lowerTolerance": 6}, )"
// The arguments are pasted as text, so they must be plain JSON numbers. The origin is used as
// written, without the view position. The trailing comma means another step has to follow.
#define ORIGIN_AT(x, y) \
  R"({"op": "setOrigin", "x": )" #x R"(, "y": )" #y R"(, "viewMode": 0, "firstPoint": 0, "object": null, "add": 1}, )"
// `over` is a string literal holding JSON: "null" for free space, "\"bus\"" for an object's id.
// There is no trailing comma, so this can end a script; a row with two moves puts the comma
// between them itself.
#define MOVE(x, y, over) R"({"op": "pointer", "event": "indication", "at": [)" #x ", " #y R"(], "over": )" over "}"
// On the flat box the diagonals cross at (100, 1.5). At x = 1 they are at 0.015 and 2.985, so y =
// 1.5 lies between them and gives the left side; x = 199 mirrors this. At x = 100, y = 0.5 is
// below both and y = 2.5 above both, giving the lower and upper sides.
#define ONTO_THE_BOX(x, y)                                                                                \
  R"({"op": "setOrigin", "x": -50, "y": 10, "viewMode": 1, "firstPoint": 0, "object": null, "add": 1}, )" \
  R"({"op": "pointer", "event": "intersection", "at": [)" #x ", " #y R"(, 0], "over": "box"})"

// Expected positions under kSchematic include its (3, 4). With the origin at y = 50, a pointer at
// y = 51 becomes 55, a distance of 5 within 6, and snaps to 50; 53 becomes 57, a distance of 7,
// and stays. In the row straight above the origin, x = 0 becomes 3, the origin's own x, so dx is 0
// and the snap is refused although the height differs by only 1.
RecordCase const kCases[] = {
    {"IndicationTakesTheViewOffsets", kSchematic, kNoScene, ORIGIN_AT(0, 0) MOVE(10.5, 20.25, "null"), "acquire",
     R"({"way": "2D indication", "found": true, "x": 13.5, "y": 24.25, "offsetsAdded": true})", ""},
    {"AnEmptyNotificationGivesNoPosition", kSchematic, kNoScene,
     ORIGIN_AT(0, 0) R"({"op": "pointer", "event": "none"})", "acquire",
     R"({"found": false, "x": 0.0, "y": 0.0, "offsetsAdded": false})", "the notification gave no position: (0, 0)"},
    {"FreeSpaceSnapsInTheActiveView", kSchematicOnGrid, kNoScene, ORIGIN_AT(0, 0) MOVE(12, 17, "null"), "gridSnap",
     R"({"x": 10.0, "y": 20.0})", ""},
    {"AFreeOriginStraightBelowLeavesVertically", kSchematic, kNoScene, ORIGIN_AT(3, 0) MOVE(0, 46, "null"),
     "orthogonalSide", R"({"rule": "free origin", "originSide": "DirectionUp", "targetSide": "DirectionDown"})", ""},
    {"APortFacesItsOrientation", kSchematic, kPortScene, ORIGIN_AT(0, 0) MOVE(297, 36, "\"in\""), "portDirection",
     R"({"direction": "DirectionDown"})", ""},
    {"TheNearestSegmentAndItsAxis", kPlainSchematic, kRouteScene, ORIGIN_AT(0, 0) MOVE(100.5, 50, "\"bus\""),
     "nearestSegment",
     R"({"index": 2, "footX": 100.0, "footY": 50.0, "x1": 100.0, "y1": 0.0, "x2": 100.0, "y2": 100.0})", ""},
    {"TheSegmentAxisGivesTheDirectionOnceTheOriginIsSet", kPlainSchematic, kRouteScene,
     ORIGIN_AT(0, 0) MOVE(100.5, 50, "\"bus\""), "segmentMarks",
     R"({"axis": "vertical", "direction": "DirectionLeft"})", ""},
    {"HeightSnapByDistanceWithin", kSchematic, kNoScene, BY_DISTANCE ORIGIN_AT(0, 50) MOVE(77, 51, "null"),
     "heightSnap", R"({"distance": 5.0, "snapped": true, "y": 50.0})", ""},
    {"HeightSnapRefusedOutsideTheTolerance", kSchematic, kNoScene, BY_DISTANCE ORIGIN_AT(0, 50) MOVE(77, 53, "null"),
     "heightSnap", R"({"distance": 7.0, "snapped": false, "y": 57.0})", "outside the tolerance on its side"},
    {"HeightSnapRefusedStraightAboveTheOrigin", kSchematic, kNoScene, BY_DISTANCE ORIGIN_AT(3, 50) MOVE(0, 47, "null"),
     "heightSnap", R"({"snapped": false, "y": 51.0})", "|dx| is not above the guard"},
    {"HeightSnapByAngleLeftOfTheOrigin", kSchematic, kNoScene, BY_ANGLE ORIGIN_AT(103, 46) MOVE(37, 45, "null"),
     "heightSnap", R"({"snapped": true, "y": 46.0})", ""},
    {"HeightSnapByAngleRefusedSteeplyLeftOfTheOrigin", kSchematic, kNoScene,
     BY_ANGLE ORIGIN_AT(103, 46) MOVE(37, 75, "null"), "heightSnap", R"({"snapped": false, "y": 79.0})",
     "outside the tolerance on its side"},
    // A mode other than 0 and 1 snaps nothing and says so, whatever its value.
    {"HeightSnapInModeTwoSnapsNothing", kSchematic, kNoScene, IN_MODE(2) ORIGIN_AT(0, 50) MOVE(77, 51, "null"),
     "heightSnap", R"({"snapped": false, "y": 55.0})", "not a snapping mode", R"({"mode": "other"})"},
    {"HeightSnapInModeMinusOneSnapsNothing", kSchematic, kNoScene, IN_MODE(-1) ORIGIN_AT(0, 50) MOVE(77, 51, "null"),
     "heightSnap", R"({"snapped": false, "y": 55.0})", "not a snapping mode", R"({"mode": "other"})"},
    {"HeightSnapByDistanceNamesItsMode", kSchematic, kNoScene, BY_DISTANCE ORIGIN_AT(0, 50) MOVE(77, 51, "null"),
     "heightSnap", R"({"snapped": true})", "", R"({"mode": "SnapByDistance"})"},
    {"ARoutableAsksForAngledRouting", kSchematic, kRoutableScene,
     ORIGIN_AT(0, 0) R"({"op": "updateRepresentedRoute", "route": "cable"}, )" MOVE(37, 45, "null") ", " MOVE(61, 20,
                                                                                                              "null"),
     "angled", R"({"angledMode": 1, "routeAngle": 30})", ""},
    {"ABoxSideByTheDiagonals", kFlEditor, kBoxScene,
     R"({"op": "setOrigin", "x": -50, "y": 10, "viewMode": 1, "firstPoint": 0, "object": null, "add": 1},
        {"op": "pointer", "event": "intersection", "at": [150, 60, 0], "over": "box"})",
     "boxSide",
     R"({"row": "below the rising diagonal, on or above the falling one", "side": "DirectionRight",
         "anchorX": 200.0, "anchorY": 60.0, "shortSide": false})",
     ""},
    // Each side's length is the one the anchor runs along: the short sides of
    // a flat box are shorter than the margin, its long sides are not.
    {"AFlatBoxsLeftSideIsShort", kFlEditor, kFlatBoxScene, ONTO_THE_BOX(1, 1.5), "boxSide",
     R"({"side": "DirectionLeft", "shortSide": true})", ""},
    {"AFlatBoxsRightSideIsShort", kFlEditor, kFlatBoxScene, ONTO_THE_BOX(199, 1.5), "boxSide",
     R"({"side": "DirectionRight", "shortSide": true})", ""},
    {"AFlatBoxsLowerSideIsLong", kFlEditor, kFlatBoxScene, ONTO_THE_BOX(100, 0.5), "boxSide",
     R"({"side": "DirectionDown", "shortSide": false})", ""},
    {"AFlatBoxsUpperSideIsLong", kFlEditor, kFlatBoxScene, ONTO_THE_BOX(100, 2.5), "boxSide",
     R"({"side": "DirectionUp", "shortSide": false})", ""},
    {"ADiagramBoxLetsThePositionChoose", kFlEditor, kBoxScene,
     R"({"op": "setOrigin", "x": -50, "y": 10, "viewMode": 1, "firstPoint": 0, "object": null, "add": 1},
        {"op": "pointer", "event": "intersection", "at": [150, 60, 0], "over": "box"})",
     "target", R"({"kind": "diagram box: the position chooses the side", "targetSide": "DirectionLeft"})", ""},
    {"TheLinkEntersTheSideFoundTheOtherWay", kFlEditor, kBoxScene,
     R"({"op": "setOrigin", "x": -50, "y": 10, "viewMode": 1, "firstPoint": 0, "object": null, "add": 1},
        {"op": "pointer", "event": "intersection", "at": [150, 60, 0], "over": "box"})",
     "endDirection", R"({"side": "DirectionRight", "direction": "DirectionLeft"})",
     "the link crosses the side found, so its end points the other way"},
    {"TheAutoRoutingPreviewIsFedBothEnds", kFlEditor, kBoxScene,
     R"({"op": "setOrigin", "x": -50, "y": 10, "viewMode": 1, "firstPoint": 0, "object": null, "add": 1},
        {"op": "pointer", "event": "intersection", "at": [150, 60, 0], "over": "box"})",
     "autoRouteFeed", R"({"originX": -50.0, "originY": 10.0, "targetX": 200.0, "targetY": 60.0})", ""},
};

class DecisionRecordTest : public QORHostTestWithParam<RecordCase> {};

TEST_P(DecisionRecordTest, TheRuleSaysWhatDecidedIt) {
  RecordCase const& c = GetParam();
  std::vector<std::string> const lines = replay_test::Lines(ReplayScenarioText(ScenarioText(c), ReplayOptions{}).trace);
  // The last line is the implicit destroy; the step looked at comes before it.
  ASSERT_GE(lines.size(), 2u);
  Json const step = Json::parse(lines[lines.size() - 2]);
  ASSERT_TRUE(step.contains("why")) << step.dump();
  // Starts as null and stays so if no record matches, which the is_object check below turns into a
  // readable failure.
  Json record;
  for (Json const& r : step.at("why")) {
    if (r.at("rule") == c.rule) {
      record = r;
      // A rule can have several records in one step; the first one counts.
      break;
    }
  }
  ASSERT_TRUE(record.is_object()) << "no " << c.rule << " record in " << step.at("why").dump();
  Json const expected = Json::parse(c.out);
  Json const& out = record.at("out");
  for (auto const& [key, value] : expected.items()) {
    // Stops here when the key is missing, since the lookup on the next line would throw instead of
    // naming it.
    ASSERT_TRUE(out.contains(key)) << key << " in " << record.dump();
    // Numbers are compared exactly, with no tolerance, so rows use values that binary floating
    // point holds exactly, such as 10.5 + 3 = 13.5.
    EXPECT_EQ(out.at(key), value) << key << " in " << record.dump();
  }
  Json const expectedIn = Json::parse(c.in);
  for (auto const& [key, value] : expectedIn.items()) {
    ASSERT_TRUE(record.at("in").contains(key)) << key << " in " << record.dump();
    EXPECT_EQ(record.at("in").at(key), value) << key << " in " << record.dump();
  }
  // A record without a note reads as "", so a row expecting "" also fails when a rule that should
  // have decided gives a reason for declining.
  std::string const note = record.contains("note") ? record.at("note").get<std::string>() : std::string();
  EXPECT_EQ(note, c.note) << record.dump();
}

INSTANTIATE_TEST_SUITE_P(Rules, DecisionRecordTest, testing::ValuesIn(kCases),
                         [](testing::TestParamInfo<RecordCase> const& testCase) {
                           return std::string(testCase.param.name);
                         });

// Steps that decide nothing record nothing: the list is there, and empty.
TEST_F(QORHostTest, StepsThatDecideNothingRecordNothing) {
  std::vector<std::string> const lines = replay_test::Lines(
      ReplayScenarioText(R"({"script": [{"op": "construct"}, {"op": "getLastPointOfRubberBand"}]})", ReplayOptions{})
          .trace);
  // One line for each of the two scripted steps and one for the implicit destroy.
  ASSERT_EQ(lines.size(), 3u);
  // The destroy line is checked too. A line with no "why" at all makes the lookup throw, so an
  // absent list does not pass for an empty one.
  for (std::string const& line : lines) EXPECT_EQ(Json::parse(line).at("why"), Json::array()) << line;
}

}  // namespace
}  // namespace replay
