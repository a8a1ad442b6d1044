// The capture's reader: one line at a time, each parsed by a small JSON
// reader of its own (numbers are kept as their text, so that -0 stays -0 and
// every double reads back bit for bit), then checked against the format.
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "Capture.h"
#include "JsonText.h"
#include "ScenarioError.h"

namespace replay {

CaptureValue CaptureValue::Of(double value) {
  CaptureValue v;
  v.kind = Kind::Number;
  v.number = value;
  return v;
}

CaptureValue CaptureValue::ObjectOf(std::uint32_t id) {
  CaptureValue v;
  v.kind = id == 0 ? Kind::Null : Kind::Object;
  v.object = id;
  return v;
}

bool operator==(CaptureValue const& a, CaptureValue const& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case CaptureValue::Kind::Number: {
      std::uint64_t x = 0;
      std::uint64_t y = 0;
      std::memcpy(&x, &a.number, sizeof x);
      std::memcpy(&y, &b.number, sizeof y);
      return x == y || (std::isnan(a.number) && std::isnan(b.number));
    }
    case CaptureValue::Kind::Object: return a.object == b.object;
    case CaptureValue::Kind::Null: return true;
    case CaptureValue::Kind::Text: return a.text == b.text;
    case CaptureValue::Kind::List: return a.cut == b.cut && a.list == b.list;
  }
  return false;
}

namespace {

void AppendNumber(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "\"NaN\"";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    return;
  }
  char buffer[40];
  if (std::fabs(value) < 1e15 && std::equal_to<double>{}(std::trunc(value), value)) {
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    char const point = *std::localeconv()->decimal_point;
    for (char* c = buffer; *c != '\0'; ++c) {
      if (*c == point) *c = '.';
    }
  }
  out += buffer;
}

void AppendText(std::string& out, std::string const& text) {
  out += '"';
  for (char const c : text) {
    auto const byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(byte));
      out += buffer;
    } else {
      out += c;
    }
  }
  out += '"';
}

void AppendValue(std::string& out, CaptureValue const& value) {
  switch (value.kind) {
    case CaptureValue::Kind::Number: AppendNumber(out, value.number); return;
    case CaptureValue::Kind::Object: out += "{\"object\":" + std::to_string(value.object) + "}"; return;
    case CaptureValue::Kind::Null: out += "null"; return;
    case CaptureValue::Kind::Text: AppendText(out, value.text); return;
    case CaptureValue::Kind::List:
      out += '[';
      for (std::size_t i = 0; i < value.list.size(); ++i) {
        if (i > 0) out += ',';
        AppendValue(out, value.list[i]);
      }
      if (value.cut) out += value.list.empty() ? "\"cut\"" : ",\"cut\"";
      out += ']';
      return;
  }
}

}  // namespace

std::string CaptureValueText(CaptureValue const& value) {
  std::string out;
  AppendValue(out, value);
  return out;
}

std::string CaptureValuesText(std::vector<CaptureValue> const& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    AppendValue(out, values[i]);
  }
  return out + "]";
}

std::string CaptureCallText(CaptureCall const& call, bool answer) {
  std::string text = "{\"service\":\"" + std::string(call.row->name) + "\",\"in\":" + CaptureValuesText(call.in);
  if (answer) {
    text += ",\"out\":" + CaptureValuesText(call.out);
    if (call.raised) {
      text += ",\"raised\":true";
    } else if (call.row->kind == ServiceKind::Status) {
      text += ",\"status\":" + std::to_string(call.status);
    }
  }
  return text + "}";
}

namespace {

constexpr char const* kOperationNames[] = {
#define QOR_CAPTURE_OPERATION(name) #name,
#include "QORCaptureOperations.def"
};

}  // namespace

char const* CaptureOperationName(CaptureOperation operation) {
  return kOperationNames[static_cast<std::size_t>(operation)];
}

namespace {

// Deep enough for every line the format allows (a line, its calls, a call,
// its inputs, a list, an object in it), and no deeper.
constexpr std::size_t kMaxDepth = 8;

// One JSON value of a line; a number keeps its text.
struct Node {
  enum class Type : std::uint8_t { Null, Boolean, Number, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  std::string_view number;  // the token, inside the line
  std::string text;
  std::vector<Node> items;
  std::vector<std::pair<std::string, Node>> members;
  std::size_t column = 0;  // from 1

