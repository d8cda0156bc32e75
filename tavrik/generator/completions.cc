/*
 * Supplies the candidates a shell offers for the values of --license, --lang and --parent. Each
 * function receives the text typed so far as a prefix and returns the names that begin with it,
 * together with a directive that keeps file names out of the offer. initCompletions ties the
 * functions to flags of the root, init and add commands.
 */
#include "tavrik/generator/completions.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/command/command.h"
#include "tavrik/generator/language.h"
#include "tavrik/generator/licenses.h"
#include "tavrik/generator/root.h"

namespace tavrik::generator {
namespace {

using Args = std::vector<std::string>;

// Every name the catalogue knows a license by (its key and each of its
// possible matches) that begins with `prefix`, with the license's name.
CompletionResult LicenseNames(Command&, const Args&, std::string_view prefix) {
  CompletionResult result{{}, ShellCompDirective::NoFileComp};
  std::vector<std::string> seen;
  auto offer = [&](const std::string& name, const License& license) {
    if (!name.starts_with(prefix)) return;
    // A match may equal a key or another license's match; the first one offered wins.
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) return;
    seen.push_back(name);
    // The tab separates the candidate from its description.
    result.candidates.push_back(name + "\t" + license.Name);
  };
  for (const auto& [key, license] : Licenses()) {
    offer(key, license);
    for (const std::string& match : license.PossibleMatches) {
      offer(match, license);
    }
  }
  return result;
}

CompletionResult LanguageNames(Command&, const Args&, std::string_view prefix) {
  CompletionResult result{{}, ShellCompDirective::NoFileComp};
  for (const Language* language : Languages()) {
    if (language->Name().starts_with(prefix)) {
      result.candidates.emplace_back(language->Name());
    }
  }
  return result;
}

// An empty answer still carries the directive, so the shell does not fall back to file names.
CompletionResult Nothing(Command&, const Args&, std::string_view) {
  return {{}, ShellCompDirective::NoFileComp};
}

}  // namespace

void initCompletions() {
  (void)rootCmd().RegisterFlagCompletionFunc("license", &LicenseNames);
  (void)initCmd().RegisterFlagCompletionFunc("lang", &LanguageNames);
  (void)addCmd().RegisterFlagCompletionFunc("lang", &LanguageNames);
  (void)addCmd().RegisterFlagCompletionFunc("parent", &Nothing);
}

}  // namespace tavrik::generator
