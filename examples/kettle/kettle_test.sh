#!/usr/bin/env bash
# Runs the kettle example with fixed inputs and compares its standard output,
# standard error and exit status with the expected ones, byte for byte.
# Usage: kettle_test.sh <kettle binary>
set -uo pipefail
kettle=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"
for v in $(compgen -e KETTLE_); do unset "$v"; done

passed=0
failed=0
: >"$work/want.out"
: >"$work/want.err"

# The expected standard output or error of the next case, from standard
# input; @HOME@ stands for the home directory. Unset: empty.
stdout_is() { sed "s|@HOME@|$HOME|g" >"$work/want.out"; }
stderr_is() { sed "s|@HOME@|$HOME|g" >"$work/want.err"; }

# run NAME STATUS COMMAND...: runs the command and compares.
run() {
  local name=$1 want_status=$2
  shift 2
  "$@" >"$work/got.out" 2>"$work/got.err"
  local status=$? ok=1
  if [[ $status != "$want_status" ]]; then
    echo "$name: exit status $status, want $want_status"
    ok=0
  fi
  if ! diff -u --label want --label got "$work/want.out" "$work/got.out"; then
    echo "$name: standard output differs"
    ok=0
  fi
  if ! diff -u --label want --label got "$work/want.err" "$work/got.err"; then
    echo "$name: standard error differs"
    ok=0
  fi
  if ((ok)); then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  : >"$work/want.out"
  : >"$work/want.err"
}

brew_usage='Usage:
  kettle brew [flags]

Try:
  kettle brew --strength strong --tea oolong

Flags:
  -h, --help              help for brew
      --lemon             add a slice of lemon
      --milk              add milk
  -s, --strength string   mild, medium or strong

Flags of every command:
      --config string   config file (default is $HOME/.kettle.yaml)
  -t, --tea string      kind of tea (default "green")
  -v, --verbose         tell what happens
'

# The root has no action: its help, with the custom usage text. The
# deprecated command is not listed.
stdout_is <<'EOF'
kettle brews tea. Settings come from flags, KETTLE_* environment
variables, ~/.kettle.yaml and built-in defaults, in that order.

Usage:
  kettle <command> [flags]

Commands:
  brew        Brew a cup of tea
  completion  Print a shell completion script

Flags:
      --config string   config file (default is $HOME/.kettle.yaml)
  -h, --help            help for kettle
  -t, --tea string      kind of tea (default "green")
  -v, --verbose         tell what happens

Run "kettle help <command>" for more about a command.
EOF
run "root help" 0 "$kettle"

# No configuration file: the registry's defaults and the bound flag's default.
stdout_is <<'EOF'
Heating tap water to 80 degrees.
Brewing a strong cup of green tea.
Enjoy!
EOF
run "defaults" 0 "$kettle" brew --strength strong

# The hooks in their order; -v is a persistent flag of the root.
stdout_is <<'EOF'
kettle: kettle brew
Heating tap water to 80 degrees.
Brewing a mild cup of green tea.
Enjoy!
kettle: done
EOF
run "hooks" 0 "$kettle" brew -v -s mild

# Required flags are checked after PreRun and before Run.
stdout_is <<'EOF'
Heating tap water to 80 degrees.
EOF
printf 'Error: required flag(s) "strength" not set\n%s\n' "$brew_usage" | stderr_is
run "required flag" 1 "$kettle" brew

# An error from Run stops the hooks after it.
stdout_is <<'EOF'
kettle: kettle brew
Heating tap water to 80 degrees.
EOF
printf 'Error: unknown strength "bitter"\n%s\n' "$brew_usage" | stderr_is
run "error from Run" 1 "$kettle" -v brew -s bitter

# Rules across flags are checked right after the required flags.
stdout_is <<'EOF'
Heating tap water to 80 degrees.
EOF
printf 'Error: if any flags in the group [milk lemon] are set none of the others can be; [milk lemon] were all set\n%s\n' "$brew_usage" | stderr_is
run "flags that exclude each other" 1 "$kettle" brew -s mild --lemon --milk

