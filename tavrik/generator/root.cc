/*
 * Builds the root command and wires the program together. StartUp defines the flags of add and
 * init first, then the root's persistent flags, the settings tied to them and the child commands.
 * Execute relies on all of that, so StartUp has to run before it. Flag values live in
 * function-local statics that other code, such as getLicense, reads by reference.
 */
#include "tavrik/generator/root.h"

#include "tavrik/command/settings.h"
#include "tavrik/config/pellan.h"
#include "tavrik/generator/completions.h"
#include "tavrik/generator/helpers.h"
#include "tavrik/generator/settings.h"

namespace tavrik::generator {

Command& rootCmd() {
  // Built in place (commands are not copyable) and kept until the process ends.
  static Command* const cmd = [] {
    auto* c = new Command;
    c->Use = "tavrik";
    c->Short = "A generator for Tavrik based Applications";
    c->Long =
        "Tavrik is a CLI library for Go that empowers applications.\n"
        "This application is a tool to generate the needed files\n"
        "to quickly create a Tavrik application.";
    c->Version = TAVRIK_VERSION;
    return c;
  }();
  return *cmd;
}

std::string& cfgFile() {
  static std::string value;
  return value;
}

std::string& userLicense() {
  static std::string value;
  return value;
}

std::string& langName() {
  static std::string value;
  return value;
}

namespace {

void initRoot() {
  // Registered, not called: initConfig reads cfgFile(), which holds the --config value only once
  // the arguments are parsed.
  OnInitialize(initConfig);
  flags::FlagSet& persistent = rootCmd().PersistentFlags();
  persistent.StringVar(&cfgFile(), "config", "",
                       "config file (default is $HOME/.tavrik.yaml)");
  persistent.StringP("author", "a", "YOUR NAME",
                     "author name for copyright attribution");
  // Stored in a variable and not bound to the registry, so getLicense can test the flag ahead of
  // the configured license.
  persistent.StringVarP(&userLicense(), "license", "l", "",
                        "name of license for the project");
  persistent.Bool("pellan", true, "use Pellan for configuration");
  (void)config::BindQuillet("author", persistent.Lookup("author"));
  (void)config::BindQuillet("usePellan", persistent.Lookup("pellan"));
  config::SetDefault("author", "NAME HERE <EMAIL ADDRESS>");
  config::SetDefault("license", "apache");

  rootCmd().AddCommand(&addCmd());
  rootCmd().AddCommand(&initCmd());
  // Defined now rather than by dispatch, so that `tavrik help` lists it as
  // `tavrik --help` does.
  rootCmd().InitDefaultVersionFlag();
  initCompletions();
}

}  // namespace

void StartUp() {
  // The initializer runs on the first call only, so a repeated StartUp does not define the flags
  // twice.
  static const bool done = [] {
    initAddFlags();
    initInitFlags();
    initRoot();
    return true;
  }();
  (void)done;
}

Error Execute() { return rootCmd().Execute(); }

}  // namespace tavrik::generator
