#include "Replay.h"

#include <new>
#include <optional>

#include "HtmlWriter.h"
#include "JsonText.h"
#include "Player.h"
#include "QORLinkAgentCapture.h"
#include "ScenarioParser.h"
#include "SvgWriter.h"
#include "TraceText.h"

namespace replay {
namespace {

// The files as strings, for the playground and the tests.
class StringSink final : public ReplaySink {
 public:
  explicit StringSink(ReplayOutput& output) : _output(output) {}
  void Trace(std::string_view bytes) override { _output.trace += bytes; }
  void Svg(std::string_view bytes) override { _output.svg += bytes; }
  void Page(std::string_view bytes) override {
    // The trace is most of the page: room for it at once, not by doubling.
    if (_output.html.empty()) _output.html.reserve(_output.trace.size() + _output.trace.size() / 16 + (1u << 20));
    _output.html += bytes;
  }
  void ReadTrace(std::function<void(std::string_view piece)> const& piece) override { piece(_output.trace); }

 private:
  ReplayOutput& _output;
};

}  // namespace

namespace {

// The capture's text, as the library writes it for a host.
void CaptureText(QORLinkAgentCapture const& capture, std::string& text) {
  text.clear();
  auto const append = [](char const* piece, std::size_t size, void* into) {
    static_cast<std::string*>(into)->append(piece, size);
  };
  if (QORFailed(capture.WriteJsonLines(append, &text))) throw std::bad_alloc();
}

}  // namespace

ReplaySummary ReplayScenarioInto(Scenario const& scenario, ReplayOptions const& options, ReplaySink& sink) {
  // Each line goes to the sink as its step ends, and the pictures take what
  // they draw of it: the replay holds its largest step, not its steps.
  std::string line;
  QORLinkAgentCapture capture;
  std::optional<QORLinkAgentCapture::Recording> recording;
  if (options.capture != nullptr) recording.emplace(capture);
  TraceOutline outline;
  Played const played = PlayWriting(scenario, PlayOptions{options.journal}, [&](TraceStep const& step) {
    line = DumpLine(step.line);
    line += '\n';
    sink.Trace(line);
    outline.Add(step.frame, step.op);
  });
  recording.reset();
  if (options.capture != nullptr) CaptureText(capture, *options.capture);
  line = std::string();
  outline.SetSpace(played.space);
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
  return ReplaySummary{played.steps, played.breaches};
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
