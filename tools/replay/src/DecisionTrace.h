// The agent's decision records as the trace shows them: each step's `why`,
// a list of {rule, in, out[, note]} objects in the order the agent decided.
#pragma once

#include "JsonText.h"
#include "LinkAgentDecision.h"

namespace replay {

class DecisionTrace final : public LinkAgentDecisionSink {
 public:
  void Record(LinkAgentDecision const& decision) override;
  // The records since the last call, as a JSON list; the list starts anew.
  OrderedJson Take();

 private:
  OrderedJson _records = OrderedJson::array();
};

}  // namespace replay
