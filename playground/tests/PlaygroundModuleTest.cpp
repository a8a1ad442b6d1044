// The playground module's entry points, called as the page calls them: a
// session opened on a scenario's first steps and handed the rest one step's
// text at a time must give the native tool's trace, line by line and whole,
// and a refused scenario or step must leave the session as it was.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <memory>
#include <ostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "PlaygroundModule.h"
#include "QORTestFixture.h"
#include "JsonText.h"
#include "Replay.h"
#include "ReplayTestSupport.h"
#include "ScenarioError.h"

namespace {

struct FreeAnswer {
  void operator()(char* answer) const { tolvarin_free(answer); }
};

// An answer as the page reads it: the text, then its JSON.
nlohmann::ordered_json Read(char* raw) {
  std::unique_ptr<char, FreeAnswer> const answer(raw);
  if (!answer) return nullptr;
  return nlohmann::ordered_json::parse(answer.get());
}

bool IsOk(nlohmann::ordered_json const& answer) {
  return answer.is_object() && answer.contains("ok") && answer["ok"].is_boolean() && answer["ok"].get<bool>();
}

std::string ErrorOf(nlohmann::ordered_json const& answer) {
  if (!answer.is_object() || !answer.contains("error") || !answer["error"].is_string()) return "";
  return answer["error"].get<std::string>();
}

// The scenario with its first `kept` steps, and the texts of the others.
struct Split {
  std::string opening;
  std::vector<std::string> rest;
};

Split SplitScript(std::string const& text, std::size_t kept) {
  nlohmann::ordered_json document = nlohmann::ordered_json::parse(text);
  nlohmann::ordered_json& script = document["script"];
  Split split;
  for (std::size_t i = kept; i < script.size(); ++i) split.rest.push_back(script[i].dump());
  script.erase(script.begin() + static_cast<std::ptrdiff_t>(kept), script.end());
  split.opening = document.dump();
  return split;
}

std::string DemoText() { return replay_test::ReadText(replay_test::ExamplesDirectory() / "demo.json"); }

// The native tool's trace of the demo cut after `steps` steps.
std::string NativeTrace(std::size_t steps) {
  Split const cut = SplitScript(DemoText(), steps);
  return replay::ReplayScenarioText(cut.opening, replay::ReplayOptions{}).trace;
}

// A step's line as the trace writes it.
std::string LineText(nlohmann::ordered_json const& answer) { return replay::DumpLine(answer.at("line")); }

class PlaygroundModuleTest : public QORHostTest {
 protected:
  // The module's session holds host objects until it is closed.
  void TearDown() override {
    tolvarin_session_close();
    QORHostTest::TearDown();
  }

  nlohmann::ordered_json Open(std::string const& text, char const* source = "demo.json") {
    return Read(tolvarin_session_open(text.c_str(), source));
  }
  nlohmann::ordered_json Step(std::string const& text) { return Read(tolvarin_session_step(text.c_str())); }
  nlohmann::ordered_json WholeTrace() { return Read(tolvarin_session_trace()); }
};

constexpr std::size_t kOpening = 3;  // construct, routing, origin

// Every step after opening writes the step's time through the session's
// options, so a session that moved from where it started is written freed.
TEST_F(PlaygroundModuleTest, OneStepAtATimeGivesTheNativeTrace) {
  std::vector<std::string> const golden = replay_test::Lines(NativeTrace(13));
  Split const split = SplitScript(DemoText(), kOpening);
  nlohmann::ordered_json const opened = Open(split.opening);
  ASSERT_EQ(IsOk(opened), true) << opened.dump();
  EXPECT_EQ(replay_test::Lines(opened.at("trace").get<std::string>()),
            std::vector<std::string>(golden.begin(), golden.begin() + kOpening));
  EXPECT_FALSE(opened.at("svg").get<std::string>().empty());
  double spent = 0;
  for (std::size_t i = 0; i < split.rest.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(kOpening + i + 1));
    nlohmann::ordered_json const answer = Step(split.rest[i]);
    ASSERT_EQ(IsOk(answer), true) << answer.dump();
    EXPECT_EQ(LineText(answer), golden[kOpening + i]);
    ASSERT_TRUE(answer.at("milliseconds").is_number());
    EXPECT_GE(answer.at("milliseconds").get<double>(), 0.0);
    spent += answer.at("milliseconds").get<double>();
  }
  EXPECT_GT(spent, 0.0) << "the steps' times are not measured";
}

