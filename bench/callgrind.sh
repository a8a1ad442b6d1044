#!/usr/bin/env bash
# Instruction counts per event under callgrind, which do not depend on
# machine noise: runs the driver once per case, collecting only its measured
# loop, and prints instructions (Ir) per event, where they run (the agent's
# own code, libTolvarin; the simulated host, and of it its object model and
# its test hooks; the C++ runtime; the driver) and heap allocations per event.
#
#   bash bench/callgrind.sh [--markdown] [build-dir [case...]]
#   bash bench/callgrind.sh [--markdown] --at <commit> [case...]
#   bash bench/callgrind.sh --against <commit> [case...]
#   bash bench/callgrind.sh --free-space [build-dir]
#
# build-dir defaults to build/default (the default preset's build); the cases
# default to the list below (see CallgrindDriver.cpp for every case).
# --markdown prints a table for the docs. --at counts an earlier commit the
# same way: its tree (git archive) goes to build/side-by-side/<commit>/, as
# bench/side-by-side.sh puts it, where its own default preset builds its own
# driver, which this script's counting then runs (a case its driver lacks is
# reported unknown). --against prints, as a
# table for the docs, the agent's own and the whole event at that commit
# beside build/default's. --free-space prints the free-space events over
# their floors (the same host calls without the agent), the target's ratio.
set -euo pipefail
cd "$(dirname "$0")/.."

# The driver of <commit>, built from its own tree; prints its build folder.
build_at() {
  local commit tree
  commit=$(git rev-parse --short=7 "$1^{commit}")
  tree="build/side-by-side/$commit"
  if [[ ! -f $tree/CMakePresets.json ]]; then
    rm -rf "$tree" && mkdir -p "$tree"
    git archive "$commit" | tar -x -C "$tree"
  fi
  (cd "$tree" && cmake --preset default >/dev/null && cmake --build --preset default -j4 --target tolvarin_bench_callgrind >/dev/null) ||
    { echo "callgrind.sh: $commit's driver does not build" >&2; exit 1; }
  echo "$tree/build/default"
}

