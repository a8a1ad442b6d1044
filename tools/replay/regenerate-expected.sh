#!/usr/bin/env bash
# Rewrites examples/<name>.expected.jsonl from what the replay tool gives now.
# Run it after a deliberate change to the agent, the simulated host or the
# tool, then review the difference (git diff examples/) before committing.
#
#   tools/replay/regenerate-expected.sh [tolvarin-replay binary] [example name...]
#
# The binary defaults to build/default/tools/replay/tolvarin-replay; with no
# names every examples/*.json is replayed.
set -euo pipefail
cd "$(dirname "$0")/../.."

tool=${1:-build/default/tools/replay/tolvarin-replay}
shift || true
if [[ ! -x $tool ]]; then
  echo "regenerate-expected: no tool at $tool; build it first (cmake --build --preset default --target tolvarin-replay)" >&2
  exit 2
fi

names=("$@")
if ((${#names[@]} == 0)); then
  for scenario in examples/*.json; do names+=("$(basename "$scenario" .json)"); done
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for name in "${names[@]}"; do
  "$tool" "examples/$name.json" --out "$scratch/$name" > /dev/null
  cp "$scratch/$name/trace.jsonl" "examples/$name.expected.jsonl"
  echo "examples/$name.expected.jsonl: $(wc -l < "examples/$name.expected.jsonl") steps"
done
