#!/usr/bin/env bash
# Builds the consumer program (main.cc) through one of the ways a C++
# project uses tavrik, runs it, and fails when the route breaks.
#
#   run_consumer_test.sh package|components|umbrella <build-dir>
#       installs a tavrik build tree into a temporary prefix and builds the
#       consumer against it with find_package
#   run_consumer_test.sh component <build-dir> <component> <message>
#       find_package(... COMPONENTS <component>) must fail with <message>
#   run_consumer_test.sh oldcompiler <build-dir>
#       installs, then configures the consumer with a g++ that says it is
#       GCC 7 (no C++20 mode): the package must refuse it with its message
#   run_consumer_test.sh pkgconfig <build-dir>
#       installs, then builds a probe program of every installed library
#       and the consumer with `$CXX x.cc $(pkg-config --cflags --libs ...)`
#   run_consumer_test.sh subdirectory|fetchcontent <source-dir>
#       vendors tavrik into the consumer's build
#   run_consumer_test.sh shared <source-dir>
#       builds and installs shared libraries, then builds the consumer
#       against them with find_package and pkg-config
#
# CXX is the consumer's compiler; CONSUMER_FLAGS are added to its compile
# and link (the sanitizer flags of the installed build); JOBS limits the
# parallel jobs of every build.
set -euo pipefail
route=$1
from=$2
here=$(cd "$(dirname "$0")" && pwd)
cxx=${CXX:-c++}
flags=${CONSUMER_FLAGS:-}
jobs=${JOBS:-2}
work=$(mktemp -d)
trap '[[ -n ${KEEP_WORK:-} ]] || rm -rf "$work"' EXIT

fail() {
  echo "consumer test ($route): $*" >&2
  exit 1
}

# Runs the consumer binary: its output shows that the command framework
# dispatched and the registry answered from the flag, the environment and
# the default.
check_consumer() {
  local bin=$1 out
  out=$("$bin" greet --name flag) || fail "$bin greet --name flag failed"
  [[ $out == "hello flag" ]] || fail "--name: got '$out'"
  out=$(CONSUMER_NAME="env" "$bin" greet) || fail "$bin greet failed"
  [[ $out == "hello env" ]] || fail "CONSUMER_NAME: got '$out'"
  out=$("$bin" greet) || fail "$bin greet failed"
  [[ $out == "hello world" ]] || fail "default: got '$out'"
}

install_tree() {
  cmake --install "$1" --prefix "$work/prefix" >/dev/null
}

configure_consumer() {
  cmake -S "$here" -B "$work/consumer" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" "$@"
}

build_consumer() {
  configure_consumer "$@" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; fail "configuring the consumer failed"; }
  cmake --build "$work/consumer" --parallel "$jobs" >"$work/build.log" 2>&1 ||
    { tail -n 60 "$work/build.log" >&2; fail "building the consumer failed"; }
  check_consumer "$work/consumer/consumer"
}

pc_dir() {
  dirname "$(find "$work/prefix" -name tavrik-base.pc | head -n 1)"
}

# Builds probes/<lib>.cc for each library given and runs it.
pkgconfig_probes() {
  export PKG_CONFIG_PATH LD_LIBRARY_PATH
  PKG_CONFIG_PATH=$(pc_dir)
  # Shared libraries outside the system folders are found through it, as
  # for any program built without a run path.
  LD_LIBRARY_PATH=$(dirname "$PKG_CONFIG_PATH")
  local lib out
  for lib in "$@"; do
    [[ -f $here/probes/$lib.cc ]] ||
      fail "no probe program for tavrik-$lib: add tests/consumer/probes/$lib.cc"
    # shellcheck disable=SC2046,SC2086
    $cxx $flags "$here/probes/$lib.cc" -o "$work/probe_$lib" \
      $(pkg-config --cflags --libs "tavrik-$lib") ||
      fail "g++ x.cc \$(pkg-config --cflags --libs tavrik-$lib) did not build"
    out=$("$work/probe_$lib") || fail "the probe of tavrik-$lib failed: $out"
    [[ $out == "$lib "* ]] || fail "the probe of tavrik-$lib printed '$out'"
  done
  # shellcheck disable=SC2046,SC2086
  $cxx $flags "$here/main.cc" -o "$work/consumer_pc" \
    $(pkg-config --cflags --libs tavrik-command tavrik-config) ||
    fail "the consumer did not build through pkg-config"
  check_consumer "$work/consumer_pc"
}

