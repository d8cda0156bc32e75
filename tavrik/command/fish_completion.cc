// The fish script that asks the program for candidates at every TAB.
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
// The completion is registered with --keep-order, and the script sorts the
// candidates itself unless the program asks to keep its order. File names
// come from the script too (the registration turns fish's own off), so that
// the program decides when there are none.
constexpr std::string_view kScript =
    R"SH(# fish completion for @NAME@, computed by the program.
#
# At every TAB this asks the program itself: "@NAME@ @REQUEST@ WORDS... CURRENT"
# prints one candidate per line ("VALUE" or "VALUE<tab>DESCRIPTION") and a
# last line ":DIRECTIVE".

function __@ID@_debug
    if set -q BASH_COMP_DEBUG_FILE; and test -n "$BASH_COMP_DEBUG_FILE"
        printf '%s\n' "$argv" >>$BASH_COMP_DEBUG_FILE
    end
end

# Prints the candidates for the command line up to the cursor.
function __@ID@_complete
    set -l args (commandline -opc)
    set -l program (string replace -r -- '^~/' "$HOME/" $args[1])
    set -e args[1]
    set -l current (commandline -ct | string collect)
    set current (string unescape -- "$current"; or printf '%s' "$current")
    __@ID@_debug "$program @REQUEST@ $args $current"

    set -l out ($program @REQUEST@ $args "$current" 2>/dev/null)
    # The last line holds the directive; without it completion failed.
    if not string match -qr -- '^:[0-9]+$' "$out[-1]"
        return
    end
    set -l directive (string sub -s 2 -- $out[-1])
    set -e out[-1]
    __@ID@_debug "directive $directive, "(count $out)" candidates"
    if test (math "bitand($directive, 1)") -ne 0
        return
    end

    # A value typed after "--flag=": the candidates are values, fish wants
    # the whole word.
    set -l flag ''
    if string match -qr -- '^-[^=]*=' "$current"
        set flag (string replace -r -- '=.*' '=' "$current")
        set current (string replace -r -- '^[^=]*=' '' "$current")
    end

    if test (math "bitand($directive, 8)") -ne 0
        # Directories to descend into, and files with the extensions.
        set -l pattern '/$'
        for ext in $out
            set pattern "$pattern|\\."(string escape --style=regex -- $ext)'$'
        end
        for path in (__fish_complete_path "$current")
            set path (string replace -r -- '\t.*' '' $path)
            if string match -qr -- "($pattern)" $path
                printf '%s%s\n' $flag $path
            end
        end
        return
    end
    if test (math "bitand($directive, 16)") -ne 0
        if set -q out[1]
            pushd $out[1]; or return
            __fish_complete_directories "$current" | string replace -r -- '^' "$flag"
            popd
        else
            __fish_complete_directories "$current" | string replace -r -- '^' "$flag"
        end
        return
    end

    set -l candidates
    set -l typed '^'(string escape --style=regex -- "$current")
    for line in $out
        if string match -qr -- $typed $line
            set -a candidates "$flag$line"
        end
    end
    if not set -q candidates[1]
        if test (math "bitand($directive, 4)") -eq 0
            __fish_complete_path "$current" | string replace -r -- '^' "$flag"
        end
        return
    end
    if test (math "bitand($directive, 32)") -eq 0
        set candidates (printf '%s\n' $candidates | LC_ALL=C sort)
    end
    printf '%s\n' $candidates
    # fish puts a space after the only candidate; a second one that extends
    # it keeps it open, as the program asked.
    if test (math "bitand($directive, 2)") -ne 0; and test (count $candidates) -eq 1
        printf '%s.\n' (string replace -r -- '\t.*' '' $candidates[1])
    end
end

complete -c @PROG@ -e
complete -c @PROG@ -f -k -a '(__@ID@_complete)'
)SH";

// Fills the template for a command tree whose program name is root.Name(). The name is not traced
// up to a parent, so call this on the root. The last line that the request prints steers the
// script as a bit mask. With ":6" (4 + 2) and nothing matching, bit 4 stops the fallback to file
// names. With a single match foo, bit 2 makes the script print both foo and foo., and two
// candidates keep fish from adding a space.
std::string FishScript(const Command& root, bool includeDesc) {
  // One name goes in under three spellings. Function names need an identifier, the complete lines
  // need one quoted shell word, and the plain form appears only in the script's comments. Using
  // the plain form in a command would let the shell split or expand it.
  const std::string name = root.Name();
  // The request command is the only text that depends on includeDesc. The script needs no second
  // variant, because a "VALUE<tab>DESCRIPTION" line is passed on whole and the part from the tab
  // is cut only where a bare value is needed, as for the extra candidate with a dot.
  return command::internal::FillScript(
      kScript, {{"ID", command::internal::ShellIdentifier(name)},
                {"PROG", command::internal::SingleQuoted(name)},
                {"NAME", name},
                {"REQUEST", includeDesc ? kShellCompRequestCmd
                                        : kShellCompNoDescRequestCmd}});
}

}  // namespace

// Nothing but the command's name is read from the tree. Commands and flags added later therefore
// need no new script, since candidates are computed at each TAB, while a new program name or
// request command does.
Error Command::GenFishCompletion(std::ostream& out, bool includeDesc) {
  return command::internal::WriteScript(out, FishScript(*this, includeDesc));
}

// Produces the same text as GenFishCompletion. The script is complete before WriteScriptFile is
// entered, so an exception while building it leaves the file untouched.
Error Command::GenFishCompletionFile(const std::string& filename,
                                     bool includeDesc) {
  return command::internal::WriteScriptFile(filename,
                                            FishScript(*this, includeDesc));
}

}  // namespace tavrik
