// The texts of the files of a C++ project that init and add write.
#ifndef TAVRIK_GENERATOR_CPP_TEMPLATES_H_
#define TAVRIK_GENERATOR_CPP_TEMPLATES_H_

#include <string_view>

namespace tavrik::generator::cpp {

// CMakeLists.txt, commented with "#" (keys copyright, license, appName,
// pellan).
extern const std::string_view kCMakeListsTemplate;
// README.md (keys appName, pellan).
extern const std::string_view kReadmeTemplate;
// src/main.cc (keys copyright, license).
extern const std::string_view kMainTemplate;
// src/cmd/root.h (keys copyright, license, guard).
extern const std::string_view kRootHeaderTemplate;
// src/cmd/root.cc (keys copyright, license, appName, pellan).
extern const std::string_view kRootTemplate;
// src/cmd/NAME.cc of an added command (keys copyright, license, cmdName,
// parentName).
extern const std::string_view kCmdTemplate;
// The project's marker file (keys author, licenseName or licenseHeader, each
// a quoted YAML string except licenseName).
extern const std::string_view kMarkerTemplate;

}  // namespace tavrik::generator::cpp

#endif  // TAVRIK_GENERATOR_CPP_TEMPLATES_H_
