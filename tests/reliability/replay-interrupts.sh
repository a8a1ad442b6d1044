#!/usr/bin/env bash
# Interrupts tolvarin-replay at random moments of a run that replaces an
# earlier output, a few dozen times: SIGINT and SIGTERM, which the tool
# handles, and now and then SIGKILL, after which the next run must clean up.
# After each run: no temporary or lock file, nothing beside the output, and
# every file of the output is whole and listed in its stamp with its digest
# (an interrupted run may leave some files old and some new, and a stamp that
# lists both digests), and the user's own file in it is untouched.
# The delays only spread the interrupts over the run; nothing is timed.
#
#   replay-interrupts.sh <tolvarin-replay> [runs] [scratch directory]
set -euo pipefail
set -m  # background jobs get SIGINT as they would from a terminal
tool=$1
runs=${2:-40}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/replay-scenario.sh"

root=${3:-${TMPDIR:-/tmp}}
mkdir -p "$root"
work=$(mktemp -d "$root/replay-interrupts.XXXXXX")
# No EXIT trap: a SIGINT that reaches a job's shell before it starts the
# tool would run the trap there and remove the directory under the test.
# A failure leaves the directory to look at.
write_long_scenario "$work/long.json" 300
out="$work/out"

fail() { echo "replay-interrupts: run $1: $2 (in $work)" >&2; ls -la "$work" "$out" >&2 || true; exit 1; }

# Every file of the output is listed in the stamp with its present digest;
# the output holds nothing else but the user's notes, unchanged.
check_output() {
  local run=$1 name held
  [[ -f "$out/.tolvarin-replay.sha256" ]] || fail "$run" "the output has no stamp"
  for name in index.html scene.svg trace.jsonl; do
    grep -qx "$(cd "$out" && sha256sum "$name")" "$out/.tolvarin-replay.sha256" ||
      fail "$run" "$name is not listed in the stamp with its digest"
  done
  held=$(cd "$out" && ls -A | sort | tr '\n' ' ')
  [[ "$held" == ".tolvarin-replay.sha256 index.html notes.txt scene.svg trace.jsonl " ]] ||
    fail "$run" "the output holds '$held'"
  [[ "$(cat "$out/notes.txt")" == "the user's own" ]] || fail "$run" "the user's notes changed"
}

no_leftovers() {
  local left
  left=$(cd "$work" && ls -A | grep -v -x -e long.json -e out || true)
  [[ -z "$left" ]] || fail "$1" "left beside the output: $left"
}

"$tool" "$work/long.json" --out "$out" > /dev/null
echo "the user's own" > "$out/notes.txt"
interrupted=0 finished=0 killed=0
for (( run = 1; run <= runs; ++run )); do
  signals=(INT TERM INT TERM KILL)
  signal=${signals[run % 5]}
  journal=()
  (( run % 2 )) && journal=(--journal)
  "$tool" "$work/long.json" --out "$out" "${journal[@]}" > /dev/null 2>"$work/err" &
  pid=$!
  sleep "0.0$(( RANDOM % 6 ))$(( RANDOM % 10 ))"
  kill -s "$signal" "$pid" 2> /dev/null || true
  status=0
  { wait "$pid"; } 2> /dev/null || status=$?
  rm -f "$work/err"
  if [[ $signal == KILL ]]; then
    (( status == 0 )) && (( ++finished )) || (( ++killed ))
    # What the killed run left, the next run removes.
    "$tool" "$work/long.json" --out "$out" > /dev/null || fail "$run" "the run after a kill failed"
  else
    (( status == 0 )) && (( ++finished )) || (( ++interrupted ))
    (( status == 0 || status > 128 )) || fail "$run" "exit status $status after SIG$signal"
  fi
  no_leftovers "$run"
  check_output "$run"
done
rm -rf "$work"
echo "replay-interrupts: $runs runs ($interrupted interrupted, $killed killed, $finished finished first): the output whole each time, nothing left beside it"
