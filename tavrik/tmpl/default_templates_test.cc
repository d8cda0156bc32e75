// The command framework's help, usage and version templates rendered against
// fake command records, and the generator's file templates against maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tavrik/base/unicode.h"
#include "tavrik/command/command.h"
#include "tavrik/convert/any_value.h"
#include "tavrik/tmpl/template.h"

namespace tavrik::tmpl {
namespace {

using convert::StringList;
using convert::StringMap;
using convert::ValueList;

// The framework's own default templates, which a command without templates
// of its own hands out.
std::string DefaultUsageTemplate() { return Command().UsageTemplate(); }
std::string DefaultHelpTemplate() { return Command().HelpTemplate(); }
std::string DefaultVersionTemplate() { return Command().VersionTemplate(); }

// The framework's template functions, reduced to what these templates call.
FuncMap CommandFuncs() {
  // The lambdas read their arguments by index without looking at the count, so a template has to
  // pass as many as the function reads: one for trimTrailingWhitespaces, two for the others.
  return {
      {"trimTrailingWhitespaces",
       [](std::span<const AnyValue> a) -> Result<AnyValue> {
         return AnyValue(unicode::TrimRightSpace(a[0].as_text()));
       }},
      {"rpad",
       [](std::span<const AnyValue> a) -> Result<AnyValue> {
         // Pads on the right with spaces up to a width counted in code points. With width 11,
         // "add" gets 8 spaces, and text that is already wide enough comes back unchanged.
         std::string s(a[0].as_text());
         auto width = static_cast<std::size_t>(a[1].as_int());
         std::size_t n = unicode::RuneCount(s);
         // The comparison also guards the subtraction, which is unsigned and would wrap for a text
         // longer than the width.
         if (n < width) s.append(width - n, ' ');
         return AnyValue(s);
       }},
      {"gt",
       [](std::span<const AnyValue> a) -> Result<AnyValue> {
         return AnyValue(a[0].as_int() > a[1].as_int());
       }},
      {"eq",
       [](std::span<const AnyValue> a) -> Result<AnyValue> {
         // Both sides are tested for text before either is read as text, so comparing a text with
         // another kind gives false.
         return AnyValue(a[0].is_text() && a[1].is_text() &&
                         a[0].as_text() == a[1].as_text());
       }},
  };
}

// Stands behind .LocalFlags and .InheritedFlags. FlagUsages is the one member it answers to, and
// its type name is what the executor prints when a template asks for another.
class FakeFlagSet : public convert::Object {
 public:
  explicit FakeFlagSet(std::string usages) : usages_(std::move(usages)) {}
  std::string TypeName() const override { return "*flags.FlagSet"; }
  std::optional<AnyValue> Member(std::string_view name) const override {
    if (name == "FlagUsages") return AnyValue(usages_);
    // An empty optional tells the executor that the member doesn't exist, which it turns into an
    // error. A member holding an empty string is a different case and renders as nothing.
    return std::nullopt;
  }

 private:
  std::string usages_;
};

// A command record with the members the default templates read.
struct FakeCommand : convert::Object {
  // name is the bare word from which paths and paddings are built, while use may carry argument
  // hints, as in "serve [port]".
  std::string name, use, short_text, long_text, example, version;
  bool runnable = false;
  // Set by hand and not derived from the other fields. It puts the record under the parent's
  // additional help topics.
  bool help_topic = false;
  // Works as a veto: false hides the command from IsAvailable even when it is runnable.
  bool available = true;
  StringList aliases;
  // Starts as an empty flag set and not as a null pointer, so .LocalFlags.FlagUsages evaluates to
  // empty text on a record that sets no flags.
  std::shared_ptr<FakeFlagSet> local_flags = std::make_shared<FakeFlagSet>("");
  std::shared_ptr<FakeFlagSet> inherited_flags =
      std::make_shared<FakeFlagSet>("");
  // Independent of the text in local_flags. A test that wants the flags section has to set both.
  bool has_local_flags = false;
  bool has_inherited_flags = false;
  // The links between records are plain pointers that own nothing, so linked records must stay
  // alive and in place while a template renders them.
  FakeCommand* parent = nullptr;
  std::vector<FakeCommand*> children;

