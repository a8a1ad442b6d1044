#include "TraceDiff.h"

#include <algorithm>

#include "ScenarioError.h"
#include "TraceText.h"

namespace replay {
namespace {

constexpr std::size_t kShownValueLength = 120;

std::string Shown(OrderedJson const& value) {
  std::string text = DumpLine(value);
  if (text.size() > kShownValueLength) text = text.substr(0, kShownValueLength - 3) + "...";
  return text;
}

// Nesting is bounded while parsing; so the comparison below may recurse.
OrderedJson ParseLine(std::string_view text, std::size_t number) {
  auto const bounded = [number](int depth, OrderedJson::parse_event_t /*event*/, OrderedJson& /*parsed*/) {
    if (static_cast<std::size_t>(depth) > kMaxJsonDepth) {
      throw TraceInputError(number, 1, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
    return true;
  };
  OrderedJson line;
  try {
    line = OrderedJson::parse(text.begin(), text.end(), bounded);
  } catch (OrderedJson::parse_error const& error) {
    // nlohmann's text: "[json.exception...] parse error at line 1, column 2: <reason>".
    std::string reason = error.what();
    std::size_t const column = reason.find("column ");
    std::size_t const colon = column == std::string::npos ? column : reason.find(": ", column);
    if (colon != std::string::npos) reason = reason.substr(colon + 2);
    throw TraceInputError(number, std::max<std::size_t>(error.byte, 1), "not JSON: " + reason);
  }
  if (!line.is_object()) throw TraceInputError(number, 1, "a trace line is one JSON object");
  return line;
}

std::string StepName(OrderedJson const& line, std::size_t number) {
  std::string name = std::to_string(number);
  auto const step = line.find("step");
  if (step != line.end() && step->is_number_unsigned()) name = std::to_string(step->get<std::size_t>());
  auto const op = line.find("op");
  if (op != line.end() && op->is_string()) name += " (" + OneLine(op->get<std::string>()) + ")";
  return name;
}

struct Part {
  std::string field;
  OrderedJson const* first = nullptr;  // null: absent
  OrderedJson const* second = nullptr;
};

std::optional<Part> FirstPart(OrderedJson const& a, OrderedJson const& b, std::string const& at) {
  if (a.is_object() && b.is_object()) {
    for (auto const& [key, value] : a.items()) {
      auto const other = b.find(key);
      std::string const field = at + "/" + PointerToken(key);
      if (other == b.end()) return Part{field, &value, nullptr};
      if (auto part = FirstPart(value, *other, field)) return part;
    }
    for (auto const& [key, value] : b.items()) {
      if (!a.contains(key)) return Part{at + "/" + PointerToken(key), nullptr, &value};
    }
    return std::nullopt;
  }
  if (a.is_array() && b.is_array()) {
    std::size_t const common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
      if (auto part = FirstPart(a[i], b[i], at + "/" + std::to_string(i))) return part;
    }
    if (a.size() == b.size()) return std::nullopt;
    std::string const field = at + "/" + std::to_string(common);
    return a.size() > b.size() ? Part{field, &a[common], nullptr} : Part{field, nullptr, &b[common]};
  }
  if (a == b) return std::nullopt;
  return Part{at, &a, &b};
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

std::vector<OrderedJson> ReadTrace(std::string_view text) {
  std::vector<OrderedJson> lines;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    std::size_t const end = text.find('\n');
    std::string_view const line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) {
      throw TraceInputError(number, 1, "a blank line");
    }
    lines.push_back(ParseLine(line, number));
    try {
      RestoreLine(lines.size() > 1 ? &lines[lines.size() - 2] : nullptr, lines.back());
    } catch (TraceFormatError const& error) {
      throw TraceInputError(number, 1, error.what());
    }
  }
  return lines;
}

std::optional<TraceDifference> FirstDifference(std::vector<OrderedJson> const& first,
                                               std::vector<OrderedJson> const& second) {
  std::size_t const common = std::min(first.size(), second.size());
  for (std::size_t i = 0; i < common; ++i) {
    std::optional<Part> const part = FirstPart(first[i], second[i], "");
    if (!part) continue;
    TraceDifference difference{i + 1, StepName(first[i], i + 1), part->field, std::nullopt, std::nullopt};
    if (part->first != nullptr) difference.first = Shown(*part->first);
    if (part->second != nullptr) difference.second = Shown(*part->second);
    return difference;
  }
  if (first.size() == second.size()) return std::nullopt;
  bool const firstLonger = first.size() > second.size();
  OrderedJson const& extra = firstLonger ? first[common] : second[common];
  TraceDifference difference{common + 1, StepName(extra, common + 1), "", std::nullopt, std::nullopt};
  (firstLonger ? difference.first : difference.second) = "the step";
  return difference;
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
