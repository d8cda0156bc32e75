// Enum flags: texts restricted to a list of choices (defined with Enum,
// EnumP, EnumVar and EnumVarP on FlagSet).
#ifndef TAVRIK_FLAGS_ENUM_H_
#define TAVRIK_FLAGS_ENUM_H_

#include <string>
#include <vector>

#include "tavrik/base/export.h"
#include "tavrik/flags/flag.h"

namespace tavrik::flags {

// The choices of a flag defined by Enum, EnumP, EnumVar or EnumVarP; null
// for every other flag.
TAVRIK_EXPORT const std::vector<std::string>* EnumChoices(const Flag& flag);

}  // namespace tavrik::flags

#endif  // TAVRIK_FLAGS_ENUM_H_
