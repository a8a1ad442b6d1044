#!/usr/bin/env bash
# Proves the package works for a host team, in one of three ways:
#
#   scripts/consumer-test.sh <build-dir> [installed]
#       installs the given build tree into a temporary prefix, builds
#       tests/consumer against it with find_package(Tolvarin) and runs it;
#       checks that pkg-config finds tolvarin.pc there
#   scripts/consumer-test.sh <build-dir> host-sdk
#       the seam: lays the simulated host out alone as a host SDK would be
#       (its published headers in include/, its library in lib/), builds and
#       installs the library against it with TOLVARIN_HOST_SDK, checks that the
#       package holds no simulation, then builds and runs tests/consumer
#   scripts/consumer-test.sh <build-dir> subproject-static
#       builds tests/consumer/subproject, which pulls the library in with
#       add_subdirectory, as static libraries, checks the names of the
#       targets it brings, that its headers are system headers to the
#       parent's strict warnings and that none of the agent's internal
#       headers compiles there; runs it; installs that build, builds and
#       runs tests/consumer against the static package, and links a program
#       with pkg-config --static alone
#   scripts/consumer-test.sh <build-dir> static
#       builds the library alone as static libraries, installs it and links
#       and runs a program with pkg-config --static alone (on Windows the
#       headers import unless tolvarin.pc gives the static definitions)
#   scripts/consumer-test.sh <build-dir> windows-sdk
#       Windows: configures the library against host SDKs laid out as
#       docs/integration.md says (the import library in lib/ beside the DLL,
#       the DLL in bin/), checking that the import library is what links,
#       and against an SDK whose library lacks the host's symbols, which
#       must be refused naming them readably
#   scripts/consumer-test.sh <build-dir> subproject-strict
#       builds tests/stubhost/parent, which pulls the library in with
#       add_subdirectory against the stub host SDK, in C++20 with strict
#       warnings as errors, and runs it
#   scripts/consumer-test.sh <build-dir> stub-host
#       builds the stub host SDK of tests/stubhost, written from the
#       published headers alone; checks that faulty builds of it (no RTTI,
#       hidden symbols, a missing symbol) stop the library's configuration or
#       build with the reason; builds and installs the library against the
#       stub, and builds and runs tests/stubhost/consumer against that package;
#       replays the gesture it recorded under the stub with the build's
#       tolvarin-replay, which must give the stub run's results
#
# Each uses the build tree's compiler, generator and build type and, for a
# sanitizer build, the same sanitizers (its libraries need their runtime).
set -euo pipefail

