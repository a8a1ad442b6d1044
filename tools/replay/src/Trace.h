// What a replay gives: one trace line per step, and beside it what the
// pictures draw of that step (the rubber band, both ends and their sides, the
// pointer, what the auto-routing preview received).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "JsonText.h"
#include "Scenario.h"

namespace replay {

struct PreviewPoint {
  Point at;
  int direction = 0;
};

struct AutoRouteFeed {
  Point origin;
  std::uint32_t originSide = 0;
  Point target;
  std::uint32_t targetSide = 0;
};

// A list that persists across steps, as a trace line writes it against the
// previous line's: `head`, then `kept` items of the previous list from its
// item `keptFrom`, then `added`; a list written whole is all `added`. So a
// preview growing with the script costs each step what it changed, not all
// its points (PreviewAt gives them all).
template <class T>
struct KeptList {
  std::vector<T> head;
  std::size_t keptFrom = 0;
  std::size_t kept = 0;
  std::vector<T> added;
};

// The drawable state after one step.
struct Frame {
  bool agentAlive = false;
  bool hasPreview = false;
  KeptList<PreviewPoint> preview;
  KeptList<Point> orthoMode;  // the preview's orthogonal-mode path
  Point origin;
  std::uint32_t originSide = 1;
  bool originSet = false;
  Point rubberBandEnd;
  std::uint32_t targetSide = 1;
  std::optional<Point> pointer;  // where the pointer event of this step was, in the agent's space
  std::vector<AutoRouteFeed> autoRoute;
};

// The check follows nlohmann's noexcept null constructor into a throw that is
// reached only for an invalid type tag (nlohmann marks that constructor so).
// NOLINTNEXTLINE(bugprone-exception-escape)
struct TraceStep {
  std::string op;
  OrderedJson line;  // as trace.jsonl writes it: preview points the line before held are elided (TraceText.h)
  Frame frame;
};

// The host geometry the pictures are drawn in, as the script left it.
struct DrawingSpace {
  double gridPitch = 10.0;
  double scaleX = 1.0;
  double scaleY = 1.0;
  double offsetX = 0.0;
  double offsetY = 0.0;
  unsigned char snapToGrid = 0;
};

struct Trace {
  std::vector<TraceStep> steps;
  DrawingSpace space;
  // The simulated host's reports of breaches of its contract, "step 3: ...";
  // each also sits in its step's line as "hostContractBreaches".
  std::vector<std::string> breaches;
};

// The preview's points and its orthogonal-mode path after step `index`
// (from 0), in full.
std::vector<PreviewPoint> PreviewAt(Trace const& trace, std::size_t index);
std::vector<Point> OrthoModeAt(Trace const& trace, std::size_t index);

// The name of a link-end direction code ("DirectionUp"), or the code itself.
OrderedJson DirectionJson(std::uint32_t direction);

}  // namespace replay
