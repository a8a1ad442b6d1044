#include "Replay.h"

#include "HtmlWriter.h"
#include "JsonText.h"
#include "Player.h"
#include "ScenarioParser.h"
#include "SvgWriter.h"
#include "TraceText.h"

namespace replay {

ReplayOutput ReplayScenarioText(std::string_view text, ReplayOptions const& options) {
  Scenario const scenario = ParseScenario(text);
  ReplayOutput output;
  // Each line becomes text as its step ends: the replay holds the steps'
  // frames and the output, not every line as JSON.
  Trace const trace = PlayWriting(scenario, PlayOptions{options.journal}, [&output](OrderedJson const& line) {
    output.trace += DumpLine(line);
    output.trace += '\n';
  });
  output.svg = SceneSvg(scenario, trace);
  output.html = ReplayPageOfText(scenario, trace, output.trace);
  output.steps = trace.steps.size();
  output.breaches = trace.breaches;
  return output;
}

}  // namespace replay