stdout_is <<'EOF'
Heating tap water to 80 degrees.
Brewing a mild cup of green tea with lemon.
Enjoy!
EOF
run "one of them" 0 "$kettle" brew -s mild --lemon

printf 'Error: unknown command "two" for "kettle brew"\n%s\n' "$brew_usage" | stderr_is
run "argument check" 1 "$kettle" brew -s mild two cups

stderr_is <<'EOF'
Error: invalid argument "fish" for "kettle completion"
Usage:
  kettle completion bash|zsh [flags]

Flags:
  -h, --help   help for completion

Flags of every command:
      --config string   config file (default is $HOME/.kettle.yaml)
  -t, --tea string      kind of tea (default "green")
  -v, --verbose         tell what happens

EOF
run "argument not in ValidArgs" 1 "$kettle" completion fish

stdout_is <<'EOF'
Boiling water at 80 degrees.
EOF
stderr_is <<'EOF'
Command "boil" is deprecated, use "brew" instead
EOF
run "deprecated command" 0 "$kettle" boil

stderr_is <<'EOF'
Error: unknown command "brw" for "kettle"

Did you mean this?
	brew

Run 'kettle --help' for usage.
EOF
run "suggestion" 1 "$kettle" brw

# The YAML file in the home directory, with a nested key.
cat >"$HOME/.kettle.yaml" <<'EOF'
tea: assam
temperature: 95
water:
  source: spring
EOF
stdout_is <<'EOF'
Using config file: @HOME@/.kettle.yaml
kettle: kettle brew
Heating spring water to 95 degrees.
Brewing a mild cup of assam tea.
Enjoy!
kettle: done
EOF
run "yaml file" 0 "$kettle" brew -s mild -v

# The environment wins over the file, and a flag over the environment.
stdout_is <<'EOF'
Heating well water to 70 degrees.
Brewing a mild cup of sencha tea.
Enjoy!
EOF
run "environment" 0 env KETTLE_TEA=sencha KETTLE_TEMPERATURE=70 \
  KETTLE_WATER_SOURCE=well "$kettle" brew -s mild

stdout_is <<'EOF'
Heating spring water to 95 degrees.
Brewing a mild cup of oolong tea.
Enjoy!
EOF
run "flag over environment" 0 env KETTLE_TEA=sencha "$kettle" brew -s mild -t oolong

# --config names another file; a missing one is passed over in silence.
stdout_is <<'EOF'
Heating tap water to 80 degrees.
Brewing a medium cup of green tea.
Enjoy!
EOF
run "missing --config file" 0 "$kettle" --config "$work/none.yaml" brew -s medium

# The completion scripts: bash completes command words (not the deprecated
# command), flags and ValidArgs; zsh gets its #compdef header.
rm "$HOME/.kettle.yaml"
"$kettle" completion bash >"$work/kettle.bash"
if [[ -f /usr/share/bash-completion/bash_completion ]]; then
  cat >"$work/driver.bash" <<'EOF'
source /usr/share/bash-completion/bash_completion
source "$1"
while IFS= read -r line; do
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  __start_kettle
  echo "$line:" $(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort)
done 2>/dev/null
EOF
  stdout_is <<'EOF'
kettle b: brew
kettle brew --st: --strength=
kettle -: --config= --tea= --verbose -t -v
kettle completion : bash zsh
EOF
  run "bash completion" 0 bash --norc --noprofile "$work/driver.bash" \
    "$work/kettle.bash" < <(printf '%s\n' "kettle b" "kettle brew --st" \
      "kettle -" "kettle completion ")
fi
"$kettle" completion zsh | head -n 1 >"$work/zsh.head"
stdout_is <<'EOF'
#compdef kettle
EOF
run "zsh completion" 0 cat "$work/zsh.head"

echo "$passed passed, $failed failed"
((failed == 0))
