// Help, usage and version output, the help command and suggestions.
#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

#include "tavrik/base/unicode.h"
#include "tavrik/command/command.h"
#include "tavrik/command/internal/edit_distance.h"
#include "tavrik/command/settings.h"
#include "tavrik/convert/shared_containers.h"

namespace tavrik {
namespace {

// The name part of a Use line, without a copy.
std::string_view UseName(std::string_view use) {
  // Without a space find returns npos and substr keeps the whole text; "help [command]" gives
  // "help".
  return use.substr(0, use.find(' '));
}

// The engine's form of the usage text. defaultUsageText writes the same blocks in code, so a
// change here or in the grouped form below needs the same change there, or a replaced template
// function would alter more than its own output.
constexpr std::string_view kDefaultUsageTemplate =
    R"tmpl(Usage:{{if .Runnable}}
  {{.UseLine}}{{end}}{{if .HasAvailableSubCommands}}
  {{.CommandPath}} [command]{{end}}{{if gt (len .Aliases) 0}}

Aliases:
  {{.NameAndAliases}}{{end}}{{if .HasExample}}

Examples:
{{.Example}}{{end}}{{if .HasAvailableSubCommands}}

Available Commands:{{range .Commands}}{{if (or .IsAvailableCommand (eq .Name "help"))}}
  {{rpad .Name .NamePadding }} {{.Short}}{{end}}{{end}}{{end}}{{if .HasAvailableLocalFlags}}

Flags:
{{.LocalFlags.FlagUsages | trimTrailingWhitespaces}}{{end}}{{if .HasAvailableInheritedFlags}}

Global Flags:
{{.InheritedFlags.FlagUsages | trimTrailingWhitespaces}}{{end}}{{if .HasHelpSubCommands}}

Additional help topics:{{range .Commands}}{{if .IsAdditionalHelpTopicCommand}}
  {{rpad .CommandPath .CommandPathPadding}} {{.Short}}{{end}}{{end}}{{end}}{{if .HasAvailableSubCommands}}

Use "{{.CommandPath}} [command] --help" for more information about a command.{{end}}
)tmpl";

// The default usage template of a command with groups: in place of the
// block of available commands, the blocks of GroupedCommands.
constexpr std::string_view kGroupedUsageTemplate =
    R"tmpl(Usage:{{if .Runnable}}
  {{.UseLine}}{{end}}{{if .HasAvailableSubCommands}}
  {{.CommandPath}} [command]{{end}}{{if gt (len .Aliases) 0}}

Aliases:
  {{.NameAndAliases}}{{end}}{{if .HasExample}}

Examples:
{{.Example}}{{end}}{{if .HasAvailableSubCommands}}{{range .GroupedCommands}}

{{.Title}}{{range .Commands}}
  {{rpad .Name .NamePadding }} {{.Short}}{{end}}{{end}}{{end}}{{if .HasAvailableLocalFlags}}

Flags:
{{.LocalFlags.FlagUsages | trimTrailingWhitespaces}}{{end}}{{if .HasAvailableInheritedFlags}}

Global Flags:
{{.InheritedFlags.FlagUsages | trimTrailingWhitespaces}}{{end}}{{if .HasHelpSubCommands}}

Additional help topics:{{range .Commands}}{{if .IsAdditionalHelpTopicCommand}}
  {{rpad .CommandPath .CommandPathPadding}} {{.Short}}{{end}}{{end}}{{end}}{{if .HasAvailableSubCommands}}

Use "{{.CommandPath}} [command] --help" for more information about a command.{{end}}
)tmpl";

// Long is preferred to Short, and the usage follows if the command can run or has children.
// defaultHelpText is the same rule in code and must stay equal to it.
constexpr std::string_view kDefaultHelpTemplate =
    R"tmpl({{with (or .Long .Short)}}{{. | trimTrailingWhitespaces}}

{{end}}{{if or .Runnable .HasSubCommands}}{{.UsageString}}{{end}})tmpl";

// The name and its space vanish together when the command has no name. renderVersion builds the
// same line in code.
constexpr std::string_view kDefaultVersionTemplate =
    R"tmpl({{with .Name}}{{printf "%s " .}}{{end}}{{printf "version %s" .Version}}
)tmpl";

}  // namespace

