#!/usr/bin/env bash
# ESLint over the pages' JavaScript: the shared page modules, the playground's
# script and the browser tests. ESLint comes from this folder's lock file
# (scripts/setup.sh runs npm ci here).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
eslint="$here/node_modules/.bin/eslint"
if [[ ! -x "$eslint" ]]; then
  echo "lint.sh: ESLint is not installed: run (cd tools/lint && npm ci), as scripts/setup.sh does" >&2
  exit 1
fi
cd "$root"
"$eslint" --max-warnings 0 -c tools/lint/eslint.config.mjs tools/replay/src/page playground/playground.js \
  tools/replay/browser-test playground/browser-test
