// The playground's entry points (PlaygroundModule.h). The page opens one
// live session on a scenario (the scene, the simulated host and the agent,
// kept between calls) and hands it one step at a time, so that a pointer move
// costs the same at the tenth step as at the ten-thousandth. It can also
// replay a whole scenario, as the command-line tool does.
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "JsonText.h"
#include "PlaygroundModule.h"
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

// Trace lines as text, each written once the next has come, so that the
// last can still take what the teardown reported: a long trace is held as
// its text, never as every line's JSON.
class LineText {
 public:
  void Add(replay::TraceStep step) {
    Flush();
    _last.push_back(std::move(step));
  }
  std::string Text(std::vector<std::string> const& teardownBreaches = {}) {
    replay::AddTeardownBreaches(_last, teardownBreaches);
    Flush();
    return std::move(_text);
  }

 private:
  void Flush() {
    for (replay::TraceStep const& step : _last) {
      _text += replay::DumpLine(step.line);
      _text += '\n';
    }
    _last.clear();
  }

  std::vector<replay::TraceStep> _last;  // one step at most
  std::string _text;
};

// The whole replay as the tool makes it: each line's text as its step ends,
// and of each step only what the picture draws.
nlohmann::json Replay(char const* text, int flags) {
  replay::Scenario const scenario = replay::ParseScenario(text);
  std::vector<double> stepMilliseconds;
  replay::PlayOptions options;
  options.journal = (flags & kWithJournal) != 0;
  options.stepMilliseconds = &stepMilliseconds;
  std::string lines;
  replay::TraceOutline outline;
  replay::Played const played = replay::PlayWriting(scenario, options, [&](replay::TraceStep const& step) {
    lines += replay::DumpLine(step.line);
    lines += '\n';
    outline.Add(step.frame, step.op);
  });
  outline.SetSpace(played.space);
  nlohmann::json answer = {{"ok", true}, {"trace", std::move(lines)}, {"stepMilliseconds", stepMilliseconds}};
  if ((flags & kWithPicture) != 0) answer["svg"] = replay::SceneSvg(scenario, outline);
  return answer;
}

// The live session. Its steps are kept (parsed, about 150 bytes each) so
// that the whole trace can be given again; its trace lines are not. The
// session holds a pointer to `milliseconds`, so a Live never moves: it lives
// on the heap and only its owner changes hands.
struct Live {
  std::unique_ptr<replay::ScriptReader> reader;
  std::vector<replay::Step> steps;  // after the scenario's own
  std::unique_ptr<replay::Session> session;
  std::vector<double> milliseconds;
  std::string source;
};

std::unique_ptr<Live>& TheLive() {
  static std::unique_ptr<Live> live;
  return live;
}

replay::PlayOptions LiveOptions(Live& live) {
  replay::PlayOptions options;
  options.stepMilliseconds = &live.milliseconds;
  return options;
}

