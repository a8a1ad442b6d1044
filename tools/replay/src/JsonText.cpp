#include "JsonText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "ScenarioError.h"

namespace replay {
namespace {

// Builds the document from SAX events, so that a syntax error comes with its
// offset in the text, duplicate keys are caught and nesting is bounded. The
// open containers are kept on a stack: nothing recurses on the input.
// The check follows nlohmann's noexcept null constructor into a throw that is
// reached only for an invalid type tag (nlohmann marks that constructor so).
// NOLINTNEXTLINE(bugprone-exception-escape)
class StrictBuilder {
 public:
  // As the class's (above).
  // NOLINTNEXTLINE(bugprone-exception-escape)
  StrictBuilder() = default;
  // NOLINTNEXTLINE(bugprone-exception-escape)
  StrictBuilder(std::string const& key, ItemTaker const& take) : _takenKey(&key), _take(&take) {}

  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() { return Put(nullptr); }
  bool boolean(bool value) { return Put(value); }
  bool number_integer(Json::number_integer_t value) { return Put(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return Put(value); }
  bool number_float(Json::number_float_t value, string_t const& /*text*/) { return Put(value); }
  bool string(string_t& value) { return Put(std::move(value)); }
  bool binary(binary_t& /*value*/) { return Put(nullptr); }  // JSON text has no binary values

  bool start_object(std::size_t /*elements*/) { return Open(Json::object()); }
  bool start_array(std::size_t /*elements*/) { return Open(Json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(string_t& name) {
    Json& object = *_open.back();
    if (object.contains(name)) {
      _error = ScenarioError(PointerTo(name), "duplicate field " + Quote(name));
      return false;
    }
    _key = std::move(name);
    return true;
  }

  bool parse_error(std::size_t offset, std::string const& /*token*/, nlohmann::detail::exception const& error) {
    _errorOffset = offset;
    _errorText = error.what();
    return false;
  }

  Json TakeRoot() { return std::move(_root); }
  std::optional<ScenarioError> const& StructureError() const noexcept { return _error; }
  std::size_t ErrorOffset() const noexcept { return _errorOffset; }
  std::string const& ErrorText() const noexcept { return _errorText; }

 private:
  template <class V>
  bool Put(V&& value) {
    Json* const placed = Place(Json(std::forward<V>(value)));
    if (InTakenList()) Hand(*placed);
    return true;
  }

  // Whether the innermost open container is the root's list that `take` is
  // handed the items of.
  bool InTakenList() const {
    return _take != nullptr && _open.size() == 2 && _root.is_object() && _open.back()->is_array() &&
           _tokens.back() == *_takenKey;
  }

  void Hand(Json& item) {
    (*_take)(item, _taken++);
    item = nullptr;
  }

  Json* Place(Json value) {
    if (_open.empty()) {
      _root = std::move(value);
      return &_root;
    }
    Json& parent = *_open.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    Json& slot = parent[_key];
    slot = std::move(value);
    return &slot;
  }

  bool Open(Json container) {
    if (_open.size() >= kMaxJsonDepth) {
      _error = ScenarioError(PointerTo(""), "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
      return false;
    }
    std::string token = _open.empty() ? std::string() : ChildToken();
    Json* placed = Place(std::move(container));
    _open.push_back(placed);
    _tokens.push_back(std::move(token));
    return true;
  }

  bool Close() {
    _open.pop_back();
    _tokens.pop_back();
    if (InTakenList()) Hand(_open.back()->back());
    return true;
  }

  // The token naming the child about to be placed in the innermost container.
  std::string ChildToken() const {
    Json const& parent = *_open.back();
    if (parent.is_array()) return std::to_string(parent.size());
    return _key;
  }

  // A JSON pointer to `leaf` inside the innermost open container ("" for the
  // container itself).
  std::string PointerTo(std::string const& leaf) const {
    std::string pointer;
    for (std::size_t i = 1; i < _tokens.size(); ++i) pointer += "/" + PointerToken(_tokens[i]);
    if (!_open.empty()) pointer += "/" + PointerToken(leaf.empty() ? ChildToken() : leaf);
    return pointer;
  }

  std::string const* _takenKey = nullptr;
  ItemTaker const* _take = nullptr;
  std::size_t _taken = 0;
  Json _root;
  std::vector<Json*> _open;
  std::vector<std::string> _tokens;
  std::string _key;
  std::optional<ScenarioError> _error;
  std::size_t _errorOffset = 0;
  std::string _errorText;
};

// nlohmann's messages start with "[json.exception.x.n] " and, for syntax
// errors, "parse error at line l, column c: "; the place is reported apart.
std::string SyntaxMessage(std::string text) {
  std::size_t const bracket = text.find("] ");
  if (bracket != std::string::npos) text.erase(0, bracket + 2);
  if (text.rfind("parse error", 0) == 0) {
    std::size_t const colon = text.find(": ");
    if (colon != std::string::npos) text.erase(0, colon + 2);
  }
  for (char& c : text) {
    auto const byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f) c = '?';
  }
  return "invalid JSON: " + text;
}

// Syntax errors name their place as "at line l, column c"; the other errors
// (a number too large) only give the offset after the token.
bool PositionInMessage(std::string const& text, long& line, long& column) {
  std::size_t const at = text.find("at line ");
  if (at == std::string::npos) return false;
  char* end = nullptr;
  line = std::strtol(text.c_str() + at + 8, &end, 10);
  if (std::strncmp(end, ", column ", 9) != 0) return false;
  column = std::strtol(end + 9, nullptr, 10);
  return true;
}

void PositionOfOffset(std::string_view text, std::size_t offset, long& line, long& column) {
  std::size_t const stop = std::min(offset, text.size());
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i + 1 < stop; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  column = static_cast<long>(stop - lineStart);
}

Json Parse(std::string_view text, StrictBuilder& builder) {
  bool const ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true);
  if (ok) return builder.TakeRoot();
  if (builder.StructureError()) throw ScenarioError(*builder.StructureError());
  long line = 1;
  long column = 1;
  if (!PositionInMessage(builder.ErrorText(), line, column))
    PositionOfOffset(text, builder.ErrorOffset(), line, column);
  throw ScenarioError(line, column, SyntaxMessage(builder.ErrorText()));
}

}  // namespace

Json ParseJsonStrict(std::string_view text) {
  StrictBuilder builder;
  return Parse(text, builder);
}

Json ParseJsonStrict(std::string_view text, std::string const& key, ItemTaker const& take) {
  StrictBuilder builder(key, take);
  return Parse(text, builder);
}

char const* NonFiniteName(double value) {
  if (std::isnan(value)) return "NaN";
  return value > 0.0 ? "Infinity" : "-Infinity";
}

OrderedJson Number(double value) {
  if (std::isfinite(value)) return OrderedJson(value);
  return OrderedJson(NonFiniteName(value));
}

std::string DumpLine(OrderedJson const& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string DumpForScript(OrderedJson const& value) {
  std::string const text = DumpLine(value);
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<': escaped += "\\u003c"; break;
      case '>': escaped += "\\u003e"; break;
      case '&': escaped += "\\u0026"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// JSON escapes the C0 controls itself; OneLine adds DEL, the C1 controls and
// the separators, in the \uNNNN form that JSON reads too.
std::string Quote(std::string_view text) { return OneLine(DumpLine(OrderedJson(std::string(text)))); }

namespace {

// The length of the UTF-8 sequence that starts `text` at `at`, 0 when none
// does (a stray continuation byte, an overlong form, a surrogate, a code
// point past U+10FFFF or a cut sequence); its code point in `codePoint`.
std::size_t Utf8Sequence(std::string_view text, std::size_t at, std::uint32_t& codePoint) {
  auto const byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  unsigned char const lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char const next = byte(i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
    codePoint = (codePoint << 6) | (next & 0x3Fu);
  }
  return length;
}

void AppendHex(std::string& out, char const* prefix, std::uint32_t value, int digits) {
  static char const kDigits[] = "0123456789abcdef";
  out += prefix;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xFu];
}

}  // namespace

std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t codePoint = 0;
    std::size_t const length = Utf8Sequence(text, at, codePoint);
    if (length == 0) {
      AppendHex(out, "\\x", static_cast<unsigned char>(text[at]), 2);
      ++at;
      continue;
    }
    if (codePoint == '\n') {
      out += "\\n";
    } else if (codePoint == '\r') {
      out += "\\r";
    } else if (codePoint == '\t') {
      out += "\\t";
    } else if (codePoint < 0x20) {
      AppendHex(out, "\\x", codePoint, 2);
    } else if ((codePoint >= 0x7F && codePoint <= 0x9F) || codePoint == 0x2028 || codePoint == 0x2029) {
      AppendHex(out, "\\u", codePoint, 4);
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

std::string PointerToken(std::string_view key) {
  std::string escaped;
  for (char c : key) {
    if (c == '~') {
      escaped += "~0";
    } else if (c == '/') {
      escaped += "~1";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace replay
