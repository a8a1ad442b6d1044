#!/usr/bin/env bash
# The fuzzing figures of docs/reliability.md, each printed as the text of its
# figures block (docs/figures.py run). Pin it as the block's command says
# (taskset); nothing it finds or writes goes into the tree.
#
#   bash fuzz/figures.sh long SECONDS [FLAG...]  one process of the sanitize build's API fuzzer
#                                    from the seeds; what it kept, then under memcheck
#   bash fuzz/figures.sh rates [REPEATS]     executions per CPU second, each build and fuzzer
#   bash fuzz/figures.sh grown SECONDS JOBS  the corpus git held before the seeds, then fresh inputs
#   bash fuzz/figures.sh replay [REPEATS]    the corpora's replay in each build (medians of 5)
#   bash fuzz/figures.sh short SECONDS       scripts/fuzz-short.sh SECONDS, summed up
#
# Builds: `fuzz`, `fuzz-sanitize` (rates), `sanitize` (the fuzzers and the
# corpus driver) and `default` (the corpus drivers, under memcheck too).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seeds=fuzz/corpus/agent_api
# The corpus git held before the minimized seeds (docs/reliability.md).
grown_commit=ab99cab

need() {
  local binary
  for binary in "$@"; do
    [[ -x $binary ]] || { echo "figures.sh: $binary is missing; build its preset first" >&2; exit 1; }
  done
}

# A libFuzzer log's final counter.
stat() { sed -n "s/^stat::$1: *//p" "$2" | tail -n 1; }
# The last status line's field (cov, ft, corp).
status() { grep -E '^#[0-9]+' "$2" | tail -n 1 | sed -n "s/.* $1: \([0-9]*\).*/\1/p"; }
thousands() { awk -v n="$1" 'BEGIN { s = sprintf("%d", n); o = ""; while (length(s) > 3) { o = "," substr(s, length(s) - 2) o; s = substr(s, 1, length(s) - 3) } print s o }'; }

