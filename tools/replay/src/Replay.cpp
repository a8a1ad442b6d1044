/*
 * Takes a scenario from text or parsed form to its finished outputs. The player hands over one
 * trace line per step, which goes to the sink at once, while an outline gathers what the picture
 * and the page need. The picture is written next, then the page as head, escaped trace read back
 * from the sink, and tail. That order matters: the page needs the complete trace, and a capture's
 * text is taken only once the session has ended.
 */
#include "Replay.h"

#include <new>
#include <optional>

#include "HtmlWriter.h"
#include "JsonText.h"
#include "Player.h"
#include "QORLinkAgentCapture.h"
#include "ReplayInto.h"
#include "ScenarioParser.h"
#include "SvgWriter.h"
#include "TraceText.h"

namespace replay {
namespace {

// The capture's text, as the library writes it for a host.
void CaptureText(QORLinkAgentCapture const& capture, std::string& text) {
  text.clear();
  auto const append = [](char const* piece, std::size_t size, void* into) {
    static_cast<std::string*>(into)->append(piece, size);
  };
  // A failed write becomes an exception, so a caller does not mistake a partial capture for a
  // whole one.
  if (QORFailed(capture.WriteJsonLines(append, &text))) throw std::bad_alloc();
}

}  // namespace

ReplaySummary ReplayInto(Scenario const& scenario, WorldMaker const& makeWorld, ReplayOptions const& options,
                         ReplaySink& sink, std::function<void()> const& played) {
  // Each line goes to the sink as its step ends, and the pictures take what
  // they draw of it: the replay holds its largest step, not its steps.
  std::string line;
  TraceOutline outline;
  Played const steps = PlayWriting(scenario, PlayOptions{options.journal}, makeWorld, [&](TraceStep const& step) {
    line = DumpLine(step.line);
    line += '\n';
    sink.Trace(line);
    outline.Add(step.frame, step.op);
  });
  // A fresh string rather than clear(), to let go of the largest line's buffer before the picture
  // and the page are built.
  line = std::string();
  played();
  outline.SetSpace(steps.space);
  sink.Svg(SceneSvg(scenario, outline));
  {
    PageParts const parts = ReplayPageParts(scenario, outline);
    sink.Page(parts.head);
    ScriptLines lines;
    std::string escaped;
    sink.ReadTrace([&](std::string_view piece) {
      escaped.clear();
      lines.Add(piece, escaped);
      sink.Page(escaped);
    });
    escaped.clear();
    lines.Close(escaped);
    sink.Page(escaped);
    sink.Page(parts.tail);
  }
  return ReplaySummary{steps.steps, steps.breaches};
}

ReplaySummary ReplayScenarioInto(Scenario const& scenario, ReplayOptions const& options, ReplaySink& sink) {
  QORLinkAgentCapture capture;
  std::optional<QORLinkAgentCapture::Recording> recording;
  if (options.capture != nullptr) recording.emplace(capture);
  return ReplayInto(scenario, SceneWorldMaker(), options, sink, [&] {
    // Recording lasts through an implicit destroy and stops before the text is taken.
    recording.reset();
    if (options.capture != nullptr) CaptureText(capture, *options.capture);
  });
}

ReplayOutput ReplayScenarioText(std::string_view text, ReplayOptions const& options) {
  Scenario const scenario = ParseScenario(text);
  ReplayOutput output;
  StringSink sink(output);
  ReplaySummary summary = ReplayScenarioInto(scenario, options, sink);
  output.steps = summary.steps;
  output.breaches = std::move(summary.breaches);
  return output;
}

}  // namespace replay
