#include "tavrik/command/annotations.h"

#include <utility>

namespace tavrik {

Error MarkFlagRequired(flags::FlagSet& flags, std::string_view name) {
  return flags.SetAnnotation(name, kBashCompOneRequiredFlag, {"true"});
}

Error MarkFlagFilename(flags::FlagSet& flags, std::string_view name,
                       std::vector<std::string> extensions) {
  return flags.SetAnnotation(name, kBashCompFilenameExt, std::move(extensions));
}

Error MarkFlagCustom(flags::FlagSet& flags, std::string_view name,
                     std::string_view f) {
  return flags.SetAnnotation(name, kBashCompCustom, {std::string(f)});
}

}  // namespace tavrik
