/*
 * Walks two traces in step and names the first place they part. FirstDifference moves a
 * TraceReader over each trace; a reader takes a line from its TraceLines, parses it and brings its
 * two held preview lists up to date, and FirstPart then descends into both parsed lines together.
 * The held lists build on the lines before, so a reader has to go through its trace in order from
 * the first line. A refusal is thrown as a TraceInputError with its line and column, and
 * FirstDifference adds which of the two traces it came from.
 */
#include "TraceDiff.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>

#include "JsonText.h"
#include "ScenarioError.h"

namespace replay {
namespace {

constexpr std::size_t kShownValueLength = 120;

// The limit counts bytes and includes the dots: a value of 200 bytes becomes its first 117 and
// "...", while one of exactly 120 stays whole.
std::string Shown(TraceValue const& value) {
  std::string text = DumpTraceJson(value);
  if (text.size() > kShownValueLength) text = text.substr(0, kShownValueLength - 3) + "...";
  return text;
}

// The shift by 20 turns bytes into MiB, so the bound of 16 << 20 reads as 16. The column is 1
// because the line is refused before it is parsed.
[[noreturn]] void TooLong(std::size_t number) {
  throw TraceInputError(number, 1, "a line longer than " + std::to_string(kMaxTraceLineBytes >> 20) + " MiB");
}

// The JSON parser sees one line at a time and knows only a column; the line number is added to its
// error here.
TraceValue ParseLine(std::string_view text, std::size_t number) {
  TraceValue line;
  try {
    line = ParseTraceJson(text, kMaxJsonDepth);
  } catch (TraceJsonError const& error) {
    throw TraceInputError(number, error.Column(), std::string("not JSON: ") + error.what());
  }
  if (line.kind != TraceValue::Kind::Object) throw TraceInputError(number, 1, "a trace line is one JSON object");
  return line;
}

// The keys one list can have in a preview: `full` when written whole, the other four when written
// against the line before.
struct ElidedList {
  char const* full;
  char const* head;
  char const* keptFrom;
  char const* kept;
  char const* added;
};

// The order is a contract: the same index picks the list in _held, Hold, Restored and
// WritesListAs, 0 for the points and 1 for the orthogonal-mode path.
constexpr ElidedList kElided[] = {
    {"points", "pointsHead", "pointsKeptFrom", "pointsKept", "pointsAdded"},
    {"orthoMode", "orthoModeHead", "orthoModeKeptFrom", "orthoModeKept", "orthoModeAdded"}};

bool IsPart(std::string const& key, ElidedList const& names) {
  return key == names.head || key == names.keptFrom || key == names.kept || key == names.added;
}

// Puts `list` (items as JSON text) in the place of the first part of the
// list `names` in `preview`, and drops its other parts.
void PutWhole(TraceValue& preview, ElidedList const& names, std::deque<std::string> const& list) {
  TraceValue whole;
  whole.kind = TraceValue::Kind::Array;
  whole.items.reserve(list.size());
  // Held items are JSON text and are parsed back here. The depth bound cannot refuse them, since
  // each was nested deeper inside a line that already passed it.
  for (std::string const& item : list) whole.items.push_back(ParseTraceJson(item, kMaxJsonDepth));
  std::vector<std::pair<std::string, TraceValue>> members;
  members.reserve(preview.members.size());
  bool placed = false;
  // The members are rebuilt in their order, since FirstPart reports the first difference in that
  // order. With other keys a and b, {a, pointsKept, b, pointsAdded} becomes {a, points, b}.
  for (auto& member : preview.members) {
    bool const part = member.first == names.full || IsPart(member.first, names);
    if (!part) {
      members.push_back(std::move(member));
    } else if (!placed) {
      // Keys are unique (the reader refuses repeated ones): placed once.
      members.emplace_back(names.full, std::exchange(whole, TraceValue{}));
      placed = true;
    }
  }
  preview.members = std::move(members);
}

// Where two values part, `field` being a JSON pointer. `first` and `second` point into the
// compared values, so those must outlive the Part.
struct Part {
  std::string field;
  TraceValue const* first = nullptr;  // null: absent
  TraceValue const* second = nullptr;
};

// The members of an object by key, for objects large enough that a scan
// per key would cost the square of their size.
class MemberIndex {
 public:
  explicit MemberIndex(TraceValue const& object) : _object(object) {
    // Find makes the same test against 16: a small object leaves the index empty and is scanned
    // instead, so the two limits must change together.
    if (object.members.size() <= 16) return;
    for (auto const& [key, value] : object.members) _index.emplace(key, &value);
  }
  TraceValue const* Find(std::string const& key) const {
    if (_object.members.size() <= 16) return _object.Find(key);
    auto const found = _index.find(key);
    return found == _index.end() ? nullptr : found->second;
  }

