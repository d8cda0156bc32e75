// kettle: a small command-line program built on the tavrik command framework,
// whose settings come through the Pellan configuration registry. Read it from
// top to bottom; each numbered step shows one feature.
//
//   kettle brew --strength strong           brew with the defaults
//   kettle brew -s mild --tea oolong        a flag picks the tea
//   KETTLE_TEA=sencha kettle brew -s mild   so does the environment
//   kettle brew -s mild                     or ~/.kettle.yaml (tea: assam)
//   kettle boil                             a deprecated command
//   source <(kettle completion bash)        tab completion in bash
//
// Where a setting comes from, first match wins: a flag given on the command
// line, the environment (KETTLE_...), the configuration file, the registry's
// default, and last the default of a bound flag.
#include <iostream>
#include <string>
#include <vector>

#include "fmt/format.h"
#include "tavrik/base/error.h"
#include "tavrik/base/process_args.h"
#include "tavrik/command/command.h"
#include "tavrik/command/settings.h"
#include "tavrik/config/files.h"
#include "tavrik/config/pellan.h"

namespace config = tavrik::config;
using Args = std::vector<std::string>;

namespace {

// Step 6: a usage text of our own. Templates see the command's public fields
// and its queries without arguments (.UseLine, .Commands, .LocalFlags, ...).
// Set on the root, it is inherited by every command.
constexpr const char* kUsageTemplate =
    R"(Usage:{{if .Runnable}}
  {{.UseLine}}{{end}}{{if .HasAvailableSubCommands}}
  {{.CommandPath}} <command> [flags]{{end}}{{if .HasExample}}

Try:
{{.Example}}{{end}}{{if .HasAvailableSubCommands}}

Commands:{{range .Commands}}{{if .IsAvailableCommand}}
  {{rpad .Name .NamePadding}} {{.Short}}{{end}}{{end}}{{end}}{{if .HasAvailableLocalFlags}}

Flags:
{{.LocalFlags.FlagUsages | trimTrailingWhitespaces}}{{end}}{{if .HasAvailableInheritedFlags}}

Flags of every command:
{{.InheritedFlags.FlagUsages | trimTrailingWhitespaces}}{{end}}{{if .HasAvailableSubCommands}}

Run "{{.CommandPath}} help <command>" for more about a command.{{end}}
)";

}  // namespace

