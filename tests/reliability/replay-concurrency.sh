#!/usr/bin/env bash
# Starts two dozen tolvarin-replay runs at once into one output directory,
# half of them with --journal. Each must succeed (they take turns); at the end
# the output is one run's whole output, no temporary or lock is left, and the
# user's file in it is untouched.
#
#   replay-concurrency.sh <tolvarin-replay> [runs] [scratch directory]
set -euo pipefail
tool=$1
runs=${2:-24}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/replay-scenario.sh"

root=${3:-${TMPDIR:-/tmp}}
mkdir -p "$root"
work=$(mktemp -d "$root/replay-concurrency.XXXXXX")
trap 'rm -rf "$work"' EXIT
write_long_scenario "$work/long.json" 200
out="$work/out"
mkdir "$out"
echo "the user's own" > "$out/notes.txt"

pids=()
for (( run = 0; run < runs; ++run )); do
  journal=()
  (( run % 2 )) && journal=(--journal)
  "$tool" "$work/long.json" --out "$out" "${journal[@]}" > /dev/null 2> "$work/err.$run" &
  pids+=($!)
done
status=0
for (( run = 0; run < runs; ++run )); do
  if ! wait "${pids[run]}"; then
    echo "replay-concurrency: run $run failed: $(cat "$work/err.$run")" >&2
    status=1
  elif grep -v -q "waiting for another run writing into" "$work/err.$run"; then
    echo "replay-concurrency: run $run said: $(cat "$work/err.$run")" >&2
    status=1
  fi
  rm -f "$work/err.$run"
done
(( status == 0 )) || exit 1

[[ "$(cat "$out/notes.txt")" == "the user's own" ]] || { echo "replay-concurrency: the user's notes changed" >&2; exit 1; }
(cd "$out" && sha256sum --quiet --strict -c .tolvarin-replay.sha256) || { echo "replay-concurrency: the output does not match its stamp" >&2; exit 1; }
held=$(cd "$out" && ls -A | sort | tr '\n' ' ')
[[ "$held" == ".tolvarin-replay.sha256 index.html notes.txt scene.svg trace.jsonl " ]] || { echo "replay-concurrency: the output holds $held" >&2; exit 1; }
left=$(cd "$work" && ls -A | grep -v -x -e long.json -e out || true)
[[ -z "$left" ]] || { echo "replay-concurrency: left beside the output: $left" >&2; exit 1; }
echo "replay-concurrency: $runs runs at once into one output directory, all succeeded, one whole output, nothing left"
