// What a trace line holds: the step as it was passed, the agent's fields, the
// preview, the reads' results, and what the host received, with every object
// named by its scenario id and every number round-tripping.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Player.h"
#include "QORRFLPLMLinkAgentProbe.h"
#include "QORTestFixture.h"
#include "Replay.h"
#include "ReplayTestSupport.h"
#include "ScenarioParser.h"
#include "SvgWriter.h"
#include "TraceDiff.h"
#include "TraceText.h"
#include "qorsim/QORSimLedger.h"

namespace replay {
namespace {

using nlohmann::json;

// Runs scenarios from JSON text to finished trace and checks what the lines say about the agent,
// its preview, the host and the scene. Most tests go through this helper, which replays a scenario
// and parses each line of the trace into a vector, so index 0 is step 1 and an agent left alive
// adds one line at the end. The journal is off unless a test asks for it. The parsed values do not
// keep the order of keys, so the last test, where that order matters, plays the scenario itself
// and reads the trace back as ordered JSON.
std::vector<json> Trace(std::string const& scenario, bool journal = false) {
  std::vector<json> lines;
  for (std::string const& line : replay_test::Lines(ReplayScenarioText(scenario, ReplayOptions{journal}).trace)) {
    lines.push_back(json::parse(line));
  }
  return lines;
}

class TraceTest : public QORHostTest {};

// JSON has no literal for these three values, so both the scenario and the trace carry them as
// strings.
TEST_F(TraceTest, WritesNonFiniteNumbersAsTheirNames) {
  std::vector<json> const trace = Trace(R"({"script": [{"op": "construct"},
      {"op": "pointer", "event": "intersection", "at": ["NaN", "Infinity", "-Infinity"]},
      {"op": "modifyLastPointOfRubberBand", "point": [0.1, -0.0]}]})");
  // Three script steps and the implicit destroy.
  ASSERT_EQ(trace.size(), 4u);
  EXPECT_EQ(trace[1]["args"]["at"], json({"NaN", "Infinity", "-Infinity"}));
  // Compared as text because -0.0 and 0.0 are equal as numbers, and a lost sign would go
  // unnoticed.
  EXPECT_EQ(trace[2]["args"]["point"].dump(), "[0.1,-0.0]");
}

// The agent's own numbers too: a view position that is not finite is kept as
// the agent's view offsets and shown by name, not as null.
TEST_F(TraceTest, WritesTheAgentsNonFiniteViewOffsetsAsTheirNames) {
  std::vector<json> const trace = Trace(
      R"({"host": {"window": "schematic", "viewPosition": ["NaN", "-Infinity"]}, "script": [{"op": "construct"}]})");
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace[0]["agent"]["_ViewOffsetX"], "NaN");
  EXPECT_EQ(trace[0]["agent"]["_ViewOffsetY"], "-Infinity");
}

TEST_F(TraceTest, NamesEveryFieldOfTheAgentAndThePreview) {
  std::vector<json> const trace = Trace(R"({"host": {"window": "schematic"}, "script": [{"op": "construct"}]})");
  json const& agent = trace[0]["agent"];
  // The preview has a line of its own; every other field is in the agent's.
  std::size_t shown = 0;
  // The loop shows that no field of the probe's list is missing from the line. Comparing the sizes
  // afterwards shows the reverse, that the line has no field outside the list, so a field added on
  // one side alone fails the test.
  for (char const* field : QORRFLPLMLinkAgentProbe::kFieldNames) {
    if (std::string(field) == "_Preview") continue;
    EXPECT_TRUE(agent.contains(field)) << field;
    ++shown;
  }
  EXPECT_EQ(agent.size(), shown);
  EXPECT_EQ(agent["_OriginSide"], "DirectionNone");
  EXPECT_EQ(trace[0]["preview"]["type"], 2);
  EXPECT_EQ(trace[0]["preview"]["points"], json::array());
}

