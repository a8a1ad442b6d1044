// One trace line as JSON, read exactly: numbers keep the text they were
// written with (so that -0.0 and 0, or two integers past 2^53, stay apart),
// strings are decoded, members keep their order, and a line that repeats a
// key is refused, as is anything that is not strict JSON.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace replay {

struct TraceValue {
  enum class Kind { Null, False, True, Number, String, Array, Object };
  Kind kind = Kind::Null;
  std::string text;                                         // a number's text, or a string decoded
  std::vector<TraceValue> items;                            // an array's
  std::vector<std::pair<std::string, TraceValue>> members;  // an object's, in order, each key once

  TraceValue const* Find(std::string_view key) const;
  TraceValue* Find(std::string_view key);
};

// A line that is not one JSON value: the column (from 1, in bytes) and why.
class TraceJsonError : public std::runtime_error {
 public:
  TraceJsonError(std::size_t column, std::string const& reason) : std::runtime_error(reason), _column(column) {}
  std::size_t Column() const { return _column; }

 private:
  std::size_t _column;
};

// Parses one line; nesting deeper than `maxDepth` is refused.
TraceValue ParseTraceJson(std::string_view text, std::size_t maxDepth);

// Compact JSON text of the value, numbers as they were written.
std::string DumpTraceJson(TraceValue const& value);

// An unsigned integer written as one (digits only, no sign, fraction or
// exponent), that fits `limit`; false otherwise.
bool TraceCount(TraceValue const& value, std::size_t limit, std::size_t& count);

}  // namespace replay
