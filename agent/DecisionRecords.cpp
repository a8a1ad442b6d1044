// The agent's shared decision recorders, out of the rules' way.
#include "DecisionRecords.h"

namespace decision_records {

void PortDirection(LinkAgentDecisionSink& sink, char const* source, double orientationX, double orientationY,
                   std::uint32_t direction) {
  sink.Record(LinkAgentDecision("portDirection")
                  .In("source", source)
                  .In("orientationX", orientationX)
                  .In("orientationY", orientationY)
                  .OutDirection("direction", direction));
}

void GridSnap(LinkAgentDecisionSink& sink, char const* space, float x, float y, float snappedX, float snappedY) {
  sink.Record(LinkAgentDecision("gridSnap")
                  .In("x", x)
                  .In("y", y)
                  .In("snapToGrid", true)
                  .In("space", space)
                  .Out("x", snappedX)
                  .Out("y", snappedY));
}

void EndDirection(LinkAgentDecisionSink& sink, std::uint32_t side, std::uint32_t direction) {
  sink.Record(LinkAgentDecision("endDirection")
                  .OutDirection("side", side)
                  .OutDirection("direction", direction)
                  .Note("the link crosses the side found, so its end points the other way"));
}

}  // namespace decision_records
