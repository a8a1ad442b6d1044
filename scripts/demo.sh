#!/usr/bin/env bash
# The main job in one command: installs what is missing, builds the replay
# tool, replays its built-in demo into ./replay-out and says where the page is.
# Arguments are passed on to tolvarin-replay (a scenario file, --journal...).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default --target tolvarin-replay
build/default/tools/replay/tolvarin-replay --out replay-out "$@"
echo "demo: the page is $(pwd)/replay-out/index.html (the picture alone: replay-out/scene.svg)"
