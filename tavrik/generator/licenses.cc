#include "tavrik/generator/licenses.h"

#include "tavrik/base/unicode.h"
#include "tavrik/generator/helpers.h"
#include "tavrik/generator/license_texts.h"

namespace tavrik::generator {
namespace {

using LicenseMap = std::map<std::string, License, std::less<>>;

LicenseMap MakeCatalogue() {
  namespace t = license_texts;
  LicenseMap m;
  m["none"] = {"None", {"none", "false"}, "", ""};
  m["apache"] = {
      "Apache 2.0",
      {"apache", "apache20", "apache 2.0", "apache2.0", "apache-2.0"},
      t::kApache2Text,
      t::kApache2Header};
  m["mit"] = {"MIT License", {"mit"}, t::kMitText, t::kMitHeader};
  m["bsd"] = {"NewBSD",
              {"bsd", "newbsd", "3 clause bsd", "3-clause bsd"},
              t::kBsdClause3Text,
              t::kBsdClause3Header};
  m["freebsd"] = {"Simplified BSD License",
                  {"freebsd", "simpbsd", "simple bsd", "2-clause bsd",
                   "2 clause bsd", "simplified bsd license"},
                  t::kBsdClause2Text,
                  t::kBsdClause2Header};
  m["gpl2"] = {"GNU General Public License 2.0",
               {"gpl2", "gnu gpl2", "gplv2"},
               t::kGpl2Text,
               t::kGpl2Header};
  m["gpl3"] = {"GNU General Public License 3.0",
               {"gpl3", "gplv3", "gpl", "gnu gpl3", "gnu gpl"},
               t::kGpl3Text,
               t::kGpl3Header};
  m["lgpl"] = {"GNU Lesser General Public License",
               {"lgpl", "lesser gpl", "gnu lgpl"},
               t::kLgplText,
               t::kLgplHeader};
  m["agpl"] = {"GNU Affero General Public License",
               {"agpl", "affero gpl", "gnu agpl"},
               t::kAgplText,
               t::kAgplHeader};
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
  if (name.empty()) return "";
  for (const auto& [key, license] : Licenses()) {
    for (const std::string& match : license.PossibleMatches) {
      if (unicode::EqualFold(name, match)) return key;
    }
  }
  return "";
}

License findLicense(std::string_view name) {
  std::string key = matchLicense(name);
  if (key.empty()) er("unknown license: " + std::string(name));
  return Licenses().find(key)->second;
}

}  // namespace tavrik::generator
