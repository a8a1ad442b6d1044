/*
 * Collects the agent's decisions as JSON between two calls of Take. Record converts each decision
 * as it arrives and, for an acquisition, also remembers the pointer position. Take hands over the
 * list and clears both, so AcquiredPosition has to be read before it.
 */
#include "DecisionTrace.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "Trace.h"

namespace replay {
namespace {

OrderedJson ValueJson(LinkAgentDecisionValue const& value) {
  switch (value.kind) {
    case LinkAgentValueKind::Number: return Number(value.number);
    case LinkAgentValueKind::Integer: return value.integer;
    case LinkAgentValueKind::Flag: return value.integer != 0;
    case LinkAgentValueKind::Text: return value.Text();
    case LinkAgentValueKind::Direction: return DirectionJson(static_cast<std::uint32_t>(value.integer));
  }
  // Reached only by a kind outside the cases above.
  return nullptr;
}

// The value of `key` among `values`, or null.
LinkAgentDecisionValue const* Find(std::vector<LinkAgentDecisionValue> const& values, LinkAgentKey key) {
  for (LinkAgentDecisionValue const& value : values) {
    if (value.key == key) return &value;
  }
  return nullptr;
}

// The position an acquisition record says the notification gave.
std::optional<Point> PositionOf(LinkAgentDecision const& decision) {
  LinkAgentDecisionValue const* found = Find(decision.out, LinkAgentKey::AcquireOutFound);
  LinkAgentDecisionValue const* x = Find(decision.out, LinkAgentKey::AcquireOutX);
  LinkAgentDecisionValue const* y = Find(decision.out, LinkAgentKey::AcquireOutY);
  // A position needs a nonzero found flag and both coordinates; a record lacking one of them
  // counts as no position.
  if (found == nullptr || found->integer == 0 || x == nullptr || y == nullptr) return std::nullopt;
  return Point{x->number, y->number};
}

OrderedJson ValuesJson(std::vector<LinkAgentDecisionValue> const& values) {
  OrderedJson json = OrderedJson::object();
  // Keyed by name, so a repeated name keeps its last value.
  for (LinkAgentDecisionValue const& value : values) json[value.Name()] = ValueJson(value);
  return json;
}

}  // namespace

void DecisionTrace::Record(LinkAgentDecision const& decision) {
  OrderedJson record = {
      {"rule", decision.RuleName()}, {"in", ValuesJson(decision.in)}, {"out", ValuesJson(decision.out)}};
  if (decision.note != LinkAgentNote::None) record["note"] = LinkAgentInfo(decision.note).text;
  _records.push_back(std::move(record));
  // The latest acquisition wins, even when it has no position: it then clears an earlier one.
  if (decision.rule == LinkAgentRule::Acquire) _acquired = PositionOf(decision);
}

OrderedJson DecisionTrace::Take() {
  OrderedJson taken = std::move(_records);
  // A moved-from list is not an empty one; without this, a step with no decisions would not give
  // [].
  _records = OrderedJson::array();
  _acquired.reset();
  return taken;
}

}  // namespace replay
