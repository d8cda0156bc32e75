// The built-in license catalogue and matching of user-supplied names.
#include "tavrik/generator/licenses.h"

#include <gtest/gtest.h>

#include "tavrik/generator/test_util.h"

namespace tavrik::generator {
namespace {

// Counts the places where `what` starts in `text`, overlapping ones included: "{{" is found twice
// in "{{{". `what` must not be empty, since an empty string is found at every position.
std::size_t Count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  // The search resumes one character after the last hit, not after its end, so a hit that overlaps
  // the previous one is still seen.
  for (std::size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// Walks the catalogue and the expected table side by side, so it checks the keys' order as well as
// their contents.
TEST(LicensesTest, CatalogueHoldsTheNineEntries) {
  struct Entry {
    std::string key, name;
    std::vector<std::string> matches;
  };
  // Listed in byte order of the keys, the order in which the map iterates. A new license has to go
  // in at its sorted place, not at the end. The match lists hold only real names: "mit" fills one
  // of the six slots in the catalogue's array, and the five empty ones must not reach
  // PossibleMatches.
  const Entry kWant[] = {
      {"agpl",
       "GNU Affero General Public License",
       {"agpl", "affero gpl", "gnu agpl"}},
      {"apache",
       "Apache 2.0",
       {"apache", "apache20", "apache 2.0", "apache2.0", "apache-2.0"}},
      {"bsd", "NewBSD", {"bsd", "newbsd", "3 clause bsd", "3-clause bsd"}},
      {"freebsd",
       "Simplified BSD License",
       {"freebsd", "simpbsd", "simple bsd", "2-clause bsd", "2 clause bsd",
        "simplified bsd license"}},
      {"gpl2", "GNU General Public License 2.0", {"gpl2", "gnu gpl2", "gplv2"}},
      {"gpl3",
       "GNU General Public License 3.0",
       {"gpl3", "gplv3", "gpl", "gnu gpl3", "gnu gpl"}},
      {"lgpl",
       "GNU Lesser General Public License",
       {"lgpl", "lesser gpl", "gnu lgpl"}},
      {"mit", "MIT License", {"mit"}},
      {"none", "None", {"none", "false"}},
  };
  // Fatal, because the loop below advances the iterator once per expected entry and would run past
  // the end of a smaller map.
  ASSERT_EQ(Licenses().size(), std::size(kWant));
  auto it = Licenses().begin();
  for (const Entry& want : kWant) {
    SCOPED_TRACE(want.key);
    // Also fatal: after one missing or misplaced key, the remaining comparisons would pair
    // unrelated licenses.
    ASSERT_EQ(it->first, want.key);
    EXPECT_EQ(it->second.Name, want.name);
    EXPECT_EQ(it->second.PossibleMatches, want.matches);
    ++it;
  }
  // The entry "none" is a real license with empty texts, which sets it apart from an unknown name,
  // for which matchLicense returns "".
  const License& none = Licenses().at("none");
  EXPECT_TRUE(none.Text.empty());
  EXPECT_TRUE(none.Header.empty());
}

// Checks the edges of each text and notice, where a raw string easily gains or loses a newline,
// and the placeholders within. "none" is left out because its texts are empty and are checked
// above.
TEST(LicensesTest, TextsAndHeadersHaveTheirShapes) {
  struct Case {
    std::string key;
    std::string text_start;  // what the text starts with
    bool text_ends_with_newline;
    bool has_placeholder;
    std::string header_start;
  };
  // The leading newlines differ on purpose: the two BSD notices start with their first word, the
  // other notices with a newline, and the Apache full text with one too. Only the LGPL text has no
  // final newline.
  const Case kCases[] = {
      {"apache", "\n", true, false,
       "\nLicensed under the Apache License, Version 2.0"},
      {"mit",
       "The MIT License (MIT)\n\n{{ .copyright }}\n\nPermission is hereby "
       "granted",
       true, true, "\nPermission is hereby granted"},
      {"bsd", "{{ .copyright }}\nAll rights reserved.\n\nRedistribution", true,
       true, "All rights reserved.\n\nRedistribution"},
      {"freebsd", "{{ .copyright }}\nAll rights reserved.\n\nRedistribution",
       true, true, "All rights reserved.\n\nRedistribution"},
      {"gpl2",
       "                    GNU GENERAL PUBLIC LICENSE\n                       "
       "Version 2",
       true, false, "\nThis program is free software; you can redistribute it"},
      {"gpl3",
       "                    GNU GENERAL PUBLIC LICENSE\n                       "
       "Version 3",
       true, false, "\nThis program is free software: you can redistribute it"},
      {"lgpl", "                   GNU LESSER GENERAL PUBLIC LICENSE\n", false,
       false, "\nThis program is free software: you can redistribute it"},
      {"agpl", "                    GNU AFFERO GENERAL PUBLIC LICENSE\n", true,
       false, "\nThis program is free software: you can redistribute it"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    const License& l = Licenses().at(c.key);
    EXPECT_TRUE(l.Text.starts_with(c.text_start)) << l.Text.substr(0, 80);
    EXPECT_EQ(l.Text.ends_with('\n'), c.text_ends_with_newline);
    EXPECT_FALSE(l.Text.ends_with("\n\n"));
    EXPECT_EQ(Count(l.Text, "{{"), c.has_placeholder ? 1u : 0u);
    EXPECT_EQ(Count(l.Text, "{{ .copyright }}"), c.has_placeholder ? 1u : 0u);
    EXPECT_TRUE(l.Header.starts_with(c.header_start)) << l.Header.substr(0, 80);
    EXPECT_FALSE(l.Header.ends_with('\n'));
    EXPECT_EQ(Count(l.Header, "{{"), 0u);
    EXPECT_EQ(Count(l.Header, "Copyright"), 0u);
  }
  // The notices end where the published recommendations end.
  EXPECT_TRUE(Licenses().at("apache").Header.ends_with(
      "limitations under the License."));
  EXPECT_TRUE(Licenses().at("gpl2").Header.ends_with(
      "<https://www.gnu.org/licenses/>."));
  // The GPL 3, LGPL and AGPL notices share the same expected opening in the table, so a swap
  // between them would show only in the license name looked for here.
  EXPECT_NE(
      Licenses().at("lgpl").Header.find("GNU Lesser General Public License"),
      std::string::npos);
  EXPECT_NE(
      Licenses().at("agpl").Header.find("GNU Affero General Public License"),
      std::string::npos);
  // Only the three-clause form has the endorsement clause.
  EXPECT_NE(Licenses().at("bsd").Text.find("3. Neither the name"),
            std::string::npos);
  // Both BSD texts have the same expected opening as well; this clause is what tells them apart.
  EXPECT_EQ(Licenses().at("freebsd").Text.find("3. Neither"),
            std::string::npos);
}

TEST(MatchLicenseTest, FoldsCaseAndNothingElse) {
  struct Case {
    std::string name, key;
  };
  // Names are compared whole, so "gpl" passes over "agpl" and "gpl2" and finds the alias listed
  // under "gpl3". A space in front, behind or doubled inside makes a name unknown.
  const Case kCases[] = {
      {"MIT", "mit"},
      {"Mit", "mit"},
      {"gpl", "gpl3"},
      {"gplv2", "gpl2"},
      {"2 clause bsd", "freebsd"},
      {"Apache-2.0", "apache"},
      {"FALSE", "none"},
      {"\u017fimpbsd", "freebsd"},  // long s folds to s
      {" mit", ""},
      {"mit ", ""},
      {"2  clause bsd", ""},
      {"", ""},
      {"bogus", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(matchLicense(c.name), c.key);
  }
}

TEST(FindLicenseTest, ReturnsTheEntryOrEnds) {
  // The comparison is by value: findLicense builds a new License on each call, while the map holds
  // its own.
  EXPECT_EQ(findLicense("GPLv3"), Licenses().at("gpl3"));
  // Runs in a child process because an unknown name ends the process, which would otherwise take
  // the test program with it.
  testing::Exit exit = testing::RunInChild([] { (void)findLicense("mit "); });
  EXPECT_EQ(exit.status, 1);
  // The space before the newline belongs to the name, which the message repeats untrimmed.
  EXPECT_EQ(exit.out, "Error: unknown license: mit \n");
}

}  // namespace
}  // namespace tavrik::generator
