#include "TraceDiff.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "JsonText.h"
#include "ScenarioError.h"

namespace replay {
namespace {

constexpr std::size_t kShownValueLength = 120;

std::string Shown(TraceValue const& value) {
  std::string text = DumpTraceJson(value);
  if (text.size() > kShownValueLength) text = text.substr(0, kShownValueLength - 3) + "...";
  return text;
}

[[noreturn]] void TooLong(std::size_t number) {
  throw TraceInputError(number, 1, "a line longer than " + std::to_string(kMaxTraceLineBytes >> 20) + " MiB");
}

TraceValue ParseLine(std::string_view text, std::size_t number) {
  TraceValue line;
  try {
    line = ParseTraceJson(text, kMaxJsonDepth);
  } catch (TraceJsonError const& error) {
    throw TraceInputError(number, error.Column(), std::string("not JSON: ") + error.what());
  }
  if (line.kind != TraceValue::Kind::kObject) throw TraceInputError(number, 1, "a trace line is one JSON object");
  return line;
}

struct ElidedList {
  char const* full;
  char const* head;
  char const* keptFrom;
  char const* kept;
  char const* added;
};

constexpr ElidedList kElided[] = {
    {"points", "pointsHead", "pointsKeptFrom", "pointsKept", "pointsAdded"},
    {"orthoMode", "orthoModeHead", "orthoModeKeptFrom", "orthoModeKept", "orthoModeAdded"}};

// Gives `preview` its full list again, in the kept count's place among its
// keys, from the previous line's list. Returns how many points it copied.
std::size_t Restore(TraceValue& preview, ElidedList const& names, TraceValue const* previousList, std::size_t number) {
  TraceValue const* const kept = preview.Find(names.kept);
  if (kept == nullptr) {
    for (char const* name : {names.head, names.keptFrom, names.added}) {
      if (preview.Find(name) != nullptr) {
        throw TraceInputError(number, 1, std::string("\"") + name + "\" without \"" + names.kept + "\"");
      }
    }
    return 0;
  }
  std::size_t const available = previousList == nullptr ? 0 : previousList->items.size();
  std::size_t from = 0;
  if (TraceValue const* const keptFrom = preview.Find(names.keptFrom);
      keptFrom != nullptr && !TraceCount(*keptFrom, available, from)) {
    throw TraceInputError(number, 1,
                          std::string("\"") + names.keptFrom + "\" is not a place in the previous step's " +
                              names.full + " (it has " + std::to_string(available) + ")");
  }
  std::size_t count = 0;
  if (!TraceCount(*kept, available - from, count)) {
    throw TraceInputError(number, 1,
                          std::string("\"") + names.kept + "\" is not a count of the previous step's " + names.full +
                              " (it has " + std::to_string(available - from) + (from > 0 ? " from there)" : ")"));
  }
  TraceValue const* const added = preview.Find(names.added);
  if (added == nullptr || added->kind != TraceValue::Kind::kArray) {
    throw TraceInputError(number, 1, std::string("\"") + names.kept + "\" without a list \"" + names.added + "\"");
  }
  TraceValue const* const head = preview.Find(names.head);
  if (head != nullptr && head->kind != TraceValue::Kind::kArray) {
    throw TraceInputError(number, 1, std::string("\"") + names.head + "\" is not a list");
  }
  if (preview.Find(names.full) != nullptr) {
    throw TraceInputError(number, 1, std::string("both \"") + names.full + "\" and \"" + names.kept + "\"");
  }
  TraceValue list;
  list.kind = TraceValue::Kind::kArray;
  list.items.reserve(count + added->items.size() + (head == nullptr ? 0 : head->items.size()));
  if (head != nullptr) list.items = head->items;
  if (count > 0 && previousList != nullptr) {
    auto const first = previousList->items.begin() + static_cast<std::ptrdiff_t>(from);
    list.items.insert(list.items.end(), first, first + static_cast<std::ptrdiff_t>(count));
  }
  std::vector<std::pair<std::string, TraceValue>> members;
  for (auto& member : preview.members) {
    if (member.first == names.added) {
      for (TraceValue& item : member.second.items) list.items.push_back(std::move(item));
    }
  }
  bool placed = false;
  for (auto& member : preview.members) {
    bool const part = member.first == names.added || member.first == names.kept || member.first == names.head ||
                      member.first == names.keptFrom;
    if (!part) {
      members.push_back(std::move(member));
    } else if (!placed) {
      // Keys are unique (the reader refuses repeated ones): the list is
      // placed once, where its first part was.
      members.emplace_back(names.full, std::exchange(list, TraceValue{}));
      placed = true;
    }
  }
  preview.members = std::move(members);
  return count;
}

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
  std::map<std::string_view, TraceValue const*> _index;
};

std::optional<Part> FirstPart(TraceValue const& a, TraceValue const& b, std::string const& at) {
  if (a.kind == TraceValue::Kind::kObject && b.kind == TraceValue::Kind::kObject) {
    MemberIndex const inB(b);
    for (auto const& [key, value] : a.members) {
      std::string const field = at + "/" + PointerToken(key);
      TraceValue const* const other = inB.Find(key);
      if (other == nullptr) return Part{field, &value, nullptr};
      if (auto part = FirstPart(value, *other, field)) return part;
    }
    MemberIndex const inA(a);
    for (auto const& [key, value] : b.members) {
      if (inA.Find(key) == nullptr) return Part{at + "/" + PointerToken(key), nullptr, &value};
    }
    return std::nullopt;
  }
  if (a.kind == TraceValue::Kind::kArray && b.kind == TraceValue::Kind::kArray) {
    std::size_t const common = std::min(a.items.size(), b.items.size());
    for (std::size_t i = 0; i < common; ++i) {
      if (auto part = FirstPart(a.items[i], b.items[i], at + "/" + std::to_string(i))) return part;
    }
    if (a.items.size() == b.items.size()) return std::nullopt;
    std::string const field = at + "/" + std::to_string(common);
    return a.items.size() > b.items.size() ? Part{field, &a.items[common], nullptr}
                                           : Part{field, nullptr, &b.items[common]};
  }
  if (a.kind == b.kind && a.text == b.text) return std::nullopt;
  return Part{at, &a, &b};
}

std::string StepName(TraceValue const& line, std::size_t number) {
  std::string name = std::to_string(number);
  std::size_t step = 0;
  if (TraceValue const* value = line.Find("step"); value != nullptr && TraceCount(*value, SIZE_MAX, step)) {
    name = std::to_string(step);
  }
  if (TraceValue const* op = line.Find("op"); op != nullptr && op->kind == TraceValue::Kind::kString) {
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

std::string TraceInputError::Describe(std::string const& file) const {
  std::string const place = _line == 0 ? "" : ":" + std::to_string(_line) + ":" + std::to_string(_column);
  return kErrorPrefix + OneLine(file) + place + ": error: " + OneLine(_reason);
}

bool TextTraceLines::Next(std::string& line) {
  if (_text.empty()) return false;
  std::size_t const end = _text.find('\n');
  std::string_view const found = _text.substr(0, end);
  ++_read;
  if (found.size() > kMaxTraceLineBytes) TooLong(_read);
  line.assign(found);
  _text = end == std::string_view::npos ? std::string_view() : _text.substr(end + 1);
  return true;
}

bool TraceReader::Next() {
  if (!_lines.Next(_text)) return false;
  ++_number;
  if (_text.find_first_not_of(" \t\r") == std::string::npos) throw TraceInputError(_number, 1, "a blank line");
  _previous = std::move(_line);
  _line = ParseLine(_text, _number);
  TraceValue* const preview = _line.Find("preview");
  if (preview == nullptr || preview->kind != TraceValue::Kind::kObject) return true;
  TraceValue const* const before = _previous.Find("preview");
  for (ElidedList const& names : kElided) {
    TraceValue const* list = before == nullptr ? nullptr : before->Find(names.full);
    if (list != nullptr && list->kind != TraceValue::Kind::kArray) list = nullptr;
    _restored += Restore(*preview, names, list, _number);
    if (_restored > _maxRestored) {
      throw TraceInputError(_number, 1,
                            "the previews restore to more than " + std::to_string(_maxRestored) + " points");
    }
  }
  return true;
}

std::vector<TraceValue> ReadTrace(std::string_view text) {
  TextTraceLines lines(text);
  TraceReader reader(lines);
  std::vector<TraceValue> restored;
  while (reader.Next()) restored.push_back(reader.Line());
  return restored;
}

std::optional<TraceDifference> FirstDifference(TraceLines& first, TraceLines& second, std::size_t* lines,
                                               std::size_t maxRestoredPoints) {
  TraceReader readers[2] = {TraceReader(first, maxRestoredPoints), TraceReader(second, maxRestoredPoints)};
  auto const next = [&readers](std::size_t which) {
    try {
      return readers[which].Next();
    } catch (TraceInputError& error) {
      error.SetTrace(which);
      throw;
    }
  };
  std::optional<TraceDifference> difference;
  bool inFirst = true;
  bool inSecond = true;
  for (std::size_t number = 1; inFirst || inSecond; ++number) {
    inFirst = inFirst && next(0);
    inSecond = inSecond && next(1);
    if (difference || (!inFirst && !inSecond)) continue;
    if (inFirst && inSecond) {
      std::optional<Part> const part = FirstPart(readers[0].Line(), readers[1].Line(), "");
      if (!part) continue;
      difference =
          TraceDifference{number, StepName(readers[0].Line(), number), part->field, std::nullopt, std::nullopt};
      if (part->first != nullptr) difference->first = Shown(*part->first);
      if (part->second != nullptr) difference->second = Shown(*part->second);
      continue;
    }
    difference =
        TraceDifference{number, StepName(readers[inFirst ? 0 : 1].Line(), number), "", std::nullopt, std::nullopt};
    (inFirst ? difference->first : difference->second) = "the step";
  }
  if (!difference && lines != nullptr) *lines = readers[0].Number();
  return difference;
}

std::optional<TraceDifference> FirstDifference(std::string_view first, std::string_view second,
                                               std::size_t maxRestoredPoints) {
  TextTraceLines a(first);
  TextTraceLines b(second);
  return FirstDifference(a, b, nullptr, maxRestoredPoints);
}

std::string DescribeDifference(TraceDifference const& difference, std::string const& firstName,
                               std::string const& secondName) {
  std::string const a = OneLine(firstName);
  std::string const b = OneLine(secondName);
  std::string text = "step " + difference.step;
  if (difference.field.empty()) return text + ": only " + (difference.first ? a : b) + " has it";
  text += ", field " + OneLine(difference.field) + ": ";
  text += difference.first ? *difference.first + " in " + a : "absent in " + a;
  text += ", ";
  text += difference.second ? *difference.second + " in " + b : "absent in " + b;
  return text;
}

}  // namespace replay
