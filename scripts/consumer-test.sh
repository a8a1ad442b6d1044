#!/usr/bin/env bash
# Proves the installed package works for a host team: installs the given
# build tree into a temporary prefix, builds tests/consumer against it with
# find_package(Tolvarin) and runs the program. Also checks that pkg-config
# finds tolvarin.pc there.
#
#   scripts/consumer-test.sh <build-dir>
#
# The consumer uses the build tree's compiler and, for a sanitizer build, the
# same sanitizers (its libraries need their runtime).
set -euo pipefail

if (( $# != 1 )); then
  echo "usage: $0 <build-dir>" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "$1" && pwd)
cache="$build_dir/CMakeCache.txt"
if [[ ! -f $cache ]]; then
  echo "consumer-test: $build_dir is not a configured build tree" >&2
  exit 2
fi

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$cache" | head -n 1; }
compiler=$(cache_value CMAKE_CXX_COMPILER)
generator=$(cache_value CMAKE_GENERATOR)
build_type=$(cache_value CMAKE_BUILD_TYPE)
sanitize=$(cache_value TOLVARIN_SANITIZE)

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvarin-consumer.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build_dir" --prefix "$prefix" > "$work/install.log" \
  || { cat "$work/install.log" >&2; exit 1; }

consumer_args=(-S "$source_dir/tests/consumer" -B "$work/build" -G "${generator:-Ninja}"
               -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE="${build_type:-RelWithDebInfo}")
if [[ -n $compiler ]]; then consumer_args+=(-DCMAKE_CXX_COMPILER="$compiler"); fi
case "${sanitize^^}" in
  ON | TRUE | YES | 1)
    flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
    consumer_args+=(-DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags")
    ;;
esac

cmake "${consumer_args[@]}" > "$work/configure.log" 2>&1 \
  || { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" > "$work/build.log" 2>&1 \
  || { cat "$work/build.log" >&2; exit 1; }
"$work/build/link_agent_consumer"

if command -v pkg-config > /dev/null; then
  pc_dir=$(dirname "$(find "$prefix" -name tolvarin.pc -print -quit)")
  expected=$(cache_value CMAKE_PROJECT_VERSION)
  version=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --modversion tolvarin)
  include_dir=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --variable=includedir tolvarin)/tolvarin
  if [[ $version != "$expected" || ! -f $include_dir/QORRFLPLMLinkAgentObject.h ]]; then
    echo "consumer-test: tolvarin.pc gives version '$version' (expected '$expected') and headers in '$include_dir'" >&2
    exit 1
  fi
fi
echo "consumer-test: the installed package builds and runs a consumer"
