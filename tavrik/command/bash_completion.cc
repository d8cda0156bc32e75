// The bash completion script: a fixed library of shell functions, one
// function per available command describing its subcommands, flags,
// required flags and positional words, and a start function registered
// with bash's `complete`.
#include <algorithm>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/quote.h"
#include "tavrik/command/annotations.h"
#include "tavrik/command/command.h"
#include "tavrik/command/internal/script_text.h"

namespace tavrik {
namespace {

// Every "@ROOT@" in the texts below is replaced with the root's name.
constexpr std::string_view kNamePlaceholder = "@ROOT@";

// The function library. Candidate words reach `compgen -W` quoted with
// printf's %q (compgen expands every word of its list, so a positional word
// such as "$(cmd)" would otherwise run as a command) and come back one per
// line (so a word with a space stays one candidate).
constexpr std::string_view kPreamble = R"SH(__@ROOT@_debug()
{
    if [[ -n ${BASH_COMP_DEBUG_FILE:-} ]]; then
        printf '%s\n' "$*" >> "${BASH_COMP_DEBUG_FILE}"
    fi
}

# The bash-completion package shipped by some macOS package managers (version
# 1.3) has no _init_completion. This is a very small replacement for it.
__@ROOT@_init_completion()
{
    COMPREPLY=()
    _get_comp_words_by_ref "$@" cur prev words cword
}

__@ROOT@_index_of_word()
{
    local needle="$1" entry
    shift
    index=0
    for entry in "$@"; do
        if [[ ${entry} == "${needle}" ]]; then
            return 0
        fi
        index=$((index + 1))
    done
    index=-1
}

__@ROOT@_contains_word()
{
    local needle="$1" entry
    shift
    for entry in "$@"; do
        if [[ ${entry} == "${needle}" ]]; then
            return 0
        fi
    done
    return 1
}

# Sets COMPREPLY to those of its arguments that begin with ${cur}.
__@ROOT@_reply_matching()
{
    local IFS=$'\n' wordlist="" word
    if [[ $# -ne 0 ]]; then
        printf -v wordlist '%q\n' "$@"
    fi
    COMPREPLY=()
    while IFS='' read -r word; do
        COMPREPLY+=("${word}")
    done < <(compgen -W "${wordlist}" -- "${cur}")
}

__@ROOT@_handle_reply()
{
    __@ROOT@_debug "${FUNCNAME[0]}"
    local index
    local -a candidates
    if [[ ${cur} == -* ]]; then
        if [[ $(type -t compopt 2>/dev/null) == "builtin" ]]; then
            compopt -o nospace
        fi
        if [[ ${#must_have_one_flag[@]} -ne 0 ]]; then
            candidates=("${must_have_one_flag[@]}")
        else
            candidates=("${flags[@]}" "${two_word_flags[@]}")
        fi
        __@ROOT@_reply_matching "${candidates[@]}"
        if [[ $(type -t compopt 2>/dev/null) == "builtin" && ${COMPREPLY[0]-} != *= ]]; then
            compopt +o nospace
        fi

        # A value typed right after "--flag=".
        if [[ ${cur} == *=* ]]; then
            if [[ $(type -t compopt 2>/dev/null) == "builtin" ]]; then
                compopt +o nospace
            fi
            local flag="${cur%%=*}"
            __@ROOT@_index_of_word "${flag}" "${flags_with_completion[@]}"
            COMPREPLY=()
            if [[ ${index} -ge 0 ]]; then
                PREFIX=""
                cur="${cur#*=}"
                ${flags_completion[${index}]}
                if [[ -n ${ZSH_VERSION:-} ]]; then
                    # zsh replaces the whole word, flag included.
                    COMPREPLY=("${COMPREPLY[@]/#/${flag}=}")
                fi
            fi
        fi
        return 0
    fi

    # The value of a flag that has a completion handler.
    __@ROOT@_index_of_word "${prev}" "${flags_with_completion[@]}"
    if [[ ${index} -ge 0 ]]; then
        ${flags_completion[${index}]}
        return
    fi

    # The value of a flag without a handler is being typed.
    if [[ ${cur} != "${words[cword]}" ]]; then
        return
    fi

    candidates=("${commands[@]}")
    if [[ ${#must_have_one_noun[@]} -ne 0 ]]; then
        candidates=("${must_have_one_noun[@]}")
    fi
    if [[ ${#must_have_one_flag[@]} -ne 0 ]]; then
        candidates+=("${must_have_one_flag[@]}")
    fi
    __@ROOT@_reply_matching "${candidates[@]}"

    if [[ ${#COMPREPLY[@]} -eq 0 && ${#noun_aliases[@]} -ne 0 && ${#must_have_one_noun[@]} -ne 0 ]]; then
        __@ROOT@_reply_matching "${noun_aliases[@]}"
    fi

    if [[ ${#COMPREPLY[@]} -eq 0 ]] && declare -F __custom_func >/dev/null; then
        __custom_func
    fi

    # bash-completion 2 and later: drop what precedes a colon in the word.
    if declare -F __ltrim_colon_completions >/dev/null; then
        __ltrim_colon_completions "${cur}"
    fi
}

# The argument of the next function has the form "ext1|ext2|extn".
__@ROOT@_handle_filename_extension_flag()
{
    local extensions="$1"
    _filedir "@(${extensions})"
}

__@ROOT@_handle_subdirs_in_dir_flag()
{
    local dir="$1"
    if pushd "${dir}" >/dev/null 2>&1; then
        _filedir -d
        popd >/dev/null 2>&1
    fi
}

__@ROOT@_handle_flag()
{
    __@ROOT@_debug "${FUNCNAME[0]}: c is ${c} words[c] is ${words[c]}"

    local flagname="${words[c]}"
    local flagvalue="" has_value=""
    if [[ ${flagname} == *=* ]]; then
        flagvalue="${flagname#*=}"
        flagname="${flagname%%=*}="
        has_value=1
    fi

    # The requirement is met once a required flag is given.
    if __@ROOT@_contains_word "${flagname}" "${must_have_one_flag[@]}"; then
        must_have_one_flag=()
    fi

    # No subcommands after a flag that belongs to this command only.
    if __@ROOT@_contains_word "${flagname}" "${local_nonpersistent_flags[@]}"; then
        commands=()
    fi

    # Associative arrays exist from bash 4 on.
    if [[ ${BASH_VERSINFO[0]:-0} -gt 3 ]]; then
        if [[ -n ${has_value} ]]; then
            flaghash["${flagname}"]="${flagvalue}"
        elif [[ -n ${words[c + 1]:-} ]]; then
            flaghash["${flagname}"]="${words[c + 1]}"
        else
            flaghash["${flagname}"]="true"
        fi
    fi

    # A short flag whose value is the next word: skip over the value.
    if __@ROOT@_contains_word "${words[c]}" "${two_word_flags[@]}"; then
        c=$((c + 1))
        if [[ ${c} -eq ${cword} ]]; then
            commands=()
        fi
    fi

    c=$((c + 1))
}

__@ROOT@_handle_noun()
{
    __@ROOT@_debug "${FUNCNAME[0]}: c is ${c} words[c] is ${words[c]}"

    if __@ROOT@_contains_word "${words[c]}" "${must_have_one_noun[@]}"; then
        must_have_one_noun=()
    elif __@ROOT@_contains_word "${words[c]}" "${noun_aliases[@]}"; then
        must_have_one_noun=()
    fi

    nouns+=("${words[c]}")
    c=$((c + 1))
}

__@ROOT@_handle_command()
{
    __@ROOT@_debug "${FUNCNAME[0]}: c is ${c} words[c] is ${words[c]}"

    local next_command
    if [[ -n ${last_command:-} ]]; then
        next_command="_${last_command}_${words[c]//:/__}"
    elif [[ ${c} -eq 0 ]]; then
        next_command="_root_command"
    else
        next_command="_${words[c]//:/__}"
    fi
    c=$((c + 1))
    __@ROOT@_debug "${FUNCNAME[0]}: looking for ${next_command}"
    if declare -F "${next_command}" >/dev/null; then
        "${next_command}"
    fi
}

__@ROOT@_handle_word()
{
    if [[ ${c} -ge ${cword} ]]; then
        __@ROOT@_handle_reply
        return
    fi
    __@ROOT@_debug "${FUNCNAME[0]}: c is ${c} words[c] is ${words[c]}"
    if [[ ${words[c]} == -* ]]; then
        __@ROOT@_handle_flag
    elif __@ROOT@_contains_word "${words[c]}" "${commands[@]}"; then
        __@ROOT@_handle_command
    elif [[ ${c} -eq 0 ]] && __@ROOT@_contains_word "${words[c]##*/}" "${commands[@]}"; then
        __@ROOT@_handle_command
    else
        __@ROOT@_handle_noun
    fi
    __@ROOT@_handle_word
}

)SH";

// The start function, named after the root with every ":" written as "__";
// it calls the preamble's functions, named after the root itself.
constexpr std::string_view kStartFunction = R"SH(()
{
    local cur prev words cword split
    declare -A flaghash 2>/dev/null || :
    if declare -F _init_completion >/dev/null 2>&1; then
        _init_completion -s || return
    else
        __@ROOT@_init_completion -n "=" || return
    fi

    local c=0
    local flags=()
    local two_word_flags=()
    local local_nonpersistent_flags=()
    local flags_with_completion=()
    local flags_completion=()
    local commands=("@ROOT@")
    local must_have_one_flag=()
    local must_have_one_noun=()
    local noun_aliases=()
    local last_command
    local nouns=()

    __@ROOT@_handle_word
}

)SH";

// Copies the text in pieces, putting the name where each placeholder stood: with "prog",
// "__@ROOT@_debug()" gives "__", then "prog", then "_debug()". The search goes on only in the
// remaining text, so an inserted name is not searched again.
void AppendWithName(std::string& out, std::string_view text,
                    std::string_view name) {
  for (;;) {
    std::size_t at = text.find(kNamePlaceholder);
    if (at == std::string_view::npos) break;
    out.append(text.substr(0, at));
    out.append(name);
    // Steps over the placeholder as well as the text before it; otherwise the next search would
    // find the same one again and the loop would not end.
    text.remove_prefix(at + kNamePlaceholder.size());
  }
  out.append(text);
}

// Replaces matches from left to right without looking into the inserted text, so `to` may contain
// `from`.
std::string ReplaceAll(std::string s, std::string_view from,
                       std::string_view to) {
  // An empty pattern matches at every position and would leave `start` where it is, so the loop
  // below would never finish.
  if (from.empty()) return s;
  std::string out;
  std::size_t start = 0;
  for (std::size_t at = s.find(from); at != std::string::npos;
       at = s.find(from, start)) {
    out.append(s, start, at - start);
    out.append(to);
    start = at + from.size();
  }
  // When the last match ends the string, `start` equals its size, which append accepts and which
  // adds nothing.
  out.append(s, start);
  return out;
}

// `s` as "%q" writes it, with "$" and "`" escaped as well: the texts land
// between double quotes in a shell script, where both would be expanded.
void AppendShellQuoted(std::string& out, std::string_view s) {
  // Quoting comes first and the extra backslashes second. In the other order Quote would double
  // those backslashes, and the shell would read a literal backslash followed by a live expansion.
  // The word $(touch x) ends up as "\$(touch x)", quotes included.
  const std::string quoted = Quote(s);
  for (char ch : quoted) {
    if (ch == '$' || ch == '`') out.push_back('\\');
    out.push_back(ch);
  }
}

// The header's name, left-aligned in a field of 36 characters.
void AppendHeader(std::string& out, std::string_view name) {
  out.append("# bash completion for ");
  out.append(name);
  std::size_t chars = 0;
  // Counts characters, not bytes: in UTF-8 every byte after a character's first has the top bits
  // 10 and is passed over. "prüf" has five bytes but counts as four, so it gets 32 spaces.
  for (char ch : name) {
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++chars;
  }
  // The test also guards the subtraction, which is unsigned: for a name of 40 characters, 36 - 40
  // would wrap to a huge count.
  if (chars < 36) out.append(36 - chars, ' ');
  out.append(" -*- shell-script -*-\n");
}

// Writes one array append, such as `    commands+=("serve")`. The prefix goes out unquoted and so
// must be a shell array name; the value is quoted, which keeps a word with spaces a single
// element.
void AppendQuotedLine(std::string& out, std::string_view prefix,
                      std::string_view value) {
  out.append("    ");
  out.append(prefix);
  out.append("+=(");
  AppendShellQuoted(out, value);
  out.append(")\n");
}

std::string Join(const std::vector<std::string>& items,
                 std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(items[i]);
  }
  return out;
}

// Applied in each flag walk of AppendCommand, the one for required flags included, so a hidden or
// deprecated flag is not demanded even when it is marked as required.
bool LeftOut(const flags::Flag& flag) {
  return flag.Hidden || !flag.Deprecated.empty();
}

// The handler lines for the flag word `word` ("--name" or "-n").
void AppendHandlers(std::string& out, const flags::Flag& flag,
                    std::string_view word, std::string_view rootName) {
  // The shell looks up the flag word's index in flags_with_completion and runs the entry at the
  // same index of flags_completion. Each branch must therefore append to both arrays or to
  // neither, or later flags would get the wrong handler. If two annotations yield handlers, the
  // shell uses the first, since its search stops at the first match.
  for (const auto& [key, values] : flag.Annotations) {
    std::string handler;
    if (key == kBashCompFilenameExt) {
      // Without extensions any file is offered. With "yaml" and "yml" under the root "prog" the
      // handler is "__prog_handle_filename_extension_flag yaml|yml"; the shell runs it from an
      // expanded variable, where "|" is plain text and not a pipe.
      handler = values.empty() ? std::string("_filedir")
                               : "__" + std::string(rootName) +
                                     "_handle_filename_extension_flag " +
                                     Join(values, "|");
    } else if (key == kBashCompCustom) {
      AppendQuotedLine(out, "flags_with_completion", word);
      // The shell's no-op ":" fills the slot, so that the two arrays stay the same length.
      if (values.empty()) {
        out.append("    flags_completion+=(:)\n");
      } else {
        AppendQuotedLine(out, "flags_completion", Join(values, "; "));
      }
      // Both arrays already have their lines, so the common code at the end of the loop must not
      // add another pair.
      continue;
    } else if (key == kBashCompSubdirsInDir) {
      // The helper takes one directory, so only a single value selects it; with none or several,
      // directories are completed from the current one.
      handler = values.size() == 1
                    ? "__" + std::string(rootName) +
                          "_handle_subdirs_in_dir_flag " + values[0]
                    : std::string("_filedir -d");
    } else {
      // Other annotations, such as the mark of a required flag, carry no handler and leave both
      // arrays alone.
      continue;
    }
    AppendQuotedLine(out, "flags_with_completion", word);
    AppendQuotedLine(out, "flags_completion", handler);
  }
}

// The long-flag and (with a shorthand) short-flag lines, each followed by
// its handler lines.
void AppendFlag(std::string& out, const flags::Flag& flag,
                std::string_view rootName) {
  // An empty NoOptDefVal means that the flag cannot stand without a value. This decides the "="
  // after the long name and the array that the short name goes into.
  const bool takesValue = flag.NoOptDefVal.empty();
  out.append("    flags+=(\"--").append(flag.Name);
  if (takesValue) out.push_back('=');
  out.append("\")\n");
  // The word is passed without "=", even for a flag that takes a value, because the shell searches
  // for it that way: it cuts "--config=x" down to "--config" before the lookup, and a separate
  // previous word has no "=" either.
  AppendHandlers(out, flag, "--" + flag.Name, rootName);
  if (!flag.Shorthand.empty()) {
    out.append("    ");
    // A short flag listed in two_word_flags makes the shell's flag handler skip the next word too,
    // so that its value is not taken for a command or a positional word. With a value "-c" goes
    // there; a switch such as "-v" goes into plain flags.
    if (takesValue) out.append("two_word_");
    out.append("flags+=(\"-").append(flag.Shorthand).append("\")\n");
    AppendHandlers(out, flag, "-" + flag.Shorthand, rootName);
  }
}

// The functions of `cmd` and its descendants; `root` is the command the
// script is generated for.
void AppendCommand(std::string& out, Command& cmd, const Command& root,
                   std::string_view rootName) {
  // Children are written before their parent, so the function of the script's root comes last.
  // Skipping a child drops its whole subtree, including descendants that would be available by
  // themselves.
  for (Command* child : cmd.Commands()) {
    // Not available covers hidden, deprecated and the help command.
    if (!child->IsAvailableCommand()) continue;
    AppendCommand(out, *child, root, rootName);
  }

  // Must match the name the shell builds in its command handler, which joins last_command and the
  // next word with "_" and turns ":" into "__". The path "prog serve db:migrate" becomes
  // "prog_serve_db:migrate" and then "prog_serve_db__migrate".
  const std::string stem =
      ReplaceAll(ReplaceAll(cmd.CommandPath(), " ", "_"), ":", "__");
  // Compares addresses, not names. The shell calls the first function by the fixed name
  // _root_command, whatever command the script is made for, while the stem still holds the full
  // path: a script for "serve" under "prog" keeps "prog_serve".
  if (&cmd == &root) {
    out.append("_root_command()\n{\n");
  } else {
    out.append("_").append(stem).append("()\n{\n");
  }
  // The shell puts this in front of the next command word to find the next function, so it has to
  // be the same stem that the children's functions are named with.
  out.append("    last_command=");
  AppendShellQuoted(out, stem);
  out.append("\n");

  // The arrays are locals of the start function, which bash lets the functions it calls see and
  // change. Resetting them here replaces the parent's subcommands with this command's own.
  out.append("    commands=()\n");
  for (Command* child : cmd.Commands()) {
    // The same condition as in the recursion above, so each name offered here has a function that
    // the shell can go on to.
    if (!child->IsAvailableCommand()) continue;
    AppendQuotedLine(out, "commands", child->Name());
  }
  out.append("\n");

  // Clears what the parent's function had set. Flags that are still valid below the parent are
  // therefore written out again from the inherited set.
  out.append(
      "    flags=()\n"
      "    two_word_flags=()\n"
      "    local_nonpersistent_flags=()\n"
      "    flags_with_completion=()\n"
      "    flags_completion=()\n"
      "\n");
  // The returned set is owned here and must outlive the walk below, whose callback looks names up
  // in it.
  const std::unique_ptr<flags::FlagSet> localNonPersistent =
      cmd.LocalNonPersistentFlags();
  cmd.NonInheritedFlags().VisitAll([&](flags::Flag& flag) {
    if (LeftOut(flag)) return;
    AppendFlag(out, flag, rootName);
    // Once such a flag is given, the shell stops offering subcommands. The command's own
    // persistent flags are not marked, since subcommands accept them too. The "=" must be kept,
    // because the shell turns "--port=80" into "--port=" before it searches this list.
    if (localNonPersistent->Lookup(flag.Name) != nullptr) {
      out.append("    local_nonpersistent_flags+=(\"--").append(flag.Name);
      if (flag.NoOptDefVal.empty()) out.push_back('=');
      out.append("\")\n");
    }
  });
  // Inherited flags are offered but not marked as local, so a subcommand may still follow them.
  cmd.InheritedFlags().VisitAll([&](flags::Flag& flag) {
    if (LeftOut(flag)) return;
    AppendFlag(out, flag, rootName);
  });
  out.append("\n");

  out.append("    must_have_one_flag=()\n");
  // Walks only the command's own flags: a required flag inherited from a parent is offered as a
  // candidate but not demanded here.
  cmd.NonInheritedFlags().VisitAll([&](flags::Flag& flag) {
    if (LeftOut(flag)) return;
    // The presence of the key is enough; its values are not read.
    if (flag.Annotations.find(std::string(kBashCompOneRequiredFlag)) ==
        flag.Annotations.end()) {
      return;
    }
    out.append("    must_have_one_flag+=(\"--").append(flag.Name);
    // Here the value's type decides about the "=": a bool goes without it, while other types and a
    // flag with no Value get it. The null test has to come first, as Type() is called through the
    // pointer.
    if (flag.Value == nullptr || flag.Value->Type() != "bool") {
      out.push_back('=');
    }
    out.append("\")\n");
    // Both spellings are listed because either one satisfies the shell, which then empties the
    // whole list.
    if (!flag.Shorthand.empty()) {
      out.append("    must_have_one_flag+=(\"-")
          .append(flag.Shorthand)
          .append("\")\n");
    }
  });

  // While this list has entries, the shell offers them in place of the subcommands. A word found
  // in it or in noun_aliases empties it, and the subcommands are offered again.
  out.append("    must_have_one_noun=()\n");
  // Sorts the command's own list, not a copy, so the caller sees the new order after generating a
  // script; this is why the command is not const. The order is by bytes, with capitals before
  // small letters.
  std::sort(cmd.ValidArgs.begin(), cmd.ValidArgs.end());
  for (const std::string& word : cmd.ValidArgs) {
    AppendQuotedLine(out, "must_have_one_noun", word);
  }

  // Aliases are offered only when no other candidate matched and a positional word is still
  // expected.
  out.append("    noun_aliases=()\n");
  std::sort(cmd.ArgAliases.begin(), cmd.ArgAliases.end());
  for (const std::string& word : cmd.ArgAliases) {
    AppendQuotedLine(out, "noun_aliases", word);
  }

  out.append("}\n\n");
}

// Puts the script together in the order bash reads it: header, function library, the root's own
// shell code, one function per command, the start function and its registration. The whole text is
// built in memory, so writing starts only once it is complete.
std::string BashScript(Command& root) {
  const std::string name = root.Name();
  // Used only in the start function's name, at its definition and in both registrations; the
  // library functions keep the plain name. For "my:app" this is "my__app".
  const std::string startName = ReplaceAll(name, ":", "__");
  std::string out;
  // A starting size that saves reallocations, not a limit.
  out.reserve(8192);
  AppendHeader(out, name);
  AppendWithName(out, kPreamble, name);
  // Copied as it stands, without replacing placeholders, so it has to spell out the root's name
  // when it calls library functions. The added newline keeps the next function from starting on
  // its last line.
  if (!root.BashCompletionFunction.empty()) {
    out.append(root.BashCompletionFunction);
    out.push_back('\n');
  }
  AppendCommand(out, root, root, name);
  // The start function's text begins with "()", so the name written here completes the definition
  // as "__start_prog()".
  out.append("__start_").append(startName);
  AppendWithName(out, kStartFunction, name);
  // With compopt the shell functions can switch the space after a candidate off and on for each
  // reply. Without it, the other branch has to turn the space off at registration, or "--flag="
  // would be followed by a space before its value.
  out.append("if [[ $(type -t compopt) = \"builtin\" ]]; then\n");
  out.append("    complete -o default -F __start_")
      .append(startName)
      .append(" ")
      .append(name)
      .append("\nelse\n");
  out.append("    complete -o default -o nospace -F __start_")
      .append(startName)
      .append(" ")
      .append(name)
      .append("\nfi\n\n");
  out.append("# ex: ts=4 sw=4 et filetype=sh\n");
  return out;
}

}  // namespace

// Building the script sorts the lists of positional words, so they end up sorted even if the write
// then fails.
Error Command::GenBashCompletion(std::ostream& out) {
  return command::internal::WriteScript(out, BashScript(*this));
}

// The script is built before WriteScriptFile is entered, so the file is not touched until the text
// is ready.
Error Command::GenBashCompletionFile(const std::string& filename) {
  return command::internal::WriteScriptFile(filename, BashScript(*this));
}

}  // namespace tavrik
