#!/usr/bin/env bash
# Instruction counts per event under callgrind, which do not depend on
# machine noise: runs the driver once per case, collecting only its measured
# loop, and prints instructions (Ir) and heap allocations per event.
#
#   bash bench/callgrind.sh [build-dir]
#
# build-dir defaults to build/default (the default preset's build).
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
       route_2:2000 route_64:1000 route_4096:50 route_100000:4
       search_agent_2:2000 search_scalar_2:2000 search_boost_2:2000
       search_agent_64:1000 search_scalar_64:1000 search_boost_64:1000
       search_agent_4096:50 search_scalar_4096:50 search_boost_4096:50
       search_agent_100000:4 search_scalar_100000:4 search_boost_100000:4)
printf "%-22s %14s %14s\n" case "Ir/event" "allocs/event"
for entry in "${cases[@]}"; do
  name=${entry%%:*}
  count=${entry##*:}
  allocs=$(valgrind --tool=callgrind --toggle-collect='*MeasuredLoop*' --callgrind-out-file="$out/$name" \
             "$driver" "$name" "$count" 2>/dev/null | sed -n 's/^allocations per step: //p')
  total=$(sed -n 's/^totals: *//p; s/^summary: *//p' "$out/$name" | head -n 1 | awk '{print $1}')
  awk -v n="$name" -v t="$total" -v c="$count" -v a="$allocs" 'BEGIN { printf "%-22s %14.0f %14s\n", n, t / c, a }'
done
