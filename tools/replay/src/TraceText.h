// trace.jsonl as text, and back.
//
// A preview that grows with the script (every setOrigin that adds a point)
// would make each line repeat every point before it, and the trace grow with
// the square of the steps. So when a step's preview starts with at least
// kKeptPointsElided points that are those of the previous step's preview, the
// line writes how many it kept and only what follows:
//   "points": [...]                        becomes  "pointsKept": 997, "pointsAdded": [...]
//   "orthoMode": [...]                     becomes  "orthoModeKept": 997, "orthoModeAdded": [...]
// Shorter previews, the usual case, are written in full, so most lines stand
// on their own; every line is one complete JSON object either way. The
// replay writes them so as each step ends (Player.cpp), and the trace reader
// (TraceDiff.h) restores them.
#pragma once

#include <cstddef>
#include <string>

#include "JsonText.h"
#include "Trace.h"

namespace replay {

inline constexpr std::size_t kKeptPointsElided = 8;

// trace.jsonl: the lines, one per step, each ending in a newline.
std::string TraceJsonl(Trace const& trace);

}  // namespace replay
