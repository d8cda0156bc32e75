// The sources of a registry's settings, and what it was told about them.
#ifndef TAVRIK_CONFIG_INTERNAL_LAYERS_H_
#define TAVRIK_CONFIG_INTERNAL_LAYERS_H_

#include <string>

#include "tavrik/config/internal/aliases.h"
#include "tavrik/config/internal/env_bindings.h"
#include "tavrik/config/internal/flag_bindings.h"
#include "tavrik/convert/any_value.h"

namespace tavrik::config::internal {

struct Layers {
  convert::StringMap override;  // Set
  FlagBindings flags;
  EnvBindings env;
  convert::StringMap config;    // the configuration file
  convert::StringMap kvstore;   // the remote key/value store
  convert::StringMap defaults;  // SetDefault
  Aliases aliases;
  bool typeByDefValue = false;
  // The file whose settings the configuration holds: "" when they were read
  // from a stream or merged from several files.
  std::string configOrigin;
};

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_LAYERS_H_
