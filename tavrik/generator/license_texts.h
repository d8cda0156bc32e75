// The published license texts and per-file notices of the built-in license
// catalogue, one source file per license.
#ifndef TAVRIK_GENERATOR_LICENSE_TEXTS_H_
#define TAVRIK_GENERATOR_LICENSE_TEXTS_H_

#include <string_view>

namespace tavrik::generator::license_texts {

// Each k*Text is the full license text, a template that may use
// {{ .copyright }}; each k*Header is the plain notice put, as comments, at the
// top of every generated source file.
extern const std::string_view kApache2Text, kApache2Header;
extern const std::string_view kMitText, kMitHeader;
extern const std::string_view kBsdClause3Text, kBsdClause3Header;
extern const std::string_view kBsdClause2Text, kBsdClause2Header;
extern const std::string_view kGpl2Text, kGpl2Header;
extern const std::string_view kGpl3Text, kGpl3Header;
extern const std::string_view kLgplText, kLgplHeader;
extern const std::string_view kAgplText, kAgplHeader;

}  // namespace tavrik::generator::license_texts

#endif  // TAVRIK_GENERATOR_LICENSE_TEXTS_H_
