# Compiler settings shared by every target of the project.
#
# Floating point is part of the behaviour: no -march, no -ffast-math, and no
# contraction of a*b+c into fused operations, so that results (and the replay
# tool's traces) are bit-identical on every x86-64 machine.
add_library(tolvarin_warnings INTERFACE)
target_compile_options(tolvarin_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough
  $<$<BOOL:${TOLVARIN_WERROR}>:-Werror>)

add_compile_options(-ffp-contract=off)
# WebAssembly's own exceptions: emscripten's JavaScript emulation of them
# wraps every call that may throw in a trampoline out of the module, which
# doubled the cost of a pointer move.
if(EMSCRIPTEN)
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
endif()

if(TOLVARIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