  Node const* Member(std::string_view key) const {
    for (auto const& member : members) {
      if (member.first == key) return &member.second;
    }
    return nullptr;
  }
};

// A strict JSON reader for one line: RFC 8259 values, UTF-8 checked, no
// duplicate keys, nesting bounded.
class LineParser {
 public:
  LineParser(std::string_view line, std::size_t number) : _line(line), _number(number) {}

  Node Parse() {
    Skip();
    Node root = Value(0);
    Skip();
    if (_at != _line.size()) Fail("text after the line's object");
    return root;
  }

 private:
  [[noreturn]] void Fail(std::string const& message) const {
    throw ScenarioError(static_cast<long>(_number), static_cast<long>(_at + 1), message);
  }

  void Skip() {
    while (_at < _line.size() && (_line[_at] == ' ' || _line[_at] == '\t' || _line[_at] == '\r')) ++_at;
  }

  bool Take(char c) {
    if (_at < _line.size() && _line[_at] == c) {
      ++_at;
      return true;
    }
    return false;
  }

  Node Value(std::size_t depth) {
    if (_at >= _line.size()) Fail("the line ends where a value was expected");
    Node node;
    node.column = _at + 1;
    char const c = _line[_at];
    if (c == '{' || c == '[') {
      if (depth >= kMaxDepth) Fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
      if (c == '{') {
        Members(node, depth);
      } else {
        Items(node, depth);
      }
    } else if (c == '"') {
      node.type = Node::Type::String;
      node.text = String();
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      node.type = Node::Type::Number;
      node.number = NumberToken();
    } else if (Word("true")) {
      node.type = Node::Type::Boolean;
      node.boolean = true;
    } else if (Word("false")) {
      node.type = Node::Type::Boolean;
    } else if (Word("null")) {
      node.type = Node::Type::Null;
    } else {
      Fail("not a JSON value");
    }
    return node;
  }

  bool Word(std::string_view word) {
    if (_line.substr(_at, word.size()) != word) return false;
    _at += word.size();
    return true;
  }

  void Members(Node& node, std::size_t depth) {
    node.type = Node::Type::Object;
    ++_at;
    Skip();
    if (Take('}')) return;
    for (;;) {
      Skip();
      if (_at >= _line.size() || _line[_at] != '"') Fail("a field name was expected");
      std::size_t const keyAt = _at;
      std::string key = String();
      if (node.Member(key) != nullptr) {
        _at = keyAt;
        Fail("duplicate field " + Quote(key));
      }
      Skip();
      if (!Take(':')) Fail("':' was expected");
      Skip();
      Node value = Value(depth + 1);
      node.members.emplace_back(std::move(key), std::move(value));
      Skip();
      if (Take('}')) return;
      if (!Take(',')) Fail("',' or '}' was expected");
    }
  }

  void Items(Node& node, std::size_t depth) {
    node.type = Node::Type::Array;
    ++_at;
    Skip();
    if (Take(']')) return;
    for (;;) {
      Skip();
      // Bounded here, before the items pile up: the largest array the format
      // allows is a list of its bound plus the mark of a cut.
      if (node.items.size() > kMaxCaptureCalls + 1 || node.items.size() > kMaxCaptureListElements + 1) {
        Fail("an array of more than " + std::to_string(kMaxCaptureListElements) + " elements");
      }
      node.items.push_back(Value(depth + 1));
      Skip();
      if (Take(']')) return;
      if (!Take(',')) Fail("',' or ']' was expected");
    }
  }

  std::string_view NumberToken() {
    std::size_t const start = _at;
    Take('-');
    if (Take('0')) {
    } else if (_at < _line.size() && _line[_at] >= '1' && _line[_at] <= '9') {
      Digits();
    } else {
      Fail("a malformed number");
    }
    if (Take('.')) {
      if (!Digits()) Fail("a malformed number");
    }
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (!Digits()) Fail("a malformed number");
    }
    return _line.substr(start, _at - start);
  }