namespace {

// Kept as a std::string because UsageTemplate returns a reference either to a command's own
// template or to this text. It is allocated once and never freed, so the reference stays good even
// while static objects are being destroyed.
const std::string& DefaultUsageTemplate() {
  static const auto* kText = new std::string(kDefaultUsageTemplate);
  return *kText;
}

const std::string& GroupedUsageTemplate() {
  static const auto* kText = new std::string(kGroupedUsageTemplate);
  return *kText;
}

const std::string& DefaultHelpTemplate() {
  static const auto* kText = new std::string(kDefaultHelpTemplate);
  return *kText;
}

const std::string& DefaultVersionTemplate() {
  static const auto* kText = new std::string(kDefaultVersionTemplate);
  return *kText;
}

// `s` padded with spaces to `width` code points, as "rpad" does.
void AppendPadded(std::string& out, std::string_view s, int width) {
  out += s;
  // Code points are counted, not bytes: "été" has 5 bytes but counts 3, so width 4 adds one space.
  // The signed count lets a smaller or negative width add nothing instead of wrapping around.
  const auto count = static_cast<std::int64_t>(unicode::RuneCount(s));
  if (width > count) out.append(static_cast<std::size_t>(width - count), ' ');
}

}  // namespace

// The default usage template, rendered without the engine: every block,
// condition and side effect (sorting the children, merging flags) in the
// template's order.
std::string Command::defaultUsageText() {
  // Each block begins with its own line breaks and ends without one, so a block that is left out
  // leaves no blank line behind. The single newline at the end closes whichever block came last.
  std::string out = "Usage:";
  if (Runnable()) {
    out += "\n  ";
    out += UseLine();
  }
  const bool hasSubCommands = HasAvailableSubCommands();
  if (hasSubCommands) {
    out += "\n  ";
    out += CommandPath();
    out += " [command]";
  }
  if (!Aliases.empty()) {
    out += "\n\nAliases:\n  ";
    out += NameAndAliases();
  }
  if (HasExample()) {
    out += "\n\nExamples:\n";
    out += Example;
  }
  // Both conditions matter: a command with groups but no available children prints neither group
  // titles nor the "Available Commands:" heading.
  if (hasSubCommands && !groups_.empty()) {
    for (const CommandBlock& block : GroupedCommands()) {
      out += "\n\n";
      out += block.Title;
      for (const Command* child : block.Commands) {
        out += "\n  ";
        AppendPadded(out, UseName(child->Use), child->NamePadding());
        out += ' ';
        out += child->Short;
      }
    }
  } else if (hasSubCommands) {
    out += "\n\nAvailable Commands:";
    for (Command* child : Commands()) {
      std::string_view name = UseName(child->Use);
      // The help command is named explicitly so that it is listed even if it does not count as
      // available; IsListed applies the same rule to grouped children.
      if (child->IsAvailableCommand() || name == "help") {
        out += "\n  ";
        AppendPadded(out, name, child->NamePadding());
        out += ' ';
        out += child->Short;
      }
    }
  }
  if (HasAvailableLocalFlags()) {
    out += "\n\nFlags:\n";
    // Trailing white space of the flag list is cut, since the next block brings its own blank
    // line.
    out += unicode::TrimRightSpace(LocalFlags().FlagUsages());
  }
  if (HasAvailableInheritedFlags()) {
    out += "\n\nGlobal Flags:\n";
    out += unicode::TrimRightSpace(InheritedFlags().FlagUsages());
  }
  if (HasHelpSubCommands()) {
    out += "\n\nAdditional help topics:";
    for (Command* child : Commands()) {
      if (child->IsAdditionalHelpTopicCommand()) {
        out += "\n  ";
        // Topics are shown with their full path, so they are padded to the longest path among the
        // siblings rather than the longest name.
        AppendPadded(out, child->CommandPath(), child->CommandPathPadding());
        out += ' ';
        out += child->Short;
      }
    }
  }
  if (hasSubCommands) {
    out += "\n\nUse \"";
    out += CommandPath();
    out += " [command] --help\" for more information about a command.";
  }
  out += '\n';
  return out;
}

// The default help template without the engine.
std::string Command::defaultHelpText() {
  std::string out;
  // Short stands in only when Long is empty. The reference avoids a copy; both are members of this
  // command.
  const std::string& text = !Long.empty() ? Long : Short;
  if (!text.empty()) {
    out += unicode::TrimRightSpace(text);
    out += "\n\n";
  }
  // Called while the default functions are known to be in use.
  if (Runnable() || HasSubCommands()) out += usageString(true);
  return out;
}

// The member pointer lets one walk serve the usage, help and version templates. An empty string
// means "not set", and since templates are inherited, one set on any ancestor up to the root makes
// the result false.
bool Command::noTemplateInChain(const std::string Command::*field) const {
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    if (!(c->*field).empty()) return false;
  }
  return true;
}

