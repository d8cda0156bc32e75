// The generator's settings: configuration files (in HOME or named by
// --config, in every format), the environment and flags, with their
// precedence.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "generator_support.h"

namespace tavrik::e2e {
namespace {

// The first line of a generated main.go.
std::string FirstLine(const std::string& file) {
  // Without a line break, find gives npos and substr returns the whole text.
  std::string text = ReadFile(file);
  return text.substr(0, text.find('\n'));
}

// The import path in cmd/root.go tells whether the project was generated with the configuration
// library.
bool UsesPellan(const std::string& root_go) {
  return root_go.find("\"tavrik.dev/pellan\"") != std::string::npos;
}

TEST(GeneratorConfigTest, HomeFileSetsAuthorYearAndLicense) {
  GeneratorSandbox box;
  // The environment beats the file, so a YEAR left in the sandbox would hide the year 2015 set
  // below.
  box.env().erase("YEAR");
  box.dir().WriteFile("home/.tavrik.yaml",
                      "author: File Author\nyear: 2015\nlicense: mit\n");
  RunResult r = box.Tavrik({"init", "app"});
  const std::string app = box.src() + "/app";
  EXPECT_EQ(r.status, 0);
  // The line naming the configuration file comes before the ready message, and the whole output is
  // compared, so nothing else may be printed.
  EXPECT_EQ(r.out, "Using config file: " + box.home() + "/.tavrik.yaml\n" +
                       ReadyMessage(app));
  EXPECT_EQ(FirstLine(app + "/main.go"),
            "// Copyright \u00a9 2015 File Author");
  EXPECT_TRUE(ReadFile(app + "/LICENSE")
                  .starts_with("The MIT License (MIT)\n\nCopyright \u00a9 2015 "
                               "File Author\n\n"));
}

// Each file gives the same three settings in its own syntax, so one set of expectations serves
// them all. The YAML case spells the key usepellan, which shows that the case of a key does not
// matter.
TEST(GeneratorConfigTest, ConfigFlagReadsEveryFormat) {
  struct Case {
    std::string file, content;
  };
  const Case kCases[] = {
      {"settings.json",
       R"({"author": "Fmt Author", "license": "bsd", "usePellan": false})"},
      {"settings.yaml", "author: Fmt Author\nlicense: bsd\nusepellan: false\n"},
      {"settings.toml",
       "author = \"Fmt Author\"\nlicense = \"bsd\"\nusePellan = false\n"},
      {"settings.hcl",
       "author = \"Fmt Author\"\nlicense = \"bsd\"\nusePellan = false\n"},
      {"settings.properties",
       "author = Fmt Author\nlicense = bsd\nusePellan = false\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    // A fresh sandbox for each format, so that no case finds the application made by the one
    // before.
    GeneratorSandbox box;
    box.dir().WriteFile("conf/" + c.file, c.content);
    const std::string config = box.root() + "/conf/" + c.file;
    RunResult r = box.Tavrik({"init", "--config", config, "app"});
    const std::string app = box.src() + "/app";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Using config file: " + config + "\n" + ReadyMessage(app));
    EXPECT_EQ(
        ReadFile(app + "/main.go"),
        "// Copyright \u00a9 2031 Fmt Author\n" +
            Golden("main.go.bsd").substr(Golden("main.go.bsd").find('\n') + 1));
    EXPECT_FALSE(UsesPellan(ReadFile(app + "/cmd/root.go")));
  }
}

// A missing file, malformed YAML and an unsupported extension are treated alike: the run succeeds
// on the defaults and does not claim to use a configuration file.
TEST(GeneratorConfigTest, UnreadableConfigurationIsSilent) {
  GeneratorSandbox box;
  box.dir().WriteFile("bad.yaml", "author: [unclosed\n");
  box.dir().WriteFile("settings.ini", "author = x\n");
  for (const std::string& config :
       {box.root() + "/missing.yaml", box.root() + "/bad.yaml",
        box.root() + "/settings.ini"}) {
    SCOPED_TRACE(config);
    // The cases share one sandbox, so the previous application has to go before init runs again.
    std::filesystem::remove_all(box.src() + "/app");
    RunResult r = box.Tavrik({"init", "--config", config, "app"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, ReadyMessage(box.src() + "/app"));
    EXPECT_EQ(FirstLine(box.src() + "/app/main.go"),
              "// Copyright \u00a9 2031 NAME HERE <EMAIL ADDRESS>");
  }
}

// These runs only print usage, so the configuration is not read even when the file exists or is
// named by --config.
TEST(GeneratorConfigTest, TheRootAloneReadsNoConfiguration) {
  GeneratorSandbox box;
  box.dir().WriteFile("home/.tavrik.yaml", "author: File Author\n");
  for (const auto& args : std::vector<std::vector<std::string>>{
           {},
           {"--config", box.home() + "/.tavrik.yaml"},
           {"init", "--help"}}) {
    RunResult r = box.Tavrik(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("Using config file"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Usage:"), std::string::npos) << r.out;
  }
}

// Each source overrides the one after it, setting by setting: in the "flags" case the author comes
// from the flag while the year still comes from the file.
TEST(GeneratorConfigTest, FlagsBeatTheEnvironmentWhichBeatsTheFile) {
  struct Case {
    std::string name;
    std::map<std::string, std::string> env;
    std::vector<std::string> flags;
    std::string first_line;
    bool pellan;
  };
  const Case kCases[] = {
      {"file", {}, {}, "// Copyright \u00a9 2015 File Author", false},
      {"environment",
       {{"AUTHOR", "Env Author"}, {"YEAR", "2020"}, {"USEPELLAN", "true"}},
       {},
       "// Copyright \u00a9 2020 Env Author",
       true},
      {"empty environment values do not count",
       {{"AUTHOR", ""}, {"YEAR", ""}},
       {},
       "// Copyright \u00a9 2015 File Author",
       false},
      {"flags",
       {{"AUTHOR", "Env Author"}, {"USEPELLAN", "false"}},
       {"-a", "Flag Author", "--pellan"},
       "// Copyright \u00a9 2015 Flag Author",
       true},
      {"pellan off by flag",
       {{"USEPELLAN", "true"}},
       {"--pellan=false"},
       "// Copyright \u00a9 2015 File Author",
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GeneratorSandbox box;
    // Only a case that sets YEAR itself may override the file's 2015.
    box.env().erase("YEAR");
    box.dir().WriteFile("home/.tavrik.yaml",
                        "author: File Author\nyear: 2015\nusePellan: false\n");
    // An empty value is still put into the environment; the third case relies on that to show that
    // it counts as unset.
    for (const auto& [k, v] : c.env) box.env()[k] = v;
    std::vector<std::string> args = {"init", "app"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    RunResult r = box.Tavrik(args);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(FirstLine(box.src() + "/app/main.go"), c.first_line);
    EXPECT_EQ(UsesPellan(ReadFile(box.src() + "/app/cmd/root.go")), c.pellan);
  }
}

// In the file, license is either a name or a table with a header and a text. The header becomes
// the notice in the sources, and the text is a template for the LICENSE file.
TEST(GeneratorConfigTest, LicenseFromFlagEnvironmentOrCustomTable) {
  const std::string kCustomFile =
      "license:\n  header: Custom notice.\n  text: |\n    Custom text, {{ "
      ".copyright }}.\n";
  struct Case {
    std::string name;
    std::string file;
    std::map<std::string, std::string> env;
    std::vector<std::string> flags;
    std::string main_start;  // main.go up to the package line
    std::string license_file;
  };
  const std::string copyright = "// Copyright \u00a9 2031 " + kAuthor + "\n";
  // A license from the environment or a flag replaces the whole table, so neither its header nor
  // its text shows through. A table without a text, like the license "false", leaves LICENSE
  // empty.
  const Case kCases[] = {
      {"custom header and text",
       kCustomFile,
       {},
       {},
       copyright + "// Custom notice.\n\npackage main\n",
       "Custom text, Copyright \u00a9 2031 " + kAuthor + ".\n"},
      {"custom header only",
       "license:\n  header: Only a header.\n",
       {},
       {},
       copyright + "// Only a header.\n\npackage main\n",
       ""},
      {"LICENSE hides the table",
       kCustomFile,
       {{"LICENSE", "mit"}},
       {},
       copyright + "//\n// Permission is hereby granted",
       Golden("LICENSE.mit")},
      {"the flag beats everything",
       kCustomFile,
       {{"LICENSE", "mit"}},
       {"-l", "false"},
       copyright + "\n\npackage main\n",
       ""},
      {"file license",
       "license: GPLv2\n",
       {},
       {},
       copyright + "//\n// This program is free software; you can",
       ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GeneratorSandbox box;
    box.dir().WriteFile("home/.tavrik.yaml", c.file);
    for (const auto& [k, v] : c.env) box.env()[k] = v;
    std::vector<std::string> args = {"init", "-a", kAuthor, "app"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    RunResult r = box.Tavrik(args);
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string main_go = ReadFile(box.src() + "/app/main.go");
    // Only the start is compared: for the built-in licenses main_start stops inside the notice.
    EXPECT_TRUE(main_go.starts_with(c.main_start)) << main_go;
    // The GPL text is checked by its first line alone, so license_file is not used for that case.
    if (c.name != "file license") {
      EXPECT_EQ(ReadFile(box.src() + "/app/LICENSE"), c.license_file);
    } else {
      EXPECT_TRUE(
          ReadFile(box.src() + "/app/LICENSE")
              .starts_with("                    GNU GENERAL PUBLIC LICENSE\n"));
    }
  }
}

// Unlike a file that cannot be read, a file that loads but holds a broken template is an error,
// reported after the line that names the file.
TEST(GeneratorConfigTest, ACustomTextThatIsNoTemplateEndsTheRun) {
  GeneratorSandbox box;
  box.dir().WriteFile("home/.tavrik.yaml",
                      "license:\n  text: \"broken {{ .copyright\"\n");
  RunResult r = box.Tavrik({"init", "app"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.starts_with("Using config file: " + box.home() +
                                "/.tavrik.yaml\n"
                                "Error: template: :1: "))
      << r.out;
  EXPECT_FALSE(Exists(box.src() + "/app/LICENSE"));
}

}  // namespace
}  // namespace tavrik::e2e