// The script has two steps and the trace three lines. After the destroy there is no agent left to
// describe, so its entry and the preview's are null instead of being left out.
TEST_F(TraceTest, AnAgentLeftAliveIsDestroyedInAnImplicitStep) {
  std::vector<json> const trace = Trace(R"({"script": [{"op": "construct"}, {"op": "resetAgent"}]})");
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_EQ(trace[1]["result"]["status"], "S_OK");
  EXPECT_EQ(trace[2]["op"], "destroy");
  EXPECT_EQ(trace[2]["implicit"], true);
  EXPECT_TRUE(trace[2]["agent"].is_null());
  EXPECT_TRUE(trace[2]["preview"].is_null());
}

TEST_F(TraceTest, JournalOnlyWhenAsked) {
  char const* scenario = R"({"host": {"window": "fl", "settings": {"autoRoutingForNewConnection": 1}},
                             "script": [{"op": "construct"}, {"op": "destroy"}]})";
  // The same scenario is replayed twice, so the journal option is the only difference between the
  // two traces.
  std::vector<json> const plain = Trace(scenario);
  EXPECT_FALSE(plain[0].contains("journal"));
  std::vector<json> const journaled = Trace(scenario, true);
  std::vector<std::string> services;
  for (json const& entry : journaled[0]["journal"]) services.push_back(entry["service"]);
  EXPECT_NE(std::find(services.begin(), services.end(), "RegisterAutoRoutingPreview"), services.end());
  EXPECT_EQ(journaled[0]["agent"]["_AutoRoutePreview"], true);
  // Emptied so that the second search sees the destroy step's calls alone.
  services.clear();
  for (json const& entry : journaled[1]["journal"]) services.push_back(entry["service"]);
  EXPECT_NE(std::find(services.begin(), services.end(), "UnregisterAutoRoutingPreview"), services.end());
}

// The journal names scene objects by their scenario ids.
TEST_F(TraceTest, TheJournalNamesSceneObjectsByTheirIds) {
  std::vector<json> const trace = Trace(R"({"scene": {"occurrences": [{"id": "tank", "kind": "instance",
      "anchor": {"at": [5, 5], "direction": "DirectionUp"}}]},
      "script": [{"op": "construct"}, {"op": "pointer", "event": "indication", "at": [41, 19], "over": ["tank"]}]})",
                                        true);
  ASSERT_GE(trace.size(), 2u);
  // Keyed by service, and a later call overwrites an earlier one, so this holds the first argument
  // of the last call to each service within the step. A call without arguments leaves an empty
  // string.
  std::map<std::string, std::string> firstArgs;
  for (json const& entry : trace[1]["journal"])
    firstArgs[entry["service"]] = entry["args"].empty() ? "" : entry["args"][0];
  EXPECT_EQ(firstArgs["GetAnchorDirection"], "tank");
  EXPECT_EQ(firstArgs["ConvertPointGlobalToReference"], "tank");
  EXPECT_EQ(firstArgs["PrecheckPath"], "QORPathElement#1");  // no id: its class and number
}

// Scene objects that refer to each other in rings (handlers that select each
// other, a port connected to itself and to a port connected back) are all
// released after the replay: the scene breaks the rings before it goes.
TEST_F(TraceTest, ASceneWithReferenceRingsReleasesEveryObject) {
  // The count is taken before the replay and compared afterwards, not with zero, so objects that
  // were already alive do not disturb the result. The rings cover both shapes: an object that
  // refers to itself (a, h3) and a pair that refer to each other (a and b, h1 and h2).
  long const live = QORSimLedger::LiveObjects();
  std::vector<json> const trace = Trace(R"({"scene": {
      "ports": [{"id": "a", "position": [0, 0], "connections": ["a", "b"]},
                {"id": "b", "position": [10, 0], "connections": ["a"]}],
      "handlers": [{"id": "h1", "selects": "h2"}, {"id": "h2", "selects": "h1"}, {"id": "h3", "selects": "h3"}]},
      "script": [{"op": "construct"}]})");
  EXPECT_EQ(trace.size(), 2u);
  EXPECT_EQ(QORSimLedger::LiveObjects(), live);
}

