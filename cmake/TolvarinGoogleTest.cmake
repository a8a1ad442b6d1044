# GoogleTest for the test executables: the build machine's package, or, when
# cross-building for Windows, GoogleTest built here for the target from
# Debian's sources (googletest), statically, as GTest::gtest, GTest::gmock
# and their _main libraries. Included by every directory that has tests: the
# package's targets are the including directory's own.
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(TOLVARIN_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources, built for the target")
endif()
if(CMAKE_CROSSCOMPILING AND WIN32 AND NOT TARGET gtest)
  if(NOT EXISTS ${TOLVARIN_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "Tolvarin: no GoogleTest sources in ${TOLVARIN_GOOGLETEST_SOURCE_DIR} (Debian: googletest)")
  endif()
  set(_tolvarin_shared ${BUILD_SHARED_LIBS})
  set(BUILD_SHARED_LIBS OFF)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${TOLVARIN_GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set(BUILD_SHARED_LIBS ${_tolvarin_shared})
  foreach(_lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${_lib})
      add_library(GTest::${_lib} ALIAS ${_lib})
    endif()
  endforeach()
elseif(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# tolvarin_gtest_tests(<target> <label>): the target's GoogleTest tests in
# CTest. Natively each test is discovered by name when CTest runs. Under an
# emulator (Wine) a program's start costs far more than most tests, so the
# executable runs as a few CTest tests instead, <target>.shard<i>, each one
# of GoogleTest's shards: every test runs once, and the shards in parallel.
set(TOLVARIN_EMULATED_TEST_SHARDS 3 CACHE STRING "CTest tests per GoogleTest executable under an emulator")

function(tolvarin_gtest_tests target label)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 300 DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${label})
    return()
  endif()
  math(EXPR last "${TOLVARIN_EMULATED_TEST_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${target}.shard${shard} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target}.shard${shard} PROPERTIES LABELS ${label}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${TOLVARIN_EMULATED_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()
