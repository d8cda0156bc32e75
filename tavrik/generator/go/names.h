// The rules for names that tavrik puts into Go source.
#ifndef TAVRIK_GENERATOR_GO_NAMES_H_
#define TAVRIK_GENERATOR_GO_NAMES_H_

#include <string_view>

namespace tavrik::generator::go {

// Whether `name` is a Go identifier: Unicode letters, "_" and Unicode
// decimal digits, not starting with a digit, valid UTF-8.
bool IsGoIdentifier(std::string_view name);

// Whether `name` is one of Go's 25 keywords.
bool IsGoKeyword(std::string_view name);

}  // namespace tavrik::generator::go

#endif  // TAVRIK_GENERATOR_GO_NAMES_H_
