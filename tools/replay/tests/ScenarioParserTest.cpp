// The scenario parser: every bad scenario is refused with one line that names
// the file and the place; good ones come out with their values and defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "JsonText.h"
#include "QORTestFixture.h"
#include "ScenarioError.h"
#include "ScenarioParser.h"

namespace replay {
namespace {

// One row of the table of refused texts. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits or underscores. The text goes to the parser as it stands.
// Because expected is only a prefix, a row may stop where the rest of the message doesn't matter,
// as NegativeBehaviourAsDouble does after "out of range".
struct BadScenario {
  char const* name;
  char const* text;
  char const* expected;  // the start of the line reported for "bad.json"
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of BadScenario. Without it a failing row would be shown as a dump of the
// struct's bytes instead of its name.
void PrintTo(BadScenario const& scenario, std::ostream* os) { *os << scenario.name; }

// Adds nothing to its base but the parameter type. The name ties the TEST_P body to the table
// instantiated further down.
class BadScenarioTest : public QORHostTestWithParam<BadScenario> {};

// Runs once for each row. The parser has to throw a ScenarioError. Returning normally fails the
// row, and so does an exception of another type, which this catch lets through to GoogleTest.
TEST_P(BadScenarioTest, IsRefusedWithOneLineNamingThePlace) {
  try {
    ParseScenario(GetParam().text);
    // FAIL records the failure and returns from the test body. It doesn't throw, so the catch
    // below isn't entered on this path.
    FAIL() << "accepted";
  } catch (ScenarioError const& error) {
    // The error doesn't get the file name from ParseScenario, which receives only the text.
    // Describe adds it here, and that is why each expected line can begin with the made-up name
    // "bad.json".
    std::string const line = error.Describe("bad.json");
    // Searching backwards from position 0 can match only at index 0, so this is a starts-with
    // test. Streaming the line shows the complete message when the prefix differs.
    EXPECT_EQ(line.rfind(GetParam().expected, 0), 0u) << line;
    // This covers the whole line, including what follows the expected prefix. It matters most for
    // rows such as KeyWithNewline, whose key holds a real line break once the JSON escape is
    // decoded.
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
}

// A macro rather than a constant, so that the compiler joins it with the string literals beside
// it. Most step rows put it first because other steps need an agent. The step under test is then
// the second one, which is why those rows expect /script/1.
#define CONSTRUCT R"({"op": "construct"})"

// Errors in the JSON itself are expected with line and column, all others with a pointer into the
// document. In Truncated the text is 12 characters long, so the end is reported at column 13.
// NumberOverflow names column 42, the last character of 1e400. Rows with two faults fix which one
// wins: DuplicateId blames the routable although the route stands later in the text, and
// HostErrorAfterABadStep expects the host's error before the step's. The lambda at the end turns
// each row's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Table, BadScenarioTest,
    testing::Values(
        BadScenario{"Empty", "",
                    "tolvarin-replay: bad.json:1:1: error: invalid JSON: syntax error while parsing value"},
        BadScenario{"Truncated", "{\"script\": [",
                    "tolvarin-replay: bad.json:1:13: error: invalid JSON: syntax error while parsing value - "
                    "unexpected end of input"},
        BadScenario{
            "LineAndColumn", "{\n  \"script\": [\n    {\"op\": construct}\n  ]\n}",
            "tolvarin-replay: bad.json:3:12: error: invalid JSON: syntax error while parsing value - invalid literal"},
        BadScenario{
            "TrailingText", "{\"script\": []} x",
            "tolvarin-replay: bad.json:1:16: error: invalid JSON: syntax error while parsing value - invalid literal"},
        BadScenario{"NumberOverflow", "{\"script\": [], \"host\": {\"gridPitch\": 1e400}}",
                    "tolvarin-replay: bad.json:1:42: error: invalid JSON: number overflow parsing '1e400'"},
        BadScenario{"NotAnObject", "[]",
                    "tolvarin-replay: bad.json: error: at the top level: expected an object, got an array"},
        BadScenario{"MissingScript", "{}",
                    "tolvarin-replay: bad.json: error: at the top level: missing field \"script\""},
        BadScenario{"UnknownTopField", R"({"script": [], "scenery": {}})",
                    "tolvarin-replay: bad.json: error: at /scenery: unknown field \"scenery\" (known: $schema, name, "
                    "description, host, "
                    "scene, script)"},
        BadScenario{"DuplicateKey", R"({"script": [], "host": {"gridPitch": 1, "gridPitch": 2}})",
                    "tolvarin-replay: bad.json: error: at /host/gridPitch: duplicate field \"gridPitch\""},
        BadScenario{"TooDeep", "{\"script\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
                    "tolvarin-replay: bad.json: error: at "
                    "/script/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/"
                    "0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0: nested deeper than 64"},
        BadScenario{"UnknownOp", R"({"script": [{"op": "wiggle"}]})",
                    "tolvarin-replay: bad.json: error: at /script/0/op: unknown op \"wiggle\""},
        BadScenario{
            "StepBeforeConstruct", R"({"script": [{"op": "resetAgent"}]})",
            "tolvarin-replay: bad.json: error: at /script/0/op: no agent: this step needs a construct step before it"},
        BadScenario{"StepAfterDestroy", "{\"script\": [" CONSTRUCT R"(, {"op": "destroy"}, {"op": "resetAgent"}]})",
                    "tolvarin-replay: bad.json: error: at /script/2/op: no agent"},
        BadScenario{"ConstructTwice", "{\"script\": [" CONSTRUCT ", " CONSTRUCT "]}",
                    "tolvarin-replay: bad.json: error: at /script/1/op: the agent already exists"},
        BadScenario{"MissingArgument", "{\"script\": [" CONSTRUCT R"(, {"op": "setOrigin", "x": 1, "viewMode": 0}]})",
                    "tolvarin-replay: bad.json: error: at /script/1: missing field \"y\""},
        BadScenario{"MistypedArgument", "{\"script\": [" CONSTRUCT R"(, {"op": "setOrigin", "x": "left"}]})",
                    "tolvarin-replay: bad.json: error: at /script/1/x: expected a number (or \"NaN\", \"Infinity\", "
                    "\"-Infinity\"), "
                    "got a string"},
        BadScenario{"UnknownArgument", "{\"script\": [" CONSTRUCT R"(, {"op": "resetAgent", "hard": true}]})",
                    "tolvarin-replay: bad.json: error: at /script/1/hard: unknown field \"hard\" (known: op, note)"},
        BadScenario{"UnknownObjectInStep",
                    "{\"script\": [" CONSTRUCT R"(, {"op": "updateRepresentedRoute", "route": "ghost"}]})",
                    "tolvarin-replay: bad.json: error: at /script/1/route: unknown object id \"ghost\""},
        BadScenario{"UnknownObjectInPath",
                    R"({"scene": {"routes": [{"id": "r", "points": []}]}, "script": [)" CONSTRUCT
                    R"(, {"op": "pointer", "event": "indication", "at": [0, 0], "over": ["r", "ghost"]}]})",
                    "tolvarin-replay: bad.json: error: at /script/1/over/1: unknown object id \"ghost\""},
        BadScenario{"UnknownObjectInScene", R"({"scene": {"ports": [{"id": "p", "position": [0, 0],
                    "connections": ["ghost"]}]}, "script": []})",
                    "tolvarin-replay: bad.json: error: at /scene/ports/0/connections/0: unknown object id \"ghost\""},
        BadScenario{"DuplicateId", R"({"scene": {"routables": [{"id": "a"}], "routes": [{"id": "a", "points": []}]},
                    "script": []})",
                    "tolvarin-replay: bad.json: error: at /scene/routables/0/id: duplicate object id \"a\""},
        BadScenario{
            "ViewModeOutOfRange",
            "{\"script\": [" CONSTRUCT
            R"(, {"op": "setOrigin", "x": 0, "y": 0, "viewMode": 256, "firstPoint": 0, "object": null,
                    "add": 1}]})",
            "tolvarin-replay: bad.json: error: at /script/1/viewMode: out of range: expected an integer from 0 to 255"},
        BadScenario{"FlagNotInteger", "{\"script\": [" CONSTRUCT R"(, {"op": "setOrigin", "x": 0, "y": 0,
                    "viewMode": 0, "firstPoint": 0.5}]})",
                    "tolvarin-replay: bad.json: error: at /script/1/firstPoint: expected an integer, got a number"},
        BadScenario{"FloatOutOfRange", "{\"script\": [" CONSTRUCT R"(, {"op": "setOrigin", "x": 1e39}]})",
                    "tolvarin-replay: bad.json: error: at /script/1/x: out of range: 1e+39 does not fit a "
                    "single-precision float"},
        BadScenario{"AngleOutOfRange", "{\"script\": [" CONSTRUCT R"(, {"op": "setStraightRouteMode", "straight": 0,
                    "angled": 1, "angle": 3000000000}]})",
                    "tolvarin-replay: bad.json: error: at /script/1/angle: out of range: expected an integer from "
                    "-2147483648 to "
                    "2147483647"},
        BadScenario{"GridPitchZero", R"({"host": {"gridPitch": 0}, "script": []})",
                    "tolvarin-replay: bad.json: error: at /host/gridPitch: out of range: the grid pitch must be "
                    "greater than 0"},
        BadScenario{"GridPitchNotFinite", R"({"host": {"gridPitch": "Infinity"}, "script": []})",
                    "tolvarin-replay: bad.json: error: at /host/gridPitch: expected a finite number"},
        BadScenario{"ZeroScale", R"({"host": {"sheetToView": {"scale": [1, 0]}}, "script": []})",
                    "tolvarin-replay: bad.json: error: at /host/sheetToView/scale: out of range: a scale cannot be 0"},
        BadScenario{
            "UnknownWindow", R"({"host": {"window": "terminal"}, "script": []})",
            "tolvarin-replay: bad.json: error: at /host/window: unknown value \"terminal\" (expected one of: none, "
            "schematic, fl, other)"},
        BadScenario{"UnknownStatus", R"({"host": {"settings": {"autoRoutingStatus": "E_MAYBE"}}, "script": []})",
                    "tolvarin-replay: bad.json: error: at /host/settings/autoRoutingStatus: unknown status \"E_MAYBE\" "
                    "(expected one of: S_OK, S_FALSE, E_FAIL, E_INVALIDARG, E_NOINTERFACE, E_NOTIMPL, "
                    "E_OUTOFMEMORY, or a 32-bit integer)"},
        BadScenario{"UnknownDirection", R"({"scene": {"occurrences": [{"id": "n", "kind": "node",
                    "anchor": {"at": [0, 0], "direction": "North"}}]}, "script": []})",
                    "tolvarin-replay: bad.json: error: at /scene/occurrences/0/anchor/direction: unknown direction "
                    "\"North\" (expected one of: DirectionFree, DirectionNone, DirectionLeft, DirectionUp, "
                    "DirectionRight, DirectionDown, DirectionUnresolved, or an unsigned 32-bit code)"},
        BadScenario{"UnknownEvent", "{\"script\": [" CONSTRUCT R"(, {"op": "pointer", "event": "hover"}]})",
                    "tolvarin-replay: bad.json: error: at /script/1/event: unknown value \"hover\" (expected one of: "
                    "indication, intersection, mouse, none, nullNotification)"},
        BadScenario{"UnknownOccurrenceKind", R"({"scene": {"occurrences": [{"id": "n", "kind": "edge"}]},
                    "script": []})",
                    "tolvarin-replay: bad.json: error: at /scene/occurrences/0/kind: unknown value \"edge\" "
                    "(expected one of: node, instance, port)"},
        BadScenario{"UnknownFaultMode",
                    R"({"host": {"faults": [{"service": "GetSnapGrid", "mode": "twice"}]}, "script": []})",
                    "tolvarin-replay: bad.json: error: at /host/faults/0/mode: unknown value \"twice\" "
                    "(expected one of: once, fromThenOn)"},
        BadScenario{"UnknownSnappingMode", "{\"script\": [" CONSTRUCT R"(, {"op": "setStraightRouteMode",
                    "straight": 0, "angled": 0, "angle": 0, "heightSnap": 1, "snappingMode": "SnapByLuck"}]})",
                    "tolvarin-replay: bad.json: error: at /script/1/snappingMode: unknown value \"SnapByLuck\" "
                    "(expected one of: SnapByAngle, SnapByDistance)"},
        // 2^63 - 1 has no double: it rounds up to 2^63, which a comparison
        // of doubles lets through to an overflowing conversion.
        BadScenario{
            "BehaviourTwoTo63", "{\"script\": [{\"op\": \"construct\", \"behaviour\": 9223372036854775808.0}]}",
            "tolvarin-replay: bad.json: error: at /script/0/behaviour: out of range: expected an integer from 0 "
            "to 9223372036854775807"},
        BadScenario{"NegativeBehaviourAsDouble", "{\"script\": [{\"op\": \"construct\", \"behaviour\": -1.0}]}",
                    "tolvarin-replay: bad.json: error: at /script/0/behaviour: out of range"},
        BadScenario{"AngleJustPastInt32AsDouble", "{\"script\": [" CONSTRUCT R"(, {"op": "setStraightRouteMode",
                    "straight": 0, "angled": 1, "angle": 2147483648.0}]})",
                    "tolvarin-replay: bad.json: error: at /script/1/angle: out of range: expected an integer from "
                    "-2147483648 to 2147483647"},
        BadScenario{"HugeDoubleStatus", R"({"host": {"settings": {"snapToGridStatus": -1e300}}, "script": []})",
                    "tolvarin-replay: bad.json: error: at /host/settings/snapToGridStatus: out of range"},
        BadScenario{"SchemaNotAString", R"({"$schema": 1, "script": []})",
                    "tolvarin-replay: bad.json: error: at /$schema: expected a string, got a number"},
        // Keys from the file reach the message twice: in the pointer and
        // quoted; neither may break the line or reach the terminal raw.
        BadScenario{"KeyWithNewline", R"({"script": [], "a\nb": 1})",
                    "tolvarin-replay: bad.json: error: at /a\\nb: unknown field \"a\\nb\""},
        BadScenario{"KeyWithTerminalEscape", R"({"script": [], "\u001b[2J": 1})",
                    "tolvarin-replay: bad.json: error: at /\\x1b[2J: unknown field \"\\u001b[2J\""},
        BadScenario{"KeyWithC1AndLineSeparator", R"({"script": [], "x\u0085y\u2028": 1})",
                    "tolvarin-replay: bad.json: error: at /x\\u0085y\\u2028: unknown field \"x\\u0085y\\u2028\""},
        BadScenario{"UnknownFaultService", R"({"host": {"faults": [{"service": "GetSnapGrids"}]}, "script": []})",
                    "tolvarin-replay: bad.json: error: at /host/faults/0/service: unknown host service "
                    "\"GetSnapGrids\" (expected one of: AddPoint, CheckAndUpdateConnectionPointPosition, "},
        BadScenario{"PointerWithoutPosition", "{\"script\": [" CONSTRUCT R"(, {"op": "pointer",
                    "event": "mouse"}]})",
                    "tolvarin-replay: bad.json: error: at /script/1: missing field \"at\""},
        BadScenario{
            "PointerWithThreeCoordinates", "{\"script\": [" CONSTRUCT R"(, {"op": "pointer",
                    "event": "indication", "at": [1, 2, 3]}]})",
            "tolvarin-replay: bad.json: error: at /script/1/at: expected an array of two numbers [x, y], got an array"},
        BadScenario{"SymbolOnAPort", R"({"scene": {"occurrences": [{"id": "p", "kind": "port",
                    "symbol": null}]}, "script": []})",
                    "tolvarin-replay: bad.json: error: at /scene/occurrences/0/symbol: only an instance occurrence has "
                    "a symbol"},
        BadScenario{"EmptyId", R"({"scene": {"routables": [{"id": ""}]}, "script": []})",
                    "tolvarin-replay: bad.json: error: at /scene/routables/0/id: an object id cannot be empty"},
        // The script's steps are read as the parse reaches them; what is
        // reported stays what the fields' order of reading finds first,
        // wherever the script stands in the file.
        BadScenario{"HostErrorAfterABadStep", R"({"script": [{"op": "wiggle"}], "host": {"gridPitch": 0}})",
                    "tolvarin-replay: bad.json: error: at /host/gridPitch: out of range"},
        BadScenario{"UnknownTopFieldAfterABadStep", R"({"script": [{"op": "wiggle"}], "scenery": {}})",
                    "tolvarin-replay: bad.json: error: at /scenery: unknown field \"scenery\""},
        BadScenario{"SyntaxErrorAfterABadStep", R"({"script": [{"op": "wiggle"}], "host": })",
                    "tolvarin-replay: bad.json:1:40: error: invalid JSON: syntax error"},
        BadScenario{"SceneReferenceAfterAStepReference",
                    "{\"script\": [" CONSTRUCT R"(, {"op": "updateRepresentedRoute", "route": "ghost"}],
                    "scene": {"ports": [{"id": "p", "position": [0, 0], "connections": ["phantom"]}]}})",
                    "tolvarin-replay: bad.json: error: at /scene/ports/0/connections/0: unknown object id "
                    "\"phantom\""},
        BadScenario{"FirstOfTwoBadSteps", R"({"script": [{"op": "construct"}, {"op": "wiggle"}, {"op": "waggle"}]})",
                    "tolvarin-replay: bad.json: error: at /script/1/op: unknown op \"wiggle\""},
        BadScenario{"ScriptNotAnArray", R"({"script": {"op": "construct"}})",
                    "tolvarin-replay: bad.json: error: at /script: expected an array, got an object"}),
    [](testing::TestParamInfo<BadScenario> const& testCase) { return std::string(testCase.param.name); });

