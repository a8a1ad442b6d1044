# Turns the page's script and style into a C++ source that returns their
# text, so that they are edited (and checked) as the files they are and the
# tool still writes one self-contained page.
# The script is the decision records' sentences (decision-sentences.js, which
# the build writes from the agent's table) followed by the page's bundled
# modules (BundleScript.cmake).
#   cmake -DSENTENCES=<decision-sentences.js> -DSCRIPT=<page.bundle.js> -DSTYLE=<page.css> -DOUTPUT=<file.cpp>
#         -P EmbedPageAssets.cmake
function(read_asset path closing variable)
  file(READ "${path}" text)
  string(FIND "${text}" ")asset\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${path} contains the raw string delimiter )asset\"")
  endif()
  # Inside the page, the element's closing tag would end it early.
  string(TOLOWER "${text}" lower)
  string(FIND "${lower}" "${closing}" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${path} contains ${closing}")
  endif()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

read_asset("${SENTENCES}" "</script" SENTENCES_TEXT)
read_asset("${SCRIPT}" "</script" SCRIPT_TEXT)
string(PREPEND SCRIPT_TEXT "${SENTENCES_TEXT}")
read_asset("${STYLE}" "</style" STYLE_TEXT)
file(WRITE "${OUTPUT}.new"
  "// Generated from ${SENTENCES}, ${SCRIPT} and ${STYLE}; edit those files instead.\n"
  "#include \"PageAssets.h\"\n\n"
  "std::string_view replay::PageScript() {\n"
  "  return R\"asset(${SCRIPT_TEXT})asset\";\n"
  "}\n\n"
  "std::string_view replay::PageStyle() {\n"
  "  return R\"asset(${STYLE_TEXT})asset\";\n"
  "}\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