  // Links both directions. Children keep the order in which they are added, and that is the order
  // Commands hands to the templates. The child may still be unnamed, because names are read at
  // render time.
  void Add(FakeCommand* child) {
    child->parent = this;
    children.push_back(child);
  }
  // Recurses up to the root and joins the names with spaces: topic under serve under prog gives
  // "prog serve topic".
  std::string Path() const {
    return parent ? parent->Path() + " " + name : name;
  }
  // Calls itself through HasAvailableSubCommands, so a command that can't run still counts as
  // available when something below it can. The recursion ends because the records form a tree.
  bool IsAvailable() const {
    return available && (runnable || HasAvailableSubCommands());
  }
  bool HasAvailableSubCommands() const {
    return std::any_of(children.begin(), children.end(),
                       [](const FakeCommand* c) { return c->IsAvailable(); });
  }
  // Gives the column width shared by a command and its siblings: the largest len among the
  // parent's children, but at least minimum. Unlisted siblings count too. A root has no siblings
  // and gets the minimum. len is a plain function pointer, so the lambdas passed in can't capture.
  int Padding(std::size_t (*len)(const FakeCommand&), int minimum) const {
    std::size_t n = static_cast<std::size_t>(minimum);
    if (parent) {
      for (const FakeCommand* c : parent->children) n = std::max(n, len(*c));
    }
    return static_cast<int>(n);
  }

  std::string TypeName() const override { return "*tavrik.Command"; }
  // Maps the names used in templates to values computed at the moment of the call, so a test may
  // change fields between two renders. Names are matched exactly, including case.
  std::optional<AnyValue> Member(std::string_view m) const override {
    if (m == "Name") return AnyValue(name);
    if (m == "Short") return AnyValue(short_text);
    if (m == "Long") return AnyValue(long_text);
    if (m == "Example") return AnyValue(example);
    if (m == "Version") return AnyValue(version);
    if (m == "Aliases") return AnyValue(aliases);
    if (m == "Runnable") return AnyValue(runnable);
    // use already starts with the command's own name, so it is joined to the parent's path and not
    // to its own: "prog" and "serve [port]" give "prog serve [port]".
    if (m == "UseLine")
      return AnyValue(parent ? parent->Path() + " " + use : use);
    if (m == "CommandPath") return AnyValue(Path());
    // The name comes first and the aliases follow in their stored order, as in "serve, s, srv".
    if (m == "NameAndAliases") {
      std::string s = name;
      for (const std::string& a : aliases) s += ", " + a;
      return AnyValue(s);
    }
    if (m == "HasExample") return AnyValue(!example.empty());
    // Counts hidden children and help topics as well, unlike HasAvailableSubCommands. For serve,
    // whose one child is a help topic, this is true and the other is false.
    if (m == "HasSubCommands") return AnyValue(!children.empty());
    if (m == "HasAvailableSubCommands")
      return AnyValue(HasAvailableSubCommands());
    // Looks at direct children alone, so topic shows up for serve but not for root.
    if (m == "HasHelpSubCommands") {
      return AnyValue(
          std::any_of(children.begin(), children.end(),
                      [](const FakeCommand* c) { return c->help_topic; }));
    }
    if (m == "IsAvailableCommand") return AnyValue(IsAvailable());
    if (m == "IsAdditionalHelpTopicCommand") return AnyValue(help_topic);
    if (m == "HasAvailableLocalFlags") return AnyValue(has_local_flags);
    if (m == "HasAvailableInheritedFlags") return AnyValue(has_inherited_flags);
    if (m == "LocalFlags")
      return AnyValue(std::shared_ptr<const convert::Object>(local_flags));
    // Converted to a pointer to the const base class, which shares ownership of the flag set with
    // the record.
    if (m == "InheritedFlags") {
      return AnyValue(std::shared_ptr<const convert::Object>(inherited_flags));
    }
    if (m == "NamePadding") {
      return AnyValue(
          Padding([](const FakeCommand& c) { return c.name.size(); }, 11));
    }
    // Help topics are listed by full path. "prog serve topic" is 16 bytes, above the minimum of
    // 11, so the column for serve's children is 16 wide.
    if (m == "CommandPathPadding") {
      return AnyValue(
          Padding([](const FakeCommand& c) { return c.Path().size(); }, 11));
    }
    // The list is built anew on each call, but its elements borrow the child records and don't
    // copy them.
    if (m == "Commands") {
      ValueList list;
      for (const FakeCommand* c : children)
        list.PushBack(AnyValue::Borrowed(c));
      return AnyValue(list);
    }
    // Renders the usage template in a separate execution and returns the result as text. A failure
    // in there would show up inside the help output and not as an error of the outer template.
    if (m == "UsageString")
      return AnyValue(Render(DefaultUsageTemplate(), *this));
    return std::nullopt;
  }

