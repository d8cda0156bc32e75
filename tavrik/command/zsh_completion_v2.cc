// The zsh script that asks the program for candidates at every TAB.
#include <ostream>
#include <string>
#include <string_view>

#include "tavrik/command/command.h"
#include "tavrik/command/internal/script_text.h"

namespace tavrik {
namespace {

// @FN@ is the completion function's name, @PROG@ the program's name as a
// shell word, @NAME@ the name itself and @REQUEST@ the request command.
//
// The file works both ways zsh loads completions: autoloaded from a folder
// of $fpath as _NAME (its body then runs as that function the first time,
// defines the function anew and calls it) and sourced (it registers the
// function with compdef).
constexpr std::string_view kScript = R"SH(#compdef @PROG@
# zsh completion for @NAME@, computed by the program.
#
# At every TAB this asks the program itself: "@NAME@ @REQUEST@ WORDS... CURRENT"
# prints one candidate per line ("VALUE" or "VALUE<tab>DESCRIPTION") and a
# last line ":DIRECTIVE".

@FN@()
{
    local program=${(Q)words[1]} line value directive
    local -a out values described opts

    [[ ${program} == '~/'* ]] && program=${HOME}/${program#'~/'}
    out=("${(@f)$("${program}" @REQUEST@ "${(@Q)words[2,CURRENT-1]}" "${(Q)PREFIX}" 2>/dev/null)}")

    # The last line holds the directive; without it completion failed.
    directive=${out[-1]}
    [[ ${directive} == :<-> ]] || return 1
    directive=${directive#:}
    out[-1]=()
    (( directive & 1 )) && return 1

    # A value typed after "--flag=": only the part after "=" is completed.
    [[ ${PREFIX} == -*=* ]] && compset -P 1 '*='

    if (( directive & 8 )); then
        _files -g "*.(${(j:|:)out})"
        return
    fi
    if (( directive & 16 )); then
        if (( ${#out} )); then
            # -W takes the name of an array of directories.
            local -a inside=("${out[1]}")
            _files -W inside -/
        else
            _files -/
        fi
        return
    fi

    for line in "${out[@]}"; do
        value=${line%%$'\t'*}
        values+=("${value}")
        # _describe takes "value:description", with colons of the value
        # escaped.
        if [[ ${line} == *$'\t'* ]]; then
            described+=("${value//:/\\:}:${line#*$'\t'}")
        else
            described+=("${value//:/\\:}")
        fi
    done
    if (( ${#values} == 0 )); then
        (( directive & 4 )) || _files
        return
    fi
    (( directive & 2 )) && opts+=(-S '')
    if (( directive & 32 )); then
        _describe -V -t values 'values' described "${opts[@]}"
    else
        _describe -t values 'values' described "${opts[@]}"
    fi
}

if [[ ${zsh_eval_context[-1]-} == loadautofunc ]]; then
    @FN@ "$@"
else
    compdef @FN@ @PROG@
fi
)SH";

// "_" and the name: the name of the file zsh autoloads the script from,
// which the script's function then replaces. Bytes that zsh would need
// quoted in a function name become "_".
std::string FunctionName(std::string_view name) {
  std::string out = "_";
  for (char ch : name) {
    const bool plain =
        (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
        (ch >= '0' && ch <= '9') ||
        std::string_view("_.-+").find(ch) != std::string_view::npos;
    out += plain ? ch : '_';
  }
  return out;
}

std::string ZshScriptV2(const Command& root, bool includeDesc) {
  const std::string name = root.Name();
  return command::internal::FillScript(
      kScript, {{"FN", FunctionName(name)},
                {"PROG", command::internal::SingleQuoted(name)},
                {"NAME", name},
                {"REQUEST", includeDesc ? kShellCompRequestCmd
                                        : kShellCompNoDescRequestCmd}});
}

}  // namespace

Error Command::GenZshCompletionV2(std::ostream& out, bool includeDesc) {
  return command::internal::WriteScript(out, ZshScriptV2(*this, includeDesc));
}

Error Command::GenZshCompletionFileV2(const std::string& filename,
                                      bool includeDesc) {
  return command::internal::WriteScriptFile(filename,
                                            ZshScriptV2(*this, includeDesc));
}

}  // namespace tavrik
