/*
 * Rebuilds a step's whole list of preview or orthoMode points by applying the kept count and added
 * points of each frame from the first step on, and writes a trace as one JSON line per step.
 */
#include "TraceText.h"

#include <algorithm>
#include <utility>

namespace replay {
namespace {

template <typename T, typename Kept, typename Added>
std::vector<T> Rebuilt(Trace const& trace, std::size_t index, Kept kept, Added added) {
  std::vector<T> held;
  for (std::size_t i = 0; i <= index && i < trace.steps.size(); ++i) {
    Frame const& frame = trace.steps[i].frame;
    // Cut before appending: 10 points held, 8 kept and 2 added give the first 8 and then the 2.
    // The min stops a larger kept count from padding the list with default points.
    held.resize(std::min(held.size(), kept(frame)));
    held.insert(held.end(), added(frame).begin(), added(frame).end());
  }
  return held;
}

}  // namespace

std::vector<PreviewPoint> PreviewAt(Trace const& trace, std::size_t index) {
  return Rebuilt<PreviewPoint>(
      trace, index, [](Frame const& f) { return f.previewKept; },
      [](Frame const& f) -> std::vector<PreviewPoint> const& { return f.preview; });
}

std::vector<Point> OrthoModeAt(Trace const& trace, std::size_t index) {
  return Rebuilt<Point>(
      trace, index, [](Frame const& f) { return f.orthoModeKept; },
      [](Frame const& f) -> std::vector<Point> const& { return f.orthoMode; });
}

std::string TraceJsonl(Trace const& trace) {
  std::string text;
  for (TraceStep const& step : trace.steps) text += DumpLine(step.line) + "\n";
  return text;
}

}  // namespace replay
