#include "TraceJson.h"

#include <limits>
#include <set>

namespace replay {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Parser {
 public:
  Parser(std::string_view text, std::size_t maxDepth) : _text(text), _maxDepth(maxDepth) {}

  // The outermost value is level 1 and scalars count as levels too: with a limit of 1, {} passes
  // and {"a":1} is refused.
  TraceValue Document() {
    SkipSpace();
    TraceValue value = Value(1);
    SkipSpace();
    if (_at < _text.size()) Fail("text after the value");
    return value;
  }

 private:
  // The cursor counts bytes from 0, so the column is a byte position counted from 1, not a count
  // of characters.
  [[noreturn]] void Fail(std::string const& why) const { throw TraceJsonError(_at + 1, why); }

  bool AtEnd() const { return _at >= _text.size(); }
  // The '\0' given at the end could also be a real byte of the text; where the two must be told
  // apart, the callers ask AtEnd as well.
  char Peek() const { return AtEnd() ? '\0' : _text[_at]; }

  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n')) ++_at;
  }

  void Expect(char c) {
    if (Peek() != c || AtEnd()) Fail(std::string("expected '") + c + "'");
    ++_at;
  }

  void Word(std::string_view word) {
    // Near the end substr gives a shorter piece, so "tru" simply compares unequal. In "truex" the
    // word is taken and the caller refuses the x.
    if (_text.substr(_at, word.size()) != word) Fail("not a JSON value");
    _at += word.size();
  }

  TraceValue Value(std::size_t depth) {
    // This also bounds the recursion of Value, Object and Array, and so the stack a hostile
    // nesting could use.
    if (depth > _maxDepth) Fail("nested deeper than " + std::to_string(_maxDepth) + " levels");
    TraceValue value;
    switch (Peek()) {
      case '{': Object(value, depth); break;
      case '[': Array(value, depth); break;
      case '"':
        value.kind = TraceValue::Kind::String;
        value.text = String();
        break;
      case 't':
        Word("true");
        value.kind = TraceValue::Kind::True;
        break;
      case 'f':
        Word("false");
        value.kind = TraceValue::Kind::False;
        break;
      case 'n': Word("null"); break;
      // Anything that starts no other value lands here, and Number refuses it unless it begins
      // like a number.
      default: value.kind = TraceValue::Kind::Number; value.text = Number();
    }
    return value;
  }

  void Object(TraceValue& value, std::size_t depth) {
    value.kind = TraceValue::Kind::Object;
    Expect('{');
    SkipSpace();
    if (Peek() == '}') {
      ++_at;
      return;
    }
    std::set<std::string> keys;
    for (;;) {
      SkipSpace();
      std::size_t const keyAt = _at;
      if (Peek() != '"') Fail("expected a key");
      std::string key = String();
      if (!keys.insert(key).second) {
        _at = keyAt;
        Fail("the key \"" + key + "\" appears twice");
      }
      SkipSpace();
      Expect(':');
      SkipSpace();
      value.members.emplace_back(std::move(key), Value(depth + 1));
      SkipSpace();
      // A comma leads back to the demand for a key, so {"a":1,} is refused.
      if (Peek() == ',') {
        ++_at;
        continue;
      }
      Expect('}');
      return;
    }
  }

  void Array(TraceValue& value, std::size_t depth) {
    value.kind = TraceValue::Kind::Array;
    Expect('[');
    SkipSpace();
    if (Peek() == ']') {
      ++_at;
      return;
    }
    for (;;) {
      SkipSpace();
      value.items.push_back(Value(depth + 1));
      SkipSpace();
      // After a comma a value must follow: in [1,] the bracket reaches Number, which refuses it.
      if (Peek() == ',') {
        ++_at;
        continue;
      }
      Expect(']');
      return;
    }
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, kept as written.
  std::string Number() {
    std::size_t const start = _at;
    if (Peek() == '-') ++_at;
    // A leading zero stands alone: of 01 only the 0 is taken, and the caller then refuses the 1.
    if (Peek() == '0') {
      ++_at;
    } else if (IsDigit(Peek()) && !AtEnd()) {
      while (!AtEnd() && IsDigit(Peek())) ++_at;
    } else {
      Fail("not a JSON value");
    }
    if (Peek() == '.' && !AtEnd()) {
      ++_at;
      if (AtEnd() || !IsDigit(Peek())) Fail("a number without digits after its point");
      while (!AtEnd() && IsDigit(Peek())) ++_at;
    }
    if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
      ++_at;
      if (!AtEnd() && (Peek() == '+' || Peek() == '-')) ++_at;
      if (AtEnd() || !IsDigit(Peek())) Fail("a number without digits in its exponent");
      while (!AtEnd() && IsDigit(Peek())) ++_at;
    }
    return std::string(_text.substr(start, _at - start));
  }

