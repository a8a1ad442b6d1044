// Runs a scenario's script against the link agent in the simulated host,
// the way a host command and its dialog engine would, and records after each
// step what the agent holds and what the host received.
#pragma once

#include <vector>

#include "Scenario.h"
#include "Trace.h"

namespace replay {

struct PlayOptions {
  bool journal = false;  // record the host calls of each step
  // When set, receives each step's own time in milliseconds (the agent's and
  // the host's work, not the recording), for the playground's live cost.
  std::vector<double>* stepMilliseconds = nullptr;
};

// Resets the simulated host, builds the scene, runs every step and tears it
// all down again, leaving the host reset. An agent still alive after the last
// step is destroyed in an extra step marked "implicit".
Trace Play(Scenario const& scenario, PlayOptions const& options);

}  // namespace replay