Error Command::renderVersion() {
  // The direct text is allowed only while neither the template nor the template functions were
  // changed; otherwise the engine must run for the change to show.
  if (noTemplateInChain(&Command::versionTemplate_) &&
      command::internal::DefaultTemplateFuncsInUse()) {
    std::string out;
    std::string_view name = UseName(Use);
    // A command without a name prints "version 2" and not " version 2".
    if (!name.empty()) {
      out += name;
      out += ' ';
    }
    out += "version ";
    out += Version;
    out += '\n';
    writeOut(out);
    return {};
  }
  return command::internal::RenderTemplate(OutOrStdout(), VersionTemplate(),
                                           TemplateData());
}

// Checks the functions as well as the template: the default text calls "rpad" and the trimming
// function, so a replacement of one of them has to go through the engine.
bool Command::defaultUsageTemplateInUse() const {
  return noTemplateInChain(&Command::usageTemplate_) &&
         command::internal::DefaultTemplateFuncsInUse();
}

Error Command::DefaultUsageFunc(Command& c) {
  // Flags inherited from the ancestors must be merged before rendering, because the flag blocks
  // are built from them.
  c.mergePersistentFlags();
  if (c.defaultUsageTemplateInUse()) {
    c.writeErr(c.defaultUsageText());
    return {};
  }
  Error err = command::internal::RenderTemplate(
      c.OutOrStderr(), c.UsageTemplate(), c.TemplateData());
  // Output written before the failure stays: the template "x{{.NoSuchField}}" prints "x" followed
  // by the message. The error is returned too, so the caller can react to it.
  if (err) c.Println(err.Message());
  return err;
}

void Command::DefaultHelpFunc(Command& c, const std::vector<std::string>&) {
  c.mergePersistentFlags();
  // Only the help template is checked here. The usage part is decided on its own in usageString,
  // so a custom usage template still shows inside the default help text.
  if (c.noTemplateInChain(&Command::helpTemplate_) &&
      command::internal::DefaultTemplateFuncsInUse()) {
    c.writeOut(c.defaultHelpText());
    return;
  }
  Error err = command::internal::RenderTemplate(
      c.OutOrStdout(), c.HelpTemplate(), c.TemplateData());
  // This function returns nothing, so printing is the only way a rendering error can be noticed.
  if (err) c.Println(err.Message());
}

namespace {

// The action of the default help command.
void HelpAction(Command& c, const std::vector<std::string>& args) {
  // The words are looked up from the root, so a topic is given as the path below the root: "help
  // add" on prog describes "prog add".
  Command* root = c.Root();
  auto [cmd, rest, err] = root->Find(args);
  if (cmd == nullptr || err) {
    // The words are printed as a list in backquotes, as in [`nosuch`]. The action then returns
    // normally, so an unknown topic is not an error of the dispatch.
    c.Printf("Unknown help topic %#q\n", args);
    (void)root->Usage();
    return;
  }
  // The described command was not dispatched itself, so its help flag may not exist yet; adding it
  // makes the text equal to that of "--help".
  cmd->InitDefaultHelpFlag();
  (void)cmd->Help();
}

}  // namespace

namespace command::internal {

// Levenshtein distance in bytes, with one row of t.size() + 1 numbers instead of a full table. A
// non-ASCII letter can therefore cost more than 1: "é" against "e" is 2. Empty inputs need no
// special case.
int ld(std::string_view s, std::string_view t, bool ignoreCase) {
  std::string ls, lt;
  if (ignoreCase) {
    // The lowered copies are declared outside this block because the views point into them for the
    // rest of the function.
    ls = unicode::ToLower(s);
    lt = unicode::ToLower(t);
    s = ls;
    t = lt;
  }
  // One row of the table at a time: row[j] is the distance between the
  // first i bytes of s and the first j bytes of t.
  std::vector<int> row(t.size() + 1);
  // Row 0: making j bytes from nothing takes j insertions.
  for (std::size_t j = 0; j <= t.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= s.size(); ++i) {
    // The value up and to the left, saved before row[0] is overwritten with i, the cost of
    // deleting i bytes.
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= t.size(); ++j) {
      int above = row[j];
      if (s[i - 1] == t[j - 1]) {
        row[j] = diagonal;
      } else {
        // The cheapest of deleting, inserting and replacing a byte, plus 1. For "a" and "b" the
        // row starts as 0, 1; above is 1, the left value 1 and the diagonal 0, which gives 1.
        row[j] = 1 + std::min({above, row[j - 1], diagonal});
      }
      // The old row[j] is the diagonal of the next column; row[j] itself already belongs to the
      // new row.
      diagonal = above;
    }
  }
  return row[t.size()];
}

}  // namespace command::internal