mode=plain
against=""
case ${1:-} in
  --markdown) mode=markdown; shift ;;
  --free-space)
    mode=free
    shift
    set -- "${1:-build/default}" free_schematic free_diagram free_symbol
    ;;
  --against)
    (($# >= 2)) || { echo "callgrind.sh: --against needs a commit" >&2; exit 2; }
    mode=against
    against=$(git rev-parse --short=7 "$2^{commit}")
    shift 2
    set -- build/default "$@"
    ;;
esac
if [[ ${1:-} == --at ]]; then
  (($# >= 2)) || { echo "callgrind.sh: --at needs a commit" >&2; exit 2; }
  at=$(build_at "$2")
  shift 2
  set -- "$at" "$@"
fi
build=${1:-build/default}
driver="$build/bench/tolvarin_bench_callgrind"
[[ -x $driver ]] || { echo "callgrind.sh: no $driver; build the default preset first" >&2; exit 1; }
earlier=""
[[ -n $against ]] && earlier="$(build_at "$against")/bench/tolvarin_bench_callgrind"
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

# The self cost of a callgrind output file, per event, by where it runs: the
# instructions of the lines under each fn=, less the inclusive cost of the
# calls it makes, summed by object (ob=) and, in the simulated host, by kind
# of function. Prints: the whole event, the agent's own (libTolvarin), the
# simulated host, of it its object model (reference counts, interface
# queries, the ledger's check that an object is alive), of it its test hooks
# (the fault table's and the journal's flags, the answer switch, the host
# state's accessor), the C++ runtime and C library, and the rest (the driver).
shares() {
  python3 - "$1" "$2" <<'PY'
import re, sys
path, count = sys.argv[1], int(sys.argv[2])
objects, functions, obj, fn, skip = {}, {}, "", "", False
total = own = host = model = hooks = runtime = 0
model_names = re.compile(r"AddRef|Release|QueryInterface|CheckAlive|QORSimLedger")
hook_names = re.compile(r"QORSimFaults|QORSimJournal|QORSimAnswer|QORSimCall|QORSimHost::State")
for line in open(path):
    if line.startswith(("ob=", "cob=")):
        m = re.match(r"c?ob=\((\d+)\)\s*(.*)", line.rstrip("\n"))
        if m and m.group(2):
            objects[m.group(1)] = m.group(2)
        if line.startswith("ob="):
            obj = objects.get(m.group(1), "") if m else line[3:].strip()
    elif line.startswith(("fn=", "cfn=")):
        m = re.match(r"c?fn=\((\d+)\)\s*(.*)", line.rstrip("\n"))
        if m and m.group(2):
            functions[m.group(1)] = m.group(2)
        if line.startswith("fn="):
            fn = functions.get(m.group(1), "") if m else line[3:].strip()
    elif line.startswith("calls="):
        skip = True
    elif line[:1].isdigit() or line[:1] in "+-*":
        if skip:
            skip = False
            continue
        parts = line.split()
        if len(parts) < 2:
            continue
        cost = int(parts[1])
        total += cost
        if "libTolvarin" in obj:
            own += cost
        elif "libqorhost" in obj:
            host += cost
            if model_names.search(fn):
                model += cost
            elif hook_names.search(fn):
                hooks += cost
        elif re.search(r"/lib(stdc\+\+|c|m|gcc_s)[.-]|ld-linux", obj):
            runtime += cost
print(" ".join(str(round(v / count)) for v in (total, own, host, model, hooks, runtime, total - own - host - runtime)))
PY
}

# Runs <driver> on <case> <count>: prints the shares and the allocations
# per event, or nothing when the driver does not know the case.
measure() {
  local run allocs
  run=$(valgrind --tool=callgrind --toggle-collect='*MeasuredLoop*' --callgrind-out-file="$out/run" \
          "$1" "$2" "$3" 2>/dev/null) || return 0
  allocs=$(sed -n 's/^allocations per step: //p' <<< "$run")
  echo "$(shares "$out/run" "$3") $allocs"
}

case $mode in
  plain)
    printf "%-22s %9s %9s %9s %9s %9s %9s %9s %8s\n" case "Ir/event" "agent" "host" "objects" "hooks" "runtime" \
      "driver" "allocs" ;;
  markdown)
    echo "| case | event | agent's own | simulated host | of it, object model | of it, test hooks | C++ runtime | driver | allocations |"
    echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|" ;;
  free)
    echo "| view mode | event | floor | event / floor |"
    echo "|---|---:|---:|---:|" ;;
  against)
    echo "| case | agent's own, $against | agent's own, now | change | event, $against | event, now | of it now, simulated host |"
    echo "|---|---:|---:|---:|---:|---:|---:|" ;;
esac
for entry in "${cases[@]}"; do
  name=${entry%%:*}
  count=${entry##*:}
  read -r total own host model hooks runtime rest allocs < <(measure "$driver" "$name" "$count"; echo) || true
  if [[ -z ${total:-} ]]; then
    echo "$name: unknown to $driver" >&2
    continue
  fi
  case $mode in
    plain)
      printf "%-22s %9s %9s %9s %9s %9s %9s %9s %8s\n" "$name" "$total" "$own" "$host" "$model" "$hooks" "$runtime" \
        "$rest" "$allocs" ;;
    markdown)
      echo "| $name | $total | $own | $host | $model | $hooks | $runtime | $rest | $allocs |" ;;
    free)
      read -r floor _ < <(measure "$driver" "floor_${name#free_}" "$count"; echo) || true
      awk -v n="${name#free_}" -v e="$total" -v f="$floor" \
        'BEGIN { printf "| %s | %d | %d | %.2f |\n", n, e, f, e / f }' ;;
    against)
      read -r before_total before_own _ < <(measure "$earlier" "$name" "$count"; echo) || true
      if [[ -z ${before_total:-} ]]; then
        echo "| $name | - | $own | - | - | $total | $host |"
      else
        change=$(awk -v a="$before_own" -v b="$own" 'BEGIN { printf "%+.1f %%", 100 * (b - a) / a }')
        echo "| $name | $before_own | $own | $change | $before_total | $total | $host |"
      fi ;;
  esac
done
