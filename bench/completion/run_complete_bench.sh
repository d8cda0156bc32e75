#!/usr/bin/env bash
# Whole-process completion: `app __complete ...` on the third level of a
# three-level tree, beside `app --help` of the same program. Shells run the
# request at every TAB, so it should cost no more than the help does. ROUND
# (default 1) rotates the order of the commands, as in the start-up
# benchmark.
# Usage: bench/completion/run_complete_bench.sh [build-dir] [hyperfine options...]
# (a Release build with -DTAVRIK_BUILD_BENCHMARKS=ON; scripts/bench builds
# one). RUNS sets the number of runs of each command (default 1000).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/bench}" && pwd)
shift || true
app=$build/bench/completion/tavrik_complete_app

# The requests answer what they should before they are timed.
want=$'alpha\tfirst\nbeta\tsecond\ngamma\n:4'
if [[ $("$app" __complete c3 s2 l1 "" 2>/dev/null) != "$want" ]]; then
  echo "error: app __complete c3 s2 l1 '' printed something else" >&2
  exit 1
fi

names=("app __complete c3 s2 l1 ''" "app __complete c3 s2 l1 --" "app --help")
commands=("$app __complete c3 s2 l1 ''" "$app __complete c3 s2 l1 --" "$app --help")
args=()
n=${#names[@]}
shift_by=$(((${ROUND:-1} - 1) % n))
for ((i = 0; i < n; i++)); do
  j=$(((i + shift_by) % n))
  args+=(-n "${names[j]}" "${commands[j]}")
done
hyperfine -N --warmup 50 --runs "${RUNS:-1000}" "$@" "${args[@]}"
