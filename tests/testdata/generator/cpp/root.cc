// Copyright © 2031 Jane Roe <jane@example.com>


#include "cmd/root.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "tavrik/base/process_args.h"
#include "tavrik/command/settings.h"
#include "tavrik/config/files.h"
#include "tavrik/config/pellan.h"

namespace cmd {
namespace {

// The value of --config. Commands register themselves before main runs, so
// everything rootCmd() uses is made on first use.
std::string& cfgFile() {
  static std::string value;
  return value;
}

// initConfig reads in config file and ENV variables if set.
void initConfig() {
  if (!cfgFile().empty()) {
    // Use config file from the flag.
    tavrik::config::SetConfigFile(cfgFile());
  } else {
    // Find home directory.
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
      std::cerr << "can't find the home directory: $HOME is not set\n";
      std::exit(1);
    }

    // Search config in home directory with name ".todo" (without extension).
    tavrik::config::AddConfigPath(home);
    tavrik::config::SetConfigName(".todo");
  }

  tavrik::config::AutomaticEnv();  // read in environment variables that match

  // If a config file is found, read it in.
  if (!tavrik::config::ReadInConfig()) {
    std::cerr << "Using config file: " << tavrik::config::ConfigFileUsed()
              << '\n';
  }
}

}  // namespace

// rootCmd represents the base command when called without any subcommands
tavrik::Command& rootCmd() {
  static tavrik::Command* const root = [] {
    auto* c = new tavrik::Command;
    c->Use = "todo";
    c->Short = "A brief description of your application";
    c->Long = R"(A longer description that spans multiple lines and likely contains
examples and usage of using your application. For example:

Tavrik is a CLI library for C++ that empowers applications.
This application is a tool to generate the needed files
to quickly create a Tavrik application.)";
    // Uncomment the following line if your bare application
    // has an action associated with it:
    //   c->Run = [](tavrik::Command& cmd, const std::vector<std::string>& args) {};

    tavrik::OnInitialize(initConfig);

    // Here you will define your flags and configuration settings.
    // Tavrik supports persistent flags, which, if defined here,
    // will be global for your application.
    c->PersistentFlags().StringVar(
        &cfgFile(), "config", "", "config file (default is $HOME/.todo.yaml)");

    // Tavrik also supports local flags, which will only run
    // when this action is called directly.
    c->Flags().BoolP("toggle", "t", false, "Help message for toggle");

    // "todo completion bash|zsh|fish|powershell" prints the script that
    // makes the shell complete this program's commands and flags.
    c->AddCompletionCommand();
    return c;
  }();
  return *root;
}

int Execute(int argc, char** argv) {
  tavrik::SetProcessArgs(argc, argv);
  // The framework has printed what went wrong.
  return rootCmd().Execute() ? 1 : 0;
}

}  // namespace cmd
