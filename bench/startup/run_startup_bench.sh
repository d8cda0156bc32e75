#!/usr/bin/env bash
# Whole-process start-up: `tavrik --help` beside two plain C++ programs that
# print the same bytes (one linked as usual, one with the C++ runtime linked
# statically). Prints hyperfine's table and the peak memory of each.
# Usage: bench/startup/run_startup_bench.sh [build-dir] [hyperfine options...]
# (a Release build with -DTAVRIK_BUILD_BENCHMARKS=ON; scripts/bench builds
# one). RUNS sets the number of runs of each command (default 1000).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench}
shift || true
tavrik=$build/tavrik/generator/tavrik
plain=$build/bench/startup/tavrik_print_baseline
plain_static=$build/bench/startup/tavrik_print_baseline_static
rss=$build/bench/startup/tavrik_peak_rss
export GOPATH=${GOPATH:-/tmp/tavrik-bench-gopath}

if ! cmp -s <("$tavrik" --help) <("$plain"); then
  echo "warning: tavrik --help and the baseline print different bytes" >&2
fi

hyperfine -N --warmup 50 --runs "${RUNS:-1000}" --export-markdown "$build/startup.md" "$@" \
  -n "tavrik --help" "$tavrik --help" \
  -n "plain C++" "$plain" \
  -n "plain C++ (static runtime)" "$plain_static"

echo
echo "peak RSS (KiB):"
for name in tavrik plain plain_static; do
  cmd=${!name}
  [[ $name == tavrik ]] && args=(--help) || args=()
  printf '  %-14s %s\n' "$name" "$("$rss" "$cmd" "${args[@]}")"
done
