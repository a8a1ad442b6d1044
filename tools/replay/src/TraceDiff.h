// Where two traces part: the first step that differs and, in it, the first
// field in the order the first trace writes its fields. Both traces are read
// line by line, each holding only its current line and the preview lists its
// lines left, and compared as written: a list two lines write alike (the
// same kept run, TraceText.h) is the same list when what they write around
// it is the same, so nothing is restored and the time is linear in the
// lines. Only where they write a list differently (one whole, one against
// the line before, or other kept runs) are the two lists compared whole, so
// that a trace compares equal to the same trace written in full. Values
// compare exactly: numbers by the text they were written with, strings
// decoded. The golden-trace tests and `tolvarin-replay diff`
// (TraceDiffCommand.h, which reads the files) share it.
#pragma once

#include <cstddef>
#include <deque>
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

// What a trace may hold: a longer line, a larger file, or previews that hold
// more points in all (points and orthogonal-mode path together) than these
// is refused as no trace of the tool (whose traces stay far below them: a
// script of 100,000 steps that each add a point holds about 400,000).
inline constexpr std::size_t kMaxTraceLineBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxTraceBytes = std::size_t{1} << 30;
inline constexpr std::size_t kMaxHeldPoints = 4'000'000;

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

// Reads a trace line by line, as written, and keeps the preview lists its
// lines leave (what a line's kept runs refer to). A blank line, a line that
// is not one strict JSON object (a repeated key, a lone surrogate, nesting
// deeper than kMaxJsonDepth), a line that keeps items its previous line's
// list has not, and lists past `maxHeldPoints` are refused with
// TraceInputError.
class TraceReader {
 public:
  explicit TraceReader(TraceLines& lines, std::size_t maxHeldPoints = kMaxHeldPoints)
      : _lines(lines), _maxHeld(maxHeldPoints) {}
  // False at the end.
  bool Next();
  // The line as written.
  TraceValue const& Line() const { return _line; }
  std::size_t Number() const { return _number; }
  // The line with its preview's lists whole, in the place of their parts.
  TraceValue Restored() const;
  // Whether the line writes preview list `list` (0 the points, 1 the
  // orthogonal-mode path) as `other` does: the same parts, the same runs.
  bool WritesListAs(TraceReader const& other, std::size_t list) const;

 private:
  void Hold(TraceValue const& preview, std::size_t list);

  TraceLines& _lines;
  TraceValue _line;
  std::size_t _number = 0;
  // Each list's items as JSON text, after the current line.
  std::deque<std::string> _held[2];
  std::size_t _maxHeld;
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
                                               std::size_t maxHeldPoints = kMaxHeldPoints);
std::optional<TraceDifference> FirstDifference(std::string_view first, std::string_view second,
                                               std::size_t maxHeldPoints = kMaxHeldPoints);

// One line: "step 4 (pointer), field /agent/_CurrentPoint/0: 210.0 in A, 212.0 in B".
std::string DescribeDifference(TraceDifference const& difference, std::string const& firstName,
                               std::string const& secondName);

}  // namespace replay
