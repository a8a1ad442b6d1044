// Decision records that several of the agent's files make. Internal to the
// agent. A rule calls its recorder only when a sink is set; the recorders are
// kept out of line and marked cold, so that an event without a sink runs the
// rules' own code, laid out as it would be without records.
#pragma once

#include <cstdint>

#include "LinkAgentDecision.h"

#define TOLVARIN_RECORDER __attribute__((cold, noinline))

namespace decision_records {

// An end direction read from an orientation vector.
TOLVARIN_RECORDER void PortDirection(LinkAgentDecisionSink& sink, char const* source, double orientationX,
                                     double orientationY, std::uint32_t direction);

// A grid snap of (x, y), in `space`, to (snappedX, snappedY).
TOLVARIN_RECORDER void GridSnap(LinkAgentDecisionSink& sink, char const* space, float x, float y, float snappedX,
                                float snappedY);

// The direction of a link across a box's side.
TOLVARIN_RECORDER void EndDirection(LinkAgentDecisionSink& sink, std::uint32_t side, std::uint32_t direction);

}  // namespace decision_records
