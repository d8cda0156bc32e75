#!/usr/bin/env bash
# Whole-process `tavrik init app` (apache license, a configuration file in
# HOME) beside programs that print the same lines and write the same three
# files: the floor (only the system calls of tavrik's writer, static), plain
# C++ linked exactly like tavrik, plain C++ linked as usual and with the C++
# runtime linked statically. Then `tavrik init --lang c++ app` beside plain
# C++ writing the same C++ project, linked like tavrik and as usual. The
# projects are removed before every run. ROUND rotates the order of the
# commands as in run_startup_bench.sh.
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
cpp_app=$sandbox/app

export HOME=$sandbox/home GOPATH=$sandbox/go
unset AUTHOR LICENSE YEAR USEPELLAN TAVRIK_LANG
cd "$sandbox"
export PWD=$sandbox

names=("tavrik init app" "floor (system calls only)" "plain C++ (linked like tavrik)"
  "plain C++" "plain C++ (static runtime)")
commands=("$tavrik init app" "$dir/tavrik_init_floor" "$dir/tavrik_init_baseline_like_tavrik"
  "$dir/tavrik_init_baseline" "$dir/tavrik_init_baseline_static")
cpp_names=("tavrik init --lang c++ app" "plain C++, C++ project (linked like tavrik)"
  "plain C++, C++ project")
cpp_commands=("$tavrik init --lang c++ app" "$dir/tavrik_init_cpp_baseline_like_tavrik"
  "$dir/tavrik_init_cpp_baseline")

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
for i in "${!cpp_commands[@]}"; do
  rm -rf "$cpp_app"
  ${cpp_commands[i]} >"$check/cpp$i.out"
  cp -r "$cpp_app" "$check/cpp$i"
  if ! cmp -s "$check/cpp0.out" "$check/cpp$i.out" ||
    ! diff -r "$check/cpp0" "$check/cpp$i" >/dev/null; then
    echo "warning: tavrik init --lang c++ app and ${cpp_names[i]} differ (rebuild the benchmarks)" >&2
  fi
done
rm -rf "$app" "$cpp_app"
names+=("${cpp_names[@]}")
commands+=("${cpp_commands[@]}")

args=()
n=${#names[@]}
shift_by=$(((${ROUND:-1} - 1) % n))
for ((i = 0; i < n; i++)); do
  j=$(((i + shift_by) % n))
  args+=(-n "${names[j]}" "${commands[j]}")
done
hyperfine -N --warmup 20 --runs "${RUNS:-300}" --prepare "rm -rf $app $cpp_app" "$@" "${args[@]}"
rm -rf "$app" "$cpp_app"
