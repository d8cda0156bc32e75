#!/usr/bin/env bash
# Generates C++ projects with tavrik (with and without Pellan; the licenses
# mit, none and gpl3; a command nested under another), builds each with one
# compiler against an installed tavrik with -Wall -Wextra -Wpedantic -Werror,
# and runs what it built.
# Usage: generator_cpp_build.sh <tavrik> <install-prefix> <c++ compiler> [flags]
# The flags go to the compiler and the linker (the sanitizer flags of the
# build the prefix was installed from).
set -uo pipefail
tavrik=$1
prefix=$2
cxx=$3
flags=${4:-}
if ! command -v "$cxx" >/dev/null; then
  echo "$cxx is not installed: skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home YEAR=2031
mkdir -p "$HOME"
unset AUTHOR LICENSE USEPELLAN TAVRIK_LANG GOPATH CXXFLAGS LDFLAGS
cd "$work" || exit 1

passed=0
failed=0
check() { # check NAME WANT GOT
  if [[ $2 == "$3" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf '%s:\n  want: %q\n  got:  %q\n' "$1" "$2" "$3"
  fi
}

# Runs a command and keeps its standard output, standard error and status.
run() {
  "$@" >"$work/out" 2>"$work/err"
  status=$?
  out=$(<"$work/out")
  err=$(<"$work/err")
}

# Configures (once) and builds the project in DIR; ends the test when that
# fails, since nothing else can be checked then.
build() {
  local dir=$1
  if [[ ! -f $dir/build/build.ninja ]]; then
    if ! cmake -S "$dir" -B "$dir/build" -G Ninja \
      -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Werror $flags" \
      -DCMAKE_EXE_LINKER_FLAGS="$flags" >"$work/configure.log" 2>&1; then
      cat "$work/configure.log"
      echo "$dir: configuring failed"
      exit 1
    fi
  fi
  if ! cmake --build "$dir/build" >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    echo "$dir: building failed"
    exit 1
  fi
}

generate() { # generate DIR TAVRIK-ARGS...: runs tavrik in DIR
  local dir=$1
  shift
  if ! (cd "$dir" && "$tavrik" "$@") >"$work/tavrik.log" 2>&1; then
    cat "$work/tavrik.log"
    echo "tavrik $*: failed"
    exit 1
  fi
}

# alpha: Pellan, MIT, a command nested under another.
generate . init --lang c++ alpha -l mit -a "Jane Roe <jane@example.com>"
generate alpha add serve
generate alpha/src/cmd add config -p serveCmd
build alpha
app=alpha/build/alpha
run "$app" --help
check "alpha --help: status" 0 "$status"
check "alpha --help lists serve" \
  "  serve       A brief description of your command" \
  "$(grep -E '^  serve ' <<<"$out")"
run "$app" __completeNoDesc s
check "alpha completes its commands" "serve|:4" "${out//$'\n'/|}"
run "$app" completion fish
check "alpha prints its fish script" "complete -c alpha -f -k -a '(__alpha_complete)'" \
  "$(grep -E '^complete -c alpha -f' <<<"$out")"
run "$app" serve
check "alpha serve" "serve called|" "$out|$err"
run "$app" serve config
check "alpha serve config" "config called|" "$out|$err"
printf 'port: 1\n' >"$work/given.yaml"
run "$app" serve --config "$work/given.yaml"
check "alpha serve --config FILE" \
  "serve called|Using config file: $work/given.yaml" "$out|$err"
printf 'port: 2\n' >"$HOME/.alpha.yaml"
run "$app" serve
check "alpha serve with \$HOME/.alpha.yaml" \
  "serve called|Using config file: $HOME/.alpha.yaml" "$out|$err"
run "$app" serve --bogus
check "alpha serve --bogus: status" 1 "$status"
check "alpha serve --bogus: message" "Error: unknown flag: --bogus" \
  "$(head -n 1 <<<"$err")"
run "$app" bogus
check "alpha bogus: status" 1 "$status"
check "alpha bogus: message" 'Error: unknown command "bogus" for "alpha"' \
  "$(head -n 1 <<<"$err")"
rm "$HOME/.alpha.yaml"
# A command added while the build tree exists: building again is enough.
generate alpha add status
build alpha
run "$app" status
check "alpha status after a rebuild" "status called|" "$out|$err"

# beta: no Pellan, no license.
generate . init --lang c++ beta --pellan=false -l none
generate beta add serve
build beta
run beta/build/beta serve
check "beta serve" "serve called|" "$out|$err"
run beta/build/beta serve --config "$work/given.yaml"
check "beta has no --config: status" 1 "$status"

# gamma: the GPL's notice in every file, nothing added.
generate . init --lang c++ gamma -l gpl3
build gamma
run gamma/build/gamma
check "gamma: status" 0 "$status"
check "gamma: help" "A longer description that spans multiple lines and likely contains" \
  "$(head -n 1 <<<"$out")"

echo "$cxx: $passed passed, $failed failed"
((failed == 0))
