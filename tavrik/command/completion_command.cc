// The ready-made "completion" command: one child per shell, each printing
// the program's completion script for that shell.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/command/command.h"

namespace tavrik {
namespace {

using Generator = Error (Command::*)(std::ostream&, bool);

struct Shell {
  std::string_view name;
  std::string_view title;
  // Member pointer with the signature the four generators share: the stream to write to, and
  // whether candidates keep their descriptions. It lets one loop build the commands for shells
  // whose generators differ.
  Generator generate;
  // How to load the script; "PROG" stands for the program's name.
  std::string_view howTo;
};

constexpr Shell kShells[] = {
    {"bash", "bash", &Command::GenBashCompletionV2,
     R"(It needs bash 4.1 or later and the bash-completion package.

To load completions in the current shell session:

	source <(PROG completion bash)

To load completions for every new session, run once:

	mkdir -p ~/.local/share/bash-completion/completions
	PROG completion bash > ~/.local/share/bash-completion/completions/PROG

You will need to start a new shell for this setup to take effect.
)"},
    {"zsh", "zsh", &Command::GenZshCompletionV2,
     R"(If shell completion is not already enabled in your environment, enable
it by running once:

	echo "autoload -U compinit; compinit" >> ~/.zshrc

To load completions in the current shell session:

	source <(PROG completion zsh)

To load completions for every new session, run once:

	mkdir -p ~/.zfunc
	PROG completion zsh > ~/.zfunc/_PROG

and add this line to ~/.zshrc, before compinit:

	fpath=(~/.zfunc $fpath)

You will need to start a new shell for this setup to take effect.
)"},
    {"fish", "fish", &Command::GenFishCompletion,
     R"(To load completions in the current shell session:

	PROG completion fish | source

To load completions for every new session, run once:

	mkdir -p ~/.config/fish/completions
	PROG completion fish > ~/.config/fish/completions/PROG.fish

You will need to start a new shell for this setup to take effect.
)"},
    {"powershell", "PowerShell", &Command::GenPowerShellCompletion,
     R"(To load completions in the current shell session:

	PROG completion powershell | Out-String | Invoke-Expression

To load completions for every new session, add the line above to your
PowerShell profile (the file that $PROFILE names).
)"},
};

// Copies `text` with each "PROG" replaced by `name`. The view shrinks past every match and the
// name goes only to `out`, so inserted text is never searched again, even if the name itself
// contains "PROG". "run PROG x" with "app" appends "run ", then "app", and the rest " x" after the
// loop.
std::string WithName(std::string_view text, std::string_view name) {
  std::string out;
  for (std::size_t at; (at = text.find("PROG")) != std::string_view::npos;) {
    out.append(text.substr(0, at));
    out.append(name);
    // 4 is the length of "PROG".
    text.remove_prefix(at + 4);
  }
  out.append(text);
  return out;
}

// Offers nothing and sets NoFileComp; with Default, an empty list would make the shell complete
// file names after a command that takes no arguments.
CompletionResult NoMoreWords(Command&, const std::vector<std::string>&,
                             std::string_view) {
  return {{}, ShellCompDirective::NoFileComp};
}

// A default Error tests as false and means success; otherwise the message carries the number of
// words received.
Error NoArguments(Command&, const std::vector<std::string>& args) {
  if (args.empty()) return {};
  return Errorf("accepts 0 arg(s), received {}", args.size());
}

}  // namespace

// Builds the command on the first call and returns that same one on later calls, so calling twice
// adds no duplicate.
Command& Command::AddCompletionCommand() {
  if (completionCommand_ != nullptr) return *completionCommand_;
  // Read once and copied into the help texts: set Use before this call, as a later change does not
  // reach them.
  const std::string program = Name();

  auto completion = std::make_unique<Command>();
  completion->Use = "completion";
  completion->Short = "Print the shell completion script";
  completion->Long =
      "Print the script that makes your shell complete the commands, flags "
      "and\narguments of " +
      program + ".\nSee the help of each shell's command for how to load it.";
  completion->Args = &NoArguments;
  completion->ValidArgsFunction = &NoMoreWords;

  for (const Shell& shell : kShells) {
    Command& child = completion->AddCommand(std::string_view(shell.name));
    child.Short = "Print the completion script for " + std::string(shell.title);
    child.Long = "Print the completion script for " + std::string(shell.title) +
                 ".\n\n" + WithName(shell.howTo, program);
    child.Args = &NoArguments;
    child.ValidArgsFunction = &NoMoreWords;
    child.Flags().Bool("no-descriptions", false,
                       "leave the descriptions of candidates out");
    const Generator generate = shell.generate;
    child.RunE = [generate](Command& cmd,
                            const std::vector<std::string>&) -> Error {
      auto [noDescriptions, err] = cmd.Flags().GetBool("no-descriptions");
      if (err) return err;
      // `cmd` is the shell's own command, so the script is generated from the root, which stands
      // for the whole program. The flag is negated because it asks to omit descriptions while the
      // generator's argument asks to include them.
      return (cmd.Root()->*generate)(cmd.OutOrStdout(), !noDescriptions);
    };
  }
  // Ownership moves into the command tree; the member keeps only the address for later calls.
  completionCommand_ = &AddCommand(std::move(completion));
  return *completionCommand_;
}

}  // namespace tavrik
