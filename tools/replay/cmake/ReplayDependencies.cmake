# The replay tool's header-only dependencies: nlohmann's JSON (the core) and
# CLI11 (the command line), as the targets the package configurations name.
if(EMSCRIPTEN)
  # The WebAssembly build has only the player: the command line and the
  # tests are native. nlohmann's header comes from the build machine, copied
  # apart from the rest of its /usr/include, which must not shadow the
  # WebAssembly C library.
  find_path(TOLVARIN_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/local/include /usr/include
            NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(COPY ${TOLVARIN_NLOHMANN_JSON_INCLUDE}/nlohmann DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/third_party)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_CURRENT_BINARY_DIR}/third_party)
elseif(CMAKE_CROSSCOMPILING)
  # Cross-building (Windows): the header-only libraries of the build machine,
  # reached apart from the rest of its /usr/include.
  include(${PROJECT_SOURCE_DIR}/cmake/TolvarinBuildMachineHeaders.cmake)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  tolvarin_build_machine_headers(nlohmann_json::nlohmann_json nlohmann/json.hpp)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  tolvarin_build_machine_headers(CLI11::CLI11 CLI/CLI.hpp)
else()
  find_package(nlohmann_json 3 REQUIRED)
  find_package(CLI11 REQUIRED)
endif()
