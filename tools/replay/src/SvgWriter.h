// Pictures of a replay: the scene in the agent's coordinates (the active
// sheet in a schematic, global coordinates in a diagram; Y grows upwards),
// the grid, and for a step the rubber band with its origin and target sides
// drawn as arrows.
//
// Only finite numbers are written: a point that is not finite, or lies
// beyond 1e12, is left out of the picture.
#pragma once

#include <cstddef>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Scenario.h"
#include "Trace.h"

namespace replay {

// What the pictures draw of a whole trace, gathered a step at a time so that
// a replay need not keep every step's frame: how far the points drawn reach,
// where each step's pointer was (the page draws it), and the step the
// scene's picture shows (the last that had an agent, else the last), its
// preview whole. The lists are held as the steps change them, so a step
// costs what it changed and the outline holds the largest preview, not every
// step's.
class TraceOutline {
 public:
  TraceOutline() = default;
  explicit TraceOutline(Trace const& trace);  // every step of a trace, and its space

  void Add(Frame const& frame, std::string const& op);  // the steps in order
  void SetSpace(DrawingSpace const& space) { _space = space; }

  DrawingSpace const& Space() const noexcept { return _space; }
  std::size_t Steps() const noexcept { return _pointers.size(); }
  std::vector<std::optional<Point>> const& Pointers() const noexcept { return _pointers; }

  // The extent of every point the steps drew: a preview point written whole
  // or added at some step, the ends of a live agent, the pointer. Empty
  // (min above max) when none was drawable.
  struct Extent {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
  };
  Extent const& Reach() const noexcept { return _reach; }

  // The step shown (from 0; none before the first Add), its op and frame
  // (its lists left empty) and its lists whole.
  std::size_t ShownIndex() const noexcept { return _shownIndex; }
  std::string const& ShownOp() const noexcept { return _shownOp; }
  Frame const& ShownFrame() const noexcept { return _shownFrame; }
  std::vector<PreviewPoint> ShownPreview() const { return {_preview.begin(), _preview.end()}; }
  std::vector<Point> ShownOrthoMode() const { return {_orthoMode.begin(), _orthoMode.end()}; }

 private:
  void Reach(Point const& point);

  DrawingSpace _space;
  std::vector<std::optional<Point>> _pointers;
  Extent _reach;
  std::size_t _shownIndex = 0;
  std::string _shownOp;
  Frame _shownFrame;
  bool _shownAlive = false;
  std::deque<PreviewPoint> _preview;
  std::deque<Point> _orthoMode;
};

// A standalone SVG document: the scene and the last step that had an agent.
std::string SceneSvg(Scenario const& scenario, TraceOutline const& outline);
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
PagePicture ScenePictureForPage(Scenario const& scenario, TraceOutline const& outline);

// Text made safe for XML and HTML content and attribute values.
std::string EscapeXml(std::string const& text);

}  // namespace replay
