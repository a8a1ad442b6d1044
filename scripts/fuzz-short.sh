#!/usr/bin/env bash
# A short fuzzing run of the library's API, for the test command: the API
# fuzzer of a sanitizer build (default build/sanitize) runs for a fixed time
# (default 60 s) from the seed corpus in fuzz/corpus/agent_api. New inputs go
# to a temporary directory, never into the tree. Fails when the fuzzer finds
# anything: a crash, a sanitizer report, a leak or a broken invariant; the
# input is then kept in build/fuzz-findings/.
#
#   scripts/fuzz-short.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/sanitize}
seconds=${2:-60}
fuzzer="$build/fuzz/agent_api_fuzzer"
if [[ ! -x "$fuzzer" ]]; then
  echo "fuzz-short: $fuzzer is missing; build the sanitize preset first" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings=build/fuzz-findings
mkdir -p "$findings"

status=0
"$fuzzer" -max_total_time="$seconds" -entropic=0 -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 \
  -artifact_prefix="$findings/" "$work" fuzz/corpus/agent_api > "$work/log" 2>&1 || status=$?

grep -E "^(stat::|Done )" "$work/log" || true
if (( status != 0 )); then
  echo "fuzz-short: the API fuzzer found a problem (exit $status); inputs in $findings/" >&2
  grep -v -E "^#[0-9]+" "$work/log" | tail -n 60 >&2
  exit 1
fi
echo "fuzz-short: ${seconds}s of API fuzzing, nothing found"
