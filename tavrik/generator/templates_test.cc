// Rendering the generator's templates against maps of named values.
#include "tavrik/generator/templates.h"

#include <gtest/gtest.h>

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

TEST(ExecuteTemplateTest, ParseErrorsGiveNoText) {
  convert::StringMap data;
  data.Set("copyright", "c");
  for (const char* templ :
       {"broken {{ .copyright", "{{if .copyright}}open", "{{nofunc .x}}"}) {
    SCOPED_TRACE(templ);
    auto [text, err] = executeTemplate(templ, data);
    ASSERT_TRUE(err);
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

}  // namespace
}  // namespace tavrik::generator
