#!/usr/bin/env bash
# Whole-process `tavrik init app` (apache license, a configuration file in
# HOME) beside two plain C++ programs that print the same lines and write the
# same three files (one linked as usual, one with the C++ runtime linked
# statically). The project is removed before every run.
# Usage: bench/startup/run_init_bench.sh [build-dir] [hyperfine options...]
# (a Release build with -DTAVRIK_BUILD_BENCHMARKS=ON; scripts/bench builds one).
# RUNS sets the number of runs of each command (default 300).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench}
shift || true
tavrik=$build/tavrik/generator/tavrik
plain=$build/bench/startup/tavrik_init_baseline
plain_static=$build/bench/startup/tavrik_init_baseline_static
sandbox=$build/bench/startup/init-sandbox
app=$sandbox/go/src/app

export HOME=$sandbox/home GOPATH=$sandbox/go
unset AUTHOR LICENSE YEAR USEPELLAN
cd "$sandbox"
export PWD=$sandbox

# The plain programs must print and write exactly what tavrik does.
check=$(mktemp -d)
trap 'rm -rf "$check"' EXIT
for name in tavrik plain; do
  rm -rf "$app"
  cmd=${!name}
  [[ $name == tavrik ]] && args=(init app) || args=()
  "$cmd" "${args[@]}" >"$check/$name.out"
  cp -r "$app" "$check/$name"
done
if ! cmp -s "$check/tavrik.out" "$check/plain.out" || ! diff -r "$check/tavrik" "$check/plain" >/dev/null; then
  echo "warning: tavrik init app and the baseline differ (rebuild the benchmarks)" >&2
fi
rm -rf "$app"

hyperfine -N --warmup 20 --runs "${RUNS:-300}" --prepare "rm -rf $app" "$@" \
  -n "tavrik init app" "$tavrik init app" \
  -n "plain C++" "$plain" \
  -n "plain C++ (static runtime)" "$plain_static"
rm -rf "$app"
