// The replay page: one self-contained HTML file (no network, no other files).
// It carries the scene's picture once, the trace as trace.jsonl holds it and
// where each step's pointer was; its script (the modules of page/) draws the step shown
// from those, so that the page grows with the steps, not with their square.
#pragma once

#include <string>

#include "Scenario.h"
#include "Trace.h"

namespace replay {

std::string ReplayPage(Scenario const& scenario, Trace const& trace);

// The same page for a trace whose lines are already written as `jsonl`
// (trace.jsonl's text; the steps' lines themselves are not read).
std::string ReplayPageOfText(Scenario const& scenario, Trace const& trace, std::string const& jsonl);

}  // namespace replay
