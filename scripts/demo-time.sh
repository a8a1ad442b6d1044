#!/usr/bin/env bash
# What the demo costs from a fresh clone, for README.md: clones this tree's
# HEAD into a temporary directory RUNS times (5 unless told), runs
# `bash scripts/demo.sh` there under /usr/bin/time (the setup check, the
# configure, the build of the replay tool, the replay of the demo) and prints
# the medians of its CPU time and wall time as the figures block's text. Pin
# it as the block's command says (taskset): the build runs on the cores given.
#
#   bash scripts/demo-time.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commit=$(git -C "$root" rev-parse HEAD)
cores=$(nproc)
load_before=$(cut -d' ' -f1 /proc/loadavg)
for ((i = 0; i < runs; ++i)); do
  clone=$work/clone$i
  git clone -q "$root" "$clone"
  git -C "$clone" checkout -q "$commit"
  (cd "$clone" && /usr/bin/time -f "%e %U %S" -o "$work/time$i" bash scripts/demo.sh > "$work/demo$i.log" 2>&1) ||
    { tail -n 20 "$work/demo$i.log" >&2; exit 1; }
  rm -rf "$clone"
done
load_after=$(cut -d' ' -f1 /proc/loadavg)
cat "$work"/time* | awk -v n="$runs" -v cores="$cores" -v before="$load_before" -v after="$load_after" '
  function median(a, k,   i, j, t) {
    for (i = 1; i <= k; ++i) for (j = i + 1; j <= k; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return a[int((k + 1) / 2)]
  }
  { wall[NR] = $1; cpu[NR] = $2 + $3 }
  END {
    printf "The demo from a fresh clone takes %.0f s of CPU time, %.0f s on %d %s", median(cpu, NR), median(wall, NR),
           cores, cores == 1 ? "core" : "cores"
    printf " (medians of %d runs; the load average %s before, %s after).\n", n, before, after
  }' | fmt -w 76
