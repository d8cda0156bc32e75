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

constexpr std::string_view kDefaultHelpTemplate =
    R"tmpl({{with (or .Long .Short)}}{{. | trimTrailingWhitespaces}}

{{end}}{{if or .Runnable .HasSubCommands}}{{.UsageString}}{{end}})tmpl";

constexpr std::string_view kDefaultVersionTemplate =
    R"tmpl({{with .Name}}{{printf "%s " .}}{{end}}{{printf "version %s" .Version}}
)tmpl";

}  // namespace

Error Command::DefaultUsageFunc(Command& c) {
  c.mergePersistentFlags();
  Error err = command_internal::RenderTemplate(
      c.OutOrStderr(), c.UsageTemplate(), c.TemplateData());
  if (err) c.Println(err.Message());
  return err;
}

void Command::DefaultHelpFunc(Command& c, const std::vector<std::string>&) {
  c.mergePersistentFlags();
  Error err = command_internal::RenderTemplate(
      c.OutOrStdout(), c.HelpTemplate(), c.TemplateData());
  if (err) c.Println(err.Message());
}

namespace {

// The action of the default help command.
void HelpAction(Command& c, const std::vector<std::string>& args) {
  Command* root = c.Root();
  auto [cmd, rest, err] = root->Find(args);
  if (cmd == nullptr || err) {
    c.Printf("Unknown help topic %#q\n", args);
    (void)root->Usage();
    return;
  }
  cmd->InitDefaultFlagForHelp();
  (void)cmd->Help();
}

}  // namespace

namespace command_internal {

int ld(std::string_view s, std::string_view t, bool ignoreCase) {
  std::string ls, lt;
  if (ignoreCase) {
    ls = unicode::ToLower(s);
    lt = unicode::ToLower(t);
    s = ls;
    t = lt;
  }
  // One row of the table at a time: row[j] is the distance between the
  // first i bytes of s and the first j bytes of t.
  std::vector<int> row(t.size() + 1);
  for (std::size_t j = 0; j <= t.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= s.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= t.size(); ++j) {
      int above = row[j];
      if (s[i - 1] == t[j - 1]) {
        row[j] = diagonal;
      } else {
        row[j] = 1 + std::min({above, row[j - 1], diagonal});
      }
      diagonal = above;
    }
  }
  return row[t.size()];
}

}  // namespace command_internal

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
  return [](Command&, Error err) { return err; };
}

const std::string& Command::UsageTemplate() const {
  if (!usageTemplate_.empty()) return usageTemplate_;
  if (parent_ != nullptr) return parent_->UsageTemplate();
  static const auto* kDefault = new std::string(kDefaultUsageTemplate);
  return *kDefault;
}

const std::string& Command::HelpTemplate() const {
  if (!helpTemplate_.empty()) return helpTemplate_;
  if (parent_ != nullptr) return parent_->HelpTemplate();
  static const auto* kDefault = new std::string(kDefaultHelpTemplate);
  return *kDefault;
}

const std::string& Command::VersionTemplate() const {
  if (!versionTemplate_.empty()) return versionTemplate_;
  if (parent_ != nullptr) return parent_->VersionTemplate();
  static const auto* kDefault = new std::string(kDefaultVersionTemplate);
  return *kDefault;
}

Error Command::Usage() { return UsageFunc()(*this); }

Error Command::Help() {
  HelpFunc()(*this, {});
  return {};
}

std::string Command::UsageString() {
  // Restores the output also when a template turns out not to parse.
  struct Restore {
    Command& cmd;
    std::ostream* saved;
    ~Restore() { cmd.output_ = saved; }
  } restore{*this, output_};
  std::ostringstream buffer;
  output_ = &buffer;
  (void)Usage();
  return buffer.str();
}

int Command::UsagePadding() const {
  const std::int64_t minimum = Settings().minUsagePadding;
  if (parent_ == nullptr || minimum > parent_->commandsMaxUseLen_)
    return static_cast<int>(minimum);
  return static_cast<int>(parent_->commandsMaxUseLen_);
}

int Command::CommandPathPadding() const {
  const std::int64_t minimum = Settings().minCommandPathPadding;
  if (parent_ == nullptr || minimum > parent_->commandsMaxCommandPathLen_) {
    return static_cast<int>(minimum);
  }
  return static_cast<int>(parent_->commandsMaxCommandPathLen_);
}

int Command::NamePadding() const {
  const std::int64_t minimum = Settings().minNamePadding;
  if (parent_ == nullptr || minimum > parent_->commandsMaxNameLen_)
    return static_cast<int>(minimum);
  return static_cast<int>(parent_->commandsMaxNameLen_);
}

void Command::InitDefaultHelpCmd() {
  if (!HasSubCommands()) return;
  if (helpCommand_ == nullptr) {
    // A default made earlier and since replaced must not stay a child.
    if (ownedHelpCommand_ != nullptr) RemoveCommand(ownedHelpCommand_.get());
    ownedHelpCommand_ = std::make_unique<Command>();
    Command& help = *ownedHelpCommand_;
    help.Use = "help [command]";
    help.Short = "Help about any command";
    help.Long =
        "Help provides help for any command in the application.\nSimply type " +
        Name() + " help [path to command] for full details.";
    help.Run = &HelpAction;
    helpCommand_ = &help;
  }
  RemoveCommand(helpCommand_);
  AddCommand(helpCommand_);
}

std::vector<std::string> Command::SuggestionsFor(
    std::string_view typedName) const {
  std::vector<std::string> suggestions;
  const std::string typedLower = unicode::ToLower(typedName);
  for (const Command* cmd : commands_) {
    if (!cmd->IsAvailableCommand()) continue;
    const std::string name = cmd->Name();
    const bool byDistance = command_internal::ld(typedName, name, true) <=
                            SuggestionsMinimumDistance;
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
  if (SuggestionsMinimumDistance <= 0) SuggestionsMinimumDistance = 2;
  std::vector<std::string> suggestions = SuggestionsFor(arg);
  if (suggestions.empty()) return {};
  std::string out = "\n\nDid you mean this?\n";
  for (const std::string& s : suggestions) {
    out += '\t';
    out += s;
    out += '\n';
  }
  return out;
}

}  // namespace tavrik
