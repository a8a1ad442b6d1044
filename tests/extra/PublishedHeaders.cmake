# Fails when a published host header names the simulation: its faults and
# their injection, journal, ledger, scenes, scenarios or qorsim, the
# simulated host itself, or a build's target (CMake's <target>_EXPORTS: the
# host's build says what it builds with QOR_HOST_BUILDING).
file(GLOB headers "${HEADERS_DIR}/*.h")
if(NOT headers)
  message(FATAL_ERROR "no headers in ${HEADERS_DIR}")
endif()
set(found)
foreach(header IN LISTS headers)
  file(STRINGS "${header}" lines REGEX "(^|[^A-Za-z])[Ff]ault|[Ii]nject|[Jj]ournal|[Ll]edger|[Ss]imulat|[Ss]cenes?([^a-z]|$)|[Ss]cenario|qorsim|QORSim|qorhost_sim|_EXPORTS")
  foreach(line IN LISTS lines)
    get_filename_component(name "${header}" NAME)
    list(APPEND found "${name}: ${line}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" found)
  message(FATAL_ERROR "published host headers that speak of the simulation:\n${found}")
endif()