grown() {
  mkdir -p "$work/grown"
  git archive "$grown_commit" "$seeds" | tar -x --strip-components=3 -C "$work/grown"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Seconds of wall time a command takes, its output dropped; fails with it.
timed() {
  local start end
  start=$(date +%s.%N)
  "$@" > "$work/timed.log" 2>&1 || { tail -n 20 "$work/timed.log" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

repeat_median() {
  local count=$1 i
  shift
  for ((i = 0; i < count; ++i)); do timed "$@"; done | median
}

case $mode in
  long)
    seconds=${2:?"seconds"}
    shift 2
    fuzzer=build/sanitize/fuzz/agent_api_fuzzer
    driver=build/default/tests/reliability/agent_api_corpus_replay
    need "$fuzzer" "$driver"
    mkdir -p "$work/new"
    start=$(date +%s)
    status=0
    # Further arguments go to the fuzzer (-use_value_profile=1).
    "$fuzzer" -entropic=0 -max_total_time="$seconds" -timeout=20 -print_final_stats=1 -artifact_prefix="$work/" \
      "$@" "$work/new" "$seeds" > "$work/long.log" 2>&1 || status=$?
    took=$(($(date +%s) - start))
    runs=$(stat number_of_executed_units "$work/long.log")
    echo "| | |"
    echo "|---|---|"
    echo "| time | $(thousands "$took") s |"
    echo "| executions | $(thousands "$runs") ($(stat average_exec_per_sec "$work/long.log") per second on average) |"
    echo "| new inputs kept | $(thousands "$(ls "$work/new" | wc -l)"), corpus of $(thousands "$(status corp "$work/long.log")") at the end |"
    echo "| coverage | $(thousands "$(status cov "$work/long.log")") edges, $(thousands "$(status ft "$work/long.log")") features |"
    if ((status == 0)); then
      echo "| crashes, sanitizer reports, leaks, timeouts, broken invariants | none |"
      # What it kept, in the g++ build under memcheck, which sees uninitialised
      # values that the sanitizers do not.
      if valgrind --tool=memcheck --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect -q \
           "$driver" "$work/new" > "$work/memcheck.log" 2>&1; then
        echo "| the inputs kept, under memcheck (\`default\`) | no error, no leak |"
      else
        echo "| the inputs kept, under memcheck (\`default\`) | $(grep -m 1 -E '==[0-9]+== [A-Z]' "$work/memcheck.log") |"
        exit 1
      fi
    else
      echo "| the fuzzer's exit status | $status: $(grep -m 1 -E 'ERROR|SUMMARY|Assertion|invariant' "$work/long.log" || true) |"
      exit 1
    fi
    ;;
  rates)
    # Executions per second of CPU time, one process, from the seeds: the API
    # fuzzer with -entropic=0, the scenario fuzzer with its dictionary; fewer
    # executions in the slow build, where they take longer. The median of
    # REPEATS runs (5).
    repeats=${2:-5}
    echo "| preset | API fuzzer | scenario fuzzer |"
    echo "|---|---|---|"
    for preset in fuzz fuzz-sanitize sanitize; do
      need "build/$preset/fuzz/agent_api_fuzzer" "build/$preset/fuzz/replay_scenario_fuzzer"
      row="| \`$preset\` |"
      for fuzzer in agent_api replay_scenario; do
        if [[ $fuzzer == agent_api ]]; then
          options=(-entropic=0) runs=20000 slow_runs=5000
        else
          options=(-dict=fuzz/replay_scenario.dict) runs=5000 slow_runs=2000
        fi
        [[ $preset == sanitize ]] && runs=$slow_runs
        rate=$(for ((i = 0; i < repeats; ++i)); do
                 rm -rf "$work/new" && mkdir -p "$work/new"
                 /usr/bin/time -f "%U %S" -o "$work/cpu" "build/$preset/fuzz/${fuzzer}_fuzzer" "${options[@]}" \
                   -runs="$runs" -print_final_stats=1 -artifact_prefix="$work/" "$work/new" "fuzz/corpus/$fuzzer" \
                   > "$work/rate.log" 2>&1
                 awk -v n="$(stat number_of_executed_units "$work/rate.log")" '{ printf "%d\n", n / ($1 + $2) }' \
                   "$work/cpu"
               done | median)
        row+=" $(thousands "$rate") |"
      done
      echo "$row"
    done
    ;;
  grown)
    seconds=${2:?"seconds"}
    jobs=${3:?"jobs"}
    fuzzer=build/fuzz/fuzz/agent_api_fuzzer
    need "$fuzzer"
    grown
    inputs=$(ls "$work/grown" | wc -l)
    pids=()
    for ((job = 0; job < jobs; ++job)); do
      mkdir -p "$work/new$job"
      "$fuzzer" -entropic=0 -max_total_time="$seconds" -timeout=20 -print_final_stats=1 -artifact_prefix="$work/" \
        "$work/new$job" "$work/grown" > "$work/grown$job.log" 2>&1 & pids+=($!)
    done
    failed=0
    for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
    if ((failed)); then
      cat "$work"/grown*.log | grep -m 5 -E 'ERROR|SUMMARY|invariant' >&2 || true
      exit 1
    fi
    # Fresh: the executions after each process had run the corpus once (INITED).
    fresh=0
    for ((job = 0; job < jobs; ++job)); do
      inited=$(sed -n 's/^#\([0-9]*\).*INITED.*/\1/p' "$work/grown$job.log" | head -n 1)
      fresh=$((fresh + $(stat number_of_executed_units "$work/grown$job.log") - inited))
    done
    echo "Those $(thousands "$inputs") inputs (commit $grown_commit's corpus) and $(thousands "$fresh") fresh ones" \
         "($seconds s, $jobs processes of the fast build) show none."
    ;;
  replay)
    repeats=${2:-5}
    fast=build/default/tests/reliability/agent_api_corpus_replay
    slow=build/sanitize/tests/reliability/agent_api_corpus_replay
    fuzzer=build/sanitize/fuzz/agent_api_fuzzer
    need "$fast" "$slow" "$fuzzer"
    grown
    row() {
      local corpus=$1
      local a b c d
      a=$(repeat_median "$repeats" "$fast" "$corpus")
      b=$(repeat_median "$repeats" "$slow" "$corpus")
      c=$(repeat_median "$repeats" "$fuzzer" -runs=0 -entropic=0 "$corpus")
      d=$(repeat_median "$repeats" valgrind --tool=memcheck --error-exitcode=1 -q "$fast" "$corpus")
      echo "| $(thousands "$(ls "$corpus" | wc -l)") | $(printf "%.2f s | %.1f s | %.1f s | %.1f s" "$a" "$b" "$c" "$d") |"
    }
    echo "| API inputs | g++ -O2 (\`default\`) | sanitize driver | sanitize, libFuzzer | memcheck (\`default\`) |"
    echo "|---|---|---|---|---|"
    row "$seeds"
    row "$work/grown"
    ;;
  short)
    seconds=${2:?"seconds"}
    bash scripts/fuzz-short.sh "$seconds" > "$work/short.log" 2>&1 || { cat "$work/short.log" >&2; exit 1; }
    units() { sed -n "s/^$1_fuzzer: .*number_of_executed_units: *\([0-9]*\).*/\1/p" "$work/short.log"; }
    found() { sed -n "s/^$1_fuzzer: .*new inputs: *\([0-9]*\).*/\1/p" "$work/short.log"; }
    echo "\`fuzz-short.sh $seconds\`: $(thousands "$(units agent_api)") API and $(thousands "$(units replay_scenario)")" \
         "scenario executions, $(thousands "$(found agent_api)") and $(thousands "$(found replay_scenario)") new" \
         "inputs, replayed clean under the sanitizers and memcheck."
    ;;
  *)
    sed -n '2,/^[^#]/p' "$0" | grep '^#' | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
