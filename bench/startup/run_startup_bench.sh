#!/usr/bin/env bash
# Whole-process start-up: `tavrik --help` beside programs that print the same
# bytes: the floor (one write(2), static), plain C++ linked exactly like
# tavrik, plain C++ linked as usual and with the C++ runtime linked
# statically. ROUND (default 1) rotates the order of the commands, so that
# over the rounds of scripts/bench each one runs first, last and between.
# Usage: bench/startup/run_startup_bench.sh [build-dir] [hyperfine options...]
# (a Release build with -DTAVRIK_BUILD_BENCHMARKS=ON; scripts/bench builds
# one). RUNS sets the number of runs of each command (default 1000).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/bench}" && pwd)
shift || true
dir=$build/bench/startup
tavrik=$build/tavrik/generator/tavrik
export GOPATH=${GOPATH:-/tmp/tavrik-bench-gopath}

names=("tavrik --help" "floor (write only)" "plain C++ (linked like tavrik)"
  "plain C++" "plain C++ (static runtime)")
commands=("$tavrik --help" "$dir/tavrik_write_floor" "$dir/tavrik_print_baseline_like_tavrik"
  "$dir/tavrik_print_baseline" "$dir/tavrik_print_baseline_static")

for c in "${commands[@]:1}"; do
  if ! cmp -s <($tavrik --help) <($c); then
    echo "warning: tavrik --help and $c print different bytes" >&2
  fi
done

args=()
n=${#names[@]}
shift_by=$(((${ROUND:-1} - 1) % n))
for ((i = 0; i < n; i++)); do
  j=$(((i + shift_by) % n))
  args+=(-n "${names[j]}" "${commands[j]}")
done
hyperfine -N --warmup 50 --runs "${RUNS:-1000}" "$@" "${args[@]}"
