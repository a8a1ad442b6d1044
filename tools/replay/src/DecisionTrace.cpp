#include "DecisionTrace.h"

#include <cstdint>
#include <utility>

#include "Trace.h"

namespace replay {
namespace {

OrderedJson ValueJson(LinkAgentDecisionValue const& value) {
  switch (value.kind) {
    case LinkAgentDecisionValue::Kind::Number: return Number(value.number);
    case LinkAgentDecisionValue::Kind::Integer: return value.integer;
    case LinkAgentDecisionValue::Kind::Flag: return value.integer != 0;
    case LinkAgentDecisionValue::Kind::Text: return value.text;
    case LinkAgentDecisionValue::Kind::Direction: return DirectionJson(static_cast<std::uint32_t>(value.integer));
  }
  return nullptr;
}

OrderedJson ValuesJson(std::vector<LinkAgentDecisionValue> const& values) {
  OrderedJson json = OrderedJson::object();
  for (LinkAgentDecisionValue const& value : values) json[value.name] = ValueJson(value);
  return json;
}

}  // namespace

void DecisionTrace::Record(LinkAgentDecision const& decision) {
  OrderedJson record = {{"rule", decision.rule}, {"in", ValuesJson(decision.in)}, {"out", ValuesJson(decision.out)}};
  if (decision.note[0] != '\0') record["note"] = decision.note;
  _records.push_back(std::move(record));
}

OrderedJson DecisionTrace::Take() {
  OrderedJson taken = std::move(_records);
  _records = OrderedJson::array();
  return taken;
}

}  // namespace replay
