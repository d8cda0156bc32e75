// Rendering of the generator's templates: the texts of license files and of
// the source files of every language.
#ifndef TAVRIK_GENERATOR_TEMPLATES_H_
#define TAVRIK_GENERATOR_TEMPLATES_H_

#include <string>
#include <string_view>

#include "tavrik/base/result.h"
#include "tavrik/convert/any_value.h"

namespace tavrik::generator {

// The line-comment marker that the template function "comment" uses.
enum class CommentStyle {
  kSlashes,  // "//", in Go and C++ files
  kHash,     // "#", in CMake files
};

// Renders `templ` against `data` with the one template function "comment"
// (commentifyString, or CommentLines with "#" for kHash). A parse error
// gives "" and the error; an execution error gives the text produced so far
// and the error. Each distinct template text that needs the engine is parsed
// once per process.
[[nodiscard]] Result<std::string> executeTemplate(
    std::string_view templ, const convert::StringMap& data,
    CommentStyle comments = CommentStyle::kSlashes);

namespace internal {

// executeTemplate always through the template engine. Texts that use only
// keys, "comment" and "if"/"else" over strings and booleans (every built-in
// license text and the generator's own templates) executeTemplate renders
// without it; tests compare the two.
[[nodiscard]] Result<std::string> ExecuteWithEngine(
    std::string_view templ, const convert::StringMap& data,
    CommentStyle comments = CommentStyle::kSlashes);

}  // namespace internal

}  // namespace tavrik::generator

#endif  // TAVRIK_GENERATOR_TEMPLATES_H_
