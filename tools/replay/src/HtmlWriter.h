// The replay page: one self-contained HTML file (no network, no other files)
// that steps through the trace with a slider and the arrow keys, showing the
// scene, the rubber band and the agent's state at each step.
#pragma once

#include <string>

#include "Scenario.h"
#include "Trace.h"

namespace replay {

std::string ReplayPage(Scenario const& scenario, Trace const& trace);

}  // namespace replay
