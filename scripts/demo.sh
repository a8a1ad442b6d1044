#!/usr/bin/env bash
# The main job in one command: installs what the demo needs when it is missing
# (a compiler, CMake, Ninja and two header libraries: `setup.sh demo`), builds
# the replay tool alone, without tests or benchmarks, in build/demo, and runs
# it. With no arguments it replays the built-in demo into ./replay-out and
# prints where the page is. Arguments go to tolvarin-replay as they are (a
# scenario file, --out DIR, --journal; see --help), taken from the directory
# you are in, so `demo.sh my.json --out DIR` writes DIR.
#
# TOLVARIN_REPLAY=<tool> runs that tool instead, with no setup or build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

tool=${TOLVARIN_REPLAY:-}
if [[ -z $tool ]]; then
  bash "$root/scripts/setup.sh" demo
  (
    cd "$root"
    cmake --preset demo > /dev/null
    cmake --build --preset demo --target tolvarin-replay
  )
  tool=$root/build/demo/tools/replay/tolvarin-replay
fi
exec "$tool" "$@"