  bool Digits() {
    std::size_t const start = _at;
    while (_at < _line.size() && _line[_at] >= '0' && _line[_at] <= '9') ++_at;
    return _at > start;
  }

  unsigned Hex4() {
    if (_line.size() - _at < 4) Fail("a malformed \\u escape");
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      char const c = _line[_at++];
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        --_at;
        Fail("a malformed \\u escape");
      }
    }
    return value;
  }

  static void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  void Escape(std::string& out) {
    if (_at >= _line.size()) Fail("the line ends inside a text");
    char const c = _line[_at++];
    switch (c) {
      case '"': out += '"'; return;
      case '\\': out += '\\'; return;
      case '/': out += '/'; return;
      case 'b': out += '\b'; return;
      case 'f': out += '\f'; return;
      case 'n': out += '\n'; return;
      case 'r': out += '\r'; return;
      case 't': out += '\t'; return;
      case 'u': break;
      default: --_at; Fail("an unknown escape");
    }
    unsigned code = Hex4();
    if (code >= 0xDC00 && code <= 0xDFFF) Fail("a lone low surrogate");
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (!Word("\\u")) Fail("a lone high surrogate");
      unsigned const low = Hex4();
      if (low < 0xDC00 || low > 0xDFFF) Fail("a lone high surrogate");
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, code);
  }

  // One UTF-8 sequence, checked: no overlong forms, no surrogates.
  void Utf8(std::string& out) {
    auto const lead = static_cast<unsigned char>(_line[_at]);
    std::size_t length = 0;
    unsigned code = 0;
    unsigned minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1Fu;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0Fu;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07u;
      minimum = 0x10000;
    } else {
      Fail("a byte that is not UTF-8");
    }
    if (_line.size() - _at < length) Fail("a byte that is not UTF-8");
    for (std::size_t i = 1; i < length; ++i) {
      auto const next = static_cast<unsigned char>(_line[_at + i]);
      if ((next & 0xC0u) != 0x80u) Fail("a byte that is not UTF-8");
      code = (code << 6) | (next & 0x3Fu);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) Fail("a byte that is not UTF-8");
    out.append(_line.substr(_at, length));
    _at += length;
  }

  std::string String() {
    ++_at;  // the opening quote
    std::string out;
    for (;;) {
      if (_at >= _line.size()) Fail("the line ends inside a text");
      // Texts are short (class names): a long one is refused before it is copied.
      if (out.size() > 4 * kMaxCaptureTextLength) Fail("a text longer than the format allows");
      auto const c = static_cast<unsigned char>(_line[_at]);
      if (c == '"') {
        ++_at;
        return out;
      }
      if (c == '\\') {
        ++_at;
        Escape(out);
      } else if (c < 0x20) {
        Fail("a control character inside a text");
      } else if (c >= 0x80) {
        Utf8(out);
      } else {
        out += static_cast<char>(c);
        ++_at;
      }
    }
  }

  std::string_view _line;
  std::size_t _number;
  std::size_t _at = 0;
};

// The checks of a parsed line against the format.
class LineReader {
 public:
  explicit LineReader(std::size_t number) : _number(number) {}

  [[noreturn]] void Fail(Node const& at, std::string const& message) const {
    throw ScenarioError(static_cast<long>(_number), static_cast<long>(at.column), message);
  }

  Node const& Field(Node const& object, char const* key) const {
    Node const* found = object.Member(key);
    if (found == nullptr) Fail(object, std::string("the field \"") + key + "\" is missing");
    return *found;
  }

  void OnlyFields(Node const& object, std::initializer_list<char const*> keys) const {
    for (auto const& member : object.members) {
      bool known = false;
      for (char const* key : keys) known = known || member.first == key;
      if (!known) Fail(member.second, "an unknown field " + Quote(member.first));
    }
  }

  Node const& Object(Node const& node, char const* what) const {
    if (node.type != Node::Type::Object) Fail(node, std::string(what) + " must be an object");
    return node;
  }

  Node const& Array(Node const& node, char const* what) const {
    if (node.type != Node::Type::Array) Fail(node, std::string(what) + " must be an array");
    return node;
  }

