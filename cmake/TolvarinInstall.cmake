# Installing Tolvarin: the library, its headers, the replay tool, a CMake
# package (find_package(Tolvarin)) and pkg-config files.
#
# Components:
#   Runtime      libTolvarin.so.N
#   Development  the library's headers (include/tolvarin), the .so link or the
#                static library, the CMake package, tolvarin.pc; built with the
#                simulated host, also the host's published headers (with a host
#                SDK they are the SDK's)
#   Testing      built with the simulated host: the simulated host's library
#                and its headers (include/tolvarin/testing/qorsim), target
#                Tolvarin::qorhost_sim, tolvarin-testing.pc; always the agent
#                probe (include/tolvarin/testing)
#   Tools        tolvarin-replay and the simulated host's library it runs in,
#                and in share/tolvarin the scenario format's documentation and
#                JSON Schema (docs/) and the examples (examples/), laid out as in
#                the source tree so that the examples' "$schema" references hold
#
# The library never depends on the simulated host through the package: its
# target links Tolvarin::Host, which the package's configuration makes from
# the host SDK the library was built against or, built with the simulated
# host, from the Testing component.
#
# Included at the end of the top-level CMakeLists.txt, once every target exists.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TOLVARIN_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/tolvarin)
set(TOLVARIN_INSTALL_TESTING_INCLUDEDIR ${TOLVARIN_INSTALL_INCLUDEDIR}/testing)
set(TOLVARIN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tolvarin)

# The libraries find each other in their own directory, wherever the prefix is.
set(_tolvarin_libraries Tolvarin)
if(TARGET qorhost_sim)
  list(APPEND _tolvarin_libraries qorhost_sim)
endif()
set_target_properties(${_tolvarin_libraries} PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}
  INSTALL_RPATH "$ORIGIN")
unset(_tolvarin_libraries)

target_include_directories(Tolvarin INTERFACE $<INSTALL_INTERFACE:${TOLVARIN_INSTALL_INCLUDEDIR}>)

install(TARGETS Tolvarin
  EXPORT TolvarinTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)

