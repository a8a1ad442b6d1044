#!/usr/bin/env bash
# The playground in one command: installs what is missing (emscripten and
# node: `setup.sh playground`), builds the library, the simulated host and the
# replay player to WebAssembly (the wasm preset, build/wasm) and prints the
# page's path. The page needs no server: open it from the file system.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh" playground
cd "$root"
cmake --preset wasm > /dev/null
cmake --build --preset wasm
echo "playground: open $root/build/wasm/playground/index.html"
