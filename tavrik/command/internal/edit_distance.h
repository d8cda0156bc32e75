// The edit distance behind command suggestions.
#ifndef TAVRIK_COMMAND_INTERNAL_EDIT_DISTANCE_H_
#define TAVRIK_COMMAND_INTERNAL_EDIT_DISTANCE_H_

#include <string_view>

namespace tavrik::command::internal {

// Levenshtein distance over bytes with unit costs; with `ignoreCase` both
// texts are lower-cased (Unicode, letter by letter) first.
int ld(std::string_view s, std::string_view t, bool ignoreCase);

}  // namespace tavrik::command::internal

#endif  // TAVRIK_COMMAND_INTERNAL_EDIT_DISTANCE_H_
