/*
 * Parses a scenario, plays it once, then renders the JSON lines, the drawing and the page from
 * that single trace.
 */
#include "Replay.h"

#include "HtmlWriter.h"
#include "Player.h"
#include "ScenarioParser.h"
#include "SvgWriter.h"
#include "TraceText.h"

namespace replay {

ReplayOutput ReplayScenarioText(std::string_view text, ReplayOptions const& options) {
  Scenario const scenario = ParseScenario(text);
  // stepMilliseconds keeps its null default, so no timings are asked for.
  Trace const trace = Play(scenario, PlayOptions{options.journal});
  ReplayOutput output;
  output.trace = TraceJsonl(trace);
  output.svg = SceneSvg(scenario, trace);
  output.html = ReplayPage(scenario, trace);
  output.steps = trace.steps.size();
  output.breaches = trace.breaches;
  return output;
}

}  // namespace replay