TEST_F(TraceTest, ReadsGiveTheirResults) {
  std::vector<json> const trace = Trace(R"({"script": [{"op": "construct"},
      {"op": "getLastPointOfRubberBand"},
      {"op": "getPointsForOrthoMode", "initial": [[1, 2], [3, 4]]},
      {"op": "updateRepresentedRoute", "route": null}]})");
  EXPECT_EQ(trace[1]["result"]["point"], json({0.0, 0.0}));
  json const points = trace[2]["result"]["points"];
  // Only the start of the list is fixed: the initial points come back first, in order, and more
  // points may follow them.
  ASSERT_GE(points.size(), 2u);
  EXPECT_EQ(points[0], json({1.0, 2.0}));
  EXPECT_EQ(points[1], json({3.0, 4.0}));
  EXPECT_EQ(trace[3]["result"]["status"], "S_OK");
}

// The host step comes before the construct, so its line has no agent yet. The agent then takes its
// view offset from the changed position (100, 50) and not from the scenario's initial (5, 6).
TEST_F(TraceTest, HostStepsChangeTheHostBetweenSteps) {
  std::vector<json> const trace = Trace(R"({"host": {"viewPosition": [5, 6]}, "script": [
      {"op": "host", "host": {"viewPosition": [100, 50]}}, {"op": "construct"}]})");
  EXPECT_EQ(trace[0]["args"]["viewPositionX"], 100.0);
  EXPECT_TRUE(trace[0]["agent"].is_null());
  EXPECT_EQ(trace[1]["agent"]["_ViewOffsetX"], 100.0);
  EXPECT_EQ(trace[1]["agent"]["_ViewOffsetY"], 50.0);
}

// With the preview's allocation failing from the first call on, the agent is still constructed and
// a later resetAgent still succeeds. The trace shows this as a null preview beside an agent that
// is not null.
TEST_F(TraceTest, AFailedPreviewAllocationShowsNoPreview) {
  std::vector<json> const trace = Trace(R"({"host": {"faults": [{"service": "QORPolylinePreviewWrapper::new",
      "mode": "fromThenOn"}]}, "script": [{"op": "construct"}, {"op": "resetAgent"}]})");
  EXPECT_TRUE(trace[0]["preview"].is_null());
  EXPECT_FALSE(trace[0]["agent"].is_null());
  EXPECT_EQ(trace[1]["result"]["status"], "S_OK");
}

TEST_F(TraceTest, NamesSceneObjectsAndWhatTheAutoRoutingPreviewReceived) {
  std::vector<json> const trace = Trace(R"({
      "host": {"window": "fl", "settings": {"autoRoutingForNewConnection": 1}},
      "scene": {"occurrences": [{"id": "a", "kind": "port", "anchor": {"at": [10, 20], "direction": "DirectionUp"}},
                                {"id": "b", "kind": "instance", "box": 1, "size": [40, 20]}]},
      "script": [{"op": "construct"},
                 {"op": "setOrigin", "x": 0, "y": 0, "viewMode": 1, "firstPoint": 0, "object": "a", "add": 1},
                 {"op": "pointer", "event": "indication", "at": [5, 3], "over": "b"},
                 {"op": "pointer", "event": "indication", "at": [90, 90], "over": null}]})");
  EXPECT_EQ(trace[1]["agent"]["_OriginObject"], "a");
  EXPECT_EQ(trace[1]["preview"]["startObject"], "a");
  EXPECT_EQ(trace[2]["result"]["targetAfterPrecheck"], "b");
  EXPECT_TRUE(trace[2]["agent"]["_TargetObject"].is_null()) << "cleared at the end of the event";
  // Must hold before the first entry is read below, since indexing past the end of a const JSON
  // array is undefined.
  ASSERT_EQ(trace[2]["autoRoute"].size(), 1u);
  json const& feed = trace[2]["autoRoute"][0];
  EXPECT_EQ(feed["origin"], "a");
  // This is the anchor of "a". The setOrigin step passed 0, 0, so the point fed to the preview
  // comes from the object and not from the step's coordinates.
  EXPECT_EQ(feed["originPoint"], json({10.0, 20.0}));
  EXPECT_EQ(feed["target"], "b");
  EXPECT_EQ(feed["targetPoint"], trace[2]["agent"]["_CurrentPoint"]);
  EXPECT_EQ(feed["targetSide"], trace[2]["agent"]["_TargetSide"]);
  EXPECT_EQ(trace[3]["autoRoute"], json::array()) << "free space feeds nothing";
}

