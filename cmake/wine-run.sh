#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGS...]: runs a Windows program under Wine in
# the Wine prefix PREFIX, made on first use. The MinGW-w64 runtime DLLs are
# found through WINEPATH, unless TOLVARIN_WINE_CLEAN=1 asks for a machine
# without the compiler (WINEPATH as given only); Wine's own messages are off.
# The program's exit code is the script's.
set -euo pipefail
prefix=$1
shift

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

if [[ ${TOLVARIN_WINE_CLEAN:-0} != 1 ]]; then
  runtime=()
  for dir in /usr/lib/gcc/x86_64-w64-mingw32/*-posix /usr/x86_64-w64-mingw32/lib; do
    [[ -d $dir ]] && runtime+=("Z:${dir//\//\\}")
  done
  WINEPATH=$(IFS=';'; echo "${runtime[*]}")${WINEPATH:+;$WINEPATH}
fi
export WINEPATH=${WINEPATH:-}

# One run makes the prefix; the others wait for it. The server stays up for a
# minute after the last program, so that each run does not start one anew.
# A server started here gets Wine's own background programs started at once,
# away from this program's output: started by the program, they would hold
# its output open, and whoever reads it waiting, until the server ends.
mkdir -p "$(dirname "$prefix")"
{
  flock 9
  if [[ ! -f $prefix/.made ]]; then
    mkdir -p "$prefix"
    "$wine" wineboot --init </dev/null >/dev/null 2>&1 9>&- || true
    "$wineserver" -w
    touch "$prefix/.made"
  fi
  if "$wineserver" -p60 </dev/null >/dev/null 2>&1 9>&-; then
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
} 9>"$prefix.lock"

exec "$wine" "$@"
