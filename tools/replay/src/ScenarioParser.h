// Reads a scenario from its JSON text. Everything the player relies on is
// checked here: field names and types, number ranges, object ids and the
// order of the script's steps. docs/scenario-format.md describes the format.
#pragma once

#include <cstddef>
#include <string_view>

#include "Scenario.h"

namespace replay {

// Bounds that keep a replay small and quick whatever the input.
inline constexpr std::size_t kMaxScenarioBytes = 16u << 20;
inline constexpr std::size_t kMaxSteps = 1000;
inline constexpr std::size_t kMaxSceneObjects = 1000;
inline constexpr std::size_t kMaxRoutePoints = 1000;
inline constexpr std::size_t kMaxListItems = 100;
inline constexpr std::size_t kMaxIdLength = 100;
inline constexpr std::size_t kMaxTextLength = 2000;

// Throws ScenarioError, which names the place of the first fault.
Scenario ParseScenario(std::string_view text);

}  // namespace replay
