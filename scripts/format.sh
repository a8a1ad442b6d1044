#!/usr/bin/env bash
# Formats the project's C++ sources in place with .clang-format.
#
#   scripts/format.sh            rewrite the files
#   scripts/format.sh --check    change nothing; fail and list what is off
#
# CLANG_FORMAT names another clang-format binary.
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
mode=(-i)
if [[ ${1:-} == --check ]]; then
  mode=(--dry-run --Werror)
elif (( $# > 0 )); then
  echo "usage: $0 [--check]" >&2
  exit 2
fi

dirs=()
for dir in include host agent services module tools tests bench fuzz; do
  [[ -d $dir ]] && dirs+=("$dir")
done
find "${dirs[@]}" -type d -name 'build*' -prune -o -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) \
  -print0 | sort -z | xargs -0 -r "$clang_format" "${mode[@]}"
