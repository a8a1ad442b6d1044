// The scenario schema (docs/scenario.schema.json) and the parser agree: every
// field the parser knows is in the schema, with no more, and every scenario
// of the invalid table is refused by the parser at the place it names. The
// schema's own side of that table, and the examples passing the schema, are
// checked by check-schema.py, which has a JSON Schema validator.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "JsonText.h"
#include "QORTestFixture.h"
#include "ReplayTestSupport.h"
#include "ScenarioError.h"
#include "ScenarioParser.h"
#include "qorsim/QORSimFaults.h"

namespace replay {
namespace {

// Asks the parser what it knows by giving it a scenario that is wrong in one chosen place, then
// reads the answer out of the ScenarioError's text. ListedIn cuts the names out of the list in
// that message, and the tests compare them with the names found in the schema through JSON
// pointers. The wording of the messages is therefore part of the contract: rewording "(known: " or
// "(expected one of: " in the parser breaks these tests. The schema and the table of invalid
// scenarios are read from the source tree at run time, anew in each test.
Json LoadJson(char const* relativePath) {
  return Json::parse(replay_test::ReadText(std::string(TOLVARIN_SOURCE_DIR) + "/" + relativePath));
}

// The names of a message's list, "a, b, c", between `opening` and the last ')'.
std::set<std::string> ListedIn(std::string const& message, std::string const& opening) {
  std::set<std::string> names;
  std::size_t const start = message.find(opening);
  std::size_t const end = message.rfind(')');
  // The last ')' may stand before the list begins; without the third check the unsigned length
  // below would wrap round to a huge one.
  if (start == std::string::npos || end == std::string::npos || end < start + opening.size()) {
    // ADD_FAILURE rather than an ASSERT, which can only be used in a function returning void.
    ADD_FAILURE() << "no list after \"" << opening << "\" in: " << message;
    return names;
  }
  std::string const list = message.substr(start + opening.size(), end - start - opening.size());
  // For "a, b" the first turn takes "a" and moves to 3, the second takes "b" and moves to 6, past
  // the size of 4. With <= a list ending in ", " still gets a last turn, so the missing name shows
  // up as an empty one instead of passing unseen.
  for (std::size_t at = 0; at <= list.size();) {
    // With no separator left, find gives npos, the largest value, and min brings it back to the
    // end of the list.
    std::size_t const comma = std::min(list.find(", ", at), list.size());
    names.insert(list.substr(at, comma - at));
    at = comma + 2;
  }
  return names;
}

// The field names the parser lists when it meets an unknown one.
std::set<std::string> KnownToTheParser(std::string const& text) {
  try {
    ParseScenario(text);
  } catch (ScenarioError const& error) {
    std::string const message = error.what();
    // A search from the end held at position 0 is a test for a prefix. It makes sure the parser
    // stopped at the planted field: a complaint about something else, such as a missing id, would
    // carry no list of fields.
    if (message.rfind("unknown field \"zzz\"", 0) != 0) {
      ADD_FAILURE() << "not an unknown-field error: " << message;
      return {};
    }
    return ListedIn(message, "(known: ");
  }
  ADD_FAILURE() << "accepted an unknown field";
  return {};
}

// One place in a scenario that has its own set of fields, seen from both sides: a text that makes
// the parser list them, and where the schema declares them.
struct FieldContext {
  // Becomes the test's name, so it must be unique in the table and made of letters, digits or
  // underscores.
  char const* name;
  char const* scenario;                    // with an unknown field "zzz" at the place
  // The empty pointer is the whole document. Several pointers serve an op whose forms the schema
  // keeps apart, as the four of "pointer" do.
  std::vector<char const*> schemaObjects;  // JSON pointers into the schema: their properties, together
};

// GoogleTest finds this by argument lookup and prints the name in its reports; otherwise it would
// print the struct's raw bytes.
void PrintTo(FieldContext const& c, std::ostream* os) { *os << c.name; }

class SchemaFieldsTest : public QORHostTestWithParam<FieldContext> {};

TEST_P(SchemaFieldsTest, AreTheFieldsTheParserKnows) {
  Json const schema = LoadJson("docs/scenario.schema.json");
  std::set<std::string> inSchema;
  for (char const* pointer : GetParam().schemaObjects) {
    Json const& object = schema.at(Json::json_pointer(pointer));
    // Has to stop the test here: the [] below, on a const object, must not be used with a key that
    // is absent.
    ASSERT_TRUE(object.contains("properties")) << pointer;
    // JSON Schema allows unknown fields when the keyword is absent, so absence becomes "" and
    // fails just as "true" does.
    EXPECT_EQ(object.contains("additionalProperties") ? object["additionalProperties"].dump() : "", "false")
        << pointer << " lets unknown fields through";
    for (auto const& item : object["properties"].items()) inSchema.insert(item.key());
  }
  EXPECT_EQ(KnownToTheParser(GetParam().scenario), inSchema);
}

#define C R"({"op": "construct"})"
// The construct step comes first because the parser follows the agent's lifetime and can refuse a
// step that has no agent before it looks at "zzz". STEP("destroy") gives {"script": [{"op":
// "construct"}, {"op": "destroy", "zzz": 0}]}.
#define STEP(op) "{\"script\": [" C ", {\"op\": \"" op "\", \"zzz\": 0}]}"
// The raw string is closed and reopened around the field, so OCCURRENCE("anchor") puts "anchor":
// {"zzz": 0} into an occurrence that already has its id and kind.
#define OCCURRENCE(field) \
  R"({"scene": {"occurrences": [{"id": "n", "kind": "instance", ")" field R"(": {"zzz": 0}}]}, "script": []})"

// Only the places listed here are compared, so a new object in the schema needs a row of its own.
// Pointers with anyOf/1 go by position: reordering the alternatives in the schema makes them lead
// elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Table, SchemaFieldsTest,
    testing::Values(
        FieldContext{"TopLevel", R"({"script": [], "zzz": 0})", {""}},
        FieldContext{"Host", R"({"host": {"zzz": 0}, "script": []})", {"/$defs/host"}},
        FieldContext{"Window", R"({"host": {"window": {"zzz": 0}}, "script": []})", {"/$defs/window/anyOf/1"}},
        FieldContext{"Viewer",
                     R"({"host": {"window": {"kind": "fl", "viewer": {"zzz": 0}}}, "script": []})",
                     {"/$defs/window/anyOf/1/properties/viewer/anyOf/1"}},
        FieldContext{"ViewObject",
                     R"({"host": {"window": {"kind": "fl", "viewObject": {"zzz": 0}}}, "script": []})",
                     {"/$defs/window/anyOf/1/properties/viewObject/anyOf/1"}},
        FieldContext{
            "Settings", R"({"host": {"settings": {"zzz": 0}}, "script": []})", {"/$defs/host/properties/settings"}},
        FieldContext{"SheetToView",
                     R"({"host": {"sheetToView": {"zzz": 0}}, "script": []})",
                     {"/$defs/host/properties/sheetToView"}},
        FieldContext{"Tolerances",
                     R"({"host": {"tolerances": {"zzz": 0}}, "script": []})",
                     {"/$defs/host/properties/tolerances"}},
        FieldContext{
            "Fault", R"({"host": {"faults": [{"zzz": 0}]}, "script": []})", {"/$defs/host/properties/faults/items"}},
        FieldContext{"Scene", R"({"scene": {"zzz": 0}, "script": []})", {"/$defs/scene"}},
        FieldContext{
            "Port", R"({"scene": {"ports": [{"zzz": 0}]}, "script": []})", {"/$defs/scene/properties/ports/items"}},
        FieldContext{"Component",
                     R"({"scene": {"components": [{"zzz": 0}]}, "script": []})",
                     {"/$defs/scene/properties/components/items"}},
        FieldContext{"Symbol",
                     R"({"scene": {"components": [{"id": "c", "symbol": {"zzz": 0}}]}, "script": []})",
                     {"/$defs/symbol"}},
        FieldContext{
            "Route", R"({"scene": {"routes": [{"zzz": 0}]}, "script": []})", {"/$defs/scene/properties/routes/items"}},
        FieldContext{"Routable",
                     R"({"scene": {"routables": [{"zzz": 0}]}, "script": []})",
                     {"/$defs/scene/properties/routables/items"}},
        FieldContext{"Occurrence", R"({"scene": {"occurrences": [{"zzz": 0}]}, "script": []})", {"/$defs/occurrence"}},
        FieldContext{"Anchor", OCCURRENCE("anchor"), {"/$defs/occurrence/properties/anchor/anyOf/1"}},
        FieldContext{"Extent", OCCURRENCE("extent"), {"/$defs/occurrence/properties/extent"}},
        FieldContext{"Placement", OCCURRENCE("placement"), {"/$defs/occurrence/properties/placement"}},
        FieldContext{"Handler",
                     R"({"scene": {"handlers": [{"zzz": 0}]}, "script": []})",
                     {"/$defs/scene/properties/handlers/items"}},
        FieldContext{"TypeInstance",
                     R"({"scene": {"typeInstances": [{"zzz": 0}]}, "script": []})",
                     {"/$defs/scene/properties/typeInstances/items"}},
        FieldContext{"TypeExposition",
                     R"({"scene": {"typeExpositions": [{"zzz": 0}]}, "script": []})",
                     {"/$defs/scene/properties/typeExpositions/items"}},
        FieldContext{"PlainObject",
                     R"({"scene": {"plainObjects": [{"zzz": 0}]}, "script": []})",
                     {"/$defs/scene/properties/plainObjects/items"}},
        FieldContext{"Construct", R"({"script": [{"op": "construct", "zzz": 0}]})", {"/$defs/step.construct"}},
        FieldContext{"SetStraightRouteMode", STEP("setStraightRouteMode"), {"/$defs/step.setStraightRouteMode"}},
        FieldContext{"SetOrigin", STEP("setOrigin"), {"/$defs/step.setOrigin"}},
        FieldContext{"SetOriginFromPath", STEP("setOriginFromPath"), {"/$defs/step.setOriginFromPath"}},
        FieldContext{"UpdateRepresentedRoute", STEP("updateRepresentedRoute"), {"/$defs/step.updateRepresentedRoute"}},
        FieldContext{"Pointer",
                     STEP("pointer"),
                     {"/$defs/step.pointerIndication", "/$defs/step.pointerIntersection", "/$defs/step.pointerMouse",
                      "/$defs/step.pointerWithoutEvent"}},
        FieldContext{
            "ModifyLastPoint", STEP("modifyLastPointOfRubberBand"), {"/$defs/step.modifyLastPointOfRubberBand"}},
        FieldContext{"ResetAgent", STEP("resetAgent"), {"/$defs/step.resetAgent"}},
        FieldContext{"GetLastPoint", STEP("getLastPointOfRubberBand"), {"/$defs/step.getLastPointOfRubberBand"}},
        FieldContext{"GetPointsForOrthoMode", STEP("getPointsForOrthoMode"), {"/$defs/step.getPointsForOrthoMode"}},
        FieldContext{"Destroy", STEP("destroy"), {"/$defs/step.destroy"}},
        FieldContext{"HostStep", STEP("host"), {"/$defs/step.host"}}),
    [](testing::TestParamInfo<FieldContext> const& testCase) { return std::string(testCase.param.name); });

class ScenarioSchemaTest : public QORHostTest {};

// Every op the parser reads has its step in the schema, and no other.
// The schema's bounds are the format's, written out as the documentation
// gives them: an editor must refuse what the tool refuses, not more.
TEST_F(ScenarioSchemaTest, BoundsTheListsAsTheParserDoes) {
  Json const schema = LoadJson("docs/scenario.schema.json");
  struct Bound {
    char const* pointer;
    // Written by hand, so a changed limit has to be changed here as well.
    int maxItems;
  } const bounds[] = {
      {"/properties/script/maxItems", 100000},
      {"/$defs/scene/properties/ports/maxItems", 1000},
  };
  for (Bound const& bound : bounds) {
    EXPECT_EQ(schema.at(Json::json_pointer(bound.pointer)), bound.maxItems) << bound.pointer;
  }
}

TEST_F(ScenarioSchemaTest, NamesTheOpsTheParserReads) {
  Json const schema = LoadJson("docs/scenario.schema.json");
  std::set<std::string> inSchema;
  for (Json const& op : schema.at(Json::json_pointer("/$defs/step/properties/op/enum"))) inSchema.insert(op);
  std::set<std::string> inParser;
  try {
    ParseScenario(R"({"script": [{"op": "zzz"}]})");
  } catch (ScenarioError const& error) {
    // Had the parser accepted the op, the set would stay empty and the comparison below would
    // fail.
    inParser = ListedIn(error.what(), "(expected one of: ");
  }
  EXPECT_EQ(inParser, inSchema);
}

// A fault names a service of the simulated host's registry, and any of them.
TEST_F(ScenarioSchemaTest, NamesTheHostServicesTheSimulatedHostAnswers) {
  Json const schema = LoadJson("docs/scenario.schema.json");
  // A vector, not a set: the schema must list the services in the same order as Services() and
  // without repeats.
  std::vector<std::string> inSchema;
  for (Json const& name :
       schema.at(Json::json_pointer("/$defs/host/properties/faults/items/properties/service/enum"))) {
    inSchema.push_back(name);
  }
  EXPECT_EQ(inSchema, QORSimFaults::Services());
}

// The schema's side of this table is in check-schema.py.
TEST_F(ScenarioSchemaTest, RefusesEveryInvalidScenarioAtItsPlace) {
  Json const cases = LoadJson("tools/replay/tests/invalid-scenarios.json");
  // Keeps an emptied table from passing because no case was run.
  ASSERT_GT(cases.size(), 10u);
  for (Json const& c : cases) {
    std::string const name = c.at("name");
    std::string const at = c.at("at");
    try {
      // The table holds each scenario as a JSON value and dump() turns it back into text, so its
      // cases are well-formed JSON that breaks the format's rules, not its syntax.
      ParseScenario(c.at("scenario").dump());
      ADD_FAILURE() << name << ": accepted";
    } catch (ScenarioError const& error) {
      std::string const line = error.Describe("bad.json");
      // An "at" of "/script/1" asks for ": error: at /script/1: " in the line. The closing colon
      // matters: without it an error at /script/10 would match too.
      std::string const place = at.empty() ? "at the top level: " : "at " + at + ": ";
      EXPECT_NE(line.find(": error: " + place), std::string::npos) << name << ": " << line;
    }
  }
}

}  // namespace
}  // namespace replay