 private:
  TraceValue const& _object;
  // The keys are views into the object's own strings, so the object must stay alive and unchanged
  // as long as the index.
  std::map<std::string_view, TraceValue const*> _index;
};

// Goes depth first and stops at the first difference, in the order of `a`. For {"x":1,"y":2} and
// {"y":3,"z":4,"x":1} the result is /y: x is alike, and z, which only `b` has, would come after
// all keys of `a`. The order of members alone is no difference.
std::optional<Part> FirstPart(TraceValue const& a, TraceValue const& b, std::string const& at) {
  if (a.kind == TraceValue::Kind::Object && b.kind == TraceValue::Kind::Object) {
    MemberIndex const inB(b);
    for (auto const& [key, value] : a.members) {
      std::string const field = at + "/" + PointerToken(key);
      TraceValue const* const other = inB.Find(key);
      if (other == nullptr) return Part{field, &value, nullptr};
      if (auto part = FirstPart(value, *other, field)) return part;
    }
    // By now each key of `a` was found alike in `b`, so only a key that `a` lacks can still
    // differ.
    MemberIndex const inA(a);
    for (auto const& [key, value] : b.members) {
      if (inA.Find(key) == nullptr) return Part{at + "/" + PointerToken(key), nullptr, &value};
    }
    return std::nullopt;
  }
  if (a.kind == TraceValue::Kind::Array && b.kind == TraceValue::Kind::Array) {
    // Shared places are compared before lengths. [1,2,3] against [1,2] has 2 in common and parts
    // at /2, with 3 in the first and nothing in the second.
    std::size_t const common = std::min(a.items.size(), b.items.size());
    for (std::size_t i = 0; i < common; ++i) {
      if (auto part = FirstPart(a.items[i], b.items[i], at + "/" + std::to_string(i))) return part;
    }
    if (a.items.size() == b.items.size()) return std::nullopt;
    std::string const field = at + "/" + std::to_string(common);
    return a.items.size() > b.items.size() ? Part{field, &a.items[common], nullptr}
                                           : Part{field, nullptr, &b.items[common]};
  }
  // Reached by two scalars or by values of different kinds. Numbers compare by their text, so 1
  // and 1.0 differ.
  if (a.kind == b.kind && a.text == b.text) return std::nullopt;
  return Part{at, &a, &b};
}

// Prefers the step number the line itself gives and falls back to the line's number when "step" is
// missing or no plain count. A fifth line with step 4 and op "pointer" is named "4 (pointer)".
std::string StepName(TraceValue const& line, std::size_t number) {
  std::string name = std::to_string(number);
  std::size_t step = 0;
  if (TraceValue const* value = line.Find("step"); value != nullptr && TraceCount(*value, SIZE_MAX, step)) {
    name = std::to_string(step);
  }
  if (TraceValue const* op = line.Find("op"); op != nullptr && op->kind == TraceValue::Kind::String) {
    name += " (" + OneLine(op->text) + ")";
  }
  return name;
}

}  // namespace

TraceInputError::TraceInputError(std::size_t line, std::size_t column, std::string const& reason)
    : std::runtime_error(line == 0 ? reason : std::to_string(line) + ":" + std::to_string(column) + ": " + reason),
      _line(line),
      _column(column),
      _reason(reason) {}

// Built from _reason and not from what(), which already begins with the place and would give it
// twice.
std::string TraceInputError::Describe(std::string const& file) const {
  std::string const place = _line == 0 ? "" : ":" + std::to_string(_line) + ":" + std::to_string(_column);
  return kErrorPrefix + OneLine(file) + place + ": error: " + OneLine(_reason);
}

// A final newline ends the last line and starts no further one: "a\n" gives "a" and then the end,
// while "a\n\n" also gives an empty line, which TraceReader refuses.
bool TextTraceLines::Next(std::string& line) {
  if (_text.empty()) return false;
  std::size_t const end = _text.find('\n');
  std::string_view const found = _text.substr(0, end);
  ++_read;
  // Counted before the check so that the error names this line, and checked before the copy so
  // that an overlong line is not copied.
  if (found.size() > kMaxTraceLineBytes) TooLong(_read);
  line.assign(found);
  _text = end == std::string_view::npos ? std::string_view() : _text.substr(end + 1);
  return true;
}

bool TraceReader::Next() {
  if (!_lines.Next(_text)) return false;
  ++_number;
  // The carriage return counts as blank, so an empty line ending in CRLF is refused here too.
  if (_text.find_first_not_of(" \t\r") == std::string::npos) throw TraceInputError(_number, 1, "a blank line");
  _line = ParseLine(_text, _number);
  TraceValue const* const preview = _line.Find("preview");
  for (std::size_t list = 0; list < 2; ++list) {
    // A line without a preview object empties both lists, so the next line can keep nothing from
    // before it.
    if (preview == nullptr || preview->kind != TraceValue::Kind::Object) {
      _held[list].clear();
    } else {
      Hold(*preview, list);
    }
  }
  if (_held[0].size() + _held[1].size() > _maxHeld) {
    throw TraceInputError(_number, 1, "the previews hold more than " + std::to_string(_maxHeld) + " points");
  }
  return true;
}

// The list after this line: written whole, or its head, the run it kept of
// the list before and what it added.
void TraceReader::Hold(TraceValue const& preview, std::size_t list) {
  ElidedList const& names = kElided[list];
  std::deque<std::string>& held = _held[list];
  TraceValue const* const kept = preview.Find(names.kept);
  // The kept count decides the form: without it the list is whole or absent, and any other part is
  // refused because its run would have no length.
  if (kept == nullptr) {
    for (char const* name : {names.head, names.keptFrom, names.added}) {
      if (preview.Find(name) != nullptr) {
        throw TraceInputError(_number, 1, std::string("\"") + name + "\" without \"" + names.kept + "\"");
      }
    }
    // Cleared even when the whole list is missing: such a preview leaves an empty list, not the
    // previous one.
    held.clear();
    TraceValue const* const full = preview.Find(names.full);
    if (full == nullptr || full->kind != TraceValue::Kind::Array) return;
    for (TraceValue const& item : full->items) held.push_back(DumpTraceJson(item));
    return;
  }
  // A missing start means 0. With 5 items held and a start of 2, at most 3 can be kept; `from`
  // never exceeds `available`, so the subtraction cannot wrap.
  std::size_t const available = held.size();
  std::size_t from = 0;
  if (TraceValue const* const keptFrom = preview.Find(names.keptFrom);
      keptFrom != nullptr && !TraceCount(*keptFrom, available, from)) {
    throw TraceInputError(_number, 1,
                          std::string("\"") + names.keptFrom + "\" is not a place in the previous step's " +
                              names.full + " (it has " + std::to_string(available) + ")");
  }
  std::size_t count = 0;
  if (!TraceCount(*kept, available - from, count)) {
    throw TraceInputError(_number, 1,
                          std::string("\"") + names.kept + "\" is not a count of the previous step's " + names.full +
                              " (it has " + std::to_string(available - from) + (from > 0 ? " from there)" : ")"));
  }
  TraceValue const* const added = preview.Find(names.added);
  if (added == nullptr || added->kind != TraceValue::Kind::Array) {
    throw TraceInputError(_number, 1, std::string("\"") + names.kept + "\" without a list \"" + names.added + "\"");
  }
  TraceValue const* const head = preview.Find(names.head);
  if (head != nullptr && head->kind != TraceValue::Kind::Array) {
    throw TraceInputError(_number, 1, std::string("\"") + names.head + "\" is not a list");
  }
  if (preview.Find(names.full) != nullptr) {
    throw TraceInputError(_number, 1, std::string("both \"") + names.full + "\" and \"" + names.kept + "\"");
  }
  // Every check comes before this first change to the list. Held [p0,p1,p2,p3,p4] with start 1,
  // count 3, head [h] and added [n] becomes [h,p1,p2,p3,n]. The resize can only shrink, as count
  // was bounded by what follows `from`, and working at the deque's ends leaves the kept items
  // where they are.
  held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(from));
  held.resize(count);
  if (head != nullptr) {
    // Taken from last to first, because each push_front puts its item before the ones already
    // placed.
    for (std::size_t i = head->items.size(); i-- > 0;) held.push_front(DumpTraceJson(head->items[i]));
  }
  for (TraceValue const& item : added->items) held.push_back(DumpTraceJson(item));
}

