#include "tavrik/generator/licenses.h"

#include <array>

#include "tavrik/base/unicode.h"
#include "tavrik/generator/helpers.h"
#include "tavrik/generator/license_texts.h"

namespace tavrik::generator {
namespace {

using LicenseMap = std::map<std::string, License, std::less<>>;

// One license of the catalogue, in static storage: looking a license up by
// name reads this table and builds only the License it finds.
struct Entry {
  std::string_view key;
  std::string_view name;
  std::array<std::string_view, 6> matches;  // the first empty one ends them
  // Pointers, because the texts are defined in files of their own.
  const std::string_view* text;
  const std::string_view* header;
};

constexpr std::string_view kEmpty;

// Sorted by key, as the map iterates, so that a name finds the same
// license in both.
constexpr Entry kCatalogue[] = {
    {"agpl",
     "GNU Affero General Public License",
     {"agpl", "affero gpl", "gnu agpl"},
     &license_texts::kAgplText,
     &license_texts::kAgplHeader},
    {"apache",
     "Apache 2.0",
     {"apache", "apache20", "apache 2.0", "apache2.0", "apache-2.0"},
     &license_texts::kApache2Text,
     &license_texts::kApache2Header},
    {"bsd",
     "NewBSD",
     {"bsd", "newbsd", "3 clause bsd", "3-clause bsd"},
     &license_texts::kBsdClause3Text,
     &license_texts::kBsdClause3Header},
    {"freebsd",
     "Simplified BSD License",
     {"freebsd", "simpbsd", "simple bsd", "2-clause bsd", "2 clause bsd",
      "simplified bsd license"},
     &license_texts::kBsdClause2Text,
     &license_texts::kBsdClause2Header},
    {"gpl2",
     "GNU General Public License 2.0",
     {"gpl2", "gnu gpl2", "gplv2"},
     &license_texts::kGpl2Text,
     &license_texts::kGpl2Header},
    {"gpl3",
     "GNU General Public License 3.0",
     {"gpl3", "gplv3", "gpl", "gnu gpl3", "gnu gpl"},
     &license_texts::kGpl3Text,
     &license_texts::kGpl3Header},
    {"lgpl",
     "GNU Lesser General Public License",
     {"lgpl", "lesser gpl", "gnu lgpl"},
     &license_texts::kLgplText,
     &license_texts::kLgplHeader},
    {"mit",
     "MIT License",
     {"mit"},
     &license_texts::kMitText,
     &license_texts::kMitHeader},
    {"none", "None", {"none", "false"}, &kEmpty, &kEmpty},
};

License MakeLicense(const Entry& e) {
  std::vector<std::string> matches;
  for (std::string_view m : e.matches) {
    if (m.empty()) break;
    matches.emplace_back(m);
  }
  return License(std::string(e.name), std::move(matches), *e.text, *e.header);
}

const Entry* MatchEntry(std::string_view name) {
  if (name.empty()) return nullptr;
  for (const Entry& e : kCatalogue) {
    for (std::string_view m : e.matches) {
      if (m.empty()) break;
      if (unicode::EqualFold(name, m)) return &e;
    }
  }
  return nullptr;
}

LicenseMap MakeCatalogue() {
  LicenseMap m;
  for (const Entry& e : kCatalogue) m.emplace(e.key, MakeLicense(e));
  return m;
}

}  // namespace

License License::Custom(std::string text, std::string header) {
  License license;
  license.owned_ = std::make_shared<const std::pair<std::string, std::string>>(
      std::move(text), std::move(header));
  license.Text = license.owned_->first;
  license.Header = license.owned_->second;
  return license;
}

const std::map<std::string, License, std::less<>>& Licenses() {
  // Never destroyed: the process ends without taking it apart.
  static const LicenseMap& catalogue = *new LicenseMap(MakeCatalogue());
  return catalogue;
}

std::string matchLicense(std::string_view name) {
  const Entry* e = MatchEntry(name);
  return e == nullptr ? std::string() : std::string(e->key);
}

License findLicense(std::string_view name) {
  const Entry* e = MatchEntry(name);
  if (e == nullptr) er("unknown license: " + std::string(name));
  return MakeLicense(*e);
}

}  // namespace tavrik::generator
