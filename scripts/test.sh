#!/usr/bin/env bash
# The whole test suite: installs what is missing, checks the format,
# configures, builds, runs clang-tidy and every CTest suite of the default and
# the sanitize builds, of the WebAssembly build (the playground, whose traces
# must be the native ones) and of the Windows build (cross-built with
# MinGW-w64, run under Wine), then a minute of fuzzing.
#
# The steps overlap so that no core waits: each suite runs as soon as its
# build is done, beside the next build; clang-tidy, which needs only the
# default build's configuration, runs from the start at a lower priority, on
# what the builds leave of the machine; the fuzzers start once the builds are
# done, at the builds' priority, so that their minute is a whole core's each.
# build/test-times.log says when each step started and ended.
set -euo pipefail
cd "$(dirname "$0")/.."

start=$SECONDS
mkdir -p build
times=build/test-times.log
: > "$times"
mark() { printf '%5d s  %s\n' "$((SECONDS - start))" "$*" >> "$times"; }

bash scripts/setup.sh
bash scripts/check-format.sh
mark "setup and format checked"

# Every configuration at once: each is mostly one process waiting on the
# compiler's probes.
declare -A configure_pid=()
cmake --preset default > build/configure-default.log 2>&1 & configure_pid[default]=$!
cmake --preset sanitize > build/configure-sanitize.log 2>&1 & configure_pid[sanitize]=$!
cmake --preset wasm > build/configure-wasm.log 2>&1 & configure_pid[wasm]=$!
cmake --preset fuzz > build/configure-fuzz.log 2>&1 & configure_pid[fuzz]=$!
cmake --preset windows > build/configure-windows.log 2>&1 & configure_pid[windows]=$!
for preset in "${!configure_pid[@]}"; do
  if ! wait "${configure_pid[$preset]}"; then
    cat "build/configure-$preset.log" >&2
    echo "test.sh: configuring the $preset preset failed" >&2
    exit 1
  fi
done
mark "configured"

status=0
declare -A running=()
# Runs a step in the background at the given niceness, its output in its log.
background() {
  local name=$1 niceness=$2 log=$3
  shift 3
  (
    mark "$name started"
    if nice -n "$niceness" "$@" > "$log" 2>&1; then mark "$name done"; else mark "$name FAILED"; exit 1; fi
  ) &
  running[$name]=$!
}
finish() {
  local name
  for name in "$@"; do
    wait "${running[$name]}" || status=1
    unset "running[$name]"
  done
}
# Runs a build in the foreground; a failed build ends the run once the steps
# already running have ended.
build() {
  local name=$1
  shift
  mark "$name started"
  if "$@"; then
    mark "$name done"
    return
  fi
  mark "$name FAILED"
  echo "test.sh: $name failed" >&2
  finish "${!running[@]}"
  exit 1
}

# clang-tidy over the project's sources, as the default build compiles them;
# a finding fails the run, after the suites have run too.
background tidy 10 build/tidy.log bash scripts/tidy.sh build/default

build "build default" cmake --build --preset default
# The API reference: fails on any undocumented public member.
build "build tolvarin_docs" cmake --build --preset default --target tolvarin_docs
background default-ctest 5 build/default-ctest.log ctest --preset default -j "$(nproc)"
build "build sanitize" cmake --build --preset sanitize
background sanitize-ctest 5 build/sanitize-ctest.log ctest --preset sanitize -j "$(nproc)"
build "build wasm" cmake --build --preset wasm
background wasm-ctest 5 build/wasm-ctest.log ctest --preset wasm
build "build windows" cmake --build --preset windows
background windows-ctest 5 build/windows-ctest.log ctest --preset windows -j "$(nproc)"
# The fast fuzzers only (-O2, coverage): the minute of exploring below.
build "build fuzz" cmake --build --preset fuzz
# The DLL exports what the Linux library exports.
bash scripts/compare-exports.sh build/default build/windows || status=1
# A capture the Windows build makes replays on Linux to the same trace.
bash scripts/cross-capture.sh build/default build/windows || status=1
# A minute of fuzzing with the fast build; what it finds is replayed under
# the sanitizers and memcheck.
background fuzz 0 build/fuzz.log bash scripts/fuzz-short.sh 60
finish fuzz default-ctest sanitize-ctest wasm-ctest windows-ctest tidy
mark "all done"

echo "== tidy"; tail -n 20 build/tidy.log
echo "== default preset"; tail -n 40 build/default-ctest.log
echo "== sanitize preset"; tail -n 40 build/sanitize-ctest.log
echo "== wasm preset"; tail -n 12 build/wasm-ctest.log
echo "== windows preset"; tail -n 12 build/windows-ctest.log
echo "== fuzzing"; tail -n 6 build/fuzz.log
echo "== times ($times)"; cat "$times"
if (( status != 0 )); then
  echo "test.sh: failures; full logs in build/tidy.log, build/fuzz.log and build/{default,sanitize,wasm,windows}-ctest.log" >&2
  grep -h -B2 -A40 -E "\*\*\*Failed|FAILED|\(Failed\)|Timeout" build/default-ctest.log build/sanitize-ctest.log \
    build/wasm-ctest.log build/windows-ctest.log | head -n 400 >&2 || true
fi
echo "test.sh: $((SECONDS - start)) s"
exit "$status"