// A separate suite for the tests that take no row. TEST_F supplies no parameter, so these can't
// share the parameterized fixture, whose GetParam needs one.
class ScenarioParserTest : public QORHostTest {};

// JSON has no literal for these values, so the format takes them as strings where a number is
// expected. The intersection event is used because it accepts three coordinates, while the table
// shows an indication with three being refused.
TEST_F(ScenarioParserTest, ReadsNonFiniteNumbersFromTheirNames) {
  Scenario const scenario = ParseScenario("{\"script\": [" CONSTRUCT R"(,
      {"op": "pointer", "event": "intersection", "at": ["NaN", "Infinity", "-Infinity"]}]})");
  // The step is index 1, after the construct step. If it had been read as another kind, std::get
  // would throw and the test would fail. The reference points into scenario, so it is valid only
  // as long as that object lives.
  auto const& pointer = std::get<PointerStep>(scenario.script[1].action);
  // NaN is unequal even to itself, so an equality check would fail on the right value.
  EXPECT_TRUE(std::isnan(pointer.at[0]));
  EXPECT_EQ(pointer.at[1], HUGE_VAL);
  EXPECT_EQ(pointer.at[2], -HUGE_VAL);
  // The count tells how many entries of at came from the file. It is the full three here, and 0
  // for a pointer step without "at", as in the next test.
  EXPECT_EQ(pointer.atCount, 3u);
  // "over" was left out of this step, and that reads as null.
  EXPECT_TRUE(pointer.over.isNull);
}

