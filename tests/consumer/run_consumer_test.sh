#!/usr/bin/env bash
# Installs a build tree into a temporary prefix, builds the consumer project
# against it with find_package, and runs it.
# Usage: run_consumer_test.sh <build-dir> <consumer-source-dir> [extra CXX flags]
set -euo pipefail
build=$1
source=$2
flags=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$work/build" >/dev/null
out=$("$work/build/consumer" -n tavrik --loud)
if [[ $out != "HELLO tavrik" ]]; then
  echo "unexpected output: $out" >&2
  exit 1
fi
echo "consumer built against the installed package and ran: $out"
