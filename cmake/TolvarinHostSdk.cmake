# Tolvarin::Host from a host SDK: its published headers under <dir>/include,
# its libraries under <dir>/lib. Used by the build (-DTOLVARIN_HOST_SDK=<dir>)
# and by the installed package of a library built that way.
#
#   tolvarin_import_host_sdk(<dir> <library names> [GLOBAL])
#
# With no names, every shared library in <dir>/lib is linked (every static one
# when there is no shared one). A library may come versioned only
# (libhost.so.1): each is linked once, by its unversioned name when the SDK
# has one, else by its shortest versioned name. On Windows a shared library
# is linked through its import library (libhost.dll.a); the DLLs themselves
# belong in <dir>/bin, which only running needs.

# The shortest of `files` (full paths) by file name: the unversioned link
# before libhost.so.1 before libhost.so.1.2.3.
function(_tolvarin_shortest_name files out)
  set(best "")
  foreach(file IN LISTS files)
    get_filename_component(name "${file}" NAME)
    string(LENGTH "${name}" length)
    if(NOT best OR length LESS best_length)
      set(best "${file}")
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Windows: every DLL's import library in `libdir` (libhost.dll.a, host.lib),
# or the DLL itself where it has none beside it (MinGW-w64's linker reads a
# DLL as its own import library); once each.
function(_tolvarin_windows_libraries libdir out)
  file(GLOB libraries "${libdir}/*${CMAKE_IMPORT_LIBRARY_SUFFIX}")
  file(GLOB dlls "${libdir}/*${CMAKE_SHARED_LIBRARY_SUFFIX}")
  foreach(dll IN LISTS dlls)
    get_filename_component(stem "${dll}" NAME_WLE)
    if(NOT EXISTS "${libdir}/${stem}${CMAKE_IMPORT_LIBRARY_SUFFIX}")
      list(APPEND libraries "${dll}")
    endif()
  endforeach()
  list(SORT libraries)
  set(${out} "${libraries}" PARENT_SCOPE)
endfunction()

# Every shared library of `libdir`, once each.
function(_tolvarin_shared_libraries libdir out)
  if(WIN32 AND CMAKE_IMPORT_LIBRARY_SUFFIX)
    _tolvarin_windows_libraries("${libdir}" libraries)
    set(${out} "${libraries}" PARENT_SCOPE)
    return()
  endif()
  set(suffix ${CMAKE_SHARED_LIBRARY_SUFFIX})
  file(GLOB files "${libdir}/*${suffix}")
  if(suffix STREQUAL ".so")
    file(GLOB versioned "${libdir}/*.so.[0-9]*")
    list(APPEND files ${versioned})
  endif()
  set(stems)
  foreach(file IN LISTS files)
    get_filename_component(name "${file}" NAME)
    string(REGEX REPLACE "\\${suffix}(\\.[0-9]+)*$" "" stem "${name}")
    string(MAKE_C_IDENTIFIER "${stem}" key)
    list(APPEND _files_of_${key} "${file}")
    list(APPEND stems ${key})
  endforeach()
  list(REMOVE_DUPLICATES stems)
  set(libraries)
  foreach(key IN LISTS stems)
    _tolvarin_shortest_name("${_files_of_${key}}" library)
    list(APPEND libraries "${library}")
  endforeach()
  list(SORT libraries)
  set(${out} "${libraries}" PARENT_SCOPE)
endfunction()

function(tolvarin_import_host_sdk dir names)
  if(NOT IS_DIRECTORY "${dir}/include" OR NOT IS_DIRECTORY "${dir}/lib")
    message(FATAL_ERROR "Tolvarin: the host SDK '${dir}' needs an include/ and a lib/ directory")
  endif()
  set(libraries)
  if(names)
    foreach(name IN LISTS names)
      find_library(_tolvarin_host_library NAMES ${name} PATHS "${dir}/lib" NO_DEFAULT_PATH NO_CACHE)
      if(NOT _tolvarin_host_library AND CMAKE_SHARED_LIBRARY_SUFFIX STREQUAL ".so")
        file(GLOB _tolvarin_versioned "${dir}/lib/lib${name}.so.[0-9]*")
        _tolvarin_shortest_name("${_tolvarin_versioned}" _tolvarin_host_library)
      endif()
      if(NOT _tolvarin_host_library)
        message(FATAL_ERROR "Tolvarin: the host SDK '${dir}' has no library '${name}' in lib/")
      endif()
      list(APPEND libraries "${_tolvarin_host_library}")
      unset(_tolvarin_host_library)
    endforeach()
  else()
    _tolvarin_shared_libraries("${dir}/lib" libraries)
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
