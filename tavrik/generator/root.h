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

// Defines the add command's flags; start-up step 2.
void initAddFlags();

// Runs the start-up sequence once: add's flags, the source paths (which may
// end the process), and the root initializer (persistent flags and children).
void StartUp();

// Executes the root command with the process arguments; errors reported by
// the framework are ignored.
void Execute();

}  // namespace tavrik::generator

#endif  // TAVRIK_GENERATOR_ROOT_H_
