# tolvarin_build_machine_headers(<target> <header>...): a cross build's use of
# header-only libraries from the build machine. Each header's top directory
# (boost/ for boost/geometry.hpp) is reached through a directory of its own in
# the build tree, so that the rest of /usr/include never shadows the target's
# C library.
include_guard(GLOBAL)

function(tolvarin_build_machine_headers target)
  foreach(header IN LISTS ARGN)
    string(REGEX REPLACE "/.*" "" top "${header}")
    string(MAKE_C_IDENTIFIER "TOLVARIN_BUILD_MACHINE_${top}" var)
    find_path(${var} ${header} PATHS /usr/local/include /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    set(apart ${PROJECT_BINARY_DIR}/build-machine-headers/${top})
    file(MAKE_DIRECTORY ${apart})
    if(NOT EXISTS ${apart}/${top})
      file(CREATE_LINK ${${var}}/${top} ${apart}/${top} SYMBOLIC)
    endif()
    target_include_directories(${target} SYSTEM INTERFACE ${apart})
  endforeach()
endfunction()
