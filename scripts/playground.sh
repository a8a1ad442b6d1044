#!/usr/bin/env bash
# Builds the playground: the library, the simulated host and the replay
# player compiled to WebAssembly, in a page that needs no server. Installs
# what is missing (emscripten, node), builds the wasm preset and prints the
# page's path; open it in a browser (file:// works).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh playground
cmake --preset wasm > build-wasm-configure.log 2>&1 || { cat build-wasm-configure.log >&2; exit 1; }
rm -f build-wasm-configure.log
cmake --build --preset wasm
echo "open $(pwd)/build/wasm/playground/index.html"