int main(int argc, char** argv) {
  tavrik::SetProcessArgs(argc, argv);

  // Step 1: the root of the command tree. It has no action of its own, so
  // `kettle` alone prints its help.
  tavrik::Command root;
  root.Use = "kettle";
  root.Short = "Brew tea from the command line";
  root.Long =
      "kettle brews tea. Settings come from flags, KETTLE_* environment\n"
      "variables, ~/.kettle.yaml and built-in defaults, in that order.";

  // Step 2: persistent flags, defined on the root, are accepted by every
  // command below it. --tea is bound to the registry key "tea" in step 3.
  std::string cfgFile;
  bool verbose = false;
  root.PersistentFlags().StringVar(
      &cfgFile, "config", "", "config file (default is $HOME/.kettle.yaml)");
  root.PersistentFlags().StringP("tea", "t", "green", "kind of tea");
  root.PersistentFlags().BoolVarP(&verbose, "verbose", "v", false,
                                  "tell what happens");

  // Step 3: the registry. Keys are looked up as KETTLE_<KEY> in the
  // environment, with "." in nested keys written as "_"
  // (water.source -> KETTLE_WATER_SOURCE). Defaults come last.
  config::SetEnvPrefix("kettle");
  config::SetEnvKeyReplacer(config::Replacer{{".", "_"}});
  config::AutomaticEnv();
  (void)config::BindQuillet("tea", root.PersistentFlags().Lookup("tea"));
  config::SetDefault("temperature", 80);
  config::SetDefault("water.source", "tap");

  // Step 4: initializers run after the flags are parsed and before the
  // action of any command, so --config is known when the file is read.
  tavrik::OnInitialize([&] {
    if (!cfgFile.empty()) {
      config::SetConfigFile(cfgFile);
    } else {
      config::AddConfigPath("$HOME");
      config::SetConfigName(".kettle");  // .kettle.yaml, .kettle.json, ...
    }
    // A missing or broken file is passed over: flags, environment and
    // defaults still apply. (Quiet unless asked, so that the output of
    // `kettle completion bash` stays a script.)
    if (!config::ReadInConfig() && verbose) {
      std::cout << "Using config file: " << config::ConfigFileUsed() << "\n";
    }
  });

  // Step 5: hooks. The root's persistent hooks run around every command's
  // own PreRun, Run and PostRun.
  root.PersistentPreRun = [&](tavrik::Command& cmd, const Args&) {
    if (verbose) cmd.OutOrStdout() << "kettle: " << cmd.CommandPath() << "\n";
  };
  root.PersistentPostRun = [&](tavrik::Command& cmd, const Args&) {
    if (verbose) cmd.OutOrStdout() << "kettle: done\n";
  };

  // Step 6: the usage text of kUsageTemplate above, for every command.
  root.SetUsageTemplate(kUsageTemplate);

  // Step 7: a command with a required local flag, an argument check (NoArgs:
  // no positional arguments; args.h has the other ready-made checks) and
  // all three of its own hooks, and two flags that exclude each other. They
  // run in this order: the argument check, the root's PersistentPreRun,
  // PreRun, the check of required flags and then of the rules across flags,
  // Run, PostRun, PersistentPostRun. An error stops the run; the framework
  // prints it with the usage text and Execute returns it.
  tavrik::Command brew;
  std::string strength;
  brew.Use = "brew";
  brew.Short = "Brew a cup of tea";
  brew.Example = "  kettle brew --strength strong --tea oolong";
  brew.Flags().StringVarP(&strength, "strength", "s", "",
                          "mild, medium or strong");
  (void)brew.MarkFlagRequired("strength");
  bool milk = false, lemon = false;
  brew.Flags().BoolVar(&milk, "milk", false, "add milk");
  brew.Flags().BoolVar(&lemon, "lemon", false, "add a slice of lemon");
  brew.MarkFlagsMutuallyExclusive("milk", "lemon");
  brew.Args = tavrik::NoArgs;
  brew.PreRun = [](tavrik::Command& cmd, const Args&) {
    cmd.OutOrStdout() << fmt::format("Heating {} water to {} degrees.\n",
                                     config::GetString("water.source"),
                                     config::GetInt("temperature"));
  };
  brew.RunE = [&](tavrik::Command& cmd, const Args&) -> tavrik::Error {
    if (strength != "mild" && strength != "medium" && strength != "strong") {
      return tavrik::Errorf("unknown strength \"{}\"", strength);
    }
    cmd.OutOrStdout() << fmt::format("Brewing a {} cup of {} tea{}.\n",
                                     strength, config::GetString("tea"),
                                     milk    ? " with milk"
                                     : lemon ? " with lemon"
                                             : "");
    return {};
  };
  brew.PostRun = [](tavrik::Command& cmd, const Args&) {
    cmd.OutOrStdout() << "Enjoy!\n";
  };

  // Step 8: a deprecated command still runs, after a warning on standard
  // error, but is no longer listed in the help.
  tavrik::Command boil;
  boil.Use = "boil";
  boil.Short = "Boil water";
  boil.Deprecated = "use \"brew\" instead";
  boil.Run = [](tavrik::Command& cmd, const Args&) {
    cmd.OutOrStdout() << fmt::format("Boiling water at {} degrees.\n",
                                     config::GetInt("temperature"));
  };

  // Step 9: shell completion. `kettle completion bash` prints a bash script
  // (load it with `source <(kettle completion bash)`), `kettle completion zsh`
  // a zsh one (save it as _kettle in a folder of $fpath). The scripts offer
  // the commands, flags and ValidArgs of the tree as it stands. The one
  // argument must be one of the ValidArgs.
  tavrik::Command completion;
  completion.Use = "completion bash|zsh";
  completion.Short = "Print a shell completion script";
  completion.ValidArgs = {"bash", "zsh"};
  completion.Args =
      tavrik::MatchAll(tavrik::ExactArgs(1), tavrik::OnlyValidArgs);
  completion.RunE = [&root](tavrik::Command& cmd,
                            const Args& args) -> tavrik::Error {
    return args[0] == "bash" ? root.GenBashCompletion(cmd.OutOrStdout())
                             : root.GenZshCompletion(cmd.OutOrStdout());
  };

  root.AddCommand(&brew, &boil, &completion);

  // Step 10: run. Errors are already printed; the exit status reports them.
  return root.Execute() ? 1 : 0;
}
