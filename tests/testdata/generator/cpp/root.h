// Copyright © 2031 Jane Roe <jane@example.com>


#ifndef TODO_CMD_ROOT_H_
#define TODO_CMD_ROOT_H_

#include "tavrik/command/command.h"

namespace cmd {

// rootCmd represents the base command when called without any subcommands.
// Every command in src/cmd registers itself with its parent command when
// the program starts.
tavrik::Command& rootCmd();

// Execute adds all child commands to the root command and sets flags
// appropriately. This is called by main(). It returns the exit status: 1
// when the command line is wrong or the command fails.
int Execute(int argc, char** argv);

}  // namespace cmd

#endif  // TODO_CMD_ROOT_H_
