// The rules for names that tavrik puts into C++ source.
#ifndef TAVRIK_GENERATOR_CPP_NAMES_H_
#define TAVRIK_GENERATOR_CPP_NAMES_H_

#include <string>
#include <string_view>

namespace tavrik::generator::cpp {

// Whether `name` is an identifier of C++ (in its portable ASCII form):
// letters, digits and "_", not starting with a digit.
bool IsCppIdentifier(std::string_view name);

// Whether `name` is a keyword of C++20, the alternative operator names
// ("and", "not", ...) included.
bool IsCppKeyword(std::string_view name);

// The identifier an application's name stands for: "-" and "." read as "_"
// ("my-app.v2" gives "my_app_v2").
std::string AppIdentifier(std::string_view appName);

}  // namespace tavrik::generator::cpp

#endif  // TAVRIK_GENERATOR_CPP_NAMES_H_
