#!/usr/bin/env bash
# Installs what the project needs on a Debian machine, only what is missing.
#
#   setup.sh        everything the test command (scripts/test.sh) needs
#   setup.sh demo   only what scripts/demo.sh needs to build and run the
#                   replay tool
#   setup.sh playground
#                   only what scripts/playground.sh needs: the WebAssembly
#                   build of the library, the simulated host and the player
#   setup.sh --list [demo | playground | all]
#                   prints the Debian packages of that mode, one a line, and
#                   installs nothing (README.md's table of them is checked
#                   against it: docs/check-facts.py)
set -euo pipefail

list_only=false
if [[ ${1:-} == --list ]]; then
  list_only=true
  shift
fi

# Building the library and the replay tool.
demo_packages=(cmake ninja-build g++ nlohmann-json3-dev libcli11-dev)
# The WebAssembly build (emscripten runs under node; the wasm preset).
playground_packages=(cmake ninja-build emscripten nlohmann-json3-dev)
# The tests, the sanitizer build, the fuzzers, the benchmarks, the checks of
# format and tidiness, memcheck, the page in a browser, the pictures, the
# schema check, the API reference, and the Windows build (MinGW-w64, Wine and
# GoogleTest's sources, built for Windows).
test_packages=(
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libboost-dev
  clang-format clang-tidy valgrind
  chromium librsvg2-bin libxml2-utils libpng-dev doxygen
  python3 python3-jsonschema
  g++-mingw-w64-x86-64-posix wine64 googletest
)

case "${1:-all}" in
  demo) packages=("${demo_packages[@]}") ;;
  playground) packages=("${playground_packages[@]}") ;;
  all) packages=("${demo_packages[@]}" "${test_packages[@]}" emscripten) ;;
  *)
    echo "usage: $0 [--list] [demo | playground | all]" >&2
    exit 2
    ;;
esac

# Node.js (the page's browser test, the WebAssembly build's runner) may come
# from elsewhere than Debian, with its own npm (ESLint's installer, below),
# which the Debian npm package conflicts with: ask for the commands, not the
# packages.
declare -A command_package=()
if [[ ${1:-all} != demo ]]; then command_package[node]=nodejs; fi
if [[ ${1:-all} == all ]]; then command_package[npm]=npm; fi

if $list_only; then
  printf '%s\n' "${packages[@]}" "${command_package[@]}"
  exit 0
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
for command in "${!command_package[@]}"; do
  command -v "$command" >/dev/null 2>&1 || missing+=("${command_package[$command]}")
done

if ((${#missing[@]} > 0)); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# ESLint for the pages' JavaScript (CTest page_lint), from the lock file in
# tools/lint; installed again only when the lock file has changed.
if [[ ${1:-all} == all ]]; then
  lint="$(cd "$(dirname "$0")/.." && pwd)/tools/lint"
  if ! cmp -s "$lint/package-lock.json" "$lint/node_modules/.installed-lock"; then
    echo "setup: installing ESLint in tools/lint"
    (cd "$lint" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$lint/package-lock.json" "$lint/node_modules/.installed-lock"
  fi
fi
