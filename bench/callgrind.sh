#!/usr/bin/env bash
# Instruction counts per event under callgrind, which do not depend on
# machine noise. Runs the driver once per case and prints Ir per event.
#
#   bash bench/callgrind.sh [build-dir] [count]
#
# build-dir defaults to build/default, count (events per case) to 2000.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
count=${2:-2000}
driver="$build/bench/tolvarin_bench_callgrind"
[[ -x $driver ]] || { echo "callgrind.sh: no $driver; build the default preset first" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cases=(floor_schematic free_schematic floor_diagram free_diagram floor_symbol free_symbol port component box_global box_symbol
       route_2 route_64 route_4096
       search_agent_2 search_plain_2 search_boost_2
       search_agent_64 search_plain_64 search_boost_64
       search_agent_4096 search_plain_4096 search_boost_4096)
printf "%-20s %14s %12s\n" case "Ir/event" "allocs/event"
for name in "${cases[@]}"; do
  allocs=$(valgrind --tool=callgrind --toggle-collect='*MeasuredLoop*' --callgrind-out-file="$out/$name" \
             "$driver" "$name" "$count" 2>/dev/null | sed -n 's/^allocations per step: //p')
  total=$(sed -n 's/^totals: *//p; s/^summary: *//p' "$out/$name" | head -n 1 | awk '{print $1}')
  printf "%-20s %14.0f %12s\n" "$name" "$(echo "$total / $count" | bc -l)" "$allocs"
done