std::string Dump(nlohmann::json const& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json NoSession() { return {{"ok", false}, {"error", "playground: error: no session: open a scenario first"}}; }

// Starts the session on the reader's scenario and runs its own steps, their
// lines into `lines` when given.
void Start(Live& live, LineText* lines) {
  live.session.reset();
  live.session = std::make_unique<replay::Session>(live.reader->Base(), LiveOptions(live));
  for (replay::Step const& step : live.reader->Base().script) {
    replay::TraceStep done = live.session->Next(step);
    if (lines != nullptr) lines->Add(std::move(done));
  }
}

// Starts the session again and runs every step it had, to the state it had.
void Restore(Live& live) {
  Start(live, nullptr);
  for (replay::Step const& step : live.steps) live.session->Next(step);
}

nlohmann::json Open(char const* text, char const* source) {
  // The picture comes from a whole replay of the opening steps, before the
  // session takes the simulated host.
  replay::Scenario const scenario = replay::ParseScenario(text);
  replay::TraceOutline outline;
  replay::Played const played = replay::PlayWriting(
      scenario, replay::PlayOptions{}, [&outline](replay::TraceStep const& step) { outline.Add(step.frame, step.op); });
  outline.SetSpace(played.space);
  replay::PagePicture const picture = replay::ScenePictureForPage(scenario, outline);
  auto live = std::make_unique<Live>();
  live->reader = std::make_unique<replay::ScriptReader>(text);
  live->source = source;
  LineText lines;
  Start(*live, &lines);
  TheLive() = std::move(live);
  return {{"ok", true}, {"trace", lines.Text()}, {"svg", picture.svg}, {"unit", picture.unit}};
}

// The answer is written by hand around the trace line's own text, so that
// the line is dumped once and the page parses it once.
std::string StepOnce(char const* text) {
  std::unique_ptr<Live> const& live = TheLive();
  if (!live || !live->session) return Dump(NoSession());
  replay::Step step = live->reader->Read(text);
  live->milliseconds.clear();
  replay::TraceStep const done = live->session->Next(step);
  live->steps.push_back(std::move(step));
  double const spent = live->milliseconds.empty() ? 0.0 : live->milliseconds.back();
  return R"({"ok":true,"milliseconds":)" + Dump(spent) + R"(,"line":)" + replay::DumpLine(done.line) + "}";
}

// The session's trace as the native tool writes it for the saved scenario:
// every step, and the implicit destroy of an agent still alive. Ending the
// session gives that last line; a new session then runs every step again, to
// the very state the old one had, and goes on live.
nlohmann::json WholeTrace() {
  std::unique_ptr<Live> const& live = TheLive();
  if (!live || !live->session) return NoSession();
  std::optional<replay::TraceStep> last = live->session->Finish();
  std::vector<std::string> const breaches = live->session->TeardownBreaches();
  LineText lines;
  Start(*live, &lines);
  for (replay::Step const& step : live->steps) lines.Add(live->session->Next(step));
  if (last) lines.Add(std::move(*last));
  return {{"ok", true}, {"trace", lines.Text(breaches)}, {"steps", live->reader->Steps()}};
}

// A work's answer, JSON or the text of it, or the refusal it threw.
template <class Work>
std::string Answer(char const* source, Work work) {
  try {
    if constexpr (std::is_same_v<decltype(work()), std::string>) {
      return work();
    } else {
      return Dump(work());
    }
  } catch (replay::ScenarioError const& error) {
    return Dump({{"ok", false}, {"error", error.Describe(source)}});
  } catch (std::exception const& error) {
    return Dump({{"ok", false}, {"error", std::string(source) + ": error: the replay failed: " + error.what()}});
  }
}

char const* LiveSource() {
  std::unique_ptr<Live> const& live = TheLive();
  return live ? live->source.c_str() : "playground";
}

}  // namespace

extern "C" {

char* tolvarin_replay(char const* scenario, char const* source, int flags) {
  if (scenario == nullptr || source == nullptr) return nullptr;
  TheLive().reset();
  return Duplicate(Answer(source, [&] { return Replay(scenario, flags); }));
}

char* tolvarin_session_open(char const* scenario, char const* source) {
  if (scenario == nullptr || source == nullptr) return nullptr;
  return Duplicate(Answer(source, [&] {
    // The session before holds the simulated host; it goes back to work
    // when the new scenario is refused.
    std::unique_ptr<Live> before = std::move(TheLive());
    TheLive().reset();
    if (before) before->session.reset();
    try {
      return Open(scenario, source);
    } catch (...) {
      if (before) {
        TheLive() = std::move(before);
        Restore(*TheLive());
      }
      throw;
    }
  }));
}

char* tolvarin_session_step(char const* step) {
  if (step == nullptr) return nullptr;
  return Duplicate(Answer(LiveSource(), [&] { return StepOnce(step); }));
}

char* tolvarin_session_trace() { return Duplicate(Answer(LiveSource(), [] { return WholeTrace(); })); }

void tolvarin_session_close() { TheLive().reset(); }

void tolvarin_free(char* answer) { std::free(answer); }
}
