// QORString and QORUnicodeString: the host's text values.
//
// QORString holds 8-bit text; QORUnicodeString holds Unicode text encoded as
// UTF-8. Both copy their text; Compare returns 0 when the texts are equal.
#pragma once

#include <string>

class QORString {
 public:
  QORString() = default;
  QORString(char const* text) : _text(text != nullptr ? text : "") {}  // NOLINT(google-explicit-constructor)
  explicit QORString(std::string text) : _text(std::move(text)) {}

  char const* CastToCharPtr() const noexcept { return _text.c_str(); }
  operator char const*() const noexcept { return _text.c_str(); }  // NOLINT(google-explicit-constructor)
  int GetLengthInChar() const noexcept { return static_cast<int>(_text.size()); }
  // 0 when equal, negative when this text sorts first, positive otherwise.
  int Compare(char const* text) const noexcept { return _text.compare(text != nullptr ? text : ""); }
  int Compare(QORString const& other) const noexcept { return _text.compare(other._text); }
  std::string const& Str() const noexcept { return _text; }

  friend bool operator==(QORString const& a, QORString const& b) noexcept { return a._text == b._text; }
  friend bool operator!=(QORString const& a, QORString const& b) noexcept { return a._text != b._text; }

 private:
  std::string _text;
};

class QORUnicodeString {
 public:
  QORUnicodeString() = default;
  explicit QORUnicodeString(char const* utf8) : _utf8(utf8 != nullptr ? utf8 : "") {}
  explicit QORUnicodeString(std::string utf8) : _utf8(std::move(utf8)) {}
  explicit QORUnicodeString(QORString const& text) : _utf8(text.Str()) {}

  std::string const& ConvertToUTF8() const noexcept { return _utf8; }
  int GetLengthInByte() const noexcept { return static_cast<int>(_utf8.size()); }
  int Compare(QORUnicodeString const& other) const noexcept { return _utf8.compare(other._utf8); }

  friend bool operator==(QORUnicodeString const& a, QORUnicodeString const& b) noexcept {
    return a._utf8 == b._utf8;
  }
  friend bool operator!=(QORUnicodeString const& a, QORUnicodeString const& b) noexcept {
    return a._utf8 != b._utf8;
  }

 private:
  std::string _utf8;
};