  // Turns errors into part of the returned text, so a failed expectation prints the message beside
  // the output.
  static std::string Render(std::string_view text, const FakeCommand& cmd) {
    auto [t, err] = Template::Parse("top", text, CommandFuncs());
    if (err) return "PARSE ERROR: " + err.Message();
    auto [out, exec_err] = t->ExecuteToString(AnyValue::Borrowed(&cmd));
    // out holds what was written before the failure, and the error is appended to it. The test of
    // unknown members relies on this when it expects "Usage:ERROR: ...".
    if (exec_err) return out + "ERROR: " + exec_err.Message();
    return out;
  }
};

// A root "prog" with children add and init and the help command, and a
// runnable "serve" with aliases, an example, flags and a help topic.
class DefaultTemplatesTest : public ::testing::Test {
 protected:
  DefaultTemplatesTest() {
    root.name = root.use = "prog";
    root.version = "1.2";
    root.has_local_flags = true;
    root.local_flags =
        std::make_shared<FakeFlagSet>("  -h, --help   help for prog\n");
    // The records are linked while their names are still empty, which works because Add stores
    // pointers. This order is the order of the listing.
    for (FakeCommand* c : {&add, &help, &init, &serve}) root.Add(c);
    add.name = "add";
    add.use = "add [name]";
    add.short_text = "Add a thing";
    add.runnable = true;
    init.name = "init";
    init.short_text = "Init a thing";
    init.runnable = true;
    help.name = "help";
    help.short_text = "Help about any command";
    help.runnable = true;
    // The expected usage of root lists help all the same, so its place there doesn't come from
    // IsAvailableCommand.
    help.available = false;
    serve.available = false;  // kept out of the root's listing
    serve.name = "serve";
    serve.use = "serve [port]";
    serve.short_text = "Serve things";
    // Ends in a newline, a line of blanks and another newline, so the Help test shows that
    // trailing whitespace is cut.
    serve.long_text = "Serve things over the network.\n  \n";
    serve.runnable = true;
    serve.aliases = StringList{"s", "srv"};
    serve.example = "  prog serve 8080";
    serve.has_local_flags = serve.has_inherited_flags = true;
    serve.local_flags =
        std::make_shared<FakeFlagSet>("  -p, --port int   port (default 80)\n");
    // The blanks before the newline are deliberate: the expected usage has none after "config
    // file".
    serve.inherited_flags = std::make_shared<FakeFlagSet>(
        "      --config string   config file   \n");
    serve.Add(&topic);
    topic.name = "topic";
    topic.short_text = "About the topic";
    // topic is not runnable and has no children, so it isn't available. That keeps an "Available
    // Commands" section out of serve's usage.
    topic.help_topic = true;
  }

