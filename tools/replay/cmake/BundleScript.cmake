# Bundles a page's script: an ES module and the modules it imports, into one
# classic script that a single self-contained page carries inline (a file://
# page cannot load modules). Each module becomes a function scope that
# returns what it exports, in the order of the imports, each module once.
#
#   cmake -DENTRY=<module.js> -DOUTPUT=<bundle.js> [-DPRELUDE=<script.js>] [-DROOT=<dir>] -P BundleScript.cmake
#
# PRELUDE, a classic script, comes first as it is (the decision records'
# sentences, which the build writes); ROOT is what the modules are named
# from in the bundle's comments.
#
# The modules keep to one plain form, which the bundle checks: imports only as
#   import { a, b } from './name.js';
# on one line, exports only as `export function name`, `export const name`,
# `export let name` or `export class name` at the start of a line.
cmake_minimum_required(VERSION 3.20)

# CMake lists split at ';' and treat brackets specially: both are kept out of
# the way while the text is taken apart line by line.
string(ASCII 1 SEMICOLON)
string(ASCII 2 OPEN_BRACKET)
string(ASCII 3 CLOSE_BRACKET)

function(encode text variable)
  string(REPLACE ";" "${SEMICOLON}" text "${text}")
  string(REPLACE "[" "${OPEN_BRACKET}" text "${text}")
  string(REPLACE "]" "${CLOSE_BRACKET}" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(decode text variable)
  string(REPLACE "${SEMICOLON}" ";" text "${text}")
  string(REPLACE "${OPEN_BRACKET}" "[" text "${text}")
  string(REPLACE "${CLOSE_BRACKET}" "]" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(module_name path variable)
  get_filename_component(stem "${path}" NAME_WE)
  string(MAKE_C_IDENTIFIER "${stem}" stem)
  set(${variable} "module_${stem}" PARENT_SCOPE)
endfunction()

set_property(GLOBAL PROPERTY BUNDLE_TEXT "")
set_property(GLOBAL PROPERTY BUNDLE_DONE "")
set_property(GLOBAL PROPERTY BUNDLE_NAMES "")

function(bundle path is_entry)
  get_property(done GLOBAL PROPERTY BUNDLE_DONE)
  if("${path}" IN_LIST done)
    return()
  endif()
  get_property(visiting GLOBAL PROPERTY BUNDLE_VISITING_${path})
  if(visiting)
    message(FATAL_ERROR "${path}: the modules import each other in a circle")
  endif()
  set_property(GLOBAL PROPERTY BUNDLE_VISITING_${path} TRUE)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${path}: no such module")
  endif()
  module_name("${path}" name)
  get_property(names GLOBAL PROPERTY BUNDLE_NAMES)
  if("${name}" IN_LIST names)
    message(FATAL_ERROR "${path}: another module of the bundle has the same name")
  endif()
  get_filename_component(directory "${path}" DIRECTORY)
  file(READ "${path}" text)
  encode("${text}" text)
  string(REPLACE "\n" ";" lines "${text}")
  set(body "")
  set(exports "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^import \\{([A-Za-z0-9_$, ]+)\\} from '([^']+)'${SEMICOLON}$")
      set(imported "${CMAKE_MATCH_1}")
      get_filename_component(dependency "${CMAKE_MATCH_2}" ABSOLUTE BASE_DIR "${directory}")
      bundle("${dependency}" FALSE)
      module_name("${dependency}" dependency_name)
      string(APPEND body "const {${imported}} = ${dependency_name}${SEMICOLON}\n")
    elseif(line MATCHES "^(import|export)[ {]" AND NOT line MATCHES "^export (function|const|let|class) ")
      message(FATAL_ERROR "${path}:${number}: an import or export of a form the bundle does not take")
    elseif(line MATCHES "^export (function|const|let|class) ([A-Za-z_$][A-Za-z0-9_$]*)")
      list(APPEND exports "${CMAKE_MATCH_2}")
      string(REGEX REPLACE "^export " "" line "${line}")
      string(APPEND body "${line}\n")
    else()
      string(APPEND body "${line}\n")
    endif()
  endforeach()
  string(REGEX REPLACE "\n+$" "\n" body "${body}")
  file(RELATIVE_PATH shown "${BUNDLE_ROOT}" "${path}")
  if(is_entry)
    set(wrapped "// ${shown}\n${body}")
  else()
    list(JOIN exports ", " exported)
    set(wrapped "// ${shown}\nconst ${name} = (function () {\n${body}return { ${exported} }${SEMICOLON}\n})()${SEMICOLON}\n\n")
  endif()
  get_property(all GLOBAL PROPERTY BUNDLE_TEXT)
  set_property(GLOBAL PROPERTY BUNDLE_TEXT "${all}${wrapped}")
  set_property(GLOBAL APPEND PROPERTY BUNDLE_DONE "${path}")
  set_property(GLOBAL APPEND PROPERTY BUNDLE_NAMES "${name}")
endfunction()

get_filename_component(ENTRY "${ENTRY}" ABSOLUTE)
get_filename_component(BUNDLE_ROOT "${ENTRY}" DIRECTORY)
if(DEFINED ROOT)
  set(BUNDLE_ROOT "${ROOT}")
endif()
bundle("${ENTRY}" TRUE)
get_property(text GLOBAL PROPERTY BUNDLE_TEXT)
decode("${text}" text)
file(RELATIVE_PATH shown "${BUNDLE_ROOT}" "${ENTRY}")
set(prelude "")
if(DEFINED PRELUDE)
  file(READ "${PRELUDE}" prelude)
endif()
file(WRITE "${OUTPUT}.new"
  "// Generated from ${shown} and the modules it imports; edit those instead.\n"
  "${prelude}(function () {\n'use strict';\n\n${text}})();\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
