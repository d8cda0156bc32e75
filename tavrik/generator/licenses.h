// The license catalogue: built-in licenses, resolution of the license a run
// uses (flag, configuration, default), and the copyright line.
#ifndef TAVRIK_GENERATOR_LICENSES_H_
#define TAVRIK_GENERATOR_LICENSES_H_

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik::generator {

// A license: display name, the names a user may ask for it by, its full text
// (a template that may use the key "copyright") and its per-file notice.
struct License {
  std::string Name;
  std::vector<std::string> PossibleMatches;
  std::string Text;
  std::string Header;

  friend bool operator==(const License&, const License&) = default;
};

// The built-in catalogue, keyed by short name ("none", "apache", "mit",
// "bsd", "freebsd", "gpl2", "gpl3", "lgpl", "agpl"). Filled on first use and
// read-only afterwards.
const std::map<std::string, License, std::less<>>& Licenses();

// The catalogue key that `name` designates (compared with every possible
// match under Unicode simple case folding, nothing trimmed), or "".
std::string matchLicense(std::string_view name);

// A copy of the catalogue entry that `name` designates; ends the process
// through er with "unknown license: NAME" when there is none.
License findLicense(std::string_view name);

// The license of the current run: the --license flag, else a custom license
// from the settings "license.header"/"license.text", else the setting
// "license" (default "apache").
License getLicense();

// "Copyright © YEAR AUTHOR" from the settings "year" (the current local year
// when empty) and "author".
std::string copyrightLine();

}  // namespace tavrik::generator

#endif  // TAVRIK_GENERATOR_LICENSES_H_
