// The agent's decision records as the trace shows them: each step's `why`,
// a list of {rule, in, out[, note]} objects in the order the agent decided.
#pragma once

#include <optional>

#include "JsonText.h"
#include "LinkAgentDecision.h"
#include "Scenario.h"

namespace replay {

// Final, and the sink's destructor is protected: nobody deletes one through
// the sink, which is what a virtual destructor would be for.
class DecisionTrace final : public LinkAgentDecisionSink {  // NOLINT(cppcoreguidelines-virtual-class-destructor)
 public:
  void Record(LinkAgentDecision const& decision) override;
  // The records since the last call, as a JSON list; the list starts anew.
  OrderedJson Take();
  // Where the agent read the pointer since the last Take, as its acquisition
  // recorded it; none when no notification gave it a position.
  std::optional<Point> AcquiredPosition() const { return _acquired; }

 private:
  OrderedJson _records = OrderedJson::array();
  std::optional<Point> _acquired;
};

}  // namespace replay