// Each setOrigin adds a point and turns the end before it into a free one:
// step k + 1 holds k points, the first k - 2 of them as the step before.
TEST_F(TraceTest, PreviewPointsThePreviousStepHeldAreNotWrittenAgain) {
  std::string script = R"({"op": "construct"})";
  for (int i = 0; i < 12; ++i) {
    // The x values are multiples of a quarter, which six decimals and a double both hold exactly,
    // so the points can be compared for equality after the round trip.
    script += R"(, {"op": "setOrigin", "x": )" + std::to_string(3.25 * i + 0.5) + R"(, "y": )" + std::to_string(i % 3) +
              R"(, "viewMode": 0, "firstPoint": 0, "object": null, "add": 1})";
  }
  // The qualified name is needed: plain Trace in this file finds the helper function above, which
  // hides the type.
  replay::Trace const trace =
      Play(ParseScenario(R"({"host": {"window": "schematic"}, "script": [)" + script + "]}"), PlayOptions{});
  std::vector<OrderedJson> restored;
  for (TraceValue const& line : ReadTrace(TraceJsonl(trace)))
    restored.push_back(OrderedJson::parse(DumpTraceJson(line)));
  // The construct, twelve setOrigin steps and the implicit destroy. The loop below leaves out the
  // first and the last.
  ASSERT_EQ(restored.size(), 14u);
  for (std::size_t k = 1; k <= 12; ++k) {
    SCOPED_TRACE(k);
    OrderedJson const& written = trace.steps[k].line["preview"];
    // The points the preview really held at this step, taken from the trace in memory. They are
    // the reference for both the written and the restored form.
    std::vector<PreviewPoint> const held = PreviewAt(trace, k);
    ASSERT_EQ(held.size(), k);
    // Points are elided only when at least kKeptPointsElided of them are unchanged. Since k - 2
    // are, the short form starts at k = kKeptPointsElided + 2. At k = 12, for example, the short
    // form is 10 kept and 2 added.
    if (k < kKeptPointsElided + 2) {
      EXPECT_EQ(written["points"].size(), k);
      EXPECT_FALSE(written.contains("pointsKept"));
    } else {
      EXPECT_FALSE(written.contains("points"));
      EXPECT_EQ(written["pointsKept"], k - 2);
      EXPECT_EQ(written["pointsAdded"].size(), 2u);
    }
    // Read back, the line holds every point the preview held, in its place
    // among the preview's keys.
    OrderedJson const& preview = restored[k]["preview"];
    ASSERT_EQ(preview["points"].size(), k);
    for (std::size_t i = 0; i < k; ++i) {
      EXPECT_EQ(preview["points"][i]["at"], OrderedJson({held[i].at.x, held[i].at.y})) << i;
      EXPECT_EQ(preview["points"][i]["direction"], DirectionJson(static_cast<std::uint32_t>(held[i].direction))) << i;
    }
    std::vector<std::string> keys;
    for (auto const& item : preview.items()) keys.push_back(item.key());
    // The restored "points" must stand where the kept count and the added points stood, between
    // "endObject" and "orthoMode", because a difference is reported in the order of the first
    // trace's fields.
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "visible", "straightRouteMode", "startObject", "endObject",
                                              "points", "orthoMode"}));
    EXPECT_EQ(preview["orthoMode"].size(), OrthoModeAt(trace, k).size());
  }
}

