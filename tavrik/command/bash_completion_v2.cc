// The bash script that asks the program for candidates at every TAB
// (bash 4.1 or later with bash-completion).
#include <ostream>
#include <string>
#include <string_view>

#include "tavrik/command/command.h"
#include "tavrik/command/internal/script_text.h"

namespace tavrik {
namespace {

// @ID@ is the program's name as an identifier, @PROG@ the name as a shell
// word, @NAME@ the name itself and @REQUEST@ the request command.
//
// Typed words are unquoted by hand instead of with eval, so that completing
// a line never runs what the line holds.
constexpr std::string_view kScript =
    R"SH(# bash completion for @NAME@                              -*- shell-script -*-
#
# At every TAB this asks the program itself: "@NAME@ @REQUEST@ WORDS... CURRENT"
# prints one candidate per line ("VALUE" or "VALUE<tab>DESCRIPTION") and a
# last line ":DIRECTIVE". Needs bash 4.1 or later and bash-completion.

__@ID@_debug()
{
    if [[ -n ${BASH_COMP_DEBUG_FILE-} ]]; then
        printf '%s\n' "$*" >>"${BASH_COMP_DEBUG_FILE}"
    fi
}

# Sets REPLY to the word $1 without its quotes and backslashes; nothing in
# it is expanded.
__@ID@_dequote()
{
    local word=$1 out="" quote="" ch i
    for ((i = 0; i < ${#word}; i++)); do
        ch=${word:i:1}
        if [[ ${quote} == "'" ]]; then
            if [[ ${ch} == "'" ]]; then
                quote=""
            else
                out+=${ch}
            fi
        elif [[ ${quote} == '"' ]]; then
            if [[ ${ch} == '"' ]]; then
                quote=""
            elif [[ ${ch} == "\\" && ${word:i+1:1} == [\$\`\"\\] ]]; then
                i=$((i + 1))
                out+=${word:i:1}
            else
                out+=${ch}
            fi
        elif [[ ${ch} == "\\" ]]; then
            i=$((i + 1))
            out+=${word:i:1}
        elif [[ ${ch} == "'" || ${ch} == '"' ]]; then
            quote=${ch}
        else
            out+=${ch}
        fi
    done
    REPLY=${out}
}

# Asks the program about the words before the cursor. Sets the array
# candidates, the directive, and typed: the word being completed, unquoted.
__@ID@_request()
{
    local program=${words[0]} word
    local -a args=()
    if [[ ${program} == \~/* ]]; then
        program=${HOME}/${program#"~/"}
    fi
    for word in "${words[@]:1:cword-1}" "${cur}"; do
        if [[ ${word} == *[\'\"\\]* ]]; then
            __@ID@_dequote "${word}"
            word=${REPLY}
        fi
        args+=("${word}")
    done
    typed=${args[${#args[@]}-1]}
    __@ID@_debug "${program} @REQUEST@ ${args[*]}"

    local out line
    out=$("${program}" @REQUEST@ "${args[@]}" 2>/dev/null)
    candidates=()
    while IFS='' read -r line; do
        candidates+=("${line}")
    done <<<"${out}"
    # The last line holds the directive; without it completion failed.
    directive=1
    line=${candidates[${#candidates[@]}-1]}
    if [[ ${line} =~ ^:([0-9]+)$ ]]; then
        directive=${BASH_REMATCH[1]}
        unset 'candidates[${#candidates[@]}-1]'
    else
        candidates=()
    fi
    __@ID@_debug "directive ${directive}, ${#candidates[@]} candidates"
}

# Puts the candidates that begin with the typed word into COMPREPLY, with
# their descriptions when bash is about to list several of them.
__@ID@_reply()
{
    local -a values=() descriptions=()
    local candidate value description described=""
    for candidate in "${candidates[@]}"; do
        value=${candidate%%$'\t'*}
        [[ ${value} == "${typed}"* ]] || continue
        description=""
        if [[ ${candidate} == *$'\t'* ]]; then
            description=${candidate#*$'\t'}
            described=1
        fi
        # Unless the word was begun with a quote, special characters in the
        # value are escaped.
        if [[ ${cur} != [\'\"]* ]]; then
            printf -v value '%q' "${value}"
        fi
        values+=("${value}")
        descriptions+=("${description}")
    done

    # Menu completion (COMP_TYPE 37) inserts each entry as it is, so it gets
    # none of the descriptions.
    if [[ -z ${described} || ${#values[@]} -lt 2 || ${COMP_TYPE-9} == 37 ]]; then
        COMPREPLY=("${values[@]}")
        return
    fi
    local longest=0 i entry columns=${COLUMNS:-80}
    for value in "${values[@]}"; do
        if ((${#value} > longest)); then
            longest=${#value}
        fi
    done
    COMPREPLY=()
    for i in "${!values[@]}"; do
        entry=${values[i]}
        if [[ -n ${descriptions[i]} ]]; then
            printf -v entry '%-*s  (%s)' "${longest}" "${values[i]}" "${descriptions[i]}"
            if ((${#entry} > columns && columns > longest + 8)); then
                entry="${entry:0:columns-4}...)"
            fi
        fi
        COMPREPLY+=("${entry}")
    done
}

__@ID@_complete()
{
    local cur words cword
    COMPREPLY=()
    _get_comp_words_by_ref -n "=:" cur words cword

    local -a candidates
    local directive typed
    __@ID@_request
    if ((directive & 1)); then
        return
    fi
    if ((directive & 2)); then
        compopt -o nospace
    fi
    if ((directive & 32)); then
        # bash 4.4 and later.
        compopt -o nosort 2>/dev/null
    fi

    # A value typed after "--flag=": bash completes the part after "=".
    local flag=""
    if [[ ${cur} == -*=* ]]; then
        flag=${cur%%=*}=
        cur=${cur#*=}
        typed=${typed#*=}
    fi

    if ((directive & 8)); then
        local pattern
        printf -v pattern '%s|' "${candidates[@]}"
        _filedir "@(${pattern%|})"
    elif ((directive & 16)); then
        if ((${#candidates[@]})); then
            if pushd "${candidates[0]}" >/dev/null 2>&1; then
                _filedir -d
                popd >/dev/null 2>&1 || :
            fi
        else
            _filedir -d
        fi
    else
        __@ID@_reply
        if ((${#COMPREPLY[@]} == 0)); then
            # Without candidates "-o default" completes file names.
            if ((directive & 4)); then
                compopt +o default
            fi
            return
        fi
    fi

    if [[ -n ${flag} && ${COMP_WORDBREAKS} != *=* ]]; then
        COMPREPLY=("${COMPREPLY[@]/#/"${flag}"}")
    fi
    if [[ ${cur} == *:* ]]; then
        __ltrim_colon_completions "${cur}"
    fi
}

complete -o default -F __@ID@_complete @PROG@

# ex: ts=4 sw=4 et filetype=sh
)SH";

// Fills one template for both kinds of script: no text differs between them except the request
// command. NAME lands in the script's own comments, PROG in the final "complete" line, ID in the
// function names. A new mark in the template needs a pair in the list below. The directive that
// the script reads back is a sum of bits: ":6" is 2 + 4, so bash adds no space after the value,
// and falls back to no file names when no candidate fits. A missing directive counts as 1, which
// leaves COMPREPLY empty.
std::string BashScriptV2(const Command& root, bool includeDesc) {
  // This is the first word of Use of the command passed in, with no climb to Root(). The script
  // registers itself under this name, so generate it from the command whose name the user types at
  // the prompt.
  const std::string name = root.Name();
  // REQUEST decides whether the program is asked for descriptions. The shell code serves both
  // answers: it cuts each candidate at its first tab, and while no tab turns up it replies with
  // the bare values. A value after "=" shows the path. For "--out=j" the whole word goes to the
  // program, then "--out=" is set aside and "j" is matched against the candidates, so the program
  // must answer "json", not "--out=json". The script puts "--out=" back in front when
  // COMP_WORDBREAKS has no "=".
  return command::internal::FillScript(
      kScript, {{"ID", command::internal::ShellIdentifier(name)},
                {"PROG", command::internal::SingleQuoted(name)},
                {"NAME", name},
                {"REQUEST", includeDesc ? kShellCompRequestCmd
                                        : kShellCompNoDescRequestCmd}});
}

}  // namespace

// With includeDesc false the script sends the request that asks for no descriptions, and listings
// then show bare values. The choice is fixed in the generated text, so changing it means
// generating the script again.
Error Command::GenBashCompletionV2(std::ostream& out, bool includeDesc) {
  // The script is complete in memory before WriteScript sees the stream, so the name is filled in
  // everywhere before any output starts. What WriteScript reports goes back to the caller
  // unchanged.
  return command::internal::WriteScript(out, BashScriptV2(*this, includeDesc));
}

// Builds the same text as the stream variant for equal arguments, so a change to the template or
// to BashScriptV2 reaches both. They differ in the helper that writes the text and therefore in
// the errors that can come back.
Error Command::GenBashCompletionFileV2(const std::string& filename,
                                       bool includeDesc) {
  return command::internal::WriteScriptFile(filename,
                                            BashScriptV2(*this, includeDesc));
}

}  // namespace tavrik
