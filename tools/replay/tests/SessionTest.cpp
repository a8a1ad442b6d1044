// The live session as the playground drives it: a scenario's first steps
// read whole, the rest handed over one step's text at a time, each run at
// once. Its lines must be the golden trace's, byte for byte, and a refused
// step must leave the session as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "JsonText.h"
#include "Player.h"
#include "QORTestFixture.h"
#include "ReplayTestSupport.h"
#include "ScenarioError.h"
#include "ScenarioParser.h"
#include "qorsim/QORSimLedger.h"

namespace replay {
namespace {

using replay_test::ExampleNames;
using replay_test::ExamplesDirectory;

// The scenario with only its first `kept` steps, and the texts of the others.
struct Split {
  std::string base;
  std::vector<std::string> rest;
};

Split SplitScript(std::string const& text, std::size_t kept) {
  nlohmann::ordered_json document = nlohmann::ordered_json::parse(text);
  nlohmann::ordered_json& script = document["script"];
  Split split;
  for (std::size_t i = std::min(kept, script.size()); i < script.size(); ++i) split.rest.push_back(script[i].dump());
  script.erase(script.begin() + static_cast<std::ptrdiff_t>(std::min(kept, script.size())), script.end());
  split.base = document.dump(2);
  return split;
}

std::string LinesOf(std::vector<TraceStep> const& steps) {
  std::string lines;
  for (TraceStep const& step : steps) lines += DumpLine(step.line) + "\n";
  return lines;
}

class SessionTest : public QORHostTestWithParam<std::string> {};

// Split after the construct step and after the second step: the elided
// preview points of a line depend on the line before, across the split too.
TEST_P(SessionTest, StepByStepGivesTheGoldenTrace) {
  std::string const text = replay_test::ReadText(ExamplesDirectory() / (GetParam() + ".json"));
  std::string const expected = replay_test::ReadText(ExamplesDirectory() / (GetParam() + ".expected.jsonl"));
  for (std::size_t const kept : {std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE("first steps kept: " + std::to_string(kept));
    Split const split = SplitScript(text, kept);
    ScriptReader reader(split.base);
    Session session(reader.Base(), PlayOptions{});
    std::vector<TraceStep> steps;
    for (Step const& step : reader.Base().script) steps.push_back(session.Next(step));
    for (std::string const& item : split.rest) steps.push_back(session.Next(reader.Read(item)));
    if (std::optional<TraceStep> last = session.Finish()) steps.push_back(*last);
    EXPECT_EQ(LinesOf(steps), expected);
    EXPECT_EQ(reader.Steps(), steps.size() - (steps.back().line.contains("implicit") ? 1 : 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, SessionTest, ::testing::ValuesIn(ExampleNames()), [](auto const& example) {
  std::string name = example.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
});

constexpr char kScene[] = R"({"scene": {"ports": [{"id": "p", "position": [10, 20]}]},
  "script": [{"op": "construct"}]})";

class ScriptReaderTest : public QORHostTest {};

// A refused step is placed at its index of the script, and the reader goes
// on as if it never came: the next step takes that index, the agent's
// lifetime and the scene's ids are as before.
TEST_F(ScriptReaderTest, ARefusedStepChangesNothing) {
  struct Case {
    char const* step;
    char const* fault;
  };
  Case const cases[] = {
      {R"({"op": "setOrigin", "x": 1, "y": 2, "viewMode": 0, "firstPoint": 0, "object": "q", "add": 1})",
       "unknown object id"},
      {R"({"op": "construct"})", "already exists"},
      {R"({"op": "pointer", "event": "sideways"})", "sideways"},
      {R"({"op": "pointer", "event": "indication", "at": [1, 2], "over": null, "extra": 1})", "unknown field"},
      {R"({"op": "pointer")", ""},
  };
  ScriptReader reader(kScene);
  ASSERT_EQ(reader.Steps(), 1u);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.step);
    try {
      reader.Read(c.step);
      ADD_FAILURE() << "the step was read";
    } catch (ScenarioError const& error) {
      std::string const text = error.Describe("live");
      EXPECT_NE(text.find(c.fault), std::string::npos) << text;
      if (std::string(c.step).back() == '}') {
        EXPECT_NE(text.find("/script/1"), std::string::npos) << text;
      }
    }
    EXPECT_EQ(reader.Steps(), 1u);
    EXPECT_TRUE(reader.AgentAlive());
  }
  Step const origin =
      reader.Read(R"({"op": "setOrigin", "x": 1, "y": 2, "viewMode": 0, "firstPoint": 0, "object": "p", "add": 1})");
  EXPECT_EQ(std::get<SetOriginStep>(origin.action).object, "p");
  EXPECT_EQ(reader.Steps(), 2u);
  reader.Read(R"({"op": "destroy"})");
  EXPECT_FALSE(reader.AgentAlive());
  EXPECT_THROW(reader.Read(R"({"op": "resetAgent"})"), ScenarioError);
  reader.Read(R"({"op": "construct"})");
  EXPECT_TRUE(reader.AgentAlive());
  EXPECT_EQ(reader.Steps(), 4u);
}

// A live script is bounded as a saved one is, at the 100,000 steps the
// format documents: the step that would be the 100,001st is refused.
TEST_F(ScriptReaderTest, TakesStepsUpToTheScriptLimit) {
  std::string text = R"({"script": [{"op": "construct"})";
  for (std::size_t i = 2; i < 100000; ++i) text += R"(, {"op": "getLastPointOfRubberBand"})";
  ScriptReader reader(text + "]}");
  ASSERT_EQ(reader.Steps(), 99999u);
  reader.Read(R"({"op": "resetAgent"})");
  EXPECT_EQ(reader.Steps(), 100000u);
  try {
    reader.Read(R"({"op": "resetAgent"})");
    ADD_FAILURE() << "the 100,001st step was read";
  } catch (ScenarioError const& error) {
    EXPECT_EQ(error.Describe("live"),
              "tolvarin-replay: live: error: at /script/100000: a script holds at most 100000 steps");
  }
  EXPECT_EQ(reader.Steps(), 100000u);
}

// What the host reported before a session began is not the session's:
// neither its first step nor its teardown shows it.
TEST_F(ScriptReaderTest, ReportsOfAnEarlierRunStayOutOfANewSession) {
  ScriptReader reader(kScene);
  QORSimLedger::ReportViolation("a window closed with 1 registration outstanding, before this session");
  Session session(reader.Base(), PlayOptions{});
  TraceStep const first = session.Next(reader.Base().script[0]);
  EXPECT_FALSE(first.line.contains("hostContractBreaches")) << DumpLine(first.line);
  session.Finish();
  EXPECT_EQ(session.TeardownBreaches(), std::vector<std::string>{});

  QORSimLedger::ReportViolation("another, before a whole replay");
  Trace const trace = Play(reader.Base(), PlayOptions{});
  EXPECT_EQ(trace.breaches, std::vector<std::string>{});
}

// A session left mid-gesture releases what it made; one that has finished
// takes no more steps.
TEST_F(ScriptReaderTest, ASessionEndsCleanlyEitherWay) {
  ScriptReader reader(kScene);
  Step const move = reader.Read(R"({"op": "pointer", "event": "indication", "at": [13.5, 21.25], "over": "p"})");
  {
    Session session(reader.Base(), PlayOptions{});
    session.Next(reader.Base().script[0]);
    session.Next(move);
  }
  Session session(reader.Base(), PlayOptions{});
  session.Next(reader.Base().script[0]);
  std::optional<TraceStep> const last = session.Finish();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->line.at("step"), 2);
  EXPECT_TRUE(last->line.at("implicit").get<bool>());
  EXPECT_THROW(session.Next(move), std::logic_error);
}

}  // namespace
}  // namespace replay