TraceValue TraceReader::Restored() const {
  TraceValue line = _line;
  TraceValue* const preview = line.Find("preview");
  if (preview == nullptr || preview->kind != TraceValue::Kind::Object) return line;
  for (std::size_t list = 0; list < 2; ++list) {
    if (preview->Find(kElided[list].kept) != nullptr) PutWhole(*preview, kElided[list], _held[list]);
  }
  return line;
}

// Equal runs stand for equal lists only while the lists before them were equal. FirstDifference
// keeps to that by comparing no more lines once it has found a difference.
bool TraceReader::WritesListAs(TraceReader const& other, std::size_t list) const {
  TraceValue const* const mine = _line.Find("preview");
  TraceValue const* const theirs = other._line.Find("preview");
  // With a preview object missing on either side there are no two lists to restore, and comparing
  // the lines as written finds the difference.
  if (mine == nullptr || theirs == nullptr || mine->kind != TraceValue::Kind::Object ||
      theirs->kind != TraceValue::Kind::Object) {
    return true;
  }
  ElidedList const& names = kElided[list];
  for (char const* name : {names.full, names.head}) {
    if ((mine->Find(name) == nullptr) != (theirs->Find(name) == nullptr)) return false;
  }
  for (char const* name : {names.keptFrom, names.kept}) {
    TraceValue const* const a = mine->Find(name);
    TraceValue const* const b = theirs->Find(name);
    std::size_t x = 0;
    std::size_t y = 0;
    if (a != nullptr && !TraceCount(*a, SIZE_MAX, x)) return false;
    if (b != nullptr && !TraceCount(*b, SIZE_MAX, y)) return false;
    if (x != y) return false;
  }
  return true;
}