// The nearest function wins: the command's own, then that of the closest ancestor, then the
// default. HelpFunc and FlagErrorFunc search in the same way.
Command::UsageFuncType Command::UsageFunc() const {
  if (usageFunc_) return usageFunc_;
  if (parent_ != nullptr) return parent_->UsageFunc();
  return &Command::DefaultUsageFunc;
}

Command::HelpFuncType Command::HelpFunc() const {
  if (helpFunc_) return helpFunc_;
  if (parent_ != nullptr) return parent_->HelpFunc();
  return &Command::DefaultHelpFunc;
}

Command::FlagErrorFuncType Command::FlagErrorFunc() const {
  if (flagErrorFunc_) return flagErrorFunc_;
  if (parent_ != nullptr) return parent_->FlagErrorFunc();
  // Without a handler the flag error is passed on unchanged.
  return [](Command&, Error err) { return err; };
}

// The reference points into this command, an ancestor or a static text, so it must not be kept
// across a change of that template.
const std::string& Command::UsageTemplate() const {
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    if (!c->usageTemplate_.empty()) return c->usageTemplate_;
  }
  // No template of its own or of an ancestor: the default, in its grouped
  // form when this command has groups.
  return groups_.empty() ? DefaultUsageTemplate() : GroupedUsageTemplate();
}

const std::string& Command::HelpTemplate() const {
  if (!helpTemplate_.empty()) return helpTemplate_;
  if (parent_ != nullptr) return parent_->HelpTemplate();
  return DefaultHelpTemplate();
}

const std::string& Command::VersionTemplate() const {
  if (!versionTemplate_.empty()) return versionTemplate_;
  if (parent_ != nullptr) return parent_->VersionTemplate();
  return DefaultVersionTemplate();
}

Error Command::Usage() { return UsageFunc()(*this); }

// A help function has no result, so this returns an empty error even if rendering failed; the
// default function prints such a failure.
Error Command::Help() {
  HelpFunc()(*this, {});
  return {};
}

std::string Command::UsageString() { return usageString(false); }

// defaultFuncsInUse is true when the caller has already checked the template functions, as
// defaultHelpText's caller has; it saves a second check.
std::string Command::usageString(bool defaultFuncsInUse) {
  // The default usage function with the default templates writes just the
  // default text: no stream to catch it in is needed.
  bool defaultUsageFunc = true;
  for (const Command* c = this; c != nullptr && defaultUsageFunc;
       c = c->parent_) {
    // One custom function on the way to the root is enough to end the walk, since this command
    // would inherit it.
    defaultUsageFunc = !c->usageFunc_;
  }
  if (defaultUsageFunc) {
    mergePersistentFlags();
    if (noTemplateInChain(&Command::usageTemplate_) &&
        (defaultFuncsInUse || command::internal::DefaultTemplateFuncsInUse())) {
      return defaultUsageText();
    }
  }
  // Restores the output also when a template turns out not to parse.
  struct Restore {
    Command& cmd;
    std::ostream* saved;
    ~Restore() { cmd.output_ = saved; }
  } restore{*this, output_};
  std::ostringstream buffer;
  // The redirection is set on this command alone and covers custom usage functions as well, as
  // long as they print through it. Without the guard above, an exception would leave output_
  // pointing at the destroyed buffer.
  output_ = &buffer;
  (void)Usage();
  return buffer.str();
}

int Command::UsagePadding() const {
  // Widths can be marked stale instead of being computed at once, so they are refreshed before
  // they are read. All three padding methods depend on this.
  if (parent_ != nullptr) parent_->refreshWidths();
  const std::int64_t minimum = Settings().minUsagePadding;
  // The setting is a lower bound: with a minimum of 25, a longest use line of 27 gives 27 and one
  // of 3 gives 25. A command without a parent has no siblings to align with and gets the minimum.
  if (parent_ == nullptr || minimum > parent_->commandsMaxUseLen_)
    return static_cast<int>(minimum);
  return static_cast<int>(parent_->commandsMaxUseLen_);
}

