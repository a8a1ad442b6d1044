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

# As literals of at most 16,000 bytes each, cut after a line's end: a
# compiler need not take one longer (clang refuses 64 KiB under -Werror), and
# the page's script is longer.
function(literals text variable)
  set(out "")
  string(LENGTH "${text}" left)
  while(left GREATER 16000)
    string(SUBSTRING "${text}" 0 16000 piece)
    string(FIND "${piece}" "\n" cut REVERSE)
    if(cut LESS 0)
      set(cut 15999)
    endif()
    math(EXPR cut "${cut} + 1")
    string(SUBSTRING "${text}" 0 ${cut} piece)
    string(SUBSTRING "${text}" ${cut} -1 text)
    string(APPEND out "      R\"asset(${piece})asset\",\n")
    string(LENGTH "${text}" left)
  endwhile()
  string(APPEND out "      R\"asset(${text})asset\"")
  set(${variable} "${out}" PARENT_SCOPE)
endfunction()

read_asset("${SENTENCES}" "</script" SENTENCES_TEXT)
read_asset("${SCRIPT}" "</script" SCRIPT_TEXT)
string(PREPEND SCRIPT_TEXT "${SENTENCES_TEXT}")
read_asset("${STYLE}" "</style" STYLE_TEXT)
literals("${SCRIPT_TEXT}" SCRIPT_LITERALS)
literals("${STYLE_TEXT}" STYLE_LITERALS)
file(WRITE "${OUTPUT}.new"
  "// Generated from ${SENTENCES}, ${SCRIPT} and ${STYLE}; edit those files instead.\n"
  "#include \"PageAssets.h\"\n\n"
  "#include <initializer_list>\n"
  "#include <string>\n\n"
  "namespace {\n"
  "std::string Joined(std::initializer_list<std::string_view> parts) {\n"
  "  std::string text;\n"
  "  for (std::string_view part : parts) text += part;\n"
  "  return text;\n"
  "}\n"
  "}  // namespace\n\n"
  "std::string_view replay::PageScript() {\n"
  "  static std::string const text = Joined({\n${SCRIPT_LITERALS}});\n"
  "  return text;\n"
  "}\n\n"
  "std::string_view replay::PageStyle() {\n"
  "  static std::string const text = Joined({\n${STYLE_LITERALS}});\n"
  "  return text;\n"
  "}\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
