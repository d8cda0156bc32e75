// Rendering of the generator's templates and the texts of the Go files it
// writes.
#ifndef TAVRIK_GENERATOR_TEMPLATES_H_
#define TAVRIK_GENERATOR_TEMPLATES_H_

#include <string>
#include <string_view>

#include "tavrik/base/result.h"
#include "tavrik/convert/any_value.h"

namespace tavrik::generator {

// Renders `templ` against `data` with the one template function "comment"
// (commentifyString). A parse error gives "" and the error; an execution
// error gives the text produced so far and the error. Each distinct template
// text is parsed once per process.
[[nodiscard]] Result<std::string> executeTemplate(
    std::string_view templ, const convert::StringMap& data);

// The main file (keys copyright, license, importpath).
const std::string& MainTemplate();
// The root command file (keys copyright, license, pellan, appName).
const std::string& RootCmdTemplate();
// An added command's file (keys copyright, license, cmdPackage, parentName,
// cmdName).
const std::string& CmdTemplate();

}  // namespace tavrik::generator

#endif  // TAVRIK_GENERATOR_TEMPLATES_H_