  // A whole number from 0 to `maximum`, written without fraction or exponent.
  std::uint64_t Whole(Node const& node, char const* what, std::uint64_t maximum) const {
    bool const plain = node.type == Node::Type::Number && node.number.find_first_of(".eE-") == std::string_view::npos;
    if (!plain) Fail(node, std::string(what) + " must be a whole number, at least 0");
    if (node.number.size() > 20) Fail(node, std::string(what) + " is too large");
    std::string const digits(node.number);
    errno = 0;
    unsigned long long const value = std::strtoull(digits.c_str(), nullptr, 10);
    if (errno == ERANGE || value > maximum) Fail(node, std::string(what) + " is too large");
    return value;
  }

  void True(Node const& node, char const* what) const {
    if (node.type != Node::Type::Boolean || !node.boolean) Fail(node, std::string(what) + " is only ever true");
  }

  static double Number(std::string_view token) {
    // strtod reads the decimal point of the C library's locale.
    std::string text(token);
    char const point = *std::localeconv()->decimal_point;
    if (point != '.') {
      for (char& c : text) {
        if (c == '.') c = point;
      }
    }
    return std::strtod(text.c_str(), nullptr);  // out of range gives the infinity or 0, as JSON means
  }

  CaptureValue Value(Node const& node, bool inList) const {
    switch (node.type) {
      case Node::Type::Number: return CaptureValue::Of(Number(node.number));
      case Node::Type::Null: return CaptureValue{};
      case Node::Type::Boolean: Fail(node, "a value of a capture is never true or false");
      case Node::Type::String: {
        if (node.text == "NaN") return CaptureValue::Of(std::numeric_limits<double>::quiet_NaN());
        if (node.text == "Infinity") return CaptureValue::Of(std::numeric_limits<double>::infinity());
        if (node.text == "-Infinity") return CaptureValue::Of(-std::numeric_limits<double>::infinity());
        if (node.text.size() > kMaxCaptureTextLength) {
          Fail(node, "a text longer than " + std::to_string(kMaxCaptureTextLength) + " characters");
        }
        CaptureValue text;
        text.kind = CaptureValue::Kind::Text;
        text.text = node.text;
        return text;
      }
      case Node::Type::Object: {
        OnlyFields(node, {"object"});
        std::uint64_t const id = Whole(Field(node, "object"), "an object id", 0xFFFFFFFFull);
        if (id == 0) Fail(node, "an object id starts at 1");
        return CaptureValue::ObjectOf(static_cast<std::uint32_t>(id));
      }
      case Node::Type::Array: break;
    }
    if (inList) Fail(node, "a list inside a list");
    CaptureValue list;
    list.kind = CaptureValue::Kind::List;
    std::size_t count = node.items.size();
    if (count > 0 && node.items.back().type == Node::Type::String && node.items.back().text == "cut") {
      list.cut = true;
      --count;
    }
    if (count > kMaxCaptureListElements) {
      Fail(node, "a list of more than " + std::to_string(kMaxCaptureListElements) + " elements");
    }
    list.list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) list.list.push_back(Value(node.items[i], true));
    return list;
  }

  std::vector<CaptureValue> Values(Node const& node, char const* what) const {
    Array(node, what);
    std::vector<CaptureValue> values;
    values.reserve(node.items.size());
    for (Node const& item : node.items) values.push_back(Value(item, false));
    return values;
  }

  // The values against the kinds of the row's slots.
  void Fit(Node const& at, std::vector<CaptureValue> const& values, std::vector<SlotKind> const& slots,
           std::string_view service, char const* side) const {
    if (values.size() != slots.size()) {
      Fail(at, std::string(service) + " has " + std::to_string(slots.size()) + " " + side + ", not " +
                   std::to_string(values.size()));
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
      CaptureValue::Kind const kind = values[i].kind;
      bool const fits =
          slots[i] == SlotKind::Object ? kind == CaptureValue::Kind::Object || kind == CaptureValue::Kind::Null
          : slots[i] == SlotKind::List ? kind == CaptureValue::Kind::List
                                       : kind != CaptureValue::Kind::List && kind != CaptureValue::Kind::Object;
      if (!fits) {
        char const* const wanted = slots[i] == SlotKind::Object ? "an object or null"
                                   : slots[i] == SlotKind::List ? "a list"
                                                                : "a number or a text";
        Fail(at, std::string(service) + "'s " + side + " value " + std::to_string(i + 1) + " must be " + wanted);
      }
    }
  }

  CaptureCall Call(Node const& node, bool incomplete) const {
    Object(node, "a call");
    OnlyFields(node, {"service", "in", "out", "status", "raised"});
    Node const& service = Field(node, "service");
    if (service.type != Node::Type::String) Fail(service, "a call's service must be a text");
    CaptureCall call;
    call.row = FindHostService(service.text);
    if (call.row == nullptr) Fail(service, "no host service is called " + Quote(service.text));
    Node const& in = Field(node, "in");
    Node const& out = Field(node, "out");
    call.in = Values(in, "a call's \"in\"");
    call.out = Values(out, "a call's \"out\"");
    if (Node const* raised = node.Member("raised")) {
      True(*raised, "\"raised\"");
      call.raised = true;
      if (!call.row->mayRaise) Fail(*raised, std::string(call.row->name) + " never raises the host's error");
      if (node.Member("status") != nullptr) Fail(*node.Member("status"), "a raised call has no status");
      if (!call.out.empty()) Fail(out, "a raised call writes nothing");
    } else if (call.row->kind == ServiceKind::Status) {
      Node const& status = Field(node, "status");
      call.status = Status(status);
    } else if (Node const* status = node.Member("status")) {
      Fail(*status, std::string(call.row->name) + " answers no status");
    }
    // What a recorder left out when it ran out of room is not there to check.
    if (incomplete) return call;
    Fit(in, call.in, call.row->inputs, call.row->name, "inputs");
    if (!call.raised) Fit(out, call.out, call.row->outputs, call.row->name, "outputs");
    return call;
  }

  std::int32_t Status(Node const& node) const {
    bool const plain = node.type == Node::Type::Number && node.number.find_first_of(".eE") == std::string_view::npos;
    if (!plain || node.number.size() > 11) Fail(node, "a status must be a signed 32-bit number");
    long long const value = std::strtoll(std::string(node.number).c_str(), nullptr, 10);
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
      Fail(node, "a status must be a signed 32-bit number");
    }
    return static_cast<std::int32_t>(value);
  }

  CaptureOperation Operation(Node const& node) const {
    if (node.type == Node::Type::String) {
      for (std::size_t i = 0; i < std::size(kOperationNames); ++i) {
        if (node.text == kOperationNames[i]) return static_cast<CaptureOperation>(i);
      }
    }
    Fail(node, "no operation of the agent is called " + (node.type == Node::Type::String ? Quote(node.text) : "so"));
  }

  CaptureEvent Event(Node const& node) const {
    Object(node, "a call line");
    OnlyFields(node, {"event", "agent", "operation", "arguments", "calls", "result", "raised", "incomplete"});
    CaptureEvent event;
    event.line = _number;
    event.number = Whole(Field(node, "event"), "\"event\"", std::numeric_limits<std::uint64_t>::max());
    std::uint64_t const agent = Whole(Field(node, "agent"), "\"agent\"", 0xFFFFFFFFull);
    if (agent == 0) Fail(Field(node, "agent"), "an object id starts at 1");
    event.agent = static_cast<std::uint32_t>(agent);
    event.operation = Operation(Field(node, "operation"));
    if (Node const* incomplete = node.Member("incomplete")) {
      True(*incomplete, "\"incomplete\"");
      event.incomplete = true;
    }
    if (Node const* raised = node.Member("raised")) {
      True(*raised, "\"raised\"");
      event.raised = true;
    }
    event.arguments = Values(Field(node, "arguments"), "\"arguments\"");
    Node const& calls = Array(Field(node, "calls"), "\"calls\"");
    if (calls.items.size() > kMaxCaptureCalls) {
      Fail(calls, "more than " + std::to_string(kMaxCaptureCalls) + " calls in one line");
    }
    event.calls.reserve(calls.items.size());
    for (Node const& call : calls.items) event.calls.push_back(Call(call, event.incomplete));
    event.result = Values(Field(node, "result"), "\"result\"");
    return event;
  }

  Capture Header(Node const& node) const {
    Object(node, "the header");
    Node const* format = node.Member("format");
    if (format == nullptr || format->type != Node::Type::String || format->text != "tolvarin-capture") {
      Fail(node, "not a capture: the header's \"format\" must be \"tolvarin-capture\"");
    }
    OnlyFields(node, {"format", "version", "kept", "recorded"});
    Capture capture;
    Node const& version = Field(node, "version");
    std::uint64_t const number = Whole(version, "\"version\"", 1000000);
    bool known = false;
    for (int const v : kCaptureVersions) known = known || number == static_cast<std::uint64_t>(v);
    if (!known) {
      std::string versions;
      for (int const v : kCaptureVersions) versions += (versions.empty() ? "" : ", ") + std::to_string(v);
      Fail(version,
           "capture version " + std::to_string(number) + " is not one this tool reads (it reads " + versions + ")");
    }
    capture.version = static_cast<int>(number);
    capture.kept = Whole(Field(node, "kept"), "\"kept\"", std::numeric_limits<std::uint64_t>::max());
    capture.recorded = Whole(Field(node, "recorded"), "\"recorded\"", std::numeric_limits<std::uint64_t>::max());
    if (capture.recorded < capture.kept) Fail(Field(node, "recorded"), "\"recorded\" is less than \"kept\"");
    return capture;
  }

 private:
  std::size_t _number;
};

