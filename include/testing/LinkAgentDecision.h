/// \file
/// LinkAgentDecision: what one rule of the link agent decided, with the
/// numbers that decided it, and LinkAgentDecisionSink, where the agent
/// reports such records. The rules, their keys, texts and notes are the rows
/// of LinkAgentDecisions.def; this header gives them as enumerations and
/// constant tables.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

/// The rules that report records.
enum class LinkAgentRule : unsigned char {
#define QOR_DECISION_RULE(Rule, name, sentence) Rule,
#include "LinkAgentDecisions.def"
};

/// The keys of every rule, one enumerator per (rule, key): AcquireOutX is the
/// `x` that the acquisition writes among its outcomes.
enum class LinkAgentKey : unsigned short {
#define QOR_DECISION_KEY(Rule, Key, Part, name, Kind) Rule##Key,
#include "LinkAgentDecisions.def"
};

/// The texts a rule may write as a value: GridSnapActiveView, ...
enum class LinkAgentText : unsigned short {
#define QOR_DECISION_TEXT(Rule, Key, Text, text, words) Rule##Text,
#include "LinkAgentDecisions.def"
};

/// Why a rule declined; None for a record without a note.
enum class LinkAgentNote : unsigned short {
  None,
#define QOR_DECISION_NOTE(Rule, Note, text) Rule##Note,
#include "LinkAgentDecisions.def"
};

/// Whether a key is something the rule read or something it decided.
enum class LinkAgentPart : unsigned char { In, Out };

/// How a value reads.
enum class LinkAgentValueKind : unsigned char { Number, Integer, Flag, Text, Direction };

/// A rule's row: its name in the trace and its sentence for a reader.
struct LinkAgentRuleInfo {
  char const* name;      ///< e.g. "boxSide"
  char const* sentence;  ///< the sentence template (see LinkAgentDecisions.def)
};

/// A key's row.
struct LinkAgentKeyInfo {
  LinkAgentRule rule;       ///< the rule that writes it
  LinkAgentPart part;       ///< read or decided
  char const* name;         ///< its name in the trace, e.g. "x"
  LinkAgentValueKind kind;  ///< how it reads
};

/// A text's row.
struct LinkAgentTextInfo {
  LinkAgentKey key;   ///< the key it is a value of
  char const* text;   ///< as the trace writes it
  char const* words;  ///< as a reader's sentence says it
};

/// A note's row.
struct LinkAgentNoteInfo {
  LinkAgentRule rule;  ///< the rule that adds it
  char const* text;    ///< as the trace writes it
};

/// The rules, in the order of LinkAgentRule.
inline constexpr LinkAgentRuleInfo kLinkAgentRules[] = {
#define QOR_DECISION_RULE(Rule, name, sentence) {name, sentence},
#include "LinkAgentDecisions.def"
};

/// The keys, in the order of LinkAgentKey.
inline constexpr LinkAgentKeyInfo kLinkAgentKeys[] = {
#define QOR_DECISION_KEY(Rule, Key, Part, name, Kind) \
  {LinkAgentRule::Rule, LinkAgentPart::Part, name, LinkAgentValueKind::Kind},
#include "LinkAgentDecisions.def"
};

/// The texts, in the order of LinkAgentText.
inline constexpr LinkAgentTextInfo kLinkAgentTexts[] = {
#define QOR_DECISION_TEXT(Rule, Key, Text, text, words) {LinkAgentKey::Rule##Key, text, words},
#include "LinkAgentDecisions.def"
};

/// The notes, in the order of LinkAgentNote (None first, with no rule of its own).
inline constexpr LinkAgentNoteInfo kLinkAgentNotes[] = {
    {LinkAgentRule::Acquire, ""},
#define QOR_DECISION_NOTE(Rule, Note, text) {LinkAgentRule::Rule, text},
#include "LinkAgentDecisions.def"
};

