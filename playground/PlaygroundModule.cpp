// The playground's entry points: the page hands a scenario's text to the
// replay player and gets back the trace (and, when asked, the scene's
// picture), or the one-line error the command-line tool would print. Plain C
// functions, so that the page calls them through the module's ccall without
// a binding layer.
#include <cstdlib>
#include <cstring>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "JsonText.h"
#include "Player.h"
#include "ScenarioError.h"
#include "ScenarioParser.h"
#include "SvgWriter.h"

namespace {

enum : int { kWithJournal = 1, kWithPicture = 2 };

char* Duplicate(std::string const& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

nlohmann::json Replay(char const* text, int flags) {
  replay::Scenario const scenario = replay::ParseScenario(text);
  std::vector<double> stepMilliseconds;
  replay::PlayOptions options;
  options.journal = (flags & kWithJournal) != 0;
  options.stepMilliseconds = &stepMilliseconds;
  replay::Trace const trace = replay::Play(scenario, options);
  std::string lines;
  for (replay::TraceStep const& step : trace.steps) lines += replay::DumpLine(step.line) + "\n";
  nlohmann::json answer = {{"ok", true}, {"trace", lines}, {"stepMilliseconds", stepMilliseconds}};
  if ((flags & kWithPicture) != 0) answer["svg"] = replay::SceneSvg(scenario, trace);
  return answer;
}

std::string Answer(char const* text, char const* source, int flags) {
  nlohmann::json answer;
  try {
    answer = Replay(text, flags);
  } catch (replay::ScenarioError const& error) {
    answer = {{"ok", false}, {"error", error.Describe(source)}};
  } catch (std::exception const& error) {
    answer = {{"ok", false}, {"error", std::string(source) + ": error: the replay failed: " + error.what()}};
  }
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

extern "C" {

// Replays `scenario` (its text; `source` names it in errors). `flags`: 1 adds
// each step's host calls to the trace, 2 adds the scene's picture. Returns a
// JSON object {ok: true, trace, stepMilliseconds[, svg]} or {ok: false,
// error}, to be freed with tolvarin_free; null only when out of memory.
char* tolvarin_replay(char const* scenario, char const* source, int flags) {
  if (scenario == nullptr || source == nullptr) return nullptr;
  return Duplicate(Answer(scenario, source, flags));
}

void tolvarin_free(char* answer) { std::free(answer); }
}
