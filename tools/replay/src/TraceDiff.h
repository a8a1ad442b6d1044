// Where two traces part: the first step that differs and, in it, the first
// field in the order the first trace writes its fields. Both traces are read
// line by line, each holding only its current line and the one before, with
// their elided preview points restored, so that a trace compares equal to
// the same trace written in full. Values compare exactly: numbers by the
// text they were written with, strings decoded. The golden-trace tests and
// `tolvarin-replay diff` (TraceDiffCommand.h, which reads the files) share it.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "TraceJson.h"

namespace replay {

// A trace that cannot be read, and where: a line and column counted from 1,
// or 0 for the file as a whole.
class TraceInputError : public std::runtime_error {
 public:
  TraceInputError(std::size_t line, std::size_t column, std::string const& reason);
  // "tolvarin-replay: <file>:7:12: error: <reason>", or without the place.
  std::string Describe(std::string const& file) const;
  // Which of two traces compared it is about: 0 or 1.
  std::size_t Trace() const { return _trace; }
  void SetTrace(std::size_t trace) { _trace = trace; }

 private:
  std::size_t _trace = 0;
  std::size_t _line;
  std::size_t _column;
  std::string _reason;
};

// What a trace may hold: a longer line, a larger file, or previews that
// restore to more points in all than these is refused as no trace of the
// tool (whose traces stay far below them).
inline constexpr std::size_t kMaxTraceLineBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxTraceBytes = std::size_t{1} << 30;
// A script of 10,000 steps that each add a point restores to 50,000,000.
inline constexpr std::size_t kMaxRestoredPoints = 50'000'000;

// The lines of one trace, one at a time. Next gives false at the end and
// throws TraceInputError for a line past the bounds or a read that failed.
class TraceLines {
 public:
  virtual ~TraceLines() = default;
  virtual bool Next(std::string& line) = 0;
};

// A trace in memory.
class TextTraceLines : public TraceLines {
 public:
  explicit TextTraceLines(std::string_view text) : _text(text) {}
  bool Next(std::string& line) override;

 private:
  std::string_view _text;
  std::size_t _read = 0;
};

// Reads a trace line by line, each restored from the one before. A blank
// line, a line that is not one strict JSON object (a repeated key, a lone
// surrogate, nesting deeper than kMaxJsonDepth) and a line that keeps points
// its previous line has not are refused with TraceInputError.
class TraceReader {
 public:
  explicit TraceReader(TraceLines& lines, std::size_t maxRestoredPoints = kMaxRestoredPoints)
      : _lines(lines), _maxRestored(maxRestoredPoints) {}
  // False at the end.
  bool Next();
  TraceValue const& Line() const { return _line; }
  std::size_t Number() const { return _number; }

 private:
  TraceLines& _lines;
  TraceValue _line;
  TraceValue _previous;
  std::size_t _number = 0;
  std::size_t _restored = 0;
  std::size_t _maxRestored;
  std::string _text;
};

// Every line of a trace in memory, restored.
std::vector<TraceValue> ReadTrace(std::string_view text);

struct TraceDifference {
  std::size_t line = 0;              // from 1
  std::string step;                  // the step as the first trace names it, "4 (pointer)", else as the second does
  std::string field;                 // a JSON pointer into the line, "" when one trace has no such line at all
  std::optional<std::string> first;  // the value there in each trace, as JSON; none when absent
  std::optional<std::string> second;
};

// Streams both traces; `lines`, when given, is told how many lines both
// held when they are the same. Past a difference both are still read to
// their ends, so that a trace that is no trace is refused all the same. A
// TraceInputError says which trace it is about.
std::optional<TraceDifference> FirstDifference(TraceLines& first, TraceLines& second, std::size_t* lines = nullptr,
                                               std::size_t maxRestoredPoints = kMaxRestoredPoints);
std::optional<TraceDifference> FirstDifference(std::string_view first, std::string_view second,
                                               std::size_t maxRestoredPoints = kMaxRestoredPoints);

// One line: "step 4 (pointer), field /agent/_CurrentPoint/0: 210.0 in A, 212.0 in B".
std::string DescribeDifference(TraceDifference const& difference, std::string const& firstName,
                               std::string const& secondName);

}  // namespace replay
