#!/usr/bin/env bash
# Checks that the examples in the docs are the code that the project compiles
# and runs, so that a doc cannot drift from it.
#
#   docs/check-examples.sh <source-dir> <doc.md>...
#
# An example is a fenced code block that directly follows a marker line
#
#   <!-- example: <file>#<name> -->
#
# where <file> is relative to the source directory. In that file the example
# is the stretch between two lines that hold only the comment `// [<name>]`
# (or `# [<name>]`), without those two lines and without their common
# indentation. The block must equal it line for line. Every doc must hold at
# least one example; a marker without its block, a missing file or a name
# not marked exactly twice fails the check.
set -euo pipefail

if (( $# < 2 )); then
  echo "usage: $0 <source-dir> <doc.md>..." >&2
  exit 2
fi
source_dir=$1
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvarin-doc-examples.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Writes the stretch of `file` marked `name` to stdout, dedented. Fails when
# the name is not marked exactly twice.
extract() {
  local file=$1 name=$2
  awk -v name="$name" '
    function is_marker(line) {
      sub(/^[ \t]+/, "", line); sub(/[ \t]+$/, "", line)
      return line == "// [" name "]" || line == "# [" name "]"
    }
    is_marker($0) { markers++; inside = !inside; next }
    inside { lines[++count] = $0 }
    END {
      if (markers != 2) { printf "%d markers", markers > "/dev/stderr"; exit 1 }
      indent = -1
      for (i = 1; i <= count; i++) {
        if (lines[i] ~ /^[ \t]*$/) continue
        match(lines[i], /^ */)
        if (indent < 0 || RLENGTH < indent) indent = RLENGTH
      }
      if (indent < 0) indent = 0
      for (i = 1; i <= count; i++) print substr(lines[i], indent + 1)
    }' "$file"
}

status=0
for doc in "$@"; do
  if [[ ! -f $doc ]]; then
    echo "check-examples: $doc: no such file" >&2
    status=1
    continue
  fi
  # Splits the doc's examples into numbered files, with an index of
  # "<number> <line> <file>#<name>".
  prefix="$work/$(basename "$doc")"
  awk -v prefix="$prefix" '
    /^<!-- example: [^ ]+ -->$/ {
      if (pending) { printf "%s:%d: marker without a code block\n", FILENAME, pendingLine > "/dev/stderr"; bad = 1 }
      target = $3; pending = 1; pendingLine = NR; next
    }
    pending && /^```/ { pending = 0; inside = 1; n++; print n, NR, target > (prefix ".index"); printf "" > (prefix "." n); next }
    pending && !/^[ \t]*$/ { printf "%s:%d: marker without a code block\n", FILENAME, pendingLine > "/dev/stderr"; bad = 1; pending = 0 }
    inside && /^```[ \t]*$/ { inside = 0; next }
    inside { print > (prefix "." n) }
    END {
      if (pending) { printf "%s:%d: marker without a code block\n", FILENAME, pendingLine > "/dev/stderr"; bad = 1 }
      exit bad
    }' "$doc" || status=1
  if [[ ! -s $prefix.index ]]; then
    echo "check-examples: $doc: no examples marked" >&2
    status=1
    continue
  fi
  while read -r number line target; do
    file=${target%%#*}
    name=${target#*#}
    if [[ $file == "$target" || -z $name || ! -f $source_dir/$file ]]; then
      echo "check-examples: $doc:$line: '$target' names no file and marked stretch" >&2
      status=1
      continue
    fi
    if ! extract "$source_dir/$file" "$name" > "$prefix.$number.expected" 2> "$prefix.$number.error"; then
      echo "check-examples: $doc:$line: '$name' in $file: $(cat "$prefix.$number.error") (expected 2)" >&2
      status=1
      continue
    fi
    if ! diff -u --label "$file#$name" --label "$doc:$line" "$prefix.$number.expected" "$prefix.$number" >&2; then
      echo "check-examples: $doc:$line: the example differs from $file#$name" >&2
      status=1
    fi
  done < "$prefix.index"
  if (( status == 0 )); then
    echo "check-examples: $doc: every example matches its source ($(wc -l < "$prefix.index") checked)"
  fi
done
exit "$status"