// Sets three situations side by side: a field that is given, one that is given as null, and one
// that is left out. The last two must not be confused, as the window's two members show.
TEST_F(ScenarioParserTest, FillsDefaultsAndKeepsWhatIsGiven) {
  // The viewer is null on purpose while viewObject isn't mentioned. One setting is a boolean and
  // the other the integer 2, to cover both ways of writing such a flag.
  Scenario const scenario = ParseScenario(R"({
    "host": {"window": {"kind": "fl", "viewer": null}, "settings": {"snapToGrid": true, "autoRoutingForNewConnection": 2}},
    "scene": {"routes": [{"id": "r", "points": [[0, 0], [10, 0]]}]},
    "script": [{"op": "construct"}, {"op": "pointer", "event": "none", "over": "r"}]})");
  // ASSERT and not EXPECT, because the lines below dereference the optional and must not run when
  // it is empty.
  ASSERT_TRUE(scenario.host.window.has_value());
  EXPECT_EQ(scenario.host.window->kind, WindowKind::FLEditor);
  // An explicit null takes the viewer away, whereas the unmentioned viewObject on the next line is
  // filled in by default.
  EXPECT_FALSE(scenario.host.window->viewer.has_value());
  EXPECT_TRUE(scenario.host.window->viewObject.has_value());
  // The JSON value true is stored as the integer 1.
  EXPECT_EQ(scenario.host.snapToGrid, 1);
  // An integer flag keeps its value. It isn't reduced to 0 or 1.
  EXPECT_EQ(scenario.host.autoRoutingForNewConnection, 2);
  // A missing pitch stays empty instead of being given a number, so code using the scenario can
  // tell "not given" from any pitch in the file.
  EXPECT_FALSE(scenario.host.gridPitch.has_value());
  // Stops the test before routes[0] is read if the route didn't come through.
  ASSERT_EQ(scenario.scene.routes.size(), 1u);
  // The route gave only an id and points, so its kind of 1 and the description flag on the next
  // line are defaults.
  EXPECT_EQ(scenario.scene.routes[0].kind, 1);
  EXPECT_TRUE(scenario.scene.routes[0].hasDescription);
  auto const& construct = std::get<ConstructStep>(scenario.script[0].action);
  EXPECT_EQ(construct.identifier, "LinkAgent");
  auto const& pointer = std::get<PointerStep>(scenario.script[1].action);
  // The event "none" may come without a position. For "mouse" the same omission is refused, as the
  // row PointerWithoutPosition shows.
  EXPECT_EQ(pointer.atCount, 0u);
  EXPECT_FALSE(pointer.over.isNull);
  // "over" was written as a bare id, not an array, and reads as a path of one element. The row
  // UnknownObjectInPath uses the array form.
  EXPECT_EQ(pointer.over.elements, std::vector<std::string>{"r"});
}

