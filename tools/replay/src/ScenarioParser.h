// Reads a scenario from its JSON text. Everything the player relies on is
// checked here: field names and types, number ranges, object ids and the
// order of the script's steps. docs/scenario-format.md describes the format.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "Scenario.h"

namespace replay {

// Bounds that keep a replay small and quick whatever the input.
inline constexpr std::size_t kMaxScenarioBytes = 16u << 20;
// A live gesture in the playground is a script too: its bound is what a saved
// file may hold (a pointer step is about 90 bytes of the 16 MiB).
inline constexpr std::size_t kMaxSteps = 100000;
inline constexpr std::size_t kMaxSceneObjects = 1000;
inline constexpr std::size_t kMaxRoutePoints = 1000;
inline constexpr std::size_t kMaxListItems = 100;
inline constexpr std::size_t kMaxIdLength = 100;
inline constexpr std::size_t kMaxTextLength = 2000;

// Throws ScenarioError, which names the place of the first fault.
Scenario ParseScenario(std::string_view text);

// A script read one step at a time, as a live session receives it: each step
// gets the checks it would get inside the whole scenario's script (fields,
// object ids of the scene, the agent's lifetime, the step limit).
class ScriptReader {
 public:
  // Reads the scenario as ParseScenario does; its script is the first steps.
  explicit ScriptReader(std::string_view text);
  ScriptReader(ScriptReader const&) = delete;
  ScriptReader& operator=(ScriptReader const&) = delete;
  ~ScriptReader();

  Scenario const& Base() const noexcept;
  std::size_t Steps() const noexcept;  // read so far, the first ones included
  bool AgentAlive() const noexcept;    // after the steps read so far

  // One step's JSON text, the next of the script. Throws ScenarioError
  // (placed at /script/<its index>) and then reads on as if it never came.
  Step Read(std::string_view text);

 private:
  struct State;
  std::unique_ptr<State> _state;
};

}  // namespace replay
