# Fails when a published host header names the simulation: its faults and
# their injection, journal, ledger, scenes, scenarios or qorsim, or the
# simulated host itself.
file(GLOB headers "${HEADERS_DIR}/*.h")
if(NOT headers)
  message(FATAL_ERROR "no headers in ${HEADERS_DIR}")
endif()
set(found)
foreach(header IN LISTS headers)
  file(STRINGS "${header}" lines REGEX "(^|[^A-Za-z])[Ff]ault|[Ii]nject|[Jj]ournal|[Ll]edger|[Ss]imulat|[Ss]cenes?([^a-z]|$)|[Ss]cenario|qorsim|QORSim")
  foreach(line IN LISTS lines)
    get_filename_component(name "${header}" NAME)
    list(APPEND found "${name}: ${line}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" found)
  message(FATAL_ERROR "published host headers that speak of the simulation:\n${found}")
endif()
