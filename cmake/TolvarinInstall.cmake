# Installing Tolvarin: the two shared libraries, their published headers, the
# replay tool, a CMake package (find_package(Tolvarin)) and a pkg-config file.
#
# Components:
#   Runtime      libTolvarin.so.N, libqorhost.so.N
#   Development  headers (include/tolvarin), the .so links, the CMake package,
#                tolvarin.pc
#   Testing      the simulated host's headers and the agent probe
#                (include/tolvarin/testing), target Tolvarin::qorhost_sim, for
#                host teams who test their commands against our fakes; its
#                code is in libqorhost, so it adds headers only
#   Tools        tolvarin-replay, and in share/tolvarin the scenario format's
#                documentation and JSON Schema (docs/) and the examples
#                (examples/), laid out as in the source tree so that the
#                examples' "$schema" references hold
#
# Included at the end of the top-level CMakeLists.txt, once every target exists.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TOLVARIN_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/tolvarin)
set(TOLVARIN_INSTALL_TESTING_INCLUDEDIR ${TOLVARIN_INSTALL_INCLUDEDIR}/testing)
set(TOLVARIN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tolvarin)

# The libraries find each other in their own directory, wherever the prefix is.
set_target_properties(qorhost Tolvarin PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}
  INSTALL_RPATH "$ORIGIN")

target_include_directories(qorhost INTERFACE $<INSTALL_INTERFACE:${TOLVARIN_INSTALL_INCLUDEDIR}>)
target_include_directories(Tolvarin INTERFACE $<INSTALL_INTERFACE:${TOLVARIN_INSTALL_INCLUDEDIR}>)

# qorhost_sim names its source include directory directly; an installed
# package must not point into the source tree, so that path is kept for the
# build tree only.
get_target_property(_tolvarin_sim_includes qorhost_sim INTERFACE_INCLUDE_DIRECTORIES)
set(_tolvarin_sim_build_includes)
foreach(_dir IN LISTS _tolvarin_sim_includes)
  if(_dir MATCHES "^\\$<")
    list(APPEND _tolvarin_sim_build_includes "${_dir}")
  else()
    list(APPEND _tolvarin_sim_build_includes "$<BUILD_INTERFACE:${_dir}>")
  endif()
endforeach()
set_target_properties(qorhost_sim PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_tolvarin_sim_build_includes}")
target_include_directories(qorhost_sim INTERFACE $<INSTALL_INTERFACE:${TOLVARIN_INSTALL_TESTING_INCLUDEDIR}>)
unset(_tolvarin_sim_includes)
unset(_tolvarin_sim_build_includes)

install(TARGETS qorhost Tolvarin
  EXPORT TolvarinTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)

install(TARGETS qorhost_sim EXPORT TolvarinTestingTargets COMPONENT Testing)

# Published headers: the host's whole published surface, and of the library
# the exported classes and what their headers include. Nothing under host/src
# or host/sim/src, and none of the agent's internal headers.
file(GLOB _tolvarin_host_headers ${PROJECT_SOURCE_DIR}/host/include/*.h)
file(GLOB _tolvarin_service_headers ${PROJECT_SOURCE_DIR}/services/*.h)
install(FILES
  ${_tolvarin_host_headers}
  ${PROJECT_SOURCE_DIR}/agent/QORRFLPLMLinkAgentObject.h
  ${PROJECT_SOURCE_DIR}/agent/LinkEndDirection.h
  ${_tolvarin_service_headers}
  ${PROJECT_SOURCE_DIR}/module/TolvarinExport.h
  ${PROJECT_SOURCE_DIR}/module/TolvarinModule.h
  DESTINATION ${TOLVARIN_INSTALL_INCLUDEDIR}
  COMPONENT Development)
unset(_tolvarin_host_headers)
unset(_tolvarin_service_headers)

# The probe reads the agent's private state. It is no part of the
# library's interface, and code that ships must not lean on it, but a host
# team's tests want the same view of an agent that ours have.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/host/sim/include/qorsim
  DESTINATION ${TOLVARIN_INSTALL_TESTING_INCLUDEDIR}
  COMPONENT Testing
  FILES_MATCHING PATTERN "*.h")
install(FILES ${PROJECT_SOURCE_DIR}/agent/QORRFLPLMLinkAgentProbe.h ${PROJECT_SOURCE_DIR}/agent/LinkAgentDecision.h
  DESTINATION ${TOLVARIN_INSTALL_TESTING_INCLUDEDIR}
  COMPONENT Testing)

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
endif()

# The CMake package.
install(EXPORT TolvarinTargets
  NAMESPACE Tolvarin::
  DESTINATION ${TOLVARIN_INSTALL_CMAKEDIR}
  COMPONENT Development)
install(EXPORT TolvarinTestingTargets
  NAMESPACE Tolvarin::
  DESTINATION ${TOLVARIN_INSTALL_CMAKEDIR}
  COMPONENT Testing)

configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/TolvarinConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TolvarinConfig.cmake
  INSTALL_DESTINATION ${TOLVARIN_INSTALL_CMAKEDIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/TolvarinConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/TolvarinConfig.cmake
  ${PROJECT_BINARY_DIR}/TolvarinConfigVersion.cmake
  DESTINATION ${TOLVARIN_INSTALL_CMAKEDIR}
  COMPONENT Development)

# pkg-config: the prefix is found from the .pc file's own place, so the
# package stays correct when installed with `cmake --install --prefix`.
file(RELATIVE_PATH _tolvarin_pc_to_prefix
  /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" _tolvarin_pc_to_prefix "${_tolvarin_pc_to_prefix}")
set(TOLVARIN_PC_PREFIX "\${pcfiledir}/${_tolvarin_pc_to_prefix}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/tolvarin.pc.in ${PROJECT_BINARY_DIR}/tolvarin.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tolvarin.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT Development)
unset(_tolvarin_pc_to_prefix)
