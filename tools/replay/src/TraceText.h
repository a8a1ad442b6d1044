// trace.jsonl as text, and back.
//
// A preview that grows with the script (every setOrigin that adds a point)
// would make each line repeat every point before it, and the trace grow with
// the square of the steps. So when a step's preview keeps a run of at least
// kKeptPointsElided items of a list of the previous step's preview, the line
// writes the new first items, where the kept run began in the previous list
// and how long it is, and what follows it:
//   "points": [...]      becomes  "pointsHead": [...], "pointsKeptFrom": 1, "pointsKept": 996, "pointsAdded": [...]
//   "orthoMode": [...]   becomes  "orthoModeHead": [...], ..., "orthoModeAdded": [...]
// with "...Head" left out when empty and "...KeptFrom" when 0. Shorter
// previews, the usual case, are written in full, so most lines stand on
// their own; every line is one complete JSON object either way. The replay
// writes them so as each step ends (Player.cpp), and the trace reader
// (TraceDiff.h) reads them.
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