// The lines of `text`, each without its newline; the last may lack one.
template <class Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
  std::size_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t const end = text.find('\n', start);
    std::size_t const stop = end == std::string_view::npos ? text.size() : end;
    ++number;
    if (stop - start > kMaxCaptureLineBytes) {
      throw ScenarioError(static_cast<long>(number), 1,
                          "a line longer than " + std::to_string(kMaxCaptureLineBytes >> 20) + " MiB");
    }
    visit(text.substr(start, stop - start), number);
    start = stop + 1;
  }
}

}  // namespace

bool LooksLikeCapture(std::string_view text) {
  std::string_view const first = text.substr(0, std::min(text.find('\n'), std::size_t{4096}));
  try {
    Node const header = LineParser(first, 1).Parse();
    Node const* format = header.type == Node::Type::Object ? header.Member("format") : nullptr;
    return format != nullptr && format->type == Node::Type::String && format->text == "tolvarin-capture";
  } catch (ScenarioError const&) {
    return false;
  }
}

Capture ParseCapture(std::string_view text) {
  if (text.size() > kMaxCaptureBytes) {
    throw ScenarioError("", "a capture larger than " + std::to_string(kMaxCaptureBytes >> 20) + " MiB");
  }
  if (text.empty()) throw ScenarioError(1, 1, "an empty capture: the header line is missing");
  Capture capture;
  bool header = true;
  ForEachLine(text, [&](std::string_view line, std::size_t number) {
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) {
      throw ScenarioError(static_cast<long>(number), 1, "a blank line");
    }
    Node const node = LineParser(line, number).Parse();
    LineReader const reader(number);
    if (header) {
      capture = reader.Header(node);
      header = false;
      return;
    }
    CaptureEvent event = reader.Event(node);
    // A kept run is the last `kept` of `recorded` calls, with no gaps.
    std::uint64_t const expected = capture.recorded - capture.kept + 1 + capture.events.size();
    if (capture.events.size() >= capture.kept) reader.Fail(node, "more call lines than the header's \"kept\"");
    if (event.number != expected) {
      reader.Fail(*node.Member("event"),
                  "event " + std::to_string(event.number) + " where event " + std::to_string(expected) + " comes next");
    }
    capture.events.push_back(std::move(event));
  });
  if (capture.events.size() != capture.kept) {
    throw ScenarioError("", "the header's \"kept\" says " + std::to_string(capture.kept) + " call lines; there are " +
                                std::to_string(capture.events.size()));
  }
  return capture;
}

}  // namespace replay
