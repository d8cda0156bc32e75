#!/usr/bin/env bash
# Installs a build tree into a temporary prefix, builds the kettle example
# against it with find_package, and runs the example's test on the result.
# Usage: run_installed_test.sh <build-dir> <examples-dir> [extra CXX flags]
set -euo pipefail
build=$1
examples=$2
flags=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$examples/installed" -B "$work/build" -G Ninja \
  -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$work/build" >/dev/null
"$examples/kettle/kettle_test.sh" "$work/build/kettle"
