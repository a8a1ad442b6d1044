#!/usr/bin/env bash
# Two commits measured side by side, for the figures that compare a change
# with what came before it: each commit's benchmarks are built from its own
# tree (git archive, the default preset, into build/side-by-side/<commit>/),
# then run in alternating rounds on the same pinned core, and the medians are
# printed as a Markdown table; or, with --callgrind, the instructions per event
# of each (bench/callgrind.sh, this tree's, on each commit's driver).
#
#   bash bench/side-by-side.sh [--cpu N] OLD NEW ROUNDS FILTER
#   bash bench/side-by-side.sh --callgrind OLD NEW CASE...
#
# Timings: each round runs OLD then NEW with --benchmark_filter=FILTER, five
# repetitions; a cell is the median of the rounds' medians (CPU time), with
# their range when the rounds disagree by more than 5 %. The builds themselves
# are not pinned.
set -euo pipefail
cd "$(dirname "$0")/.."

cpu=() callgrind=0
while (($#)); do
  case $1 in
    --cpu) cpu=(taskset -c "$2"); shift 2 ;;
    --callgrind) callgrind=1; shift ;;
    *) break ;;
  esac
done
(($# >= 3)) || { sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
old=$(git rev-parse --short=7 "$1^{commit}")
new=$(git rev-parse --short=7 "$2^{commit}")
shift 2

# The commit's benchmark binaries, built once.
built() {
  local commit=$1 tree=build/side-by-side/$1
  if [[ ! -x $tree/build/default/bench/tolvarin_bench_callgrind ]]; then
    rm -rf "$tree" && mkdir -p "$tree"
    git archive "$commit" | tar -x -C "$tree"
    (cd "$tree" && cmake --preset default > configure.log 2>&1 &&
       nice cmake --build --preset default -j4 --target tolvarin_bench tolvarin_bench_callgrind > build.log 2>&1) ||
      { echo "side-by-side: $commit does not build; see $tree/configure.log and build.log" >&2; exit 1; }
  fi
  echo "$tree/build/default"
}
old_build=$(built "$old")
new_build=$(built "$new")

if ((callgrind)); then
  python3 - "$old" "$new" <(bash bench/callgrind.sh "$old_build" "$@") <(bash bench/callgrind.sh "$new_build" "$@") <<'PY'
import sys
old, new = sys.argv[1:3]
def counts(path):
    return {f[0]: float(f[1]) for f in (line.split() for line in open(path)) if len(f) > 1 and f[0] != "case"}
a, b = counts(sys.argv[3]), counts(sys.argv[4])
print(f"| case | {old} | {new} | change |")
print("|---|---:|---:|---:|")
for case in a:
    if case in b:
        print(f"| `{case}` | {a[case]:.0f} | {b[case]:.0f} | {100 * (b[case] - a[case]) / a[case]:+.1f} % |")
PY
  exit 0
fi

rounds=$1 filter=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for ((round = 0; round < rounds; ++round)); do
  for commit in "$old" "$new"; do
    build=$old_build
    [[ $commit == "$new" ]] && build=$new_build
    "${cpu[@]}" "$build/bench/tolvarin_bench" --benchmark_filter="$filter" --benchmark_repetitions=5 \
      --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true --benchmark_format=json \
      > "$out/$commit.$round.json" 2> /dev/null
  done
done
python3 - "$old" "$new" "$out" "$rounds" <<'PY'
import json, sys
old, new, out, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
def medians(commit):
    found = {}
    for r in range(rounds):
        for b in json.load(open(f"{out}/{commit}.{r}.json"))["benchmarks"]:
            if b.get("aggregate_name") == "median":
                found.setdefault(b["run_name"], []).append(b["cpu_time"] * scale[b.get("time_unit", "ns")])
    return found
def ns(v):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if v >= scale:
            return f"{v / scale:.3g} {unit}"
    return f"{v:.3g} ns"
def cell(values):
    values = sorted(values)
    mid = values[len(values) // 2]
    spread = values[-1] / values[0] - 1
    return ns(mid) + (f" ({ns(values[0])} to {ns(values[-1])})" if spread > 0.05 else ""), mid
a, b = medians(old), medians(new)
print(f"| benchmark | {old} | {new} | {old} / {new} |")
print("|---|---|---|---|")
for name in a:
    if name in b:
        (ta, ma), (tb, mb) = cell(a[name]), cell(b[name])
        print(f"| `{name}` | {ta} | {tb} | {ma / mb:.2f} |")
PY