/// The row of a rule, a key, a text or a note.
constexpr LinkAgentRuleInfo const& LinkAgentInfo(LinkAgentRule rule) {
  return kLinkAgentRules[static_cast<std::size_t>(rule)];
}
constexpr LinkAgentKeyInfo const& LinkAgentInfo(LinkAgentKey key) {
  return kLinkAgentKeys[static_cast<std::size_t>(key)];
}
constexpr LinkAgentTextInfo const& LinkAgentInfo(LinkAgentText text) {
  return kLinkAgentTexts[static_cast<std::size_t>(text)];
}
constexpr LinkAgentNoteInfo const& LinkAgentInfo(LinkAgentNote note) {
  return kLinkAgentNotes[static_cast<std::size_t>(note)];
}

/// One value a rule read or decided. A record never owns memory beyond its
/// two lists: names and texts are the table's.
struct LinkAgentDecisionValue {
  using Kind = LinkAgentValueKind;

  LinkAgentKey key{};                    ///< which key of the rule
  Kind kind = Kind::Number;              ///< which member holds it (the key's kind)
  double number = 0.0;                   ///< a Number
  long long integer = 0;                 ///< an Integer, a Flag (0 or 1) or a Direction (a LinkEndDirection code)
  LinkAgentText text = LinkAgentText{};  ///< a Text

  /// The key's name in the trace.
  char const* Name() const { return LinkAgentInfo(key).name; }
  /// A Text as the trace writes it.
  char const* Text() const { return LinkAgentInfo(text).text; }
};

/// What one rule of the agent decided: the rule, its inputs, its outcome and,
/// for a rule that declined, why.
struct LinkAgentDecision {
  /// A record of `decidingRule` with no values yet.
  explicit LinkAgentDecision(LinkAgentRule decidingRule) : rule(decidingRule) {}

  LinkAgentRule rule;                        ///< the rule
  std::vector<LinkAgentDecisionValue> in;    ///< what the rule read, in the order it was added
  std::vector<LinkAgentDecisionValue> out;   ///< what it decided, in the order it was added
  LinkAgentNote note = LinkAgentNote::None;  ///< why it declined, or None

  /// The rule's name in the trace.
  char const* RuleName() const { return LinkAgentInfo(rule).name; }

  /// Adds the value of key `K`, among the inputs or the outcomes as the
  /// table says. A bool reads as a Flag, a floating-point value as a
  /// Number, a LinkAgentText as a Text, another arithmetic value as an
  /// Integer; a Direction key takes a direction code. The key's kind must
  /// be the value's: a mismatch does not compile.
  template <LinkAgentKey K, class T>
  LinkAgentDecision& Add(T value) {
    constexpr LinkAgentKeyInfo info = LinkAgentInfo(K);
    static_assert(KindOf<T>() == info.kind || (info.kind == LinkAgentValueKind::Direction && IsCode<T>()),
                  "the value's type is not the key's kind");
    assert(info.rule == rule && "a key of another rule");
    LinkAgentDecisionValue v;
    v.key = K;
    v.kind = info.kind;
    if constexpr (std::is_same_v<T, bool>) {
      v.integer = value ? 1 : 0;
    } else if constexpr (std::is_floating_point_v<T>) {
      v.number = static_cast<double>(value);
    } else if constexpr (std::is_same_v<T, LinkAgentText>) {
      assert(LinkAgentInfo(value).key == K && "a text of another key");
      v.text = value;
    } else {
      v.integer = static_cast<long long>(value);
    }
    (info.part == LinkAgentPart::In ? in : out).push_back(v);
    return *this;
  }
  /// Says why the rule declined.
  LinkAgentDecision& Note(LinkAgentNote why) {
    assert((why == LinkAgentNote::None || LinkAgentInfo(why).rule == rule) && "a note of another rule");
    note = why;
    return *this;
  }

 private:
  template <class T>
  static constexpr LinkAgentValueKind KindOf() {
    if constexpr (std::is_same_v<T, bool>) return LinkAgentValueKind::Flag;
    if constexpr (std::is_floating_point_v<T>) return LinkAgentValueKind::Number;
    if constexpr (std::is_same_v<T, LinkAgentText>) return LinkAgentValueKind::Text;
    return LinkAgentValueKind::Integer;
  }
  template <class T>
  static constexpr bool IsCode() {
    return std::is_same_v<T, std::uint32_t>;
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
