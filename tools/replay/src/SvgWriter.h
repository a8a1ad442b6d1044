// Pictures of a replay: the scene in the agent's coordinates (the active
// sheet in a schematic, global coordinates in a diagram; Y grows upwards),
// the grid, and for a step the rubber band with its origin and target sides
// drawn as arrows.
//
// Only finite numbers are written: a point that is not finite, or lies
// beyond 1e12, is left out of the picture.
#pragma once

#include <string>

#include "Scenario.h"
#include "Trace.h"

namespace replay {

// A standalone SVG document: the scene and the last step that had an agent.
std::string SceneSvg(Scenario const& scenario, Trace const& trace);

// An <svg> element for a page: the scene, and one group per step with the
// class "step" and the attribute data-step (from 0), all hidden.
std::string SceneSvgWithSteps(Scenario const& scenario, Trace const& trace);

// Text made safe for XML and HTML content and attribute values.
std::string EscapeXml(std::string const& text);

}  // namespace replay
