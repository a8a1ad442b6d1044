# The tool as a Windows user runs it, through the emulator (Wine): each
# example replays to its stored trace byte for byte; a scenario with CRLF
# line ends replays to the same trace, into an output directory with a
# non-ASCII name; a second run replaces the files the first wrote; and a file
# the tool did not write is refused and left as it was.
#
#   cmake -DTOOL=<tolvarin-replay> -DEMULATOR=<emulator;args> -DEXAMPLES=<dir>
#         -DSCRATCH=<dir> -P ReplayFiles.cmake
foreach(required TOOL EXAMPLES SCRATCH)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "ReplayFiles.cmake: -D${required}= is required")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

# Runs the tool; RESULT is its exit status.
function(replay result)
  execute_process(COMMAND ${EMULATOR} ${TOOL} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  set(${result} "${status}" PARENT_SCOPE)
  set(last_output "${out}${err}" PARENT_SCOPE)
endfunction()

function(expect_same_bytes actual expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${actual} ${expected} RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${actual} is not byte for byte ${expected}")
  endif()
endfunction()

file(GLOB examples ${EXAMPLES}/*.json)
list(FILTER examples EXCLUDE REGEX "\\.expected\\.json$")
foreach(example IN LISTS examples)
  get_filename_component(name ${example} NAME_WE)
  replay(status ${example} --out ${SCRATCH}/${name})
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}: tolvarin-replay ended with ${status}: ${last_output}")
  endif()
  expect_same_bytes(${SCRATCH}/${name}/trace.jsonl ${EXAMPLES}/${name}.expected.jsonl)
endforeach()

# CRLF line ends, a non-ASCII directory, then the same run again.
file(READ ${EXAMPLES}/demo.json demo)
string(REPLACE "\n" "\r\n" demo_crlf "${demo}")
file(WRITE ${SCRATCH}/demo-crlf.json "${demo_crlf}")
set(accented "${SCRATCH}/répétition Ω")
foreach(run first second)
  replay(status ${SCRATCH}/demo-crlf.json --out ${accented})
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the CRLF demo, ${run} run: tolvarin-replay ended with ${status}: ${last_output}")
  endif()
  expect_same_bytes(${accented}/trace.jsonl ${EXAMPLES}/demo.expected.jsonl)
endforeach()

# Somebody else's trace.jsonl stays as it is.
file(MAKE_DIRECTORY ${SCRATCH}/foreign)
file(WRITE ${SCRATCH}/foreign/trace.jsonl "not the tool's\n")
replay(status ${EXAMPLES}/demo.json --out ${SCRATCH}/foreign)
if(status EQUAL 0)
  message(FATAL_ERROR "tolvarin-replay replaced a trace.jsonl it did not write")
endif()
file(READ ${SCRATCH}/foreign/trace.jsonl kept)
if(NOT kept STREQUAL "not the tool's\n")
  message(FATAL_ERROR "the foreign trace.jsonl changed: ${kept}")
endif()
file(GLOB left ${SCRATCH}/foreign/.*)
if(left)
  message(FATAL_ERROR "a refused run left files behind: ${left}")
endif()
message(STATUS "tolvarin-replay under the emulator: ${examples} replayed to their traces; CRLF, UTF-8 names, "
               "replacing its own files and refusing others' as on Linux")