// The geometry the pictures are drawn in is the host's as the script left
// it, each value its own: a grid pitch and a sheet transform other than the
// defaults, with scales and offsets that differ between the axes, changed
// again by a host step.
TEST_F(TraceTest, TheDrawingSpaceIsTheHostsAsTheScriptLeftIt) {
  replay::Trace const trace = Play(ParseScenario(R"({"host": {"window": "schematic", "gridPitch": 2.5,
      "sheetToView": {"scale": [1.25, -0.75], "offset": [3.5, -6.25]}},
      "script": [{"op": "construct"},
                 {"op": "host", "host": {"gridPitch": 7.5, "settings": {"snapToGrid": 1}}}]})"),
                                   PlayOptions{});
  EXPECT_EQ(trace.space.gridPitch, 7.5);
  EXPECT_EQ(trace.space.scaleX, 1.25);
  EXPECT_EQ(trace.space.scaleY, -0.75);
  EXPECT_EQ(trace.space.offsetX, 3.5);
  EXPECT_EQ(trace.space.offsetY, -6.25);
  EXPECT_EQ(trace.space.snapToGrid, 1);
}

// The pointer drawn for a step is where that step's event was read: none for
// a step without an event, or with one that carries no position, after a
// step that had one.
TEST_F(TraceTest, APointerBelongsToItsStepAlone) {
  replay::Trace const trace = Play(ParseScenario(R"({"host": {"window": "schematic"},
      "script": [{"op": "construct"},
                 {"op": "pointer", "event": "indication", "at": [13.5, -4.25], "over": null},
                 {"op": "getLastPointOfRubberBand"},
                 {"op": "pointer", "event": "indication", "at": [7.75, 2.5], "over": null},
                 {"op": "pointer", "event": "none", "over": null}]})"),
                                   PlayOptions{});
  ASSERT_EQ(trace.steps.size(), 6u);
  std::vector<std::optional<Point>> pointers;
  for (TraceStep const& step : trace.steps) pointers.push_back(step.frame.pointer);
  ASSERT_TRUE(pointers[1].has_value());
  EXPECT_EQ(pointers[1]->x, 13.5);
  EXPECT_EQ(pointers[1]->y, -4.25);
  EXPECT_FALSE(pointers[2].has_value());
  ASSERT_TRUE(pointers[3].has_value());
  EXPECT_EQ(pointers[3]->x, 7.75);
  EXPECT_FALSE(pointers[4].has_value());
  EXPECT_FALSE(pointers[5].has_value()) << "the implicit destroy";
}

// A gesture of a new agent, after the first was destroyed, is written as
// the first was, line for line but the step's number: nothing of the first
// agent's preview (more points than a line elides), pointer or records
// is held over.
TEST_F(TraceTest, ASecondAgentsGestureIsWrittenAsTheFirst) {
  std::string gesture;
  for (int i = 0; i < 11; ++i) {
    gesture += R"(, {"op": "setOrigin", "x": )" + std::to_string(2.75 * i - 1.5) + R"(, "y": )" +
               std::to_string((i * 7) % 5) + R"(, "viewMode": 0, "firstPoint": 0, "object": null, "add": 1})";
  }
  gesture += R"(, {"op": "pointer", "event": "indication", "at": [41.5, 3.25], "over": null})";
  std::string const construct = R"({"op": "construct"})";
  replay::Trace const trace =
      Play(ParseScenario(R"({"host": {"window": "schematic"}, "script": [)" + construct + gesture + R"(,
          {"op": "destroy"}, )" +
                         construct + gesture + "]}"),
           PlayOptions{});
  std::size_t const length = 13;  // the construct step and the gesture's
  ASSERT_EQ(trace.steps.size(), 2 * length + 2);
  ASSERT_TRUE(trace.steps[length - 2].line["preview"].contains("pointsKept")) << "the first gesture elides points";
  for (std::size_t k = 0; k < length; ++k) {
    SCOPED_TRACE(k);
    std::size_t const again = length + 1 + k;
    OrderedJson first = trace.steps[k].line;
    OrderedJson second = trace.steps[again].line;
    first.erase("step");
    second.erase("step");
    EXPECT_EQ(DumpLine(second), DumpLine(first));
    EXPECT_EQ(trace.steps[again].frame.preview.kept, trace.steps[k].frame.preview.kept);
    EXPECT_EQ(trace.steps[again].frame.pointer.has_value(), trace.steps[k].frame.pointer.has_value());
    std::vector<PreviewPoint> const held = PreviewAt(trace, again);
    std::vector<PreviewPoint> const before = PreviewAt(trace, k);
    ASSERT_EQ(held.size(), before.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
      EXPECT_EQ(held[i].at.x, before[i].at.x) << i;
      EXPECT_EQ(held[i].at.y, before[i].at.y) << i;
    }
  }
}