// Integral doubles at the edges of each range are taken, exactly.
TEST_F(ScenarioParserTest, TakesIntegersAsDoublesUpToTheirBounds) {
  // Every bound here is written with a decimal point, so the JSON reader yields a double and the
  // parser has to convert it to an integer. The rows BehaviourTwoTo63 and
  // AngleJustPastInt32AsDouble cover the values just beyond.
  Scenario const scenario = ParseScenario(R"({"$schema": "../docs/scenario.schema.json",
    "host": {"settings": {"snapToGridStatus": -2147483648.0, "use3DViewpoint": 255.0}},
    "script": [{"op": "construct", "behaviour": 9223372036854774784.0},
      {"op": "setStraightRouteMode", "straight": 0, "angled": 1, "angle": 2147483647.0, "heightSnap": 0,
       "snappingMode": -2147483648.0, "upperTolerance": 0, "lowerTolerance": 0}]})");
  // The lowest 32-bit value is written as a subtraction because 2147483648 doesn't fit an int, so
  // negating that literal would give a wider type.
  EXPECT_EQ(scenario.host.snapToGridStatus, static_cast<HRESULT>(-2147483647 - 1));
  EXPECT_EQ(scenario.host.use3DViewpoint, 255);
  // This is 2^63 - 1024, the largest double below 2^63, since doubles in that region are 1024
  // apart. The next one up is 2^63 itself, which the table expects to be refused.
  EXPECT_EQ(std::get<ConstructStep>(scenario.script[0].action).behaviour, 9223372036854774784ull);
  auto const& mode = std::get<SetStraightRouteModeStep>(scenario.script[1].action);
  EXPECT_EQ(mode.angle, 2147483647);
  // The snapping mode may be given as an integer as well as by a name such as SnapByAngle, and
  // here it sits at the lower 32-bit bound.
  EXPECT_EQ(mode.snappingMode, -2147483647 - 1);
}