  // Each digit shifts the code by four bits: 00e9 gives 0, 0, 14 and then 14 * 16 + 9 = 233. Four
  // digits cannot exceed 0xFFFF.
  unsigned Hex4() {
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      char const c = Peek();
      unsigned digit = 0;
      if (AtEnd()) Fail("an escape cut short");
      if (c >= '0' && c <= '9') {
        digit = static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<unsigned>(c - 'A' + 10);
      } else {
        Fail("a \\u escape needs four hex digits");
      }
      code = code * 16 + digit;
      ++_at;
    }
    return code;
  }

  // Writes a code point as UTF-8 in the shortest form. 0xE9 takes two bytes: 0xC0 | 3 = 0xC3 and
  // 0x80 | 0x29 = 0xA9. Surrogates must not come here; Escape has joined or refused them.
  static void Append(std::string& out, unsigned code) {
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

  // Called with the cursor just past the backslash; returns the code point the escape stands for.
  unsigned Escape() {
    char const c = Peek();
    if (AtEnd()) Fail("a string without its end");
    ++_at;
    switch (c) {
      case '"': return '"';
      case '\\': return '\\';
      case '/': return '/';
      case 'b': return '\b';
      case 'f': return '\f';
      case 'n': return '\n';
      case 'r': return '\r';
      case 't': return '\t';
      case 'u': break;
      // Steps back so that the column names the unknown character itself.
      default: --_at; Fail("an unknown escape");
    }
    unsigned code = Hex4();
    if (code >= 0xDC00 && code <= 0xDFFF) Fail("a lone low surrogate");
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (_text.substr(_at, 2) != "\\u") Fail("a lone high surrogate");
      _at += 2;
      unsigned const low = Hex4();
      if (low < 0xDC00 || low > 0xDFFF) Fail("a lone high surrogate");
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    return code;
  }

  // One UTF-8 sequence, checked: no overlong forms, no surrogates, nothing
  // past U+10FFFF.
  void Utf8(std::string& out) {
    // Does not check the end of the text: byte(0) relies on String having checked it, and the
    // later bytes are read only after the length check below.
    auto const byte = [this](std::size_t i) { return static_cast<unsigned char>(_text[_at + i]); };
    unsigned char const lead = byte(0);
    std::size_t length = 0;
    unsigned code = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms, which is
    // why the overlong test below has no case for length 2.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07u;
    } else {
      Fail("not UTF-8");
    }
    if (_at + length > _text.size()) Fail("not UTF-8");
    for (std::size_t i = 1; i < length; ++i) {
      if ((byte(i) & 0xC0) != 0x80) Fail("not UTF-8");
      code = (code << 6) | (byte(i) & 0x3Fu);
    }
    bool const overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) Fail("not UTF-8");
    out.append(_text.substr(_at, length));
    _at += length;
  }

  std::string String() {
    Expect('"');
    std::string out;
    for (;;) {
      if (AtEnd()) Fail("a string without its end");
      auto const c = static_cast<unsigned char>(Peek());
      if (c == '"') {
        ++_at;
        return out;
      }
      // Control characters are accepted only as escapes; a raw tab inside a string is an error.
      if (c < 0x20) Fail("a control character in a string");
      if (c == '\\') {
        ++_at;
        Append(out, Escape());
      } else if (c < 0x80) {
        out += static_cast<char>(c);
        ++_at;
      } else {
        Utf8(out);
      }
    }
  }

  std::string_view _text;
  std::size_t _maxDepth;
  std::size_t _at = 0;
};

void DumpString(std::string const& text, std::string& out) {
  static char const kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters;
    // as unsigned they are copied unchanged.
    auto const byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

void Dump(TraceValue const& value, std::string& out) {
  switch (value.kind) {
    case TraceValue::Kind::Null: out += "null"; return;
    case TraceValue::Kind::False: out += "false"; return;
    case TraceValue::Kind::True: out += "true"; return;
    case TraceValue::Kind::Number: out += value.text; return;
    case TraceValue::Kind::String: DumpString(value.text, out); return;
    case TraceValue::Kind::Array:
      out += '[';
      for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i > 0) out += ',';
        Dump(value.items[i], out);
      }
      out += ']';
      return;
    case TraceValue::Kind::Object:
      out += '{';
      for (std::size_t i = 0; i < value.members.size(); ++i) {
        if (i > 0) out += ',';
        DumpString(value.members[i].first, out);
        out += ':';
        Dump(value.members[i].second, out);
      }
      out += '}';
      return;
  }
}

}  // namespace

// A linear scan that gives the first match. The parser fills members for objects alone, so any
// other value it read finds nothing.
TraceValue const* TraceValue::Find(std::string_view key) const {
  for (auto const& member : members) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

TraceValue* TraceValue::Find(std::string_view key) {
  for (auto& member : members) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

TraceValue ParseTraceJson(std::string_view text, std::size_t maxDepth) { return Parser(text, maxDepth).Document(); }

std::string DumpTraceJson(TraceValue const& value) {
  std::string out;
  Dump(value, out);
  return out;
}

// Accepts plain digits alone: 0 and 12 pass, while 007, -1, 1.0 and 1e2 do not. On false `count`
// is left as it was, so a caller's starting value stands.
bool TraceCount(TraceValue const& value, std::size_t limit, std::size_t& count) {
  if (value.kind != TraceValue::Kind::Number || value.text.empty()) return false;
  if (value.text.size() > 1 && value.text[0] == '0') return false;
  std::size_t total = 0;
  for (char c : value.text) {
    if (!IsDigit(c)) return false;
    auto const digit = static_cast<std::size_t>(c - '0');
    // Tests total * 10 + digit against the maximum without computing it, since the sum itself
    // could wrap. With 64 bits and a total of 1844674407370955161, a next digit of 5 just fits and
    // 6 is refused.
    if (total > (std::numeric_limits<std::size_t>::max() - digit) / 10) return false;
    total = total * 10 + digit;
  }
  // The limit itself is allowed, so a line may keep all the items the list before had.
  if (total > limit) return false;
  count = total;
  return true;
}

}  // namespace replay
