# Tolvarin::Host from a host SDK: its published headers under <dir>/include,
# its libraries under <dir>/lib. Used by the build (-DTOLVARIN_HOST_SDK=<dir>)
# and by the installed package of a library built that way.
#
#   tolvarin_import_host_sdk(<dir> <library names> [GLOBAL])
#
# With no names, every shared library in <dir>/lib is linked (every static one
# when there is no shared one).
function(tolvarin_import_host_sdk dir names)
  if(NOT IS_DIRECTORY "${dir}/include" OR NOT IS_DIRECTORY "${dir}/lib")
    message(FATAL_ERROR "Tolvarin: the host SDK '${dir}' needs an include/ and a lib/ directory")
  endif()
  set(libraries)
  if(names)
    foreach(name IN LISTS names)
      find_library(_tolvarin_host_library NAMES ${name} PATHS "${dir}/lib" NO_DEFAULT_PATH NO_CACHE)
      if(NOT _tolvarin_host_library)
        message(FATAL_ERROR "Tolvarin: the host SDK '${dir}' has no library '${name}' in lib/")
      endif()
      list(APPEND libraries "${_tolvarin_host_library}")
      unset(_tolvarin_host_library)
    endforeach()
  else()
    file(GLOB libraries "${dir}/lib/*${CMAKE_SHARED_LIBRARY_SUFFIX}")
    if(NOT libraries)
      file(GLOB libraries "${dir}/lib/*${CMAKE_STATIC_LIBRARY_SUFFIX}")
    endif()
    if(NOT libraries)
      message(FATAL_ERROR "Tolvarin: the host SDK '${dir}' has no library in lib/")
    endif()
  endif()
  if(ARGN STREQUAL "GLOBAL")
    add_library(Tolvarin::Host INTERFACE IMPORTED GLOBAL)
  else()
    add_library(Tolvarin::Host INTERFACE IMPORTED)
  endif()
  set_target_properties(Tolvarin::Host PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${dir}/include"
    INTERFACE_LINK_LIBRARIES "${libraries}")
  set(TOLVARIN_HOST_SDK_FOUND_LIBRARIES "${libraries}" PARENT_SCOPE)
endfunction()