// Each line is restored before the next is read, since reading replaces both the line and the held
// lists.
std::vector<TraceValue> ReadTrace(std::string_view text) {
  TextTraceLines lines(text);
  TraceReader reader(lines);
  std::vector<TraceValue> restored;
  while (reader.Next()) restored.push_back(reader.Restored());
  return restored;
}

namespace {

// The first part of two lines read up to here alike: as written, but with
// the lists they write differently compared whole.
std::optional<Part> FirstPartOfLines(TraceReader const& a, TraceReader const& b, TraceValue& restoredA,
                                     TraceValue& restoredB) {
  // Restoring copies the line and parses its lists again, so it is done only when needed. The
  // copies belong to the caller because the returned Part points into them.
  if (a.WritesListAs(b, 0) && a.WritesListAs(b, 1)) return FirstPart(a.Line(), b.Line(), "");
  restoredA = a.Restored();
  restoredB = b.Restored();
  return FirstPart(restoredA, restoredB, "");
}

}  // namespace

std::optional<TraceDifference> FirstDifference(TraceLines& first, TraceLines& second, std::size_t* lines,
                                               std::size_t maxHeldPoints) {
  TraceReader readers[2] = {TraceReader(first, maxHeldPoints), TraceReader(second, maxHeldPoints)};
  auto const next = [&readers](std::size_t which) {
    try {
      return readers[which].Next();
    } catch (TraceInputError& error) {
      // The error is caught by reference and rethrown as the same object, so the trace number set
      // here reaches the caller.
      error.SetTrace(which);
      throw;
    }
  };
  std::optional<TraceDifference> difference;
  bool inFirst = true;
  bool inSecond = true;
  for (std::size_t number = 1; inFirst || inSecond; ++number) {
    // A reader that has ended is not asked again. With 3 and 5 lines, round 4 finds only the
    // second trace and records the difference, round 5 reads its last line, and round 6 ends the
    // loop.
    inFirst = inFirst && next(0);
    inSecond = inSecond && next(1);
    if (difference || (!inFirst && !inSecond)) continue;
    if (inFirst && inSecond) {
      TraceValue restored[2];
      std::optional<Part> const part = FirstPartOfLines(readers[0], readers[1], restored[0], restored[1]);
      if (!part) continue;
      difference =
          TraceDifference{number, StepName(readers[0].Line(), number), part->field, std::nullopt, std::nullopt};
      // Turned into text at once: the Part points into lines and copies that do not outlast this
      // round.
      if (part->first != nullptr) difference->first = Shown(*part->first);
      if (part->second != nullptr) difference->second = Shown(*part->second);
      continue;
    }
    // The empty field marks a line that only one trace has. The text "the step" is never shown;
    // DescribeDifference looks only at which side is set.
    difference =
        TraceDifference{number, StepName(readers[inFirst ? 0 : 1].Line(), number), "", std::nullopt, std::nullopt};
    (inFirst ? difference->first : difference->second) = "the step";
  }
  // Without a difference both traces ended in the same round, so either reader's number is the
  // count for both.
  if (!difference && lines != nullptr) *lines = readers[0].Number();
  return difference;
}

std::optional<TraceDifference> FirstDifference(std::string_view first, std::string_view second,
                                               std::size_t maxHeldPoints) {
  TextTraceLines a(first);
  TextTraceLines b(second);
  return FirstDifference(a, b, nullptr, maxHeldPoints);
}

std::string DescribeDifference(TraceDifference const& difference, std::string const& firstName,
                               std::string const& secondName) {
  std::string const a = OneLine(firstName);
  std::string const b = OneLine(secondName);
  std::string text = "step " + difference.step;
  // Lines are always objects, so a difference inside one has a pointer starting with "/"; an empty
  // field can only mean a missing line.
  if (difference.field.empty()) return text + ": only " + (difference.first ? a : b) + " has it";
  text += ", field " + OneLine(difference.field) + ": ";
  text += difference.first ? *difference.first + " in " + a : "absent in " + a;
  text += ", ";
  text += difference.second ? *difference.second + " in " + b : "absent in " + b;
  return text;
}

}  // namespace replay