// Clicks and moves: each setOrigin adds a point, each pointer move writes the
// latest origin into the first point and moves the last, so both ends of
// both lists change at every step. Lines write what changed, not the lists,
// and read back (ReadTrace, PreviewAt, OrthoModeAt) to what the agent's own
// GetPointsForOrthoMode gives at the same step.
TEST_F(TraceTest, PreviewListsChangedAtBothEndsReadBackWhole) {
  std::string script = R"({"op": "construct"})";
  for (int i = 0; i < 60; ++i) {
    script += R"(, {"op": "setOrigin", "x": )" + std::to_string(10.5 + 6.5 * i) + R"(, "y": )" +
              std::to_string(7.75 + (i % 17) * 1.5) + R"(, "viewMode": 0, "firstPoint": )" + (i == 0 ? "1" : "0") +
              R"(, "object": null, "add": 1})";
    script += R"(, {"op": "pointer", "event": "indication", "at": [)" + std::to_string(12.0 + 6.5 * i) + ", " +
              std::to_string(9.0 + (i % 13) * 2.5) + R"(], "over": null})";
    script += R"(, {"op": "getPointsForOrthoMode"})";
  }
  replay::Trace const trace =
      Play(ParseScenario(R"({"host": {"window": "schematic"}, "script": [)" + script + "]}"), PlayOptions{});
  std::string const text = TraceJsonl(trace);
  std::vector<TraceValue> const restored = ReadTrace(text);
  ASSERT_EQ(restored.size(), trace.steps.size());
  std::size_t heads = 0;
  std::size_t longestEarly = 0;
  std::size_t longestLate = 0;
  for (std::size_t k = 0; k < trace.steps.size(); ++k) {
    SCOPED_TRACE(k);
    OrderedJson const& written = trace.steps[k].line["preview"];
    if (written.is_object() && written.contains("orthoModeHead")) ++heads;
    if (trace.steps[k].op != "getPointsForOrthoMode") {
      // Its result is the whole path; the other lines must not grow.
      std::size_t& longest = k < trace.steps.size() / 4 ? longestEarly : longestLate;
      longest = std::max(longest, DumpLine(trace.steps[k].line).size());
      continue;
    }
    OrderedJson const line = OrderedJson::parse(DumpTraceJson(restored[k]));
    ASSERT_EQ(line["preview"]["orthoMode"], line["result"]["points"]);
    std::vector<Point> const ortho = OrthoModeAt(trace, k);
    ASSERT_EQ(ortho.size(), line["result"]["points"].size());
    for (std::size_t i = 0; i < ortho.size(); ++i) {
      EXPECT_EQ(OrderedJson({ortho[i].x, ortho[i].y}), line["result"]["points"][i]) << i;
    }
    std::vector<PreviewPoint> const points = PreviewAt(trace, k);
    ASSERT_EQ(points.size(), line["preview"]["points"].size());
    EXPECT_EQ(OrderedJson({points.front().at.x, points.front().at.y}), line["preview"]["points"][0]["at"]);
    EXPECT_EQ(OrderedJson({points.back().at.x, points.back().at.y}), line["agent"]["_RubberBandEnd"]);
  }
  EXPECT_GT(heads, 40u) << "the first items change at most steps";
  // A line grows with what the step changed, not with the preview: the
  // preview at the end holds four times the points it held a quarter in.
  EXPECT_LT(longestLate, longestEarly + 200);
}

