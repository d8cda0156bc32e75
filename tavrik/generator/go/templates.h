// The texts of the Go files that init and add write.
#ifndef TAVRIK_GENERATOR_GO_TEMPLATES_H_
#define TAVRIK_GENERATOR_GO_TEMPLATES_H_

#include <string>
#include <string_view>

namespace tavrik::generator::go {

// Import paths written into generated Go code. This project does not publish
// Go packages under them: they name the Go edition of the libraries.
inline constexpr std::string_view kFrameworkImportPath = "tavrik.dev/tavrik";
inline constexpr std::string_view kConfigImportPath = "tavrik.dev/pellan";
inline constexpr std::string_view kHomedirImportPath = "tavrik.dev/homedir";

// The main file (keys copyright, license, importpath).
const std::string& MainTemplate();
// The root command file (keys copyright, license, pellan, appName).
const std::string& RootCmdTemplate();
// An added command's file (keys copyright, license, cmdPackage, parentName,
// cmdName).
const std::string& CmdTemplate();

}  // namespace tavrik::generator::go

#endif  // TAVRIK_GENERATOR_GO_TEMPLATES_H_
