# Checks, when the library is configured against a host SDK, what a host
# build must provide (docs/integration.md, "What your host build must
# provide"), so that a host that cannot carry the library stops the
# configuration with the reason instead of failing at a consumer's link or
# at load time:
#
#   tolvarin_check_host_sdk(<dir> <libraries>)
#
# after tolvarin_import_host_sdk has made Tolvarin::Host of them.
#
# - the headers compile with this compiler and C++ standard;
# - the libraries export the host's symbols and the run-time type
#   information of its classes (HostSdkProbe.cpp links against them);
# - the libraries use the standard library this compiler does.
include(CheckCXXSourceCompiles)

function(tolvarin_check_host_sdk dir libraries)
  if(NOT TARGET Tolvarin::Host)
    message(FATAL_ERROR "tolvarin_check_host_sdk: import the host SDK first")
  endif()
  set(guide "See \"What your host build must provide\" in Tolvarin's docs/integration.md.")
  set(probe_dir "${CMAKE_BINARY_DIR}/CMakeFiles/TolvarinHostSdkProbe")
  file(REMOVE_RECURSE "${probe_dir}")
  # Through Tolvarin::Host, as the library sees the SDK; the probe's own
  # warnings are nobody's business (a parent project's -Werror included).
  set(quiet)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(quiet COMPILE_DEFINITIONS -w)
  endif()
  try_compile(linked "${probe_dir}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/host-sdk-check/HostSdkProbe.cpp"
    ${quiet}
    LINK_LIBRARIES Tolvarin::Host
    CXX_STANDARD 17
    CXX_STANDARD_REQUIRED ON
    OUTPUT_VARIABLE output)
  if(NOT linked)
    _tolvarin_readable_undefined("${output}" output)
    string(REGEX MATCHALL "(undefined reference to|undefined symbol:) [^\n]*" undefined "${output}")
    if(NOT undefined)
      message(FATAL_ERROR "Tolvarin: the host SDK '${dir}' does not compile with this compiler: its headers "
                          "must compile as C++17. ${guide}\n${output}")
    endif()
    string(REGEX MATCHALL "(undefined reference to|undefined symbol:) .(typeinfo|vtable) for [^\n]*" rtti
           "${output}")
    list(LENGTH undefined undefined_count)
    list(LENGTH rtti rtti_count)
    list(REMOVE_DUPLICATES undefined)
    list(JOIN undefined "\n  " undefined_text)
    if(undefined_count EQUAL rtti_count)
      message(FATAL_ERROR "Tolvarin: the host SDK '${dir}' lacks the run-time type information of its classes: "
                          "the library casts host objects with dynamic_cast, so the host must be built with RTTI "
                          "(without -fno-rtti). ${guide}\n  ${undefined_text}")
    endif()
    message(FATAL_ERROR "Tolvarin: the host SDK '${dir}' does not export the host's symbols: its libraries must "
                        "define and export every operation of its published headers (a host built with "
                        "-fvisibility=hidden or a version script must leave them visible). ${guide}\n  ${undefined_text}")
  endif()

  # One standard library: the headers hold std::string and std::vector
  # members, which the host and the library must lay out alike. Asked
  # quietly: CMake's own line would report a "Failed" test for libstdc++.
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("#include <cstddef>\n#ifndef _LIBCPP_VERSION\n#error\n#endif\nint main() {}"
                            TOLVARIN_COMPILER_USES_LIBCXX)
  foreach(library IN LISTS libraries)
    if(NOT library MATCHES "\\.so(\\.[0-9]+)*$")
      continue()
    endif()
    file(STRINGS "${library}" needed REGEX "^lib(std)?c\\+\\+\\.so\\.[0-9]+$" LIMIT_COUNT 4)
    set(ours "libstdc++")
    if(TOLVARIN_COMPILER_USES_LIBCXX)
      set(ours "libc++")
    endif()
    foreach(runtime IN LISTS needed)
      string(REGEX REPLACE "\\.so\\.[0-9]+$" "" runtime "${runtime}")
      if(NOT runtime STREQUAL ours)
        message(FATAL_ERROR "Tolvarin: the host SDK's '${library}' is built with ${runtime}, this compiler uses "
                            "${ours}: the host and the library must use one C++ standard library. ${guide}")
      endif()
    endforeach()
  endforeach()
  message(STATUS "Tolvarin: the host SDK '${dir}' passed its check: its headers compile, its libraries export the "
                 "host's symbols and type information, and it uses ${ours} as this compiler does")
endfunction()

# `output` with each undefined symbol the linker could name only mangled
# given its readable name: MinGW-w64's linker reports a symbol imported from
# a DLL as __imp_<mangled name>, which it does not demangle.
function(_tolvarin_readable_undefined output out)
  find_program(TOLVARIN_CXXFILT NAMES c++filt)
  string(REGEX MATCHALL "undefined reference to .__imp_[A-Za-z0-9_$.]+" imported "${output}")
  list(REMOVE_DUPLICATES imported)
  foreach(line IN LISTS imported)
    string(REGEX REPLACE "^undefined reference to .__imp_" "" mangled "${line}")
    set(readable "${mangled}")
    if(TOLVARIN_CXXFILT)
      execute_process(COMMAND "${TOLVARIN_CXXFILT}" "${mangled}" OUTPUT_VARIABLE readable
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    string(REPLACE "__imp_${mangled}'" "${readable}'" output "${output}")
  endforeach()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()
