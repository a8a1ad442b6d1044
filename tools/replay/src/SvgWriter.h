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

// An <svg> element for the page: the scene without its legend, each object in
// a group with data-name and data-info (what hovering shows), and two empty
// groups, #why-layer and #step-layer, that the page's script draws a step
// into. `unit` is the drawing unit in scene coordinates (a pixel at the
// picture's first size), for the script to draw in the same sizes.
struct PagePicture {
  std::string svg;
  double unit = 1.0;
};
PagePicture ScenePictureForPage(Scenario const& scenario, Trace const& trace);

// Text made safe for XML and HTML content and attribute values.
std::string EscapeXml(std::string const& text);

}  // namespace replay
