# Writes the example scenarios as one script for the playground page:
#   window.TOLVARIN_EXAMPLES = [{name: "...", text: "..."}, ...];
#   window.TOLVARIN_SCHEMA = "<the schema a saved scenario names>";
#   cmake -DOUTPUT=<examples.js> "-DINPUTS=<a.json;b.json>" -DSCHEMA=<uri> -P EmbedExamples.cmake
set(script "// Generated from examples/*.json; edit those files instead.\n")
string(REPLACE "\"" "\\\"" schema "${SCHEMA}")
string(APPEND script "window.TOLVARIN_SCHEMA = \"${schema}\";\nwindow.TOLVARIN_EXAMPLES = [\n")
list(SORT INPUTS)
foreach(input IN LISTS INPUTS)
  get_filename_component(name ${input} NAME_WE)
  file(READ ${input} text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  # A scenario's text must not close the script element around it.
  string(REPLACE "</" "<\\/" text "${text}")
  string(APPEND script "  {name: \"${name}\", text: \"${text}\"},\n")
endforeach()
string(APPEND script "];\n")
file(WRITE ${OUTPUT}.new "${script}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