// The pictures' outline, gathered a step at a time, against the trace held
// whole: after every step, the step shown is the last that had an agent (the
// last step while none had), its lists are those PreviewAt and OrthoModeAt
// rebuild, and the reach covers every point of every step's lists. Two
// agents, each growing its lists at both ends, with steps without an agent
// between and after them.
TEST_F(TraceTest, TheOutlineGatheredStepByStepShowsWhatTheWholeTraceShows) {
  std::string script = R"({"op": "host", "host": {"gridPitch": 2.5}})";
  for (int agent = 0; agent < 2; ++agent) {
    script += R"(, {"op": "construct"})";
    for (int i = 0; i < 11 + 3 * agent; ++i) {
      script += R"(, {"op": "setOrigin", "x": )" + std::to_string(10.5 + 6.5 * i - 40.25 * agent) + R"(, "y": )" +
                std::to_string(7.75 + (i % 5) * 1.5 + 3.0 * agent) + R"(, "viewMode": 0, "firstPoint": )" +
                (i == 0 ? "1" : "0") + R"(, "object": null, "add": 1})";
      script += R"(, {"op": "pointer", "event": "indication", "at": [)" + std::to_string(12.0 + 6.5 * i) + ", " +
                std::to_string(-9.0 - (i % 3) * 2.5) + R"(], "over": null})";
    }
    script +=
        R"(, {"op": "destroy"}, {"op": "host", "host": {"gridPitch": 5}}, {"op": "host", "host": {"gridPitch": 2}})";
  }
  replay::Trace const trace =
      Play(ParseScenario(R"({"host": {"window": "schematic"}, "script": [)" + script + "]}"), PlayOptions{});
  ASSERT_GT(trace.steps.size(), 50u);
  std::optional<std::size_t> alive;
  TraceOutline::Extent reach;
  auto const cover = [&reach](Point const& p) {
    reach.minX = std::min(reach.minX, p.x);
    reach.minY = std::min(reach.minY, p.y);
    reach.maxX = std::max(reach.maxX, p.x);
    reach.maxY = std::max(reach.maxY, p.y);
  };
  TraceOutline outline;
  for (std::size_t k = 0; k < trace.steps.size(); ++k) {
    SCOPED_TRACE(k);
    Frame const& frame = trace.steps[k].frame;
    outline.Add(frame, trace.steps[k].op);
    if (frame.agentAlive) alive = k;
    for (PreviewPoint const& point : PreviewAt(trace, k)) cover(point.at);
    if (frame.agentAlive) {
      cover(frame.origin);
      cover(frame.rubberBandEnd);
    }
    if (frame.pointer) cover(*frame.pointer);
    std::size_t const shown = alive.value_or(k);
    ASSERT_EQ(outline.Steps(), k + 1);
    ASSERT_EQ(outline.ShownIndex(), shown);
    EXPECT_EQ(outline.ShownOp(), trace.steps[shown].op);
    EXPECT_EQ(outline.ShownFrame().rubberBandEnd.x, trace.steps[shown].frame.rubberBandEnd.x);
    EXPECT_EQ(outline.Pointers().back().has_value(), frame.pointer.has_value());
    std::vector<PreviewPoint> const points = outline.ShownPreview();
    std::vector<PreviewPoint> const expected = PreviewAt(trace, shown);
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(points[i].at.x, expected[i].at.x) << i;
      EXPECT_EQ(points[i].at.y, expected[i].at.y) << i;
      EXPECT_EQ(points[i].direction, expected[i].direction) << i;
    }
    std::vector<Point> const ortho = outline.ShownOrthoMode();
    std::vector<Point> const expectedOrtho = OrthoModeAt(trace, shown);
    ASSERT_EQ(ortho.size(), expectedOrtho.size());
    for (std::size_t i = 0; i < ortho.size(); ++i) {
      EXPECT_EQ(ortho[i].x, expectedOrtho[i].x) << i;
      EXPECT_EQ(ortho[i].y, expectedOrtho[i].y) << i;
    }
    EXPECT_EQ(outline.Reach().minX, reach.minX);
    EXPECT_EQ(outline.Reach().minY, reach.minY);
    EXPECT_EQ(outline.Reach().maxX, reach.maxX);
    EXPECT_EQ(outline.Reach().maxY, reach.maxY);
  }
  // The second agent's band, not the first's, with both its lists grown.
  EXPECT_EQ(outline.ShownOp(), "pointer");
  EXPECT_GT(outline.ShownPreview().size(), 14u);
  EXPECT_GT(outline.ShownOrthoMode().size(), 14u);
}

}  // namespace
}  // namespace replay
