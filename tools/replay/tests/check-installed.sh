#!/usr/bin/env bash
# Installs the replay tool (components Runtime and Tools) into a scratch
# prefix and checks that the format's documentation, its schema and the
# examples are there, that --help names them there, and that the installed
# examples' "$schema" leads to the installed schema.
#
#   check-installed.sh <build-dir> <scratch-dir>
set -euo pipefail
build=$1
prefix=$2/prefix
rm -rf "$prefix"
for component in Runtime Tools; do
  cmake --install "$build" --prefix "$prefix" --component "$component" > /dev/null
done
share=$prefix/share/tolvarin
help=$("$prefix/bin/tolvarin-replay" --help)
status=0
for file in docs/scenario-format.md docs/scenario.schema.json examples/demo.json examples/demo.expected.jsonl; do
  if [[ ! -f $share/$file ]]; then
    echo "check-installed: $share/$file is not installed" >&2
    status=1
  fi
done
for named in "$share/docs/scenario-format.md" "$share/docs/scenario.schema.json" "$share/examples/"; do
  if ! grep -qF -- "$named" <<< "$help"; then
    echo "check-installed: --help does not name $named" >&2
    status=1
  fi
done
for example in "$share"/examples/*.json; do
  schema=$(sed -n 's/^ *"\$schema": *"\([^"]*\)".*/\1/p' "$example" | head -n 1)
  if [[ -z $schema || ! -f $(dirname "$example")/$schema ]]; then
    echo "check-installed: $example names the schema '$schema', which is not there" >&2
    status=1
  fi
done
if ((status == 0)); then echo "check-installed: the tool, its documentation, schema and examples are installed"; fi
exit "$status"
