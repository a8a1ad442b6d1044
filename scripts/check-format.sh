#!/usr/bin/env bash
# Fails, naming each offending line, when a C++ source is not formatted as
# .clang-format says; changes nothing. scripts/format.sh fixes it.
set -euo pipefail
if ! bash "$(dirname "$0")/format.sh" --check; then
  echo "check-format: sources are not formatted; run scripts/format.sh" >&2
  exit 1
fi