// The bound the format documents, written out: a script of 100,000 steps is
// read, one more is refused.
TEST_F(ScenarioParserTest, RefusesMoreStepsThanTheLimit) {
  // The array is left open so that the same text can be closed for the accepted case and then
  // extended for the refused one.
  std::string text = "{\"script\": [" CONSTRUCT;
  // Counting starts at 1 because the construct step is already item 0. The loop adds 99,999 steps,
  // which makes 100,000 in all.
  for (std::size_t i = 1; i < 100000; ++i) text += R"(, {"op": "resetAgent"})";
  // The closing brackets go on a temporary copy, so text itself stays open for one more step.
  EXPECT_EQ(ParseScenario(text + "]}").script.size(), 100000u);
  text += R"(, {"op": "resetAgent"}]})";
  try {
    ParseScenario(text);
    // ADD_FAILURE doesn't end the test, so the second half still runs if this one fails.
    ADD_FAILURE() << "100,001 steps were read";
  } catch (ScenarioError const& error) {
    // Compared in full, not by prefix: the message must blame the list as a whole and name no
    // single step.
    EXPECT_EQ(error.Describe("big.json"), "tolvarin-replay: big.json: error: at /script: more than 100000 items");
  }
  // The length is refused before any step, though the steps are read as
  // the parse goes.
  std::string bad = R"({"script": [{"op": "wiggle"})";
  // The loop includes 100000, so with the wiggle step the list holds 100,001 items. The zeros
  // aren't objects, so the list is wrong in its items as well as in its length.
  for (std::size_t i = 1; i <= 100000; ++i) bad += ", 0";
  try {
    ParseScenario(bad + "]}");
    ADD_FAILURE() << "100,001 steps were read";
  } catch (ScenarioError const& error) {
    // Had the first step's error won, the line would name /script/0/op, as in the row UnknownOp.
    // The length must win even though that step was reached long before the limit.
    EXPECT_EQ(error.Describe("big.json"), "tolvarin-replay: big.json: error: at /script: more than 100000 items");
  }
}

