#include "DecisionTrace.h"

#include <cstdint>
#include <cstring>
#include <optional>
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

// The value named `name` among `values`, or null.
LinkAgentDecisionValue const* Find(std::vector<LinkAgentDecisionValue> const& values, char const* name) {
  for (LinkAgentDecisionValue const& value : values) {
    if (std::strcmp(value.name, name) == 0) return &value;
  }
  return nullptr;
}

// The position an acquisition record says the notification gave.
std::optional<Point> PositionOf(LinkAgentDecision const& decision) {
  LinkAgentDecisionValue const* found = Find(decision.out, "found");
  LinkAgentDecisionValue const* x = Find(decision.out, "x");
  LinkAgentDecisionValue const* y = Find(decision.out, "y");
  if (found == nullptr || found->integer == 0 || x == nullptr || y == nullptr) return std::nullopt;
  return Point{x->number, y->number};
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
  if (std::strcmp(decision.rule, "acquire") == 0) _acquired = PositionOf(decision);
}

OrderedJson DecisionTrace::Take() {
  OrderedJson taken = std::move(_records);
  _records = OrderedJson::array();
  _acquired.reset();
  return taken;
}

}  // namespace replay
