#!/usr/bin/env bash
# cross-capture.sh <linux-build> <windows-build>: a capture made by the
# Windows build replays identically on Linux. For each example, the
# Windows tolvarin-replay (run by the Windows build's emulator, Wine) replays
# the scenario and writes its capture; the Linux tool does the same. The two
# captures must be the same bytes, and the Linux tool's replay of the
# Windows capture must write the same trace, byte for byte, as its replay of
# its own. Fails naming the example and the first difference.
set -euo pipefail

if (($# != 2)); then
  echo "usage: $0 <linux-build-dir> <windows-build-dir>" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
native=$(cd "$1" && pwd)/tools/replay/tolvarin-replay
windows_build=$(cd "$2" && pwd)
windows=$windows_build/bin/tolvarin-replay.exe
[[ -x $native && -f $windows ]] || {
  echo "cross-capture: no $native or $windows; build the default and windows presets" >&2
  exit 2
}
emulator=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$windows_build/CMakeCache.txt" | head -n 1)
IFS=';' read -r -a emulator <<< "$emulator"
((${#emulator[@]} > 0)) || { echo "cross-capture: $2 names no emulator" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvarin-cross-capture.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "cross-capture: $1: $2" >&2
  exit 1
}
# Every example: schematic ports, routes and symbols, diagrams, the
# auto-routing preview, failing host services (about 0.15 s each).
for scenario in "$source_dir"/examples/*.json; do
  example=$(basename "$scenario" .json)
  # The Windows tool writes into the directory it is run in (Wine maps it).
  "${emulator[@]}" "$windows" "$scenario" --out "windows-$example" --capture capture.jsonl > windows.log 2>&1 ||
    fail "$example" "the Windows tool failed: $(cat windows.log)"
  "$native" "$scenario" --out "linux-$example" --capture capture.jsonl > /dev/null ||
    fail "$example" "the Linux tool failed on the scenario"
  cmp "windows-$example/capture.jsonl" "linux-$example/capture.jsonl" ||
    fail "$example" "the Windows build's capture differs from the Linux build's"
  for made in windows linux; do
    "$native" "$made-$example/capture.jsonl" --out "replay-$made-$example" > /dev/null ||
      fail "$example" "the Linux tool does not replay the $made build's capture"
  done
  cmp "replay-windows-$example/trace.jsonl" "replay-linux-$example/trace.jsonl" ||
    fail "$example" "the Windows build's capture replays on Linux to another trace"
done
echo "cross-capture: the Windows build's captures replay on Linux to the same traces"
