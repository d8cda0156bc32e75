// The loader of the generator's user settings (author, license, year,
// usePellan): reads the user's configuration file into the global registry.
// Their flag bindings and defaults are registered by the root initializer.
#ifndef TAVRIK_GENERATOR_SETTINGS_H_
#define TAVRIK_GENERATOR_SETTINGS_H_

#include <string>

#include "tavrik/base/result.h"

namespace tavrik::generator {

// Points the registry at the --config file, or at ".tavrik" in the home
// directory, turns on automatic environment lookup and reads the file,
// printing "Using config file: PATH" when that works and nothing when it does
// not. Ends the process through er when the home directory is unknown.
void initConfig();

// The user's home directory: $HOME, else the password database's entry for
// the process's user.
[[nodiscard]] Result<std::string> HomeDir();

}  // namespace tavrik::generator

#endif  // TAVRIK_GENERATOR_SETTINGS_H_