// A script before the scene it refers to reads as it does after it.
TEST_F(ScenarioParserTest, AScriptBeforeTheSceneReadsAsAfterIt) {
  // Both fragments are bare members without the outer braces, so they can be joined in either
  // order.
  std::string const scene = R"("scene": {"routes": [{"id": "r", "points": [[1, 2], [3, 4]]}]})";
  std::string const script =
      R"("script": [{"op": "construct"}, {"op": "updateRepresentedRoute", "route": "r", "note": "late"}])";
  Scenario const after = ParseScenario("{" + scene + ", " + script + "}");
  // Here the step names route "r" before the parser has met the scene that defines it, so the
  // reference can't be settled until the scene is known.
  Scenario const before = ParseScenario("{" + script + ", " + scene + "}");
  ASSERT_EQ(before.script.size(), 2u);
  EXPECT_EQ(std::get<UpdateRepresentedRouteStep>(before.script[1].action).route, "r");
  // The note belongs to the step itself, beside its action, so it is read without std::get.
  EXPECT_EQ(before.script[1].note, "late");
  ASSERT_EQ(before.scene.routes.size(), after.scene.routes.size());
  EXPECT_EQ(before.scene.routes[0].points.size(), 2u);
}

// The parse hands over the items of the root's list of that name alone, each
// once whole, and leaves null in their places.
TEST_F(ScenarioParserTest, TheParseHandsOverTheRootListsItemsAlone) {
  // The callback stores each item as text because the item is replaced by null once it has been
  // handed over. A reference kept for later would no longer show its contents.
  std::vector<std::string> taken;
  // The document has three decoys: a "script" inside "a", another inside the first item, and a
  // root list called "scripts". Only the root's own "script" may reach the callback.
  Json const document = ParseJsonStrict(
      R"({"a": {"script": [1]}, "script": [{"x": [2, {"script": [5]}]}, 3, [6]], "scripts": [4]})", "script",
      [&taken](Json& item, std::size_t index) { taken.push_back(std::to_string(index) + " " + item.dump()); });
  // The indexes must come in order, and the nested "script" must arrive inside its item and not on
  // its own. The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(taken, (std::vector<std::string>{R"(0 {"x":[2,{"script":[5]}]})", "1 3", "2 [6]"}));
  // The nulls keep the list at its original length of three. The decoy lists under "a" and
  // "scripts" keep their contents.
  EXPECT_EQ(document.dump(), R"({"a":{"script":[1]},"script":[null,null,null],"scripts":[4]})");
}

