/// \file
/// QORString and QORUnicodeString: the host's text values.
///
/// QORString holds 8-bit text; QORUnicodeString holds Unicode text encoded as
/// UTF-8. Both copy their text; Compare returns 0 when the texts are equal.
///
/// Threading: plain values, one thread at a time, like any standard string.
#pragma once

#include <string>

#include "QORHostExport.h"

/// The host's 8-bit text; empty by default.
class QOR_HOST_API QORString {
 public:
  QORString() = default;
  /// A copy of `text`; a null text is an empty one.
  QORString(char const* text) : _text(text != nullptr ? text : "") {}  // NOLINT(google-explicit-constructor)
  /// Takes `text` over.
  explicit QORString(std::string text) : _text(std::move(text)) {}

  /// The text, null-terminated; valid while the string lives unchanged.
  char const* CastToCharPtr() const noexcept { return _text.c_str(); }
  /// The same as CastToCharPtr.
  operator char const*() const noexcept { return _text.c_str(); }  // NOLINT(google-explicit-constructor)
  /// The length in characters (bytes).
  int GetLengthInChar() const noexcept { return static_cast<int>(_text.size()); }
  /// 0 when equal, negative when this text sorts first, positive otherwise.
  int Compare(char const* text) const noexcept { return _text.compare(text != nullptr ? text : ""); }
  /// As Compare(char const*), with another string.
  int Compare(QORString const& other) const noexcept { return _text.compare(other._text); }
  /// The text as a standard string.
  std::string const& Str() const noexcept { return _text; }

  friend bool operator==(QORString const& a, QORString const& b) noexcept { return a._text == b._text; }
  friend bool operator!=(QORString const& a, QORString const& b) noexcept { return a._text != b._text; }

 private:
  std::string _text;
};

/// The host's Unicode text, held as UTF-8; empty by default.
class QOR_HOST_API QORUnicodeString {
 public:
  QORUnicodeString() = default;
  /// A copy of the UTF-8 text `utf8`; a null text is an empty one.
  explicit QORUnicodeString(char const* utf8) : _utf8(utf8 != nullptr ? utf8 : "") {}
  /// Takes the UTF-8 text `utf8` over.
  explicit QORUnicodeString(std::string utf8) : _utf8(std::move(utf8)) {}
  /// The text of `text`, taken as UTF-8.
  explicit QORUnicodeString(QORString const& text) : _utf8(text.Str()) {}

  /// The text as UTF-8.
  std::string const& ConvertToUTF8() const noexcept { return _utf8; }
  /// The length in bytes of the UTF-8 text.
  int GetLengthInByte() const noexcept { return static_cast<int>(_utf8.size()); }
  /// 0 when equal, negative when this text sorts first (by bytes), positive otherwise.
  int Compare(QORUnicodeString const& other) const noexcept { return _utf8.compare(other._utf8); }

  friend bool operator==(QORUnicodeString const& a, QORUnicodeString const& b) noexcept { return a._utf8 == b._utf8; }
  friend bool operator!=(QORUnicodeString const& a, QORUnicodeString const& b) noexcept { return a._utf8 != b._utf8; }

 private:
  std::string _utf8;
};
