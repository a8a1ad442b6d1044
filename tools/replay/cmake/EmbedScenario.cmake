# Turns a scenario file into a C++ source that returns its text, so that the
# built-in demo and examples/demo.json are one and the same.
#   cmake -DINPUT=<scenario.json> -DOUTPUT=<file.cpp> -P EmbedScenario.cmake
file(READ "${INPUT}" SCENARIO_TEXT)
string(FIND "${SCENARIO_TEXT}" ")scenario\"" CLASH)
if(NOT CLASH EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw string delimiter )scenario\"")
endif()
file(WRITE "${OUTPUT}.new"
  "// Generated from ${INPUT}; edit that file instead.\n"
  "#include \"Replay.h\"\n\n"
  "std::string_view replay::DemoScenarioText() {\n"
  "  return R\"scenario(${SCENARIO_TEXT})scenario\";\n"
  "}\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
