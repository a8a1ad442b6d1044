#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the project's sources, with the compile
# commands of a configured build tree, and fails when it finds anything.
#
#   scripts/tidy.sh [build-dir]     default: build/default
#
# Each finding is printed once (a header seen from many sources is reported
# once), followed by the count. CLANG_TIDY names another clang-tidy binary.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build_dir=${1:-build/default}
clang_tidy=${CLANG_TIDY:-clang-tidy}
if [[ ! -f $build_dir/compile_commands.json ]]; then
  echo "tidy: no $build_dir/compile_commands.json; configure that build first (cmake --preset default)" >&2
  exit 2
fi

# The project's own translation units: every compiled file under the
# project's source folders, none under build/.
mapfile -t sources < <(
  sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build_dir/compile_commands.json" |
    grep -E "^$root/(host|agent|services|module|tools|tests|bench|fuzz)/" | sort -u)
if (( ${#sources[@]} == 0 )); then
  echo "tidy: no project sources in $build_dir/compile_commands.json" >&2
  exit 2
fi

# The tests, benchmarks and fuzzers get every check but the static analyzer:
# it spends nine tenths of the time there, walking GoogleTest's macros, and
# the faults it looks for are what the sanitizer build's run of the same
# tests reports.
library=()
drivers=()
for source in "${sources[@]}"; do
  if [[ $source =~ ^$root/(tests|bench|fuzz|tools/replay/tests)/ ]]; then drivers+=("$source"); else library+=("$source"); fi
done

log=$(mktemp)
trap 'rm -f "$log"' EXIT
{
  printf '%s\0' "${library[@]}" |
    xargs -0 -r -n 1 -P "$(nproc)" "$clang_tidy" -p "$build_dir" --quiet
  printf '%s\0' "${drivers[@]}" |
    xargs -0 -r -n 1 -P "$(nproc)" "$clang_tidy" -p "$build_dir" --quiet --checks=-clang-analyzer-*
} > "$log" 2> /dev/null || true

# A finding is its "file:line:col: warning: ... [check]" line and the context
# lines that follow it, up to the next finding.
# (grep finds nothing in a clean run; that is not a failure of the pipeline.)
findings=$({ grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$log" || true; } | sed "s|^$root/||" | sort -u)
count=$(grep -c . <<< "$findings" || true)
if (( count > 0 )); then
  printf '%s\n' "$findings"
  echo "tidy: $count findings in ${#sources[@]} sources"
  exit 1
fi
echo "tidy: no findings in ${#sources[@]} sources"
