#!/usr/bin/env bash
# A short fuzzing run, for the test command. The fast fuzzers (preset `fuzz`:
# -O2, coverage instrumentation only) explore from the seed corpora (and from
# the grown corpora in fuzz/grown/<fuzzer>/, outside git, where there are
# any) for a fixed time (default 60 s: three quarters for the API fuzzer, a quarter for
# the scenario fuzzer with its dictionary, the two side by side). What they find goes to a
# temporary directory, never into the tree, and is then replayed under
# AddressSanitizer and UndefinedBehaviorSanitizer (preset `sanitize`) and under
# valgrind memcheck (preset `default`), which see what the fast build cannot.
# Fails when anything is found: a crash, a sanitizer or memcheck report, a
# leak, a broken invariant; the inputs are then kept in build/fuzz-findings/.
#
#   scripts/fuzz-short.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
api_seconds=$(( seconds * 3 / 4 ))
scenario_seconds=$(( seconds - api_seconds ))
fast=build/fuzz/fuzz
sanitize=build/sanitize/fuzz
for binary in "$fast/agent_api_fuzzer" "$fast/replay_scenario_fuzzer" "$sanitize/agent_api_fuzzer" \
              "$sanitize/replay_scenario_fuzzer"; do
  if [[ ! -x "$binary" ]]; then
    echo "fuzz-short: $binary is missing; build the fuzz and sanitize presets first" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings=build/fuzz-findings
mkdir -p "$findings" "$work/agent_api" "$work/replay_scenario"

# Keeps what a step found and stops.
found() {
  local what=$1 log=$2
  cp -r "$work/agent_api" "$work/replay_scenario" "$findings/" 2> /dev/null || true
  echo "fuzz-short: $what found a problem; inputs in $findings/" >&2
  grep -v -E "^#[0-9]+" "$log" | tail -n 60 >&2
  exit 1
}

explore() {
  local name=$1 time=$2
  shift 2
  local corpora=("fuzz/corpus/$name")
  if [[ -d fuzz/grown/$name ]]; then corpora+=("fuzz/grown/$name"); fi
  "$fast/${name}_fuzzer" -max_total_time="$time" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$findings/" "$@" "$work/$name" "${corpora[@]}" > "$work/$name.log" 2>&1 ||
    found "${name}_fuzzer (fast build)" "$work/$name.log"
  echo "${name}_fuzzer: $(grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$work/$name.log" |
                   sed 's/^stat:://' | tr -s ' \n' ' ')new inputs: $(ls "$work/$name" | wc -l)"
}
# Each step below runs its programs side by side, one process each (a
# fuzzer, a replay), and fails when one of them found something.
pids=()
all_pass() {
  local pid failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  pids=()
  (( failed == 0 )) || exit 1
}

explore agent_api "$api_seconds" -entropic=0 & pids+=($!)
explore replay_scenario "$scenario_seconds" -dict=fuzz/replay_scenario.dict & pids+=($!)
all_pass

# The new inputs under the sanitizers, and under memcheck through the corpus
# drivers of the g++ build.
declare -A driver=([agent_api]=build/default/tests/reliability/agent_api_corpus_replay
                   [replay_scenario]=build/default/tools/replay/replay_scenario_corpus)
# The new inputs' round trips through their captures were made, and checked,
# while exploring (the fast build replays the same sessions, chosen by a hash
# of the input, from their captures): the replays below look for memory faults
# and leave them out, which would otherwise take most of their time.
export TOLVARIN_FUZZ_ROUND_TRIP_NONE=1
for name in agent_api replay_scenario; do
  [[ -n "$(ls "$work/$name")" ]] || continue
  { "$sanitize/${name}_fuzzer" -runs=0 -artifact_prefix="$findings/" "$work/$name" > "$work/$name.sanitize.log" 2>&1 ||
      found "${name}_fuzzer (sanitize build)" "$work/$name.sanitize.log"; } & pids+=($!)
  if command -v valgrind > /dev/null && [[ -x ${driver[$name]} ]]; then
    { valgrind --tool=memcheck --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect -q \
        "${driver[$name]}" "$work/$name" > "$work/$name.memcheck.log" 2>&1 ||
        found "$name under memcheck" "$work/$name.memcheck.log"; } & pids+=($!)
  fi
done
all_pass
echo "fuzz-short: ${seconds}s of fuzzing, the new inputs replayed under the sanitizers and memcheck, nothing found"