// Saving asks for the whole trace mid-gesture: it is the native tool's for
// the scenario so far (with the implicit destroy), and the session goes on
// from where it was.
TEST_F(PlaygroundModuleTest, WholeTraceMidGestureIsTheSavedScenariosAndTheSessionGoesOn) {
  // The native traces first: a replay takes the simulated host, which is one.
  std::size_t const before = 4;
  std::vector<std::string> const golden = replay_test::Lines(NativeTrace(13));
  std::string const saved = NativeTrace(kOpening + before);
  Split const split = SplitScript(DemoText(), kOpening);
  ASSERT_EQ(IsOk(Open(split.opening)), true);
  for (std::size_t i = 0; i < before; ++i) ASSERT_EQ(IsOk(Step(split.rest[i])), true);
  for (int twice = 0; twice < 2; ++twice) {
    nlohmann::ordered_json const whole = WholeTrace();
    ASSERT_EQ(IsOk(whole), true) << whole.dump();
    EXPECT_EQ(whole.at("trace").get<std::string>(), saved);
    EXPECT_EQ(whole.at("steps").get<std::size_t>(), kOpening + before);
  }
  nlohmann::ordered_json const next = Step(split.rest[before]);
  ASSERT_EQ(IsOk(next), true) << next.dump();
  EXPECT_EQ(LineText(next), golden[kOpening + before]);
}

TEST_F(PlaygroundModuleTest, ReplayGivesTheNativeTraceAndEndsTheSession) {
  std::string const native = NativeTrace(13);
  ASSERT_EQ(IsOk(Open(SplitScript(DemoText(), kOpening).opening)), true);
  nlohmann::ordered_json const replayed = Read(tolvarin_replay(DemoText().c_str(), "demo.json", 0));
  ASSERT_EQ(IsOk(replayed), true) << replayed.dump();
  EXPECT_EQ(replayed.at("trace").get<std::string>(), native);
  nlohmann::ordered_json const after = Step(R"({"op": "getLastPointOfRubberBand"})");
  EXPECT_EQ(IsOk(after), false);
  EXPECT_EQ(ErrorOf(after), "playground: error: no session: open a scenario first");
}

// A scene whose FL editor closes with a registration outstanding: the host
// reports it at teardown, and the whole trace puts it in the step that left
// it so, as the tool does, whether that step is one of the scenario's own or
// one made live; a whole replay gives the same.
TEST_F(PlaygroundModuleTest, ABreachAtTeardownGoesToTheLineThatLeftItAsTheToolPutsIt) {
  std::string const breach = R"({"host": {"window": "fl", "settings": {"autoRoutingForNewConnection": 1},
      "faults": [{"service": "UnregisterAutoRoutingPreview", "nth": 1, "mode": "once"}]},
    "script": [{"op": "construct"}, {"op": "getLastPointOfRubberBand"}, {"op": "destroy"}]})";
  std::string const native = replay::ReplayScenarioText(breach, replay::ReplayOptions{}).trace;
  ASSERT_NE(native.find("(at teardown)"), std::string::npos);
  for (std::size_t const own : {std::size_t{3}, std::size_t{1}}) {
    SCOPED_TRACE(own);
    Split const split = SplitScript(breach, own);
    ASSERT_EQ(IsOk(Open(split.opening, "breach.json")), true);
    for (std::string const& step : split.rest) ASSERT_EQ(IsOk(Step(step)), true);
    nlohmann::ordered_json const whole = WholeTrace();
    ASSERT_EQ(IsOk(whole), true) << whole.dump();
    EXPECT_EQ(whole.at("trace").get<std::string>(), native);
  }
  nlohmann::ordered_json const replayed = Read(tolvarin_replay(breach.c_str(), "breach.json", 0));
  ASSERT_EQ(IsOk(replayed), true) << replayed.dump();
  EXPECT_EQ(replayed.at("trace").get<std::string>(), native);
}

