// Copyright © 2031 Jane Roe <jane@example.com>


#include <iostream>
#include <string>
#include <vector>

#include "tavrik/command/command.h"

namespace cmd {

tavrik::Command& rootCmd();

// serveCmd represents the serve command
tavrik::Command& serveCmd() {
  static tavrik::Command* const command = [] {
    auto* c = new tavrik::Command;
    c->Use = "serve";
    c->Short = "A brief description of your command";
    c->Long = R"(A longer description that spans multiple lines and likely contains examples
and usage of using your command. For example:

Tavrik is a CLI library for C++ that empowers applications.
This application is a tool to generate the needed files
to quickly create a Tavrik application.)";
    c->Run = [](tavrik::Command&, const std::vector<std::string>&) {
      std::cout << "serve called\n";
    };

    // Here you will define your flags and configuration settings.

    // Tavrik supports Persistent Flags which will work for this command
    // and all subcommands, e.g.:
    // c->PersistentFlags().String("foo", "", "A help for foo");

    // Tavrik supports local flags which will only run when this command
    // is called directly, e.g.:
    // c->Flags().BoolP("toggle", "t", false, "Help message for toggle");
    return c;
  }();
  return *command;
}

namespace {

// Registers the command with its parent when the program starts, so no
// other file needs to name it.
[[maybe_unused]] const bool registered =
    (rootCmd().AddCommand(&serveCmd()), true);

}  // namespace
}  // namespace cmd
