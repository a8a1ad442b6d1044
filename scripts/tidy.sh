#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the project's sources, with the compile
# commands of a configured build tree; fails on a finding and when clang-tidy
# is missing, crashes or fails on a source (which it names). The tests'
# sources are checked a few of one program at a time, their shared headers
# parsed once. Results are kept in <build-dir>/tidy-cache/, so a run after a
# small change checks only what it reaches (scripts/tidy.py says how).
#
#   scripts/tidy.sh [build-dir]     default: build/default
#
# CLANG_TIDY names another clang-tidy binary.
set -euo pipefail
exec python3 "$(dirname "$0")/tidy.py" "$@"
