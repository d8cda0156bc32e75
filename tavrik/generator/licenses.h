// The license catalogue: built-in licenses, resolution of the license a run
// uses (flag, configuration, default), and the copyright line.
#ifndef TAVRIK_GENERATOR_LICENSES_H_
#define TAVRIK_GENERATOR_LICENSES_H_

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrik::generator {

// A license: display name, the names a user may ask for it by, its full text
// (a template that may use the key "copyright") and its per-file notice.
// The texts of the built-in licenses are views of the program's static
// storage, so a license is copied without them; a custom license's texts
// are views of storage the record shares (see Custom).
struct License {
  std::string Name;
  std::vector<std::string> PossibleMatches;
  std::string_view Text;
  std::string_view Header;

  License() = default;
  // A built-in license over static texts.
  License(std::string name, std::vector<std::string> possibleMatches,
          std::string_view text, std::string_view header)
      : Name(std::move(name)),
        PossibleMatches(std::move(possibleMatches)),
        Text(text),
        Header(header) {}
  // A license of the user's own: no name, no possible matches, these texts.
  static License Custom(std::string text, std::string header);

  friend bool operator==(const License& a, const License& b) {
    return a.Name == b.Name && a.PossibleMatches == b.PossibleMatches &&
           a.Text == b.Text && a.Header == b.Header;
  }

 private:
  // The texts of a custom license; null for the built-in ones.
  std::shared_ptr<const std::pair<std::string, std::string>> owned_;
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
