// Where two traces part: the first step that differs and, in it, the first
// field in the order the first trace writes its fields. Both traces are read
// line by line with their elided preview points restored, so that a trace
// compares equal to the same trace written in full. The golden-trace tests
// and `tolvarin-replay diff` share it.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "JsonText.h"

namespace replay {

// A trace that cannot be read, and where: a line and column counted from 1,
// or 0 for the file as a whole.
class TraceInputError : public std::runtime_error {
 public:
  TraceInputError(std::size_t line, std::size_t column, std::string const& reason);
  // "tolvarin-replay: <file>:7:12: error: <reason>", or without the place.
  std::string Describe(std::string const& file) const;

 private:
  std::size_t _line;
  std::size_t _column;
  std::string _reason;
};

// The lines of a trace.jsonl, restored. An empty text is a trace of no steps;
// a blank line, a line that is not one JSON object or one nested deeper than
// kMaxJsonDepth, and a line that keeps points its previous line has not, are
// refused with TraceInputError.
std::vector<OrderedJson> ReadTrace(std::string_view text);

struct TraceDifference {
  std::size_t line = 0;              // from 1
  std::string step;                  // the step as the first trace names it, "4 (pointer)", else as the second does
  std::string field;                 // a JSON pointer into the line, "" when one trace has no such line at all
  std::optional<std::string> first;  // the value there in each trace, as JSON; none when absent
  std::optional<std::string> second;
};

std::optional<TraceDifference> FirstDifference(std::vector<OrderedJson> const& first,
                                               std::vector<OrderedJson> const& second);

// One line: "step 4 (pointer), field /agent/_CurrentPoint/0: 210.0 in A, 212.0 in B".
std::string DescribeDifference(TraceDifference const& difference, std::string const& firstName,
                               std::string const& secondName);

}  // namespace replay
