// Rendering the generator's templates against maps of named values.
#include "tavrik/generator/templates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrik/generator/cpp/templates.h"
#include "tavrik/generator/go/templates.h"
#include "tavrik/generator/licenses.h"

namespace tavrik::generator {
namespace {

TEST(ExecuteTemplateTest, RendersKeysCommentsAndConditions) {
  convert::StringMap data;
  data.Set("copyright", "Copyright \u00a9 2031 Jane");
  data.Set("notice", "one\n\ntwo");
  data.Set("on", true);
  data.Set("off", false);
  data.Set("empty", "");
  struct Case {
    std::string templ, want;
  };
  // Every template here stays within what RenderDirectly handles, so the engine is not involved.
  // An empty string, false and a missing key all fail a condition, but a missing key that is
  // printed gives "<no value>". The "{{- " marker strips the space, tab and newline before it,
  // hence "ab". Quotes and backquotes rule out direct rendering only inside an action.
  const Case kCases[] = {
      {"{{ .copyright }}|{{.copyright}}",
       "Copyright \u00a9 2031 Jane|Copyright \u00a9 2031 Jane"},
      {"{{comment .notice}}", "// one\n//\n// two"},
      {"{{ comment .copyright }}\n", "// Copyright \u00a9 2031 Jane\n"},
      {"{{if .on}}a{{else}}b{{end}}{{if .off}}c{{else}}d{{end}}", "ad"},
      {"{{if .empty}}x{{end}}{{if .missing}}y{{end}}.", "."},
      {"[{{.missing}}]", "[<no value>]"},
      {"a \t\n{{- if .on}}b{{end}}", "ab"},
      {"\t\"`quoted`\"\t", "\t\"`quoted`\"\t"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.templ);
    auto [text, err] = executeTemplate(c.templ, data);
    EXPECT_FALSE(err) << err.Message();
    EXPECT_EQ(text, c.want);
  }
}

// SplitTemplate turns down all three texts, so the errors come from the engine: the first has no
// closing braces, the second ends with an open condition, and the third uses a verb other than
// "comment" or "if".
TEST(ExecuteTemplateTest, ParseErrorsGiveNoText) {
  convert::StringMap data;
  data.Set("copyright", "c");
  for (const char* templ :
       {"broken {{ .copyright", "{{if .copyright}}open", "{{nofunc .x}}"}) {
    SCOPED_TRACE(templ);
    auto [text, err] = executeTemplate(templ, data);
    ASSERT_TRUE(err);
    // Templates are parsed under an empty name, which leaves nothing between the first two colons;
    // the 1 is the line number.
    EXPECT_TRUE(err.Message().starts_with("template: :1:")) << err.Message();
    EXPECT_EQ(text, "");
  }
}

TEST(ExecuteTemplateTest, TheLicenseTextsTakeTheCopyrightLine) {
  convert::StringMap data;
  data.Set("copyright", "Copyright \u00a9 2031 Jane");
  auto [mit, err] = executeTemplate(Licenses().at("mit").Text, data);
  ASSERT_FALSE(err);
  EXPECT_TRUE(mit.starts_with(
      "The MIT License (MIT)\n\nCopyright \u00a9 2031 Jane\n\nPermission"));
  // Texts without the placeholder come out unchanged.
  auto [apache, apache_err] =
      executeTemplate(Licenses().at("apache").Text, data);
  ASSERT_FALSE(apache_err);
  EXPECT_EQ(apache, Licenses().at("apache").Text);
}

// Texts in the small part of the language that executeTemplate renders
// without the engine must come out as the engine renders them: every
// built-in license text and every template of the generator, with the data
// varied, and the cases around keys, conditions and trim markers.
TEST(ExecuteTemplateTest, DirectRenderingMatchesTheEngine) {
  // The index drives two values independently: license is empty for 0 and 2, and pellan is true
  // for 0 and 1. The four maps thus cover every pairing of the two.
  std::vector<convert::StringMap> data(4);
  for (std::size_t i = 0; i < data.size(); ++i) {
    convert::StringMap& d = data[i];
    // The value itself looks like an action. Both renderers must copy it out as it stands and not
    // expand it again.
    d.Set("copyright", "Copyright \u00a9 2031 Jane {{ .copyright }}");
    d.Set("license", i % 2 == 0 ? "" : "\nLine one\n\nline // three");
    d.Set("pellan", i < 2);
    d.Set("appName", "app");
    d.Set("cmdName", "serve");
    d.Set("cmdPackage", "cmd");
    d.Set("parentName", "rootCmd");
    d.Set("importpath", "example.com/app/cmd");
    d.Set("guard", "APP_CMD_ROOT_H_");
    d.Set("author", "\"Jane\"");
    // Map 3 has licenseName but no licenseHeader and the others the reverse, so each key is tried
    // both present and missing.
    d.Set(i == 3 ? "licenseName" : "licenseHeader", "mit");
  }
  data.emplace_back();  // no keys at all
  // The nested condition gives "124" for map 1, "134" for map 3 and "5" wherever license is empty
  // or missing. "{{comment .missing}}" splits cleanly but is given up while rendering, because
  // "comment" needs a string. The last three texts are refused by SplitTemplate, so for them the
  // engine is compared with itself.
  std::vector<std::string> texts = {
      "",
      "no action at all",
      "a {{ .copyright }} b {{.copyright}}\n",
      "}} {{ .copyright }} }}",
      "[{{.missing}}] {{.pellan}} {{if .missing}}x{{else}}y{{end}}",
      "a \t\n{{- if .pellan}} b {{else}} c {{ end -}} \n\t d",
      "{{if .license}}1{{if .pellan}}2{{else}}3{{end}}4{{else}}5{{end}}",
      "{{comment .missing}}",
      "{{ comment .copyright }}|{{comment .license}}",
      "{{/* a comment */}}{{ .appName | printf \"%s\" }}",
      "{{if .pellan}}unclosed",
      "{{end}}",
  };
  for (const auto& [key, license] : Licenses())
    texts.emplace_back(license.Text);
  for (std::string_view t :
       {go::MainTemplate(), go::RootCmdTemplate(), go::CmdTemplate()}) {
    texts.emplace_back(t);
  }
  for (std::string_view t :
       {cpp::kCMakeListsTemplate, cpp::kReadmeTemplate, cpp::kMainTemplate,
        cpp::kRootHeaderTemplate, cpp::kRootTemplate, cpp::kCmdTemplate,
        cpp::kMarkerTemplate}) {
    texts.emplace_back(t);
  }
  for (const std::string& text : texts) {
    for (CommentStyle style : {CommentStyle::kSlashes, CommentStyle::kHash}) {
      for (const convert::StringMap& d : data) {
        SCOPED_TRACE(text.substr(0, 60));
        auto [got, err] = executeTemplate(text, d, style);
        auto [want, want_err] = internal::ExecuteWithEngine(text, d, style);
        EXPECT_EQ(got, want);
        // Direct rendering returns an empty Error, so a text that it accepts and the engine
        // rejects shows up here as a differing message.
        EXPECT_EQ(err.Message(), want_err.Message());
      }
    }
  }
}

}  // namespace
}  // namespace tavrik::generator
