// The steps of the init and add commands, shared by every language and
// exposed for testing. Every failure ends the process through er.
#ifndef TAVRIK_GENERATOR_ACTIONS_H_
#define TAVRIK_GENERATOR_ACTIONS_H_

#include <string>
#include <string_view>

#include "tavrik/generator/language.h"
#include "tavrik/generator/licenses.h"

namespace tavrik::generator {

// Creates the project directory (or accepts an existing empty one), resolves
// the license and writes the project's files in order. Every file is
// rendered before the first is written; a failure on the way removes what
// the run created.
void initializeProject(Target& target);

// A command identifier from a command name: each "-" or "_" is dropped and
// the letter after it upper-cased ("serve-config" gives "serveConfig").
std::string validateCmdName(std::string_view source);

// Renders the file of the command `cmdName` under `parentName` and writes
// it; returns the file's path.
std::string createCmdFile(Target& target, const License& license,
                          const std::string& cmdName,
                          const std::string& parentName);

}  // namespace tavrik::generator

#endif  // TAVRIK_GENERATOR_ACTIONS_H_