case $route in
  package | components | umbrella)
    install_tree "$from"
    build_consumer -DTAVRIK_ROUTE="$route" -DCMAKE_PREFIX_PATH="$work/prefix"
    ;;
  component)
    install_tree "$from"
    if configure_consumer -DTAVRIK_ROUTE=component -DTAVRIK_COMPONENT="$3" \
      -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/configure.log" 2>&1; then
      fail "find_package(tavrik COMPONENTS $3) succeeded"
    fi
    grep -qF -- "$4" "$work/configure.log" ||
      { cat "$work/configure.log" >&2; fail "the message lacks '$4'"; }
    ;;
  oldcompiler)
    # CMake takes a compiler's version, and from it its language modes,
    # from the compiler's own macros; $CXX must be a g++.
    install_tree "$from"
    mkdir -p "$work/bin"
    printf '#!/bin/sh\nexec %s -Wno-builtin-macro-redefined -U__GNUC__ -D__GNUC__=7 -U__GNUC_MINOR__ -D__GNUC_MINOR__=5 "$@"\n' \
      "$cxx" >"$work/bin/g++-7"
    chmod +x "$work/bin/g++-7"
    cxx=$work/bin/g++-7 flags=""
    if configure_consumer -DTAVRIK_ROUTE=package -DCMAKE_PREFIX_PATH="$work/prefix" \
      >"$work/configure.log" 2>&1; then
      fail "the package accepted a compiler without C++20"
    fi
    # CMake wraps the message; read it as one line.
    tr -s ' \n' '  ' <"$work/configure.log" |
      grep -q "tavrik needs a C++20 compiler; GNU 7\.5.* has no C++20 mode" ||
      { cat "$work/configure.log" >&2; fail "no clear message for a compiler without C++20"; }
    ;;
  pkgconfig)
    install_tree "$from"
    libs=()
    for pc in "$(pc_dir)"/tavrik-*.pc; do
      name=${pc##*/tavrik-}
      libs+=("${name%.pc}")
    done
    pkgconfig_probes "${libs[@]}"
    ;;
  subdirectory)
    build_consumer -DTAVRIK_ROUTE=subdirectory -DTAVRIK_SOURCE_DIR="$from"
    # Nothing but what the consumer links was built, and a vendored tavrik
    # has no tests and no install rules.
    [[ -z $(find "$work/consumer" -name 'libtavrik_remote*') ]] ||
      fail "the build compiled tavrik::remote, which the consumer does not link"
    cmake --install "$work/consumer" --prefix "$work/installed" >/dev/null
    [[ ! -e $work/installed ]] || fail "the vendored tavrik installed files"
    ;;
  fetchcontent)
    # A repository committed from the working tree, so that the test sees
    # the change under test rather than the last commit.
    mkdir -p "$work/repo"
    (cd "$from" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [[ -e $f ]] && printf '%s\0' "$f"; done |
      xargs -0 -r cp -P --parents -t "$work/repo")
    git -C "$work/repo" init -q
    git -C "$work/repo" add -A
    git -C "$work/repo" -c user.name=tavrik -c user.email=tavrik@localhost \
      commit -q -m "working tree"
    build_consumer -DTAVRIK_ROUTE=fetchcontent -DTAVRIK_GIT_REPOSITORY="$work/repo" \
      -DTAVRIK_GIT_TAG="$(git -C "$work/repo" rev-parse HEAD)"
    ;;
  shared)
    cmake -S "$from" -B "$work/tavrik" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_BUILD_TYPE=None -DBUILD_SHARED_LIBS=ON -DTAVRIK_BUILD_TESTS=OFF \
      -DTAVRIK_BUILD_PROGRAM=OFF -DTAVRIK_BUILD_REMOTE=OFF >"$work/tavrik.log" 2>&1 ||
      { cat "$work/tavrik.log" >&2; fail "configuring the shared build failed"; }
    cmake --build "$work/tavrik" --parallel "$jobs" >"$work/tavrik.log" 2>&1 ||
      { tail -n 60 "$work/tavrik.log" >&2; fail "the shared build failed"; }
    install_tree "$work/tavrik"
    lib=$(find "$work/prefix" -name 'libtavrik_command.so' | head -n 1)
    [[ -n $lib ]] || fail "no libtavrik_command.so was installed"
    soname=$(readelf -d "$lib" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
    [[ $soname == libtavrik_command.so.0.1 ]] || fail "SONAME '$soname'"
    # Hidden visibility: the inline fmt code inside stays private.
    exported=$(nm -D --defined-only "$(dirname "$lib")/libtavrik_base.so")
    [[ $exported != *fmt* ]] || fail "libtavrik_base.so exports fmt's symbols"
    build_consumer -DTAVRIK_ROUTE=package -DCMAKE_PREFIX_PATH="$work/prefix"
    pkgconfig_probes command config
    "$0" component "$work/tavrik" remote "component remote was not built"
    ;;
  *)
    fail "unknown route"
    ;;
esac
echo "consumer test ($route): passed"
