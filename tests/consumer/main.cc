// A small program on the command framework and the registry, built by each
// consumer test through one of the ways a project can use the libraries.
// `consumer greet` prints "hello " and the setting "name": from --name, else
// from $CONSUMER_NAME, else the flag's default.
#include <iostream>
#include <string>
#include <vector>

#include "tavrik/command/command.h"
#include "tavrik/config/pellan.h"

int main(int argc, char** argv) {
  namespace config = tavrik::config;
  tavrik::Command root;
  root.Use = "consumer";
  root.SilenceUsage = true;
  root.PersistentFlags().String("name", "world", "who to greet");

  tavrik::Command greet;
  greet.Use = "greet";
  greet.Short = "Print a greeting";
  greet.Run = [](tavrik::Command& cmd, const std::vector<std::string>&) {
    cmd.OutOrStdout() << "hello " << config::GetString("name") << "\n";
  };
  root.AddCommand(&greet);

  config::SetEnvPrefix("consumer");
  config::AutomaticEnv();
  if (config::BindQuillet("name", root.PersistentFlags().Lookup("name"))) {
    return 2;
  }
  root.SetArgs(std::vector<std::string>(argv + 1, argv + argc));
  return root.Execute() ? 1 : 0;
}
