#!/usr/bin/env bash
# compare-exports.sh <linux-build> <windows-build>: the library's DLL exports
# what its Linux shared object exports. Names are compared demangled, with
# Windows' 64-bit size type read as Linux's. Two differences are the
# platforms' own and allowed:
#   - the DLL also lists what Linux defines but keeps local: a DLL exports
#     an exported class whole, private members and construction vtables
#     included, where Linux hides each member marked TOLVARIN_LOCAL;
#   - Linux also lists a class's "typeinfo name", which a PE image keeps
#     inside its type information.
# Anything else, either way, fails.
set -euo pipefail

if (($# != 2)); then
  echo "usage: $0 <linux-build-dir> <windows-build-dir>" >&2
  exit 2
fi
so=$(find "$1" -maxdepth 1 -name 'libTolvarin.so.*.*.*' -print -quit)
dll=$(find "$2" -maxdepth 2 -name 'libTolvarin.dll' -print -quit)
[[ -n $so && -n $dll ]] || { echo "compare-exports: no libTolvarin.so in $1 or libTolvarin.dll in $2" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvarin-exports.XXXXXX")
trap 'rm -rf "$work"' EXIT

# "<address> <type> <name>" -> "<name>", for the library's own names only:
# the standard library's and the toolchain's are the export tests' concern.
own() { grep -E 'QORRFLPLMLinkAgentObject|QORRFLDifViewServices|QORRFLMetadataFrameServices|QORLinkAgentCapture|BRUNNICK_WYV2_INTERNAL_Tolvarin' || true; }
nm -D --defined-only -C "$so" | cut -d' ' -f3- | own | sort -u > "$work/linux"
nm --defined-only -C "$so" | awk '$2 ~ /^[a-z]$/' | cut -d' ' -f3- | own | sort -u > "$work/linux-local"
x86_64-w64-mingw32-objdump -p "$dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p' |
  c++filt | sed 's/unsigned long long/unsigned long/g' | own | sort -u > "$work/windows"

status=0
while IFS= read -r name; do
  if ! grep -qxF "$name" "$work/linux-local"; then
    echo "compare-exports: only the DLL exports: $name" >&2
    status=1
  fi
done < <(comm -13 "$work/linux" "$work/windows")
while IFS= read -r name; do
  if [[ $name != "typeinfo name for "* ]]; then
    echo "compare-exports: only the Linux library exports: $name" >&2
    status=1
  fi
done < <(comm -23 "$work/linux" "$work/windows")
[[ -s $work/windows ]] || { echo "compare-exports: nothing read from $dll" >&2; status=1; }
if ((status == 0)); then
  echo "compare-exports: the DLL's $(wc -l < "$work/windows") exports and the Linux library's $(wc -l < "$work/linux")" \
    "differ only as the platforms do"
fi
exit "$status"