if (( $# < 1 || $# > 2 )); then
  echo "usage: $0 <build-dir> [installed|host-sdk|subproject-static|static|windows-sdk|subproject-strict|stub-host]" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "$1" && pwd)
mode=${2:-installed}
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
# A cross build (Windows, run under Wine): the consumer is built with the same
# toolchain and run by the same emulator, in the build's own Wine prefix.
toolchain=$(cache_value CMAKE_TOOLCHAIN_FILE)
IFS=';' read -r -a emulator <<< "$(cache_value CMAKE_CROSSCOMPILING_EMULATOR)"
if [[ -n $toolchain && -z $compiler ]]; then
  compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$build_dir"/CMakeFiles/*/CMakeCXXCompiler.cmake | head -n 1)
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvarin-consumer.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

fail() {
  echo "consumer-test ($mode): $*" >&2
  exit 1
}
# Runs a command quietly; shows its output when it fails.
quietly() {
  local log="$work/$1.log"
  shift
  "$@" > "$log" 2>&1 || { cat "$log" >&2; fail "failed: $*"; }
}

common_args=(-G "${generator:-Ninja}" -DCMAKE_BUILD_TYPE="${build_type:-RelWithDebInfo}")
# Line tables only, as the default preset: full debug information would cost
# a third of each consumer's build and nothing here reads it.
if [[ ${build_type:-RelWithDebInfo} == RelWithDebInfo ]]; then
  common_args+=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
fi
if [[ -n $compiler ]]; then common_args+=(-DCMAKE_CXX_COMPILER="$compiler"); fi
if [[ -n $toolchain ]]; then common_args+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain"); fi
if ((${#emulator[@]} > 0)); then
  common_args+=("-DCMAKE_CROSSCOMPILING_EMULATOR=$(IFS=';'; echo "${emulator[*]}")")
fi
consumer_flags=()
sanitizer_flags=()
case "${sanitize^^}" in
  ON | TRUE | YES | 1)
    flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
    consumer_flags+=(-DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags")
    read -r -a sanitizer_flags <<< "$flags"
    ;;
esac
# The library built again for a test: only the library, with the build
# tree's settings.
library_args=("${common_args[@]}" -DTOLVARIN_WERROR=ON -DTOLVARIN_SANITIZE="${sanitize:-OFF}"
              -DTOLVARIN_BUILD_TESTS=OFF -DTOLVARIN_BUILD_TOOLS=OFF -DTOLVARIN_BUILD_BENCH=OFF
              -DTOLVARIN_BUILD_FUZZ=OFF -DTOLVARIN_BUILD_DOCS=OFF)

# Builds the stub host SDK into $1 with the stub's options that follow.
build_stub_host() {
  local sdk_dir=$1 name
  shift
  name=stub-$(basename "$sdk_dir")
  quietly "$name-configure" cmake -S "$source_dir/tests/stubhost" -B "$work/$name" "${common_args[@]}" \
    -DQORSTUB_PUBLISHED_HEADERS="$source_dir/host/include" "$@"
  quietly "$name-build" cmake --build "$work/$name"
  quietly "$name-install" cmake --install "$work/$name" --prefix "$sdk_dir"
}

# Compiles the program $2 with nothing but what pkg-config gives for the
# packages that follow, in the directory of $1's .pc files, links it with
# run paths to the directories of $3 (colon-separated) and runs it. Extra
# pkg-config options come in $PKG_OPTIONS.
run_pkg_config_consumer() {
  local pc_dir=$1 program=$2 run_path=$3 flags
  shift 3
  flags=$(PKG_CONFIG_PATH="$pc_dir" pkg-config ${PKG_OPTIONS:-} --cflags --libs "$@") ||
    fail "pkg-config gives nothing for $*"
  read -r -a flags <<< "$flags"
  quietly pkg-config-consumer "${compiler:-c++}" -std=c++17 "${sanitizer_flags[@]}" "$program" "${flags[@]}" \
    -Wl,-rpath,"$run_path" -o "$work/pkg-config-consumer"
  run_consumer_program "$work/pkg-config-consumer" > /dev/null || fail "the program built with pkg-config ($*) fails"
}

# Builds tests/consumer against the package in $prefix and runs it.
run_installed_consumer() {
  quietly consumer-configure cmake -S "$source_dir/tests/consumer" -B "$work/consumer" "${common_args[@]}" \
    "${consumer_flags[@]}" -DCMAKE_PREFIX_PATH="$prefix" "$@"
  quietly consumer-build cmake --build "$work/consumer"
  run_consumer_program "$work/consumer/link_agent_consumer"
}

# The static package in $prefix, through pkg-config --static alone: its
# .pc files give the static definitions (without them, on Windows, the
# headers import from DLLs that are not there), and the libraries link in
# order, the library before its host.
run_static_pkg_config_consumer() {
  local pc_dir cflags
  pc_dir=$(dirname "$(find "$prefix" -name tolvarin.pc -print -quit)")
  cflags=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --static --cflags tolvarin)
  [[ $cflags == *-DTOLVARIN_STATIC* && $cflags == *-DQOR_HOST_STATIC* ]] ||
    fail "the static package's pkg-config flags lack its static definitions: '$cflags'"
  PKG_OPTIONS=--static run_pkg_config_consumer "$pc_dir" "$source_dir/tests/consumer/LinkAgentConsumer.cpp" \
    "$prefix/lib" tolvarin
}

# Runs a consumer program the build made; under the emulator, a Windows
# program finds the package's DLLs in its bin/, as a host's PATH would give.
run_consumer_program() {
  if ((${#emulator[@]} == 0)); then
    "$1"
    return
  fi
  local bin=""
  if [[ -d $prefix/bin ]]; then bin=$(cd "$prefix/bin" && pwd); fi
  WINEPATH="${bin:+Z:${bin//\//\\}}" "${emulator[@]}" "$1.exe"
}

# Windows: the installed package on a machine without the compiler, in a
# Wine prefix of its own with nothing but the package's bin/ on the path:
# the consumer and the tool load and run.
run_on_a_clean_machine() {
  local bin clean_prefix=$work/clean-wine
  bin=$(cd "$prefix/bin" && pwd)
  on_clean_machine() { TOLVARIN_WINE_CLEAN=1 WINEPATH="Z:${bin//\//\\}" "${emulator[0]}" "$clean_prefix" "$@"; }
  local status=0
  on_clean_machine "$work/consumer/link_agent_consumer.exe" > "$work/clean-consumer.log" 2>&1 || status=$?
  ((status == 0)) || fail "the consumer ends with $status on a machine without the compiler" \
    "(53: a DLL it needs is missing): $(cat "$work/clean-consumer.log")"
  if [[ -f $prefix/bin/tolvarin-replay.exe ]]; then
    on_clean_machine "$prefix/bin/tolvarin-replay.exe" --out "$work/clean-replay" > "$work/clean-tool.log" 2>&1 ||
      status=$?
    ((status == 0)) || fail "tolvarin-replay ends with $status on a machine without the compiler:" \
      "$(cat "$work/clean-tool.log")"
    [[ -s $work/clean-replay/trace.jsonl ]] || fail "tolvarin-replay on a clean machine wrote no trace"
  fi
  # The prefix's server, which would outlive the prefix by a minute.
  WINEPREFIX=$clean_prefix "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k 2> /dev/null || true
}

case $mode in
  installed)
    quietly install cmake --install "$build_dir" --prefix "$prefix"
    if ((${#emulator[@]} > 0)); then
      # Windows: the DLLs where programs find them, the import libraries
      # where linkers do.
      for file in bin/libTolvarin.dll bin/libqorhost_sim.dll lib/libTolvarin.dll.a lib/libqorhost_sim.dll.a; do
        [[ -f $prefix/$file ]] || fail "no $file in the installed package"
      done
    fi
    run_installed_consumer
    if ((${#emulator[@]} > 0)); then run_on_a_clean_machine; fi
    if command -v pkg-config > /dev/null; then
      pc_dir=$(dirname "$(find "$prefix" -name tolvarin.pc -print -quit)")
      expected=$(cache_value CMAKE_PROJECT_VERSION)
      version=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --modversion tolvarin)
      include_dir=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --variable=includedir tolvarin)/tolvarin
      probe_dir=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --variable=probeincludedir tolvarin)
      if [[ $version != "$expected" || ! -f $include_dir/QORRFLPLMLinkAgentObject.h ||
            ! -f $probe_dir/QORRFLPLMLinkAgentProbe.h ]]; then
        fail "tolvarin.pc gives version '$version' (expected '$expected'), headers in '$include_dir'" \
             "and the probe in '$probe_dir'"
      fi
      # Built with the simulated host, the library needs it: tolvarin.pc
      # requires tolvarin-testing, after the library in the link order, and
      # without it pkg-config says so.
      libs=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --libs tolvarin)
      [[ $libs =~ -lTolvarin\ .*-lqorhost_sim ]] || fail "tolvarin.pc links '$libs'"
      mkdir "$work/pc-alone"
      cp "$pc_dir/tolvarin.pc" "$work/pc-alone/"
      if PKG_CONFIG_PATH="$work/pc-alone" pkg-config --libs tolvarin > "$work/pc-alone.log" 2>&1 ||
         ! grep -q "tolvarin-testing" "$work/pc-alone.log"; then
        fail "tolvarin.pc without tolvarin-testing.pc: $(cat "$work/pc-alone.log")"
      fi
      run_pkg_config_consumer "$pc_dir" "$source_dir/tests/consumer/LinkAgentConsumer.cpp" "$prefix/lib" \
        tolvarin tolvarin-testing
    fi
    ;;

  host-sdk)
    sdk="$work/sdk"
    mkdir -p "$sdk/include" "$sdk/lib"
    cp "$source_dir"/host/include/*.h "$sdk/include/"
    host_libraries=("$build_dir"/host/libqorhost_sim.so*)
    [[ -e ${host_libraries[0]} ]] || fail "no shared simulated host in $build_dir/host"
    cp -P "${host_libraries[@]}" "$sdk/lib/"
    # What the SDK options refuse, and the libraries named one by one:
    # configuring only. Each row: SDK, library names, the message expected
    # ("" when the configuration is to succeed).
    mkdir -p "$work/no-lib/include"
    sdk_cases=("$work/no-lib||needs an include/ and a lib/"
               "$sdk|qorhost_sim;no_such_library|has no library 'no_such_library'"
               "$sdk|qorhost_sim|")
    for row in "${sdk_cases[@]}"; do
      IFS='|' read -r case_sdk case_libraries case_message <<< "$row"
      rm -rf "$work/sdk-options"
      if cmake -S "$source_dir" -B "$work/sdk-options" "${library_args[@]}" -DTOLVARIN_HOST_SDK="$case_sdk" \
           -DTOLVARIN_HOST_SDK_LIBRARIES="$case_libraries" > "$work/sdk-options.log" 2>&1; then
        [[ -z $case_message ]] || fail "TOLVARIN_HOST_SDK=$case_sdk with '$case_libraries' configures"
        # The check says it passed, and none of its own tests reads as failed.
        if ! grep -q "passed its check" "$work/sdk-options.log" || grep -q "USES_LIBCXX" "$work/sdk-options.log"; then
          cat "$work/sdk-options.log" >&2
          fail "the configuration against $case_sdk does not say that the SDK passed its check, or shows its tests"
        fi
      elif [[ -z $case_message ]] || ! tr -s ' \n' ' ' < "$work/sdk-options.log" | grep -qF "$case_message"; then
        cat "$work/sdk-options.log" >&2
        fail "TOLVARIN_HOST_SDK=$case_sdk with '$case_libraries': expected '${case_message:-success}'"
      fi
    done
    quietly configure cmake -S "$source_dir" -B "$work/tolvarin" "${library_args[@]}" -DTOLVARIN_HOST_SDK="$sdk"
    quietly build cmake --build "$work/tolvarin"
    quietly install cmake --install "$work/tolvarin" --prefix "$prefix"
    # Nothing of the simulation in the package, and the host's headers are
    # the SDK's, not a copy.
    leaked=$(find "$prefix" \( -name 'libqorhost*' -o -name qorsim -o -name QORBaseUnknown.h \
                               -o -name 'tolvarin-testing.pc' \) -print)
    [[ -z $leaked ]] || fail "the package holds what the host SDK provides: $leaked"
    # The consumer's scenes come from the simulation's own headers, beside
    # the SDK, as a host team's would come from its host.
    run_installed_consumer -DTOLVARIN_CONSUMER_QORSIM="$source_dir/host/sim/include"
    ;;

  subproject-static)
    quietly configure cmake -S "$source_dir/tests/consumer/subproject" -B "$work/subproject" "${common_args[@]}" \
      "${consumer_flags[@]}" -DTOLVARIN_SOURCE_DIR="$source_dir" -DBUILD_SHARED_LIBS=OFF -DTOLVARIN_WERROR=ON \
      -DTOLVARIN_SANITIZE="${sanitize:-OFF}" -DTOLVARIN_INSTALL=ON
    quietly build cmake --build "$work/subproject"
    "$work/subproject/link_agent_consumer"
    # The parent reaches the published headers only: each of the agent's own
    # headers fails to compile there, for want of that header.
    for header in "$source_dir"/agent/*.h; do
      name=$(basename "$header")
      target="internal_${name//./_}"
      if cmake --build "$work/subproject" --target "$target" > "$work/$target.log" 2>&1; then
        fail "a parent project that links Tolvarin compiles #include \"$name\""
      elif ! grep -F "$name" "$work/$target.log" | grep -qiE "no such file|file not found"; then
        cat "$work/$target.log" >&2
        fail "#include \"$name\" in a parent project failed for another reason than the missing header"
      fi
    done
    quietly install cmake --install "$work/subproject" --prefix "$prefix"
    [[ -n $(find "$prefix" -name libTolvarin.a -print -quit) ]] || fail "no static libTolvarin.a installed"
    run_installed_consumer
    if command -v pkg-config > /dev/null; then
      run_static_pkg_config_consumer
    fi
    ;;

  static)
    quietly configure cmake -S "$source_dir" -B "$work/tolvarin" "${library_args[@]}" -DBUILD_SHARED_LIBS=OFF
    quietly build cmake --build "$work/tolvarin"
    quietly install cmake --install "$work/tolvarin" --prefix "$prefix"
    command -v pkg-config > /dev/null || fail "no pkg-config"
    run_static_pkg_config_consumer
    ;;

  windows-sdk)
    ((${#emulator[@]} > 0)) || fail "a Windows build tree is needed"
    host_dll=$build_dir/bin/libqorhost_sim.dll
    host_import=$(find "$build_dir" -name libqorhost_sim.dll.a -print -quit)
    [[ -f $host_dll && -n $host_import ]] || fail "no simulated host DLL and import library in $build_dir"
    # The layout docs/integration.md gives, with the DLL also in lib/, where
    # the linker must not take it for the import library.
    sdk="$work/sdk"
    mkdir -p "$sdk/include" "$sdk/lib" "$sdk/bin"
    cp "$source_dir"/host/include/*.h "$sdk/include/"
    cp "$host_import" "$host_dll" "$sdk/lib/"
    cp "$host_dll" "$sdk/bin/"
    quietly configure cmake -S "$source_dir" -B "$work/tolvarin" "${library_args[@]}" -DTOLVARIN_HOST_SDK="$sdk"
    grep -q "passed its check" "$work/configure.log" || fail "the configuration does not say that the SDK passed"
    linked=$(sed -n 's/^Libs: //p' "$work/tolvarin/tolvarin.pc")
    [[ $linked == *" -lqorhost_sim" && $linked != *.dll* ]] || fail "an SDK with an import library links '$linked'"
    # An SDK whose library exports nothing of the host: refused, the missing
    # symbols named as in the headers, not as the linker's __imp_ names.
    bad="$work/bad-sdk"
    mkdir -p "$bad/include" "$bad/lib"
    cp "$source_dir"/host/include/*.h "$bad/include/"
    echo 'extern "C" int qorhost_nothing() { return 0; }' > "$work/nothing.cpp"
    quietly bad-dll "$compiler" -shared "$work/nothing.cpp" -o "$bad/lib/libqorhost_sim.dll" \
      -Wl,--out-implib,"$bad/lib/libqorhost_sim.dll.a"
    if cmake -S "$source_dir" -B "$work/bad-library" "${library_args[@]}" -DTOLVARIN_HOST_SDK="$bad" \
         > "$work/bad-library.log" 2>&1; then
      fail "an SDK whose library exports none of the host's symbols configures"
    elif ! grep -qF "QORBaseUnknown::MetaObject()" "$work/bad-library.log" ||
         grep -q "__imp_" "$work/bad-library.log"; then
      cat "$work/bad-library.log" >&2
      fail "the refusal of an SDK without the host's symbols does not name them readably"
    fi
    ;;

  subproject-strict)
    build_stub_host "$work/sdk"
    strict_flags="-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wfloat-equal -Wshadow -Werror"
    quietly configure cmake -S "$source_dir/tests/stubhost/parent" -B "$work/parent" "${common_args[@]}" \
      -DCMAKE_CXX_FLAGS="$strict_flags ${sanitizer_flags[*]}" -DTOLVARIN_SOURCE_DIR="$source_dir" \
      -DTOLVARIN_HOST_SDK="$work/sdk"
    quietly build cmake --build "$work/parent"
    "$work/parent/stub_host_consumer"
    ;;

  stub-host)
    sdk="$work/sdk"
    # Faulty host builds that the configuration refuses, with the reason.
    # Each row: the stub's option, the message expected.
    refused_cases=("-DQORSTUB_RTTI=OFF|lacks the run-time type information"
                   "-DQORSTUB_VISIBLE=OFF|does not export the host's symbols")
    for row in "${refused_cases[@]}"; do
      IFS='|' read -r stub_option case_message <<< "$row"
      rm -rf "$work/faulty" "$work/stub-faulty" "$work/faulty-library"
      build_stub_host "$work/faulty" "$stub_option"
      if cmake -S "$source_dir" -B "$work/faulty-library" "${library_args[@]}" -DTOLVARIN_HOST_SDK="$work/faulty" \
           > "$work/faulty-library.log" 2>&1; then
        fail "a stub host built with $stub_option configures"
      elif ! tr -s ' \n' ' ' < "$work/faulty-library.log" | grep -qF "$case_message"; then
        cat "$work/faulty-library.log" >&2
        fail "a stub host built with $stub_option: expected '$case_message'"
      fi
    done
    # A host without one of the symbols the library uses: the configuration
    # cannot tell, the library's link does, naming it.
    build_stub_host "$sdk" -DQORSTUB_INCOMPLETE=ON
    quietly configure cmake -S "$source_dir" -B "$work/tolvarin" "${library_args[@]}" -DTOLVARIN_HOST_SDK="$sdk"
    if cmake --build "$work/tolvarin" > "$work/incomplete-build.log" 2>&1; then
      fail "the library links against a host that lacks a symbol"
    elif ! grep -q "undefined reference to .QORRFLPLMVisuTools::GetMinimizeStatus" "$work/incomplete-build.log"; then
      cat "$work/incomplete-build.log" >&2
      fail "the library's link against a host that lacks a symbol does not name it"
    fi
    # The whole stub, in the same place: only the link is done again. Its
    # library comes versioned only (libqorstub.so.1).
    build_stub_host "$sdk" -DQORSTUB_INCOMPLETE=OFF
    [[ ! -e $sdk/lib/libqorstub.so && -e $sdk/lib/libqorstub.so.1 ]] || fail "the stub SDK is not versioned only"
    quietly build cmake --build "$work/tolvarin"
    quietly install cmake --install "$work/tolvarin" --prefix "$prefix"
    leaked=$(find "$prefix" \( -name 'libqorstub*' -o -name 'libqorhost*' -o -name QORBaseUnknown.h \
                               -o -name QORStubHost.h \) -print)
    [[ -z $leaked ]] || fail "the package holds what the host SDK provides: $leaked"
    quietly stub-consumer-configure cmake -S "$source_dir/tests/stubhost/consumer" -B "$work/consumer" \
      "${common_args[@]}" "${consumer_flags[@]}" -DCMAKE_PREFIX_PATH="$prefix"
    quietly stub-consumer-build cmake --build "$work/consumer"
    mkdir "$work/gesture"
    "$work/consumer/stub_host_consumer" "$work/gesture"
    # The gesture recorded under the stub replays here, in the simulated
    # host, to the same capture and to the results the agent gave under the
    # stub, bit for bit, with its reasons in the trace.
    if [[ $(cache_value TOLVARIN_BUILD_TOOLS) != OFF ]]; then
      quietly gesture-replay "$build_dir/tools/replay/tolvarin-replay" "$work/gesture/capture.jsonl" \
        --out "$work/gesture-replay" --capture again.jsonl
      # Byte for byte but for the object ids: the stub makes a new preview
      # where it released the last, which its capture names by the old id.
      without_ids() { sed -E 's/\{"object":[0-9]+/{"object":/g' "$1"; }
      without_ids "$work/gesture/capture.jsonl" > "$work/gesture/capture.noids"
      without_ids "$work/gesture-replay/again.jsonl" > "$work/gesture/again.noids"
      cmp -s "$work/gesture/capture.noids" "$work/gesture/again.noids" ||
        fail "the stub host's capture replays to another capture: $(diff "$work/gesture/capture.noids" \
          "$work/gesture/again.noids" | head -c 2000)"
      python3 "$source_dir/tests/stubhost/check-replay.py" "$work/gesture/results.jsonl" \
        "$work/gesture-replay/trace.jsonl" || fail "the stub host's gesture replays to other results"
    fi
    # Named, a versioned-only library is found; beside its unversioned link
    # it is linked once.
    quietly named-configure cmake -S "$source_dir" -B "$work/named" "${library_args[@]}" -DTOLVARIN_HOST_SDK="$sdk" \
      -DTOLVARIN_HOST_SDK_LIBRARIES=qorstub
    build_stub_host "$work/both" -DQORSTUB_NAMELINK=ON
    quietly both-configure cmake -S "$source_dir" -B "$work/both-library" "${library_args[@]}" \
      -DTOLVARIN_HOST_SDK="$work/both"
    linked=$(sed -n 's/^Libs: //p' "$work/both-library/tolvarin.pc")
    [[ $linked == *" -lqorstub" && $linked != *libqorstub* ]] ||
      fail "an SDK with libqorstub.so and libqorstub.so.1 links '$linked'"
    if command -v pkg-config > /dev/null; then
      # tolvarin.pc alone builds the program; the SDK is found where the
      # package was built, or where hostsdk says.
      pc_dir=$(dirname "$(find "$prefix" -name tolvarin.pc -print -quit)")
      run_pkg_config_consumer "$pc_dir" "$source_dir/tests/stubhost/consumer/StubHostConsumer.cpp" \
        "$prefix/lib:$sdk/lib" tolvarin
      mv "$sdk" "$work/moved-sdk"
      PKG_OPTIONS=--define-variable=hostsdk="$work/moved-sdk" run_pkg_config_consumer "$pc_dir" \
        "$source_dir/tests/stubhost/consumer/StubHostConsumer.cpp" "$prefix/lib:$work/moved-sdk/lib" tolvarin
      probe_dir=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --variable=probeincludedir tolvarin)
      [[ -f $probe_dir/QORRFLPLMLinkAgentProbe.h ]] || fail "tolvarin.pc's probe directory '$probe_dir'"
    fi
    ;;

  *)
    echo "consumer-test: unknown mode '$mode'" >&2
    exit 2
    ;;
esac
echo "consumer-test ($mode): the package builds and runs a consumer"
