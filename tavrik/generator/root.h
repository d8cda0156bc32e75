// The tavrik program's root command, its persistent flags and the start-up
// sequence that prepares the generator before any argument is looked at.
#ifndef TAVRIK_GENERATOR_ROOT_H_
#define TAVRIK_GENERATOR_ROOT_H_

#include <string>

#include "tavrik/command/command.h"

namespace tavrik::generator {

// The command records; they exist, with their texts and actions, before the
// start-up sequence adds flags and children to them.
Command& rootCmd();
Command& initCmd();
Command& addCmd();

// Values of the root's --config and --license flags.
std::string& cfgFile();
std::string& userLicense();

// Values of the add command's --package and --parent flags.
std::string& packageName();
std::string& parentName();

// Value of the --lang flag of init and add.
std::string& langName();

// Defines the add command's flags; start-up step 2.
void initAddFlags();
// Defines the init command's flag.
void initInitFlags();

// Runs the start-up sequence once: the flags of add and init, and the root
// initializer (persistent flags, children and the version flag). It starts
// no process: the Go workspace is looked up only where a Go project's place
// is resolved.
void StartUp();

// Executes the root command with the process arguments. The error is the one
// the framework reported (and printed): an unknown command or flag, a bad
// argument; main turns it into exit status 1.
[[nodiscard]] Error Execute();

}  // namespace tavrik::generator

#endif  // TAVRIK_GENERATOR_ROOT_H_