// What the tool says of a refused scenario, for a file of that name.
std::string ToolError(std::string const& text, std::string const& source) {
  try {
    static_cast<void>(replay::ReplayScenarioText(text, replay::ReplayOptions{}));
  } catch (replay::ScenarioError const& error) {
    return error.Describe(source);
  }
  return "(accepted)";
}

struct Refusal {
  char const* what;
  char const* scenario;  // opened instead of the demo when not null
  char const* step;      // else stepped after the demo's opening
};

class PlaygroundModuleRefusalTest : public PlaygroundModuleTest, public ::testing::WithParamInterface<Refusal> {};

// A refusal is one line, the tool's own, and the session before it gives the
// same trace and takes the next step.
TEST_P(PlaygroundModuleRefusalTest, LeavesTheSessionAsItWas) {
  Refusal const& refusal = GetParam();
  std::string const nextLine = replay_test::Lines(NativeTrace(13))[kOpening + 1];
  std::string const toolError = refusal.scenario != nullptr ? ToolError(refusal.scenario, "bad.json") : "";
  Split const split = SplitScript(DemoText(), kOpening);
  ASSERT_EQ(IsOk(Open(split.opening)), true);
  ASSERT_EQ(IsOk(Step(split.rest[0])), true);
  std::string const before = WholeTrace().at("trace").get<std::string>();
  nlohmann::ordered_json const answer = refusal.scenario != nullptr ? Open(refusal.scenario, "bad.json") : Step(refusal.step);
  EXPECT_EQ(IsOk(answer), false);
  std::string const error = ErrorOf(answer);
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  if (refusal.scenario != nullptr) {
    EXPECT_EQ(error, toolError);
  } else {
    EXPECT_EQ(error.rfind("tolvarin-replay: demo.json:", 0), 0u) << error;
  }
  EXPECT_EQ(WholeTrace().at("trace").get<std::string>(), before);
  nlohmann::ordered_json const next = Step(split.rest[1]);
  ASSERT_EQ(IsOk(next), true) << next.dump();
  EXPECT_EQ(LineText(next), nextLine);
}

Refusal const kRefusals[] = {
    {"an unknown pointer event", nullptr, R"({"op": "pointer", "event": "sideways", "at": [1, 2]})"},
    {"an unknown operation", nullptr, R"({"op": "teleport"})"},
    {"a step that is not JSON", nullptr, R"({"op": "pointer", "at": [1,)"},
    {"a scenario with an unknown event", R"({"script": [{"op": "construct"}, {"op": "pointer", "event": "sideways"}]})",
     nullptr},
    {"a scenario that is not JSON", R"({"script": [{"op": "construct"})", nullptr},
};

void PrintTo(Refusal const& refusal, std::ostream* out) { *out << refusal.what; }

std::string RefusalName(::testing::TestParamInfo<Refusal> const& refusal) {
  std::string name;
  for (char const* c = refusal.param.what; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c)) != 0) name += *c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Refusals, PlaygroundModuleRefusalTest, ::testing::ValuesIn(kRefusals), RefusalName);

TEST_F(PlaygroundModuleTest, NoSessionAndNullArguments) {
  nlohmann::ordered_json const step = Step(R"({"op": "construct"})");
  EXPECT_EQ(ErrorOf(step), "playground: error: no session: open a scenario first");
  EXPECT_EQ(ErrorOf(WholeTrace()), "playground: error: no session: open a scenario first");
  EXPECT_EQ(tolvarin_session_open(nullptr, "x"), nullptr);
  EXPECT_EQ(tolvarin_session_step(nullptr), nullptr);
  EXPECT_EQ(tolvarin_replay("{}", nullptr, 0), nullptr);
}

}  // namespace