int Command::CommandPathPadding() const {
  if (parent_ != nullptr) parent_->refreshWidths();
  const std::int64_t minimum = Settings().minCommandPathPadding;
  if (parent_ == nullptr || minimum > parent_->commandsMaxCommandPathLen_) {
    return static_cast<int>(minimum);
  }
  return static_cast<int>(parent_->commandsMaxCommandPathLen_);
}

int Command::NamePadding() const {
  if (parent_ != nullptr) parent_->refreshWidths();
  const std::int64_t minimum = Settings().minNamePadding;
  if (parent_ == nullptr || minimum > parent_->commandsMaxNameLen_)
    return static_cast<int>(minimum);
  return static_cast<int>(parent_->commandsMaxNameLen_);
}

// May be called repeatedly: help is created once, and each call leaves it as the last stored
// child. A command without children gets none, and a help command set by the user is kept instead
// of the default.
void Command::InitDefaultHelpCmd() {
  if (!HasSubCommands()) return;
  if (helpCommand_ == nullptr) {
    // A default made earlier and since replaced must not stay a child.
    if (ownedHelpCommand_ != nullptr) RemoveCommand(ownedHelpCommand_.get());
    // The assignment destroys the earlier default, which is why it had to leave the list of
    // children first. ownedHelpCommand_ keeps the object alive, while helpCommand_ only points to
    // the one in use.
    ownedHelpCommand_ = std::make_unique<Command>();
    Command& help = *ownedHelpCommand_;
    help.Use = "help [command]";
    help.Short = "Help about any command";
    // Name() is read once, here; renaming the command afterwards does not change this text.
    help.Long =
        "Help provides help for any command in the application.\nSimply type " +
        Name() + " help [path to command] for full details.";
    help.Run = &HelpAction;
    helpCommand_ = &help;
  }
  // Also done for an existing or user-supplied help command, so that an ID set at any earlier time
  // takes effect.
  if (!helpCommandGroupID_.empty()) helpCommand_->GroupID = helpCommandGroupID_;
  if (!commands_.empty() && commands_.back() == helpCommand_ &&
      helpCommand_->parent_ == this) {
    // Already the last child: removing and adding it again would leave the
    // list as it is and only recompute every child's widths, which is left
    // until they are next read.
    widthsStale_ = true;
    // Passed on again since the function may have been set after help was attached. The sorted
    // mark is cleared because help stands last here, whatever its name's place in the order.
    if (globNormFunc_) helpCommand_->SetGlobalNormalizationFunc(globNormFunc_);
    commandsAreSorted_ = false;
    return;
  }
  // Removing first keeps help from standing in the list twice when it is already a child in
  // another position.
  RemoveCommand(helpCommand_);
  AddCommand(helpCommand_);
}

// Suggestions come in the stored order of the children. A name can appear more than once: "ad"
// finds "add" by distance and again through a SuggestFor entry "ad".
std::vector<std::string> Command::SuggestionsFor(
    std::string_view typedName) const {
  std::vector<std::string> suggestions;
  const std::string typedLower = unicode::ToLower(typedName);
  for (const Command* cmd : commands_) {
    if (!cmd->IsAvailableCommand()) continue;
    const std::string name = cmd->Name();
    // A distance of 0 or less is taken literally here, so with 0 only the name itself, in any
    // case, matches by distance. findSuggestions is what puts in the default of 2.
    const bool byDistance = command::internal::ld(typedName, name, true) <=
                            SuggestionsMinimumDistance;
    // Catches short beginnings that the distance would miss: "a" is 4 edits away from "apply" but
    // is its prefix.
    const bool byPrefix = unicode::ToLower(name).starts_with(typedLower);
    if (byDistance || byPrefix) suggestions.push_back(name);
    for (const std::string& explicitSuggestion : cmd->SuggestFor) {
      if (unicode::EqualFold(typedName, explicitSuggestion))
        suggestions.push_back(name);
    }
  }
  return suggestions;
}

std::string Command::findSuggestions(std::string_view arg) {
  if (DisableSuggestions) return {};
  // The default is stored in the command and stays there, so later direct calls of SuggestionsFor
  // use it as well.
  if (SuggestionsMinimumDistance <= 0) SuggestionsMinimumDistance = 2;
  std::vector<std::string> suggestions = SuggestionsFor(arg);
  if (suggestions.empty()) return {};
  // Starts with a blank line because the text is appended to an error message; with no suggestion
  // the result is empty and the message stays as it is.
  std::string out = "\n\nDid you mean this?\n";
  for (const std::string& s : suggestions) {
    out += '\t';
    out += s;
    out += '\n';
  }
  return out;
}

}  // namespace tavrik
