#!/usr/bin/env bash
# Whole-process `tavrik init app` (apache license, a configuration file in
# HOME) beside programs that print the same lines and write the same three
# files: the floor (only the system calls of tavrik's writer, static), plain
# C++ linked exactly like tavrik, plain C++ linked as usual and with the C++
# runtime linked statically. The project is removed before every run. ROUND
# rotates the order of the commands as in run_startup_bench.sh.
# Usage: bench/startup/run_init_bench.sh [build-dir] [hyperfine options...]
# (a Release build with -DTAVRIK_BUILD_BENCHMARKS=ON; scripts/bench builds one).
# RUNS sets the number of runs of each command (default 300).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/bench}" && pwd)
shift || true
dir=$build/bench/startup
tavrik=$build/tavrik/generator/tavrik
sandbox=$dir/init-sandbox
app=$sandbox/go/src/app

export HOME=$sandbox/home GOPATH=$sandbox/go
unset AUTHOR LICENSE YEAR USEPELLAN
cd "$sandbox"
export PWD=$sandbox

names=("tavrik init app" "floor (system calls only)" "plain C++ (linked like tavrik)"
  "plain C++" "plain C++ (static runtime)")
commands=("$tavrik init app" "$dir/tavrik_init_floor" "$dir/tavrik_init_baseline_like_tavrik"
  "$dir/tavrik_init_baseline" "$dir/tavrik_init_baseline_static")

# Every program must print and write exactly what tavrik does.
check=$(mktemp -d)
trap 'rm -rf "$check"' EXIT
for i in "${!commands[@]}"; do
  rm -rf "$app"
  ${commands[i]} >"$check/$i.out"
  cp -r "$app" "$check/$i"
  if ! cmp -s "$check/0.out" "$check/$i.out" || ! diff -r "$check/0" "$check/$i" >/dev/null; then
    echo "warning: tavrik init app and ${names[i]} differ (rebuild the benchmarks)" >&2
  fi
done
rm -rf "$app"

args=()
n=${#names[@]}
shift_by=$(((${ROUND:-1} - 1) % n))
for ((i = 0; i < n; i++)); do
  j=$(((i + shift_by) % n))
  args+=(-n "${names[j]}" "${commands[j]}")
done
hyperfine -N --warmup 20 --runs "${RUNS:-300}" --prepare "rm -rf $app" "$@" "${args[@]}"
rm -rf "$app"
