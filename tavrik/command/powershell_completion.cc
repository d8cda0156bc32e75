// The PowerShell script that asks the program for candidates at every TAB.
#include <ostream>
#include <string>
#include <string_view>

#include "tavrik/command/command.h"
#include "tavrik/command/internal/script_text.h"

namespace tavrik {
namespace {

// @ID@ is the program's name as an identifier, @PSNAME@ the name in single
// quotes, @NAME@ the name itself and @REQUEST@ the request command.
//
// PowerShell completes file names when a completer returns nothing, so the
// script returns the typed word itself where the program wants none.
constexpr std::string_view kScript =
    R"PS(# PowerShell completion for @NAME@, computed by the program.
#
# At every TAB this asks the program itself: "@NAME@ @REQUEST@ WORDS... CURRENT"
# prints one candidate per line ("VALUE" or "VALUE<tab>DESCRIPTION") and a
# last line ":DIRECTIVE".
#
# Load it into the current session with:
#   @NAME@ completion powershell | Out-String | Invoke-Expression

function __@ID@_Debug {
    if ($env:BASH_COMP_DEBUG_FILE) {
        "$args" | Out-File -Append -FilePath "$env:BASH_COMP_DEBUG_FILE"
    }
}

# A value as PowerShell reads it back: in single quotes when it holds
# characters that the parser treats apart.
function __@ID@_Quote([string]$Value) {
    if ($Value -match '[\s''"`$(){}@;,&|<>#]') {
        return "'" + ($Value -replace "'", "''") + "'"
    }
    return $Value
}

Register-ArgumentCompleter -Native -CommandName @PSNAME@, @PSEXE@ -ScriptBlock {
    param($WordToComplete, $CommandAst, $CursorPosition)

    # The words before the cursor, unquoted; the first is the program.
    $Words = @()
    foreach ($Element in $CommandAst.CommandElements) {
        if ($Element.Extent.StartOffset -ge $CursorPosition) { break }
        if ($Element -is [System.Management.Automation.Language.StringConstantExpressionAst]) {
            $Words += $Element.Value
        } else {
            $Words += $Element.Extent.Text
        }
    }
    # The word at the cursor is sent on its own, last.
    if ($WordToComplete -ne '' -and $Words.Count -gt 1) {
        $Words = $Words[0..($Words.Count - 2)]
    }
    $Program = $Words[0]
    $Rest = @()
    if ($Words.Count -gt 1) { $Rest = $Words[1..($Words.Count - 1)] }
    $Current = $WordToComplete -replace '^[''"]', ''
    $Sent = $Current
    # Before 7.3 PowerShell drops empty arguments of programs.
    $Version = $PSVersionTable.PSVersion
    if ($Sent -eq '' -and ($Version.Major -lt 7 -or ($Version.Major -eq 7 -and $Version.Minor -lt 3) -or
            $PSNativeCommandArgumentPassing -eq 'Legacy')) {
        $Sent = '""'
    }
    __@ID@_Debug "$Program @REQUEST@ $Rest $Sent"
    $Out = @(& $Program @REQUEST@ @Rest $Sent 2>$null)

    # The last line holds the directive; without it completion failed.
    $Keep = if ($WordToComplete -ne '') { $WordToComplete } else { ' ' }
    $KeepTyped = [System.Management.Automation.CompletionResult]::new($Keep, $Keep, 'ParameterValue', $Keep)
    if ($Out.Count -eq 0 -or $Out[-1] -notmatch '^:(\d+)$') { return $KeepTyped }
    $Directive = [int]$Matches[1]
    $Lines = @()
    if ($Out.Count -gt 1) { $Lines = $Out[0..($Out.Count - 2)] }
    __@ID@_Debug "directive $Directive, $($Lines.Count) candidates"
    if ($Directive -band 1) { return $KeepTyped }

    # A value typed after "--flag=": the candidates are values.
    $Flag = ''
    if ($Current -match '^(-[^=]*=)(.*)$') {
        $Flag = $Matches[1]
        $Current = $Matches[2]
    }

    if ($Directive -band 24) {
        # File names with the extensions (8), or directories (16) in the
        # directory the program named.
        $Base = '.'
        if (($Directive -band 16) -and $Lines.Count -gt 0) { $Base = $Lines[0] }
        $Parent = Split-Path -Path $Current -Parent
        $Items = @(Get-ChildItem -Path (Join-Path $Base "$Current*") -ErrorAction SilentlyContinue)
        foreach ($Item in $Items) {
            if (-not $Item.PSIsContainer) {
                if ($Directive -band 16) { continue }
                if ($Lines -notcontains $Item.Extension.TrimStart('.')) { continue }
            }
            $Path = if ($Parent) { Join-Path $Parent $Item.Name } else { $Item.Name }
            $Kind = if ($Item.PSIsContainer) { 'ProviderContainer' } else { 'ProviderItem' }
            [System.Management.Automation.CompletionResult]::new($Flag + (__@ID@_Quote $Path), $Path, $Kind, $Path)
        }
        return
    }

    $Results = @()
    foreach ($Line in $Lines) {
        $Value, $Description = $Line -split "`t", 2
        if (-not $Value.StartsWith($Current, [System.StringComparison]::Ordinal)) { continue }
        if (-not $Description) { $Description = $Value }
        $Text = $Flag + (__@ID@_Quote $Value)
        if (-not ($Directive -band 2)) { $Text += ' ' }
        $Results += [System.Management.Automation.CompletionResult]::new($Text, $Value, 'ParameterValue', $Description)
    }
    if ($Results.Count -eq 0) {
        if ($Directive -band 4) { return $KeepTyped }
        # Nothing returned: PowerShell completes file names.
        return
    }
    if (-not ($Directive -band 32)) {
        $Results = $Results | Sort-Object -Property ListItemText
    }
    $Results
}
)PS";

// `s` in PowerShell's single quotes.
std::string PowerShellQuoted(std::string_view s) {
  // The quotes are part of the result, so an empty `s` gives '' and still stands as one argument
  // in the script.
  std::string out = "'";
  for (char ch : s) {
    out += ch;
    // PowerShell expands neither $ nor the backtick in single quotes, so those bytes pass through
    // as they are. A single quote would end the string, and doubled it stands for itself: it's
    // becomes 'it''s'.
    if (ch == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

// Builds the whole script in memory, so both public methods below write the same text for the same
// command and flag. `includeDesc` is settled here, when the script is made: it picks the request
// command written into the text. The script needs no second variant for that, because a candidate
// line without a tab gets its own value as the description.
std::string PowerShellScript(const Command& root, bool includeDesc) {
  // Four of the five values derive from this one string, in different forms because they land in
  // different places. The ID form becomes part of function names such as __ID_Debug, where a name
  // like my-tool may not fit as it is. The quoted forms are arguments of -CommandName, and the
  // bare form appears in the script's comments.
  const std::string name = root.Name();
  // ".exe" is added before quoting, so that it falls inside the quotes: prog gives 'prog.exe',
  // while adding it afterwards would give 'prog'.exe. Both names are registered because a native
  // completer is looked up by the command name as typed, and on Windows a user may type either
  // one.
  return command::internal::FillScript(
      kScript, {{"ID", command::internal::ShellIdentifier(name)},
                {"PSNAME", PowerShellQuoted(name)},
                {"PSEXE", PowerShellQuoted(name + ".exe")},
                {"NAME", name},
                {"REQUEST", includeDesc ? kShellCompRequestCmd
                                        : kShellCompNoDescRequestCmd}});
}

}  // namespace

// The script registers the name of the command this is called on and treats the first typed word
// as the program to run, so the call belongs on the root command. On a child it would register the
// child's name instead.
Error Command::GenPowerShellCompletion(std::ostream& out, bool includeDesc) {
  // The script is complete before WriteScript is called, so `out` gets nothing while it is being
  // built. The Error of the write goes back to the caller unchanged.
  return command::internal::WriteScript(out,
                                        PowerShellScript(*this, includeDesc));
}

// Differs from the stream form only in where the text goes. A new option of the script belongs in
// PowerShellScript, so that both forms keep giving the same result.
Error Command::GenPowerShellCompletionFile(const std::string& filename,
                                           bool includeDesc) {
  // As above, the text is finished before the file is dealt with, and a failure comes back as the
  // returned Error.
  return command::internal::WriteScriptFile(
      filename, PowerShellScript(*this, includeDesc));
}

}  // namespace tavrik