# The library's published headers: include/ as it stands, nothing listed by
# hand; the internal headers beside the sources are never installed.
file(GLOB _tolvarin_public_headers ${PROJECT_SOURCE_DIR}/include/*.h)
install(FILES ${_tolvarin_public_headers} ${TOLVARIN_GENERATED_INCLUDEDIR}/TolvarinVersion.h
  DESTINATION ${TOLVARIN_INSTALL_INCLUDEDIR}
  COMPONENT Development)
unset(_tolvarin_public_headers)

# The probe reads the agent's private state. It is no part of the
# library's interface, and code that ships must not lean on it, but a host
# team's tests want the same view of an agent that ours have: include/testing
# as it stands, the probe and the tables it reads.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/testing/
  DESTINATION ${TOLVARIN_INSTALL_TESTING_INCLUDEDIR}
  COMPONENT Testing
  FILES_MATCHING PATTERN "*.h" PATTERN "*.def")

if(TARGET qorhost_sim)
  # The host's published headers, as the simulated host publishes them;
  # nothing under host/src or host/sim.
  file(GLOB _tolvarin_host_headers ${PROJECT_SOURCE_DIR}/host/include/*.h)
  install(FILES ${_tolvarin_host_headers} DESTINATION ${TOLVARIN_INSTALL_INCLUDEDIR} COMPONENT Development)
  unset(_tolvarin_host_headers)

  target_include_directories(qorhost_sim INTERFACE
    $<INSTALL_INTERFACE:${TOLVARIN_INSTALL_INCLUDEDIR}> $<INSTALL_INTERFACE:${TOLVARIN_INSTALL_TESTING_INCLUDEDIR}>)
  install(TARGETS qorhost_sim
    EXPORT TolvarinTestingTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Testing
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Testing
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Testing)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/host/sim/include/qorsim
    DESTINATION ${TOLVARIN_INSTALL_TESTING_INCLUDEDIR}
    COMPONENT Testing
    FILES_MATCHING PATTERN "*.h")
  install(EXPORT TolvarinTestingTargets
    NAMESPACE Tolvarin::
    DESTINATION ${TOLVARIN_INSTALL_CMAKEDIR}
    COMPONENT Testing)
endif()

if(TARGET tolvarin-replay)
  file(RELATIVE_PATH _tolvarin_bin_to_lib
    ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(tolvarin-replay PROPERTIES INSTALL_RPATH "$ORIGIN/${_tolvarin_bin_to_lib}")
  install(TARGETS tolvarin-replay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/scenario-format.md ${PROJECT_SOURCE_DIR}/docs/scenario.schema.json
    DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvarin/docs
    COMPONENT Tools)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvarin/examples
    COMPONENT Tools
    FILES_MATCHING PATTERN "*.json" PATTERN "*.jsonl")
  unset(_tolvarin_bin_to_lib)
  if(BUILD_SHARED_LIBS AND TARGET qorhost_sim)
    install(TARGETS qorhost_sim
      LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Tools NAMELINK_SKIP
      RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
  endif()
endif()

# Windows with MinGW-w64: the DLLs and the tool use the compiler's C++
# runtime as DLLs, so that a process holds one copy of it, shared with the
# host that loads the library (std:: objects and the host's error cross
# between them; docs/integration.md). The package carries those DLLs beside
# its own, so that it loads on a machine without the compiler; a host that
# ships the same runtime loads its own copy instead.
if(WIN32 AND BUILD_SHARED_LIBS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(_tolvarin_runtime)
  foreach(_dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_dll}
      OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # A runtime the compiler does not have as a DLL is linked statically.
    if(IS_ABSOLUTE "${_path}" AND EXISTS "${_path}")
      list(APPEND _tolvarin_runtime "${_path}")
    endif()
  endforeach()
  install(FILES ${_tolvarin_runtime} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  unset(_tolvarin_runtime)
  unset(_dll)
  unset(_path)
endif()

# The CMake package.
install(EXPORT TolvarinTargets
  NAMESPACE Tolvarin::
  DESTINATION ${TOLVARIN_INSTALL_CMAKEDIR}
  COMPONENT Development)

configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/TolvarinConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TolvarinConfig.cmake
  INSTALL_DESTINATION ${TOLVARIN_INSTALL_CMAKEDIR}
  PATH_VARS TOLVARIN_INSTALL_TESTING_INCLUDEDIR)
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/TolvarinConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/TolvarinConfig.cmake
  ${PROJECT_BINARY_DIR}/TolvarinConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/TolvarinHostSdk.cmake
  DESTINATION ${TOLVARIN_INSTALL_CMAKEDIR}
  COMPONENT Development)

# pkg-config: the prefix is found from the .pc file's own place, so the
# package stays correct when installed with `cmake --install --prefix`. The
# libraries come in link order, the library before its host, so that static
# libraries link too. The host is the SDK the library was built against, in
# the variable hostsdk (`pkg-config --define-variable=hostsdk=<dir>` finds it
# elsewhere), or, built with the simulated host, tolvarin-testing.pc, which
# tolvarin.pc then requires: without the Testing component pkg-config says
# that tolvarin-testing is missing.
file(RELATIVE_PATH _tolvarin_pc_to_prefix
  /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" _tolvarin_pc_to_prefix "${_tolvarin_pc_to_prefix}")
set(TOLVARIN_PC_PREFIX "\${pcfiledir}/${_tolvarin_pc_to_prefix}")
set(TOLVARIN_PC_HOST_VARIABLES "")
set(TOLVARIN_PC_HOST_CFLAGS "")
set(TOLVARIN_PC_HOST_LIBS "")
set(TOLVARIN_PC_REQUIRES "")
# A static library's users see TOLVARIN_API as nothing, and a static
# simulated host's QOR_HOST_API too, as the CMake targets have it: on
# Windows the headers import otherwise.
set(TOLVARIN_PC_CFLAGS "")
set(TOLVARIN_PC_TESTING_CFLAGS "")
get_target_property(_tolvarin_pc_type Tolvarin TYPE)
if(_tolvarin_pc_type STREQUAL "STATIC_LIBRARY")
  set(TOLVARIN_PC_CFLAGS " -DTOLVARIN_STATIC")
endif()
if(TARGET qorhost_sim)
  get_target_property(_tolvarin_pc_type qorhost_sim TYPE)
  if(_tolvarin_pc_type STREQUAL "STATIC_LIBRARY")
    set(TOLVARIN_PC_TESTING_CFLAGS " -DQOR_HOST_STATIC")
  endif()
endif()
unset(_tolvarin_pc_type)
if(TOLVARIN_HOST_SDK)
  set(TOLVARIN_PC_HOST_VARIABLES "# The host SDK the library was built against.\nhostsdk=${TOLVARIN_HOST_SDK}")
  set(TOLVARIN_PC_HOST_CFLAGS " -I\${hostsdk}/include")
  string(APPEND TOLVARIN_PC_HOST_LIBS " -L\${hostsdk}/lib")
  foreach(_library IN LISTS TOLVARIN_HOST_SDK_FOUND_LIBRARIES)
    get_filename_component(_name "${_library}" NAME)
    if(_name MATCHES "^lib(.+)\\.dll(\\.a)?$")
      # Windows: an import library, or a DLL the linker reads as one.
      string(APPEND TOLVARIN_PC_HOST_LIBS " -l${CMAKE_MATCH_1}")
    elseif(_name MATCHES "^lib(.+)\\.(so|a)$")
      string(APPEND TOLVARIN_PC_HOST_LIBS " -l${CMAKE_MATCH_1}")
    elseif(_name MATCHES "^lib.+\\.so\\.[0-9.]+$")
      # Versioned only: the linker takes the file by its name.
      string(APPEND TOLVARIN_PC_HOST_LIBS " -l:${_name}")
    else()
      string(APPEND TOLVARIN_PC_HOST_LIBS " \${hostsdk}/lib/${_name}")
    endif()
  endforeach()
  unset(_library)
  unset(_name)
elseif(TARGET qorhost_sim)
  set(TOLVARIN_PC_HOST_VARIABLES "# Built against the simulated host, whose library tolvarin-testing.pc gives.")
  set(TOLVARIN_PC_REQUIRES "Requires: tolvarin-testing = ${PROJECT_VERSION}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/tolvarin.pc.in ${PROJECT_BINARY_DIR}/tolvarin.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tolvarin.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT Development)
if(TARGET qorhost_sim)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/tolvarin-testing.pc.in ${PROJECT_BINARY_DIR}/tolvarin-testing.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/tolvarin-testing.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT Testing)
endif()
unset(_tolvarin_pc_to_prefix)
