#!/usr/bin/env bash
# Instruction counts per event under callgrind, which do not depend on
# machine noise: runs the driver once per case, collecting only its measured
# loop, and prints instructions (Ir) per event, the agent's own share of them
# (the instructions executed in the library's own code, libTolvarin; the
# simulated host, the C++ runtime and the driver are the rest) and heap
# allocations per event.
#
#   bash bench/callgrind.sh [build-dir [case...]]
#
# build-dir defaults to build/default (the default preset's build); the cases
# default to the list below (see CallgrindDriver.cpp for every case).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
driver="$build/bench/tolvarin_bench_callgrind"
[[ -x $driver ]] || { echo "callgrind.sh: no $driver; build the default preset first" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# case:events
cases=(floor_schematic:2000 free_schematic:2000 floor_diagram:2000 free_diagram:2000
       floor_symbol:2000 free_symbol:2000 port:2000 component:2000 box_global:2000 box_symbol:2000
       route_2:2000 route_8:2000 route_32:2000 route_64:1000 route_128:1000 route_4096:50 route_100000:4
       search_agent_2:2000 search_scalar_2:2000 search_boost_2:2000
       search_agent_64:1000 search_scalar_64:1000 search_boost_64:1000
       search_agent_4096:50 search_scalar_4096:50 search_boost_4096:50
       search_agent_100000:4 search_scalar_100000:4 search_boost_100000:4)
if (($# > 1)); then
  shift
  picked=()
  for name in "$@"; do
    for entry in "${cases[@]}"; do [[ ${entry%%:*} == "$name" ]] && picked+=("$entry"); done
  done
  cases=("${picked[@]}")
fi

# The self cost per object of a callgrind output file: the instructions of
# the lines under each fn=, less the inclusive cost of the calls it makes.
own_share() {
  python3 - "$1" <<'PY'
import re, sys
names, obj, skip, own = {}, None, False, 0
for line in open(sys.argv[1]):
    if line.startswith(("ob=", "cob=")):
        m = re.match(r"c?ob=\((\d+)\)\s*(.*)", line.rstrip("\n"))
        if m and m.group(2):
            names[m.group(1)] = m.group(2)
        if line.startswith("ob="):
            obj = names.get(m.group(1)) if m else line[3:].strip()
    elif line.startswith("calls="):
        skip = True
    elif line[:1].isdigit() or line[:1] in "+-*":
        if skip:
            skip = False
        elif obj and "libTolvarin" in obj:
            parts = line.split()
            if len(parts) > 1:
                own += int(parts[1])
print(own)
PY
}

printf "%-22s %14s %14s %14s\n" case "Ir/event" "agent's own" "allocs/event"
for entry in "${cases[@]}"; do
  name=${entry%%:*}
  count=${entry##*:}
  allocs=$(valgrind --tool=callgrind --toggle-collect='*MeasuredLoop*' --callgrind-out-file="$out/$name" \
             "$driver" "$name" "$count" 2>/dev/null | sed -n 's/^allocations per step: //p')
  total=$(sed -n 's/^totals: *//p; s/^summary: *//p' "$out/$name" | head -n 1 | awk '{print $1}')
  own=$(own_share "$out/$name")
  awk -v n="$name" -v t="$total" -v o="$own" -v c="$count" -v a="$allocs" \
    'BEGIN { printf "%-22s %14.0f %14.0f %14s\n", n, t / c, o / c, a }'
done