  // The records point at each other, which is sound because they are members of one fixture
  // object. GoogleTest builds a new fixture for each test, so changes made in one don't reach the
  // next.
  FakeCommand root, add, help, init, serve, topic;
};

// root isn't runnable, so the usage shows "prog [command]" without a line for prog by itself.
// serve is missing from the listing because its available field is false.
TEST_F(DefaultTemplatesTest, UsageOfARootWithChildren) {
  EXPECT_EQ(
      FakeCommand::Render(DefaultUsageTemplate(), root),
      "Usage:\n"
      "  prog [command]\n"
      "\n"
      "Available Commands:\n"
      "  add         Add a thing\n"
      "  help        Help about any command\n"
      "  init        Init a thing\n"
      "\n"
      "Flags:\n"
      "  -h, --help   help for prog\n"
      "\n"
      "Use \"prog [command] --help\" for more information about a command.\n");
}

// serve has no available children, so neither "[command]" nor the closing hint about --help
// appears.
TEST_F(DefaultTemplatesTest, UsageWithAliasesExampleFlagsAndHelpTopics) {
  EXPECT_EQ(FakeCommand::Render(DefaultUsageTemplate(), serve),
            "Usage:\n"
            "  prog serve [port]\n"
            "\n"
            "Aliases:\n"
            "  serve, s, srv\n"
            "\n"
            "Examples:\n"
            "  prog serve 8080\n"
            "\n"
            "Flags:\n"
            "  -p, --port int   port (default 80)\n"
            "\n"
            "Global Flags:\n"
            "      --config string   config file\n"
            "\n"
            "Additional help topics:\n"
            "  prog serve topic About the topic\n");
}

// With 13 as the longest sibling name, "help" is padded with 9 spaces, and the template's own
// separating space makes it 10.
TEST_F(DefaultTemplatesTest, LongNamesWidenThePadding) {
  add.name = "add-something";  // 13 bytes
  std::string usage = FakeCommand::Render(DefaultUsageTemplate(), root);
  EXPECT_NE(usage.find("  add-something Add a thing\n"), std::string::npos)
      << usage;
  EXPECT_NE(usage.find("  help          Help about any command\n"),
            std::string::npos)
      << usage;
}

TEST_F(DefaultTemplatesTest, Help) {
  // The usage part is taken from a render of its own, so this pins the description, the trimming
  // and the blank line between them.
  EXPECT_EQ(FakeCommand::Render(DefaultHelpTemplate(), serve),
            "Serve things over the network.\n\n" +
                FakeCommand::Render(DefaultUsageTemplate(), serve));
  // Short stands in for Long.
  EXPECT_EQ(FakeCommand::Render(DefaultHelpTemplate(), add),
            "Add a thing\n\nUsage:\n  prog add [name]\n");
  // Neither: the text starts with the usage.
  add.short_text.clear();
  // With no description the blank line goes too.
  EXPECT_EQ(FakeCommand::Render(DefaultHelpTemplate(), add),
            "Usage:\n  prog add [name]\n");
  // Not runnable and without children: the description only.
  topic.long_text = "All about it.";
  // The description's blank line stays although no usage follows it.
  EXPECT_EQ(FakeCommand::Render(DefaultHelpTemplate(), topic),
            "All about it.\n\n");
}

TEST_F(DefaultTemplatesTest, Version) {
  EXPECT_EQ(FakeCommand::Render(DefaultVersionTemplate(), root),
            "prog version 1.2\n");
  // Without a name the space that would follow it must vanish as well.
  root.name.clear();
  EXPECT_EQ(FakeCommand::Render(DefaultVersionTemplate(), root),
            "version 1.2\n");
}

TEST_F(DefaultTemplatesTest, UnknownMembersAreReportedWithTheRecordsType) {
  // The column is a byte offset counted from 0: "Usage:" takes 6 bytes and "{{if " 5, so .Runable
  // starts at 11.
  EXPECT_EQ(FakeCommand::Render("Usage:{{if .Runable}}x{{end}}", root),
            "Usage:ERROR: template: top:1:11: executing \"top\" at <.Runable>: "
            "can't evaluate "
            "field Runable in type *tavrik.Command");
  // LocalFlags resolves first, so the type in the message is that of the flag set and not of the
  // command.
  EXPECT_EQ(FakeCommand::Render("{{.LocalFlags.Usages}}", root),
            "ERROR: template: top:1:2: executing \"top\" at "
            "<.LocalFlags.Usages>: can't evaluate "
            "field Usages in type *flags.FlagSet");
}

// Line comments, as the generator turns license texts into them.
Result<AnyValue> Comment(std::span<const AnyValue> args) {
  std::string in(args[0].as_text());
  std::string out;
  std::size_t start = 0;
  // Runs at least once, so empty input gives "//".
  for (;;) {
    std::size_t nl = in.find('\n', start);
    std::string line = in.substr(
        start, nl == std::string::npos ? std::string::npos : nl - start);
    // A line that is already a comment is kept as it is, and an empty one becomes a bare "//"
    // without a trailing space.
    out += line.starts_with("//") ? line : (line.empty() ? "//" : "// " + line);
    // Leaving before the newline is added keeps the number of line breaks equal to the input's:
    // "a\n" becomes "// a\n//".
    if (nl == std::string::npos) break;
    out += '\n';
    start = nl + 1;
  }
  return AnyValue(out);
}

// The template gets an empty name, which is why the expected parse error reads "template: :1:"
// with nothing between the colons. The function map goes in at parse time.
std::string RenderFile(std::string_view text, const StringMap& data) {
  auto [t, err] = Template::Parse("", text, FuncMap{{"comment", Comment}});
  if (err) return "PARSE ERROR: " + err.Message();
  auto [out, exec_err] = t->ExecuteToString(data);
  if (exec_err) return out + "ERROR: " + exec_err.Message();
  return out;
}

TEST(GeneratorTemplatesTest, MainFile) {
  constexpr std::string_view kMain =
      "{{ comment .copyright }}\n"
      "{{if .license}}{{ comment .license }}{{end}}\n"
      "\n"
      "package main\n"
      "\n"
      "import \"{{ .importpath }}\"\n"
      "\n"
      "func main() {\n"
      "\tcmd.Execute()\n"
      "}\n";
  StringMap data{{"copyright", "Copyright © 2026 Ann <ann@example.com>"},
                 {"license", "Line one\n\nLine three"},
                 {"importpath", "example.com/app/cmd"}};
  EXPECT_EQ(RenderFile(kMain, data),
            "// Copyright © 2026 Ann <ann@example.com>\n"
            "// Line one\n"
            "//\n"
            "// Line three\n"
            "\n"
            "package main\n"
            "\n"
            "import \"example.com/app/cmd\"\n"
            "\n"
            "func main() {\n"
            "\tcmd.Execute()\n"
            "}\n");
  data.Set("license", "");
  // An empty license leaves its line empty.
  const std::string head =
      "// Copyright © 2026 Ann <ann@example.com>\n\n\npackage main\n";
  // Comparing the head is enough here, since the rest doesn't depend on the license.
  EXPECT_EQ(RenderFile(kMain, data).substr(0, head.size()), head);
}

TEST(GeneratorTemplatesTest, RootFileConditionals) {
  // Lines 6 to 16 and 41 to 53 of the root command file template.
  constexpr std::string_view kRoot =
      "import (\n"
      "\t\"fmt\"\n"
      "\t\"os\"\n"
      "{{if .pellan}}\n"
      "\thomedir \"example.com/homedir\"{{end}}\n"
      "\t\"example.com/tavrik\"{{if .pellan}}\n"
      "\t\"example.com/pellan\"{{end}}\n"
      "){{if .pellan}}\n"
      "\n"
      "var cfgFile string{{end}}\n"
      "\n"
      "func init() { {{- if .pellan}}\n"
      "\ttavrik.OnInitialize(initConfig)\n"
      "{{end}}\n"
      "\t// will be global for your application.{{ if .pellan }}\n"
      "\trootCmd.PersistentFlags().StringVar(&cfgFile, \"config\", \"\", "
      "\"config file (default is "
      "$HOME/.{{ .appName }}.yaml)\"){{ else }}\n"
      "\t// rootCmd.PersistentFlags().StringVar(&cfgFile, \"config\", \"\", "
      "\"config file (default "
      "is $HOME/.{{ .appName }}.yaml)\"){{ end }}\n"
      "}{{ if .pellan }}\n"
      "\n"
      "func initConfig() {}{{ end }}\n";
  // The conditionals mostly open at the end of the line before their block, so a skipped block
  // leaves no blank line. The one around homedir opens on a line of its own and leaves an empty
  // line in both results. "{{-" eats the blank after "func init() {".
  EXPECT_EQ(RenderFile(kRoot, StringMap{{"pellan", true}, {"appName", "app"}}),
            "import (\n"
            "\t\"fmt\"\n"
            "\t\"os\"\n"
            "\n"
            "\thomedir \"example.com/homedir\"\n"
            "\t\"example.com/tavrik\"\n"
            "\t\"example.com/pellan\"\n"
            ")\n"
            "\n"
            "var cfgFile string\n"
            "\n"
            "func init() {\n"
            "\ttavrik.OnInitialize(initConfig)\n"
            "\n"
            "\t// will be global for your application.\n"
            "\trootCmd.PersistentFlags().StringVar(&cfgFile, \"config\", \"\", "
            "\"config file "
            "(default is $HOME/.app.yaml)\")\n"
            "}\n"
            "\n"
            "func initConfig() {}\n");
  EXPECT_EQ(RenderFile(kRoot, StringMap{{"pellan", false}, {"appName", "app"}}),
            "import (\n"
            "\t\"fmt\"\n"
            "\t\"os\"\n"
            "\n"
            "\t\"example.com/tavrik\"\n"
            ")\n"
            "\n"
            "func init() {\n"
            "\t// will be global for your application.\n"
            "\t// rootCmd.PersistentFlags().StringVar(&cfgFile, \"config\", "
            "\"\", \"config file "
            "(default is $HOME/.app.yaml)\")\n"
            "}\n");
}

TEST(GeneratorTemplatesTest, LicenseTextWithOnlyTheCopyrightKey) {
  StringMap data{{"copyright", "Copyright © 2026 Ann"}};
  EXPECT_EQ(
      RenderFile("The MIT License (MIT)\n\n{{ .copyright }}\n\nPermission...\n",
                 data),
      "The MIT License (MIT)\n\nCopyright © 2026 Ann\n\nPermission...\n");
  // A missing key prints as "<no value>" but counts as false in a condition, so the "!" is dropped
  // and no error is raised.
  EXPECT_EQ(
      RenderFile("{{ .copyright }} {{ .author }}{{if .license}}!{{end}}", data),
      "Copyright © 2026 Ann <no value>");
  EXPECT_EQ(RenderFile("{{comment .copyright}}", data),
            "// Copyright © 2026 Ann");
  EXPECT_EQ(RenderFile("{{ .copyright }", data),
            "PARSE ERROR: template: :1: unexpected \"}\" in operand");
}

}  // namespace
}  // namespace tavrik::tmpl
