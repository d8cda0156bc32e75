#!/usr/bin/env bash
# Builds the project of docs/guide.md as a reader would: its files put
# together from the guide's blocks (a block whose first line names a file,
# "// hello.cc" or "# CMakeLists.txt", belongs to that file; the blocks of
# one file follow each other), against the installed package of a build
# tree; then runs the project's tests and the tool.
# Usage: guide_test.sh <build-dir> <guide.md>
# CXX is the compiler; CONSUMER_FLAGS are added to its compile and link.
set -euo pipefail
build=$1
guide=$2
flags=${CONSUMER_FLAGS:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/hello"

awk -v dir="$work/hello" '
  /^ *```(cpp|cmake)$/ { open = 1; first = 1; file = ""; next }
  open && /^ *```$/ { open = 0; next }
  open && first {
    first = 0
    if ($0 ~ /^(\/\/|#) [A-Za-z0-9_.]+$/) { file = dir "/" $2; next }
  }
  open && file != "" { print > file }
' "$guide"
for f in CMakeLists.txt hello.h hello.cc main.cc hello_test.cc; do
  [[ -s $work/hello/$f ]] || { echo "the guide has no block for $f" >&2; exit 1; }
done

cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$work/hello" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; exit 1; }
cmake --build "$work/build" --parallel "${JOBS:-2}" >"$work/log" 2>&1 ||
  { tail -n 60 "$work/log" >&2; exit 1; }
ctest --test-dir "$work/build" --output-on-failure
out=$(cd "$work" && "$work/build/hello" greet -s --from Ann Bob)
[[ $out == "HELLO, BOB! (FROM ANN)" ]] || { echo "hello printed: $out" >&2; exit 1; }
script=$(cd "$work" && "$work/build/hello" completion bash)
[[ $script == *"complete -o default -F __hello_complete hello"* ]] ||
  { echo "no bash completion script for hello" >&2; exit 1; }
# The shell's request, as its script sends it: the friends not yet given.
out=$(cd "$work" && HELLO_FRIENDS="Bob Carol" "$work/build/hello" __complete greet Bob "" 2>/dev/null)
[[ $out == $'Carol\n:4' ]] || { echo "hello __complete printed: $out" >&2; exit 1; }
echo "the guide's project built, its tests passed, and it ran"
