/*
 * Each constructor fills one location string and leaves the other empty, so Describe joins both
 * without testing which applies.
 */
#include "ScenarioError.h"

#include "JsonText.h"

namespace replay {

ScenarioError::ScenarioError(std::string const& pointer, std::string const& message)
    : std::runtime_error(message), _field(pointer.empty() ? "at the top level: " : "at " + OneLine(pointer) + ": ") {}

ScenarioError::ScenarioError(long line, long column, std::string const& message)
    : std::runtime_error(message), _position(":" + std::to_string(line) + ":" + std::to_string(column)) {}

std::string ScenarioError::Describe(std::string const& file) const {
  // what() holds the message as given, so it is escaped only here.
  return kErrorPrefix + OneLine(file) + _position + ": error: " + _field + OneLine(what());
}

}  // namespace replay
