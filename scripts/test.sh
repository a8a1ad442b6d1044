#!/usr/bin/env bash
# The whole test suite: installs what is missing, checks the format,
# configures, builds, runs clang-tidy and every CTest suite of the default and
# the sanitize builds, of the WebAssembly build (the playground, whose traces
# must be the native ones) and of the Windows build (cross-built with
# MinGW-w64, run under Wine), then a minute of fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/check-format.sh

cmake --preset default
cmake --preset sanitize
cmake --preset wasm
cmake --preset fuzz
cmake --preset windows
cmake --build --preset default
cmake --build --preset sanitize
cmake --build --preset wasm
cmake --build --preset windows
# The fast fuzzers only (-O2, coverage): the minute of exploring below.
cmake --build --preset fuzz
# The API reference: fails on any undocumented public member.
cmake --build --preset default --target tolvarin_docs

status=0
# clang-tidy over the project's sources, on the whole machine; a finding
# fails the run, after the suites have run too.
bash scripts/tidy.sh build/default > build/tidy.log 2>&1 || status=1

# Both suites at once: each uses half of the machine.
jobs=$(( $(nproc) / 2 )); (( jobs < 1 )) && jobs=1
ctest --preset default -j "$jobs" > build/default-ctest.log 2>&1 & default_pid=$!
ctest --preset sanitize -j "$jobs" > build/sanitize-ctest.log 2>&1 & sanitize_pid=$!
wait "$default_pid" || status=1
wait "$sanitize_pid" || status=1
ctest --preset wasm > build/wasm-ctest.log 2>&1 || status=1
ctest --preset windows -j "$(nproc)" > build/windows-ctest.log 2>&1 || status=1
# The DLL exports what the Linux library exports.
bash scripts/compare-exports.sh build/default build/windows || status=1
# A minute of fuzzing with the fast build; what it finds is replayed under
# the sanitizers and memcheck.
bash scripts/fuzz-short.sh 60 || status=1
echo "== tidy"; tail -n 20 build/tidy.log
echo "== default preset"; tail -n 40 build/default-ctest.log
echo "== sanitize preset"; tail -n 40 build/sanitize-ctest.log
echo "== wasm preset"; tail -n 12 build/wasm-ctest.log
echo "== windows preset"; tail -n 12 build/windows-ctest.log
if (( status != 0 )); then
  echo "test.sh: failures; full logs in build/tidy.log and build/{default,sanitize,wasm,windows}-ctest.log" >&2
  grep -h -B2 -A40 -E "\*\*\*Failed|FAILED|\(Failed\)|Timeout" build/default-ctest.log build/sanitize-ctest.log \
    build/wasm-ctest.log build/windows-ctest.log | head -n 400 >&2 || true
fi
exit "$status"
