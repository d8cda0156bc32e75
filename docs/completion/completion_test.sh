#!/usr/bin/env bash
# Installs a build tree into a temporary prefix and checks that bash (with
# bash-completion), zsh and fish find tavrik's installed completion scripts
# where they look for them, and that bash and fish complete partial command
# lines by asking the installed tavrik.
# Usage: completion_test.sh <build-dir>
set -uo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || exit 1
export PATH=$prefix/bin:$PATH HOME=$work/home
mkdir -p "$HOME"

passed=0
failed=0
check() {  # check NAME WANT GOT
  if [[ $2 == "$3" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf '%s:\n  want: %q\n  got:  %q\n' "$1" "$2" "$3"
  fi
}

bash_completion=/usr/share/bash-completion/bash_completion
if [[ -f $bash_completion ]]; then
  # bash-completion finds the script by the command's name under
  # XDG_DATA_DIRS and loads it on first use; then each line is completed as
  # bash would in menu completion (COMP_TYPE 37: values without
  # descriptions), printing the replies sorted on one line and, after " |",
  # the compopt calls.
  cat >"$work/driver.bash" <<'DRIVER'
source /usr/share/bash-completion/bash_completion
__load_completion tavrik || { echo "no completion found for tavrik"; exit 1; }
complete -p tavrik
compopt() { calls+=" $*"; }
while IFS= read -r line; do
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#COMP_LINE}
  COMP_TYPE=37
  COMPREPLY=()
  calls=""
  __tavrik_complete
  replies=""
  if ((${#COMPREPLY[@]})); then
    replies=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ')
  fi
  printf '%s|%s\n' "$replies" "$calls"
done
DRIVER
  out=$(cd "$work" && printf '%s\n' "tavrik i" "tavrik " "tavrik init --li" \
    "tavrik add -" "tavrik init --license g" "tavrik add --lang " "tavrik add -p " |
    XDG_DATA_DIRS=$prefix/share bash --norc --noprofile "$work/driver.bash" 2>"$work/bash.err")
  check "bash loads the installed script" \
    "complete -o default -F __tavrik_complete tavrik" "$(sed -n 1p <<<"$out")"
  check "tavrik i" "init |" "$(sed -n 2p <<<"$out")"
  check "tavrik " "add help init |" "$(sed -n 3p <<<"$out")"
  check "tavrik init --li" "--license |" "$(sed -n 4p <<<"$out")"
  check "tavrik add -" \
    "--author --config --help --lang --license --package --parent --pellan -a -h -l -p -t |" \
    "$(sed -n 5p <<<"$out")"
  check "tavrik init --license g" \
    "gnu\\ agpl gnu\\ gpl gnu\\ gpl2 gnu\\ gpl3 gnu\\ lgpl gpl gpl2 gpl3 gplv2 gplv3 |" \
    "$(sed -n 6p <<<"$out")"
  check "tavrik add --lang " "c++ go |" "$(sed -n 7p <<<"$out")"
  check "tavrik add -p " "| +o default" "$(sed -n 8p <<<"$out")"
  check "bash prints no error" "" "$(cat "$work/bash.err")"
else
  echo "bash-completion is not installed: bash checks skipped"
fi

if command -v zsh >/dev/null; then
  # compinit registers _tavrik for tavrik from the installed folder.
  got=$(cd "$work" && timeout 60 zsh -f -c "
    fpath=('$prefix/share/zsh/site-functions' \$fpath)
    autoload -Uz compinit && compinit -u -d '$work/zcompdump'
    print -r -- \${_comps[tavrik]}" 2>&1)
  check "zsh finds _tavrik" "_tavrik" "$got"
else
  echo "zsh is not installed: zsh check skipped"
fi

if command -v fish >/dev/null; then
  # fish loads the script from its vendor folder below XDG_DATA_DIRS when
  # tavrik is first completed (HOME is the empty one made above).
  got=$(cd "$work" && XDG_DATA_DIRS=$prefix/share timeout 60 fish -c "
    complete -C 'tavrik init --license m'
    complete -C 'tavrik init --la'
    complete -C 'tavrik init --lang '" 2>&1)
  check "fish completes from the installed script" \
    $'mit\tMIT License\n--lang\tlanguage of the project: go or c++ (default go)\nc++\ngo' \
    "$got"
else
  echo "fish is not installed: fish check skipped"
fi

echo "$passed passed, $failed failed"
((failed == 0))
