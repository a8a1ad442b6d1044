# The replay core's generated sources: the demo scenario, embedded for the
# tool's default run, and the self-contained page's script and style.
# Sets REPLAY_GENERATED_SOURCES and REPLAY_PAGE_SCRIPT (the bundled script,
# which the tests check with node).
set(REPLAY_DEMO ${PROJECT_SOURCE_DIR}/examples/demo.json)
set(REPLAY_DEMO_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/DemoScenario.cpp)
add_custom_command(
  OUTPUT ${REPLAY_DEMO_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${REPLAY_DEMO} -DOUTPUT=${REPLAY_DEMO_SOURCE}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedScenario.cmake
  DEPENDS ${REPLAY_DEMO} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedScenario.cmake
  COMMENT "Embedding the demo scenario")

# The page's script: its entry module with the shared renderer
# (src/page/CMakeLists.txt), bundled into one script; the sentences go into
# the page on their own, before it.
set(REPLAY_PAGE_SCRIPT ${CMAKE_CURRENT_BINARY_DIR}/page.bundle.js)
tolvarin_page_script(RENDERER tolvarin_page_renderer ENTRY ${CMAKE_CURRENT_SOURCE_DIR}/src/page/replay-page.js
                     OUTPUT ${REPLAY_PAGE_SCRIPT} COMMENT "Bundling the replay page's script")
get_target_property(REPLAY_PAGE_SENTENCES tolvarin_page_renderer TOLVARIN_PAGE_SENTENCES)
set(REPLAY_PAGE_STYLE ${CMAKE_CURRENT_SOURCE_DIR}/src/page.css)
set(REPLAY_PAGE_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/PageAssets.cpp)
add_custom_command(
  OUTPUT ${REPLAY_PAGE_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DSENTENCES=${REPLAY_PAGE_SENTENCES} -DSCRIPT=${REPLAY_PAGE_SCRIPT}
          -DSTYLE=${REPLAY_PAGE_STYLE} -DOUTPUT=${REPLAY_PAGE_SOURCE}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedPageAssets.cmake
  DEPENDS ${REPLAY_PAGE_SENTENCES} ${REPLAY_PAGE_SCRIPT} ${REPLAY_PAGE_STYLE}
          ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedPageAssets.cmake
  COMMENT "Embedding the replay page's script and style")

set(REPLAY_GENERATED_SOURCES ${REPLAY_DEMO_SOURCE} ${REPLAY_PAGE_SOURCE})
