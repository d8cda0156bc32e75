// The steps of the init and add commands, exposed for testing. Every failure
// ends the process through er.
#ifndef TAVRIK_GENERATOR_ACTIONS_H_
#define TAVRIK_GENERATOR_ACTIONS_H_

#include <string>
#include <string_view>

#include "tavrik/generator/licenses.h"
#include "tavrik/generator/project.h"

namespace tavrik::generator {

// Creates the project directory (or accepts an existing empty one) and writes
// LICENSE, main.go and the root command file, in that order.
void initializeProject(Project& project);
void createLicenseFile(const License& license, std::string_view path);
void createMainFile(Project& project);
void createRootCmdFile(Project& project);

// A Go identifier from a command name: each "-" or "_" is dropped and the
// letter after it upper-cased ("serve-config" gives "serveConfig").
std::string validateCmdName(std::string_view source);

// Renders the command file for `cmdName` and writes it at `cmdPath`.
void createCmdFile(const License& license, std::string_view cmdPath,
                   std::string_view cmdName);

}  // namespace tavrik::generator

#endif  // TAVRIK_GENERATOR_ACTIONS_H_
