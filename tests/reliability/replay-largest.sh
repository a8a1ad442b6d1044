#!/usr/bin/env bash
# The largest script the scenario format allows, 100,000 steps of clicks and
# moves (each setOrigin adds a point, each pointer move rewrites the first
# point and moves the last, so the preview's lists change at both ends at
# every step), replayed with --journal and its trace diffed with itself, each
# within 96 MiB of address space: the script is held as steps, not as JSON,
# the trace and the page go to their files as the steps end, the pictures
# keep of a step only what they draw of it, and the diff holds no line as
# JSON nor restores every list. The replay needs under 80 MiB here, the
# diff less; keeping every step's frame as well (about 40 MB more) needs
# over 120 MiB, and holding the script as JSON or the trace and the page
# whole far more, so this bound fails on each. It takes seconds; nothing is
# timed.
#
#   replay-largest.sh <tolvarin-replay> [scratch directory]
set -euo pipefail
tool=$1
root=${2:-${TMPDIR:-/tmp}}/largest
limit_kib=$((96 * 1024))
rm -rf "$root"
mkdir -p "$root"
trap 'rm -rf "$root"' EXIT

awk 'BEGIN {
  printf "{\"name\": \"clicks and moves, 100000 steps\", \"host\": {\"window\": \"schematic\"}, \"script\": [{\"op\": \"construct\"}"
  for (i = 0; i < 99999; i++) {
    if (i % 2 == 0)
      printf ",\n{\"op\": \"setOrigin\", \"x\": %.2f, \"y\": %.2f, \"viewMode\": 0, \"firstPoint\": %d, \"object\": null, \"add\": 1}", 10.5 + 3.25 * i, 7.75 + (i % 17) * 1.5, i == 0
    else
      printf ",\n{\"op\": \"pointer\", \"event\": \"indication\", \"at\": [%.2f, %.2f], \"over\": null}", 12 + 3.25 * i, 9 + (i % 13) * 2.5
  }
  print "]}"
}' > "$root/largest.json"

status=0
(ulimit -v "$limit_kib" && "$tool" "$root/largest.json" --out "$root/out" --journal > "$root/replay.txt") || status=$?
if ((status != 0)); then
  echo "replay-largest: the replay ended with $status within $((limit_kib / 1024)) MiB:" >&2
  cat "$root/replay.txt" >&2
  exit 1
fi
grep -q "replayed 100001 steps" "$root/replay.txt" || { echo "replay-largest: not all steps replayed:" >&2; cat "$root/replay.txt" >&2; exit 1; }
(ulimit -v "$limit_kib" && "$tool" diff "$root/out/trace.jsonl" "$root/out/trace.jsonl" > "$root/diff.txt") || status=$?
if ((status != 0)) || ! grep -q "are the same (100001 steps)" "$root/diff.txt"; then
  echo "replay-largest: the diff of the trace with itself ended with $status within $((limit_kib / 1024)) MiB:" >&2
  cat "$root/diff.txt" >&2
  exit 1
fi
echo "replay-largest: 100001 steps replayed ($(wc -c < "$root/out/trace.jsonl") bytes of trace, $(wc -c < "$root/out/index.html") of page) and diffed within $((limit_kib / 1024)) MiB"