// Lengths are counted in characters, as the schema counts them: 100 of two
// or four bytes each fit a name, 101 do not, whatever their bytes.
TEST_F(ScenarioParserTest, CountsLengthsInCharacters) {
  // One character as its UTF-8 bytes, how often to repeat it, and whether the name should pass. No
  // byte limit could satisfy the table: 100 characters of four bytes are 400 bytes and must pass,
  // while 101 times "a" is 101 bytes and must not.
  struct Case {
    char const* character;
    std::size_t count;
    bool accepted;
  } const cases[] = {{"a", 100, true},  {"\xc3\xa9", 100, true},  {"\xf0\x9f\x98\x80", 100, true},
                     {"a", 101, false}, {"\xc3\xa9", 101, false}, {"\xf0\x9f\x98\x80", 101, false}};
  for (Case const& c : cases) {
    std::string name;
    for (std::size_t i = 0; i < c.count; ++i) name += c.character;
    // Adds the case to every failure reported until the end of this pass of the loop, since the
    // assertions don't say which one was running.
    SCOPED_TRACE(std::to_string(c.count) + " x " + c.character);
    std::string const text = "{\"name\": \"" + name + "\", \"script\": []}";
    if (c.accepted) {
      // Comparing with the input also shows that a name of the full length isn't cut or altered.
      EXPECT_EQ(ParseScenario(text).name, name);
      continue;
    }
    try {
      ParseScenario(text);
      // Not fatal, so the remaining cases are still tried.
      ADD_FAILURE() << "accepted";
    } catch (ScenarioError const& error) {
      // Searches what() for the limit alone, so the wording around it is left open. It expects
      // "characters" as the unit even where the bytes number far more.
      EXPECT_NE(std::string(error.what()).find("longer than 100 characters"), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace replay
