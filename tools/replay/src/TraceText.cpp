/*
 * Rebuilds a step's whole preview lists from the differences that each step stores, starting at
 * the first step, and joins the steps' dumped lines into the trace text. Both list functions share
 * one rebuilding loop and differ in the frame list they pick.
 */
#include "TraceText.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace replay {
namespace {

// Applies each step's changes in turn: a deque, since the first items of a
// list change as often as its last.
template <typename T, typename List>
std::vector<T> Rebuilt(Trace const& trace, std::size_t index, List list) {
  std::deque<T> held;
  for (std::size_t i = 0; i <= index && i < trace.steps.size(); ++i) {
    KeptList<T> const& step = list(trace.steps[i].frame);
    // The kept run is cut out before anything is added, front first, because keptFrom counts in
    // the previous list. Holding a b c d, keptFrom 1, kept 2, head x, added y gives x b c y.
    std::size_t const from = std::min(held.size(), step.keptFrom);
    held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(from));
    held.resize(std::min(held.size(), step.kept));
    held.insert(held.begin(), step.head.begin(), step.head.end());
    held.insert(held.end(), step.added.begin(), step.added.end());
  }
  return std::vector<T>(held.begin(), held.end());
}

}  // namespace

std::vector<PreviewPoint> PreviewAt(Trace const& trace, std::size_t index) {
  return Rebuilt<PreviewPoint>(trace, index, [](Frame const& f) -> KeptList<PreviewPoint> const& { return f.preview; });
}

std::vector<Point> OrthoModeAt(Trace const& trace, std::size_t index) {
  return Rebuilt<Point>(trace, index, [](Frame const& f) -> KeptList<Point> const& { return f.orthoMode; });
}

std::string TraceJsonl(Trace const& trace) {
  std::string text;
  for (TraceStep const& step : trace.steps) text += DumpLine(step.line) + "\n";
  return text;
}

}  // namespace replay
