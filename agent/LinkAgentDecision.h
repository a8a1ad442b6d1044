/// \file
/// LinkAgentDecision: what one rule of the link agent decided, with the
/// numbers that decided it, and LinkAgentDecisionSink, where the agent
/// reports such records.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

/// One value a rule read or decided. Names and texts are the agent's own
/// static strings; a record never owns memory beyond its two lists.
struct LinkAgentDecisionValue {
  /// How the value reads.
  enum class Kind { Number, Integer, Flag, Text, Direction };

  char const* name = "";     ///< the value's name, e.g. "x"
  Kind kind = Kind::Number;  ///< which member holds it
  double number = 0.0;       ///< a Number
  long long integer = 0;     ///< an Integer, a Flag (0 or 1) or a Direction (a LinkEndDirection code)
  char const* text = "";     ///< a Text
};

/// What one rule of the agent decided: its name, its inputs, its outcome and,
/// for a rule that declined, why in a few words.
struct LinkAgentDecision {
  /// A record of `ruleName` with no values yet.
  explicit LinkAgentDecision(char const* ruleName) : rule(ruleName) {}

  char const* rule;                         ///< the rule, e.g. "boxSide"
  std::vector<LinkAgentDecisionValue> in;   ///< what the rule read
  std::vector<LinkAgentDecisionValue> out;  ///< what it decided
  char const* note = "";                    ///< why it declined, or ""

  /// Adds an input; see Value for how a C++ value reads.
  template <class T>
  LinkAgentDecision& In(char const* name, T value) {
    in.push_back(Value(name, value));
    return *this;
  }
  /// Adds an outcome.
  template <class T>
  LinkAgentDecision& Out(char const* name, T value) {
    out.push_back(Value(name, value));
    return *this;
  }
  /// Adds a direction outcome (a LinkEndDirection code).
  LinkAgentDecision& OutDirection(char const* name, std::uint32_t direction) {
    LinkAgentDecisionValue value;
    value.name = name;
    value.kind = LinkAgentDecisionValue::Kind::Direction;
    value.integer = static_cast<long long>(direction);
    out.push_back(value);
    return *this;
  }
  /// Says why the rule declined.
  LinkAgentDecision& Note(char const* why) {
    note = why;
    return *this;
  }

  /// A bool reads as a Flag, a floating-point value as a Number, another
  /// arithmetic value as an Integer and a C string as a Text.
  template <class T>
  static LinkAgentDecisionValue Value(char const* name, T value) {
    LinkAgentDecisionValue v;
    v.name = name;
    if constexpr (std::is_same_v<T, bool>) {
      v.kind = LinkAgentDecisionValue::Kind::Flag;
      v.integer = value ? 1 : 0;
    } else if constexpr (std::is_floating_point_v<T>) {
      v.kind = LinkAgentDecisionValue::Kind::Number;
      v.number = static_cast<double>(value);
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
      v.kind = LinkAgentDecisionValue::Kind::Integer;
      v.integer = static_cast<long long>(value);
    } else {
      static_assert(std::is_convertible_v<T, char const*>, "a decision value is a number, a flag or a text");
      v.kind = LinkAgentDecisionValue::Kind::Text;
      v.text = value;
    }
    return v;
  }
};

/// Where an agent reports its decisions, set through QORRFLPLMLinkAgentProbe.
/// The agent calls Record once per rule that decided something, in the order
/// it decides; without a sink each rule costs one test of a pointer. Record
/// must not call back into the agent.
class LinkAgentDecisionSink {
 public:
  /// Receives one record; it is only valid during the call.
  virtual void Record(LinkAgentDecision const& decision) = 0;

 protected:
  ~LinkAgentDecisionSink() = default;
};
