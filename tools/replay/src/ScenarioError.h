// What is wrong with a scenario, and where: a line and column of the text for
// a JSON syntax error, a field path (a JSON pointer such as /script/3/x) for
// everything found after parsing.
#pragma once

#include <stdexcept>
#include <string>

namespace replay {

// Every line the tool writes about a failure starts with its name.
inline constexpr char kErrorPrefix[] = "tolvarin-replay: ";

class ScenarioError : public std::runtime_error {
 public:
  // At a field: `pointer` is a JSON pointer, "" for the whole document.
  ScenarioError(std::string const& pointer, std::string const& message);
  // At a place in the text, counted from 1.
  ScenarioError(long line, long column, std::string const& message);

  // The one line reported for `file`, without its newline:
  // "tolvarin-replay: <file>:3:14: error: <message>" for a place in the text,
  // "tolvarin-replay: <file>: error: at /script/3/x: <message>" for a field.
  // The file name and the pointer, which come from outside, are escaped so
  // that the line stays one line.
  std::string Describe(std::string const& file) const;

 private:
  std::string _position;  // ":3:14", or empty
  std::string _field;     // "at /script/3/x: ", or empty
};

}  // namespace replay
