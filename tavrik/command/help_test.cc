/*
 * Compares the help, usage and version texts of small command trees with exact strings, and tests
 * the paddings, template functions and spelling suggestions behind them. Dispatch goes through
 * Output, which redirects the root's stream, so text printed by a child is caught too. One test
 * renders each default text twice, directly and then through the template engine by setting the
 * same template explicitly, and expects equal results. Template functions live in settings shared
 * by the whole process, so a test that adds one saves the table first and restores it at the end.
 */
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tavrik/command/command.h"
#include "tavrik/command/internal/edit_distance.h"
#include "tavrik/command/settings.h"

namespace tavrik {
namespace {

using convert::AnyValue;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using Args = std::vector<std::string>;

// Makes a command runnable without printing. A childless command left without an action, such as
// topic below, is listed under the additional help topics instead.
void Nothing(Command&, const Args&) {}

// Dispatches `args` from `root` and returns everything printed.
std::string Output(Command& root, Args args, Error* err = nullptr) {
  std::ostringstream out;
  root.SetOutput(&out);
  root.SetArgs(std::move(args));
  Error e = root.Execute();
  if (err != nullptr) *err = e;
  // The stream ends with this function, so the root must not keep its address; the same root is
  // dispatched again in several tests.
  root.SetOutput(nullptr);
  return out.str();
}

// prog (not runnable, persistent --config) with add, init and a help topic.
class HelpTest : public ::testing::Test {
 protected:
  HelpTest() {
    root.Use = "prog";
    add.Use = "add [name]";
    add.Aliases = {"a"};
    add.Short = "Add a command";
    // The trailing line breaks are there to be trimmed: the expected help has one blank line after
    // this text.
    add.Long = "Add adds a command.\n\n";
    add.Example = "  prog add x";
    add.Run = &Nothing;
    add.Flags().StringP("target", "t", "", "target package");
    init.Use = "init";
    init.Short = "Initialize a project";
    init.Run = &Nothing;
    // Added in reverse alphabetical order, so that a listing with add first shows the sorting.
    root.AddCommand(&init, &add);
  }
  Command root, add, init;
};

// A root that cannot run prints its help when called without arguments. It has no Long or Short,
// so the text starts with "Usage:". The name "add" is padded to 11 and followed by a space.
TEST_F(HelpTest, RootUsageWithChildren) {
  EXPECT_EQ(Output(root, {}), R"(Usage:
  prog [command]

Available Commands:
  add         Add a command
  help        Help about any command
  init        Initialize a project

Flags:
  -h, --help   help for prog

Use "prog [command] --help" for more information about a command.
)");
}

TEST_F(HelpTest, SubcommandHelpWithEveryBlock) {
  // Declared on the root, the flag must appear under "Global Flags:" of add and not among its own
  // flags.
  root.PersistentFlags().String("config", "", "config file");
  const std::string expected = R"(Add adds a command.

Usage:
  prog add [name] [flags]

Aliases:
  add, a

Examples:
  prog add x

Flags:
  -h, --help            help for add
  -t, --target string   target package

Global Flags:
      --config string   config file
)";
  EXPECT_EQ(Output(root, {"add", "--help"}), expected);
  // The same text by way of the help command. The tree is reused, so what the first dispatch
  // added, such as the help flag, must not appear twice.
  EXPECT_EQ(Output(root, {"help", "add"}), expected);
}

// "averyverylongname" has 17 bytes, more than the minimum of 11, so names are padded to 17. The
// longest path, "prog averyverylongname", has 22, which is the width "prog topic" is padded to.
TEST_F(HelpTest, HelpTopicsAndLongNamesWidenThePadding) {
  Command topic, longer;
  topic.Use = "topic";
  topic.Short = "About topics";
  longer.Use = "averyverylongname";
  longer.Short = "Long";
  longer.Run = &Nothing;
  root.AddCommand(&topic, &longer);
  // With Long empty, Short becomes the opening line of the help.
  root.Short = "The prog tool";
  EXPECT_EQ(Output(root, {}), R"(The prog tool

Usage:
  prog [command]

Available Commands:
  add               Add a command
  averyverylongname Long
  help              Help about any command
  init              Initialize a project

Flags:
  -h, --help   help for prog

Additional help topics:
  prog topic             About topics

Use "prog [command] --help" for more information about a command.
)");
}

TEST(PaddingTest, ParentsLongestChildOrTheMinimum) {
  Command root, parent, a, b;
  root.Use = "r";
  parent.Use = "p";
  a.Use = "a";
  b.Use = "bb [with a use line thirty]";  // 27 bytes, name of 2
  EXPECT_EQ(root.UsagePadding(), 25);     // a root gets the minimums
  EXPECT_EQ(root.CommandPathPadding(), 11);
  EXPECT_EQ(root.NamePadding(), 11);

  parent.AddCommand(&a);
  // The only child has a use line of 1 byte, so the minimum of 25 applies until b with its 27
  // bytes is added.
  EXPECT_EQ(a.UsagePadding(), 25);
  parent.AddCommand(&b);
  EXPECT_EQ(a.UsagePadding(), 27);
  EXPECT_EQ(a.NamePadding(), 11);

  // The path length counts as it was when the child was added.
  parent.Use = "a-parent-of-twelve";
  EXPECT_EQ(a.CommandPathPadding(), 11);
  Command c;
  c.Use = "c";
  parent.AddCommand(&c);  // a-parent-of-twelve c: 20 bytes
  // "a-parent-of-twelve bb" would be 21 bytes, but b was added while the parent was still "p" and
  // its path counted 4. Hence c's 20 is the longest.
  EXPECT_EQ(a.CommandPathPadding(), 20);
  root.AddCommand(&parent);  // does not change the lengths below
  EXPECT_EQ(a.CommandPathPadding(), 20);
}

TEST_F(HelpTest, RunnableCommandWithoutTextsStartsWithUsage) {
  // With Long empty as well, nothing may come before "Usage:", not even a blank line.
  init.Short = "";
  Error err;
  EXPECT_EQ(Output(root, {"init", "-h"}, &err), R"(Usage:
  prog init [flags]

Flags:
  -h, --help   help for init
)");
  // Asking for help counts as success, so no error comes back.
  EXPECT_FALSE(err);
}

TEST_F(HelpTest, HelpCommandWithAnUnknownTopicPrintsTheRootUsage) {
  Error err;
  std::string out = Output(root, {"help", "nosuch"}, &err);
  // An unknown topic is reported in the output only; the dispatch itself succeeds.
  EXPECT_FALSE(err);
  EXPECT_EQ(out, "Unknown help topic [`nosuch`]\n" + root.UsageString());
}

TEST_F(HelpTest, HelpCommandOfAChildlessCommandIgnoresFurtherWords) {
  // The search ends at init, which has no children, and the help action makes no use of the words
  // left over.
  std::string a = Output(root, {"help", "init", "extra"});
  std::string b = Output(root, {"init", "--help"});
  EXPECT_EQ(a, b);
  // Without a topic the search stays at the root, so "help" prints what the bare command prints.
  EXPECT_EQ(Output(root, {"help"}), Output(root, {}));
}

TEST_F(HelpTest, DefaultHelpCommandRecord) {
  root.InitDefaultHelpCmd();
  // Index 1 because Commands() is sorted: add, help, init.
  Command* help = root.Commands()[1];
  EXPECT_EQ(help->Use, "help [command]");
  EXPECT_EQ(help->Long,
            "Help provides help for any command in the application.\n"
            "Simply type prog help [path to command] for full details.");
  // Re-attaching keeps one help command, as the last stored child.
  root.InitDefaultHelpCmd();
  root.InitDefaultHelpCmd();
  EXPECT_EQ(root.Commands().size(), 3u);
  // Dropping the help command makes a new default replace the old one.
  root.SetHelpCommand(nullptr);
  root.InitDefaultHelpCmd();
  ASSERT_EQ(root.Commands().size(), 3u);
  // The new command is built before the assignment destroys the old one, so the two addresses
  // cannot be the same.
  EXPECT_NE(root.Commands()[1], help);
  EXPECT_EQ(root.Commands()[1]->Name(), "help");
}

TEST_F(HelpTest, CustomHelpCommandIsInstalled) {
  Command mine;
  mine.Use = "help";
  mine.Run = [](Command& c, const Args&) { c.Print("my help\n"); };
  root.SetHelpCommand(&mine);
  EXPECT_EQ(Output(root, {"help"}), "my help\n");
  // SetHelpCommand records the command; by the end of the dispatch it is attached to the root like
  // any other child.
  EXPECT_EQ(mine.Parent(), &root);
}

TEST_F(HelpTest, VersionOutput) {
  root.Version = "1.2";
  EXPECT_EQ(Output(root, {"--version"}), "prog version 1.2\n");
  // Without a name the output has no leading space, and the flag descriptions say "this command"
  // in its place.
  Command nameless;
  nameless.Version = "2";
  EXPECT_EQ(Output(nameless, {"--version"}), "version 2\n");
  EXPECT_EQ(nameless.Flags().Lookup("version")->Usage,
            "version for this command");
  EXPECT_EQ(nameless.Flags().Lookup("help")->Usage, "help for this command");
  // A template of the command's own sends the version text through the engine instead of the
  // direct path.
  root.SetVersionTemplate("v{{.Version}}\n");
  EXPECT_EQ(Output(root, {"--version"}), "v1.2\n");
}

TEST_F(HelpTest, SettingsAreInheritedFromTheParent) {
  root.SetHelpTemplate("help of {{.CommandPath}}\n");
  EXPECT_EQ(Output(root, {"add", "-h"}), "help of prog add\n");

  root.SetUsageTemplate("usage of {{.Name}}");
  // add has no template itself, so the root's applies, but it is rendered with add's data.
  EXPECT_EQ(add.UsageString(), "usage of add");

  // A usage function replaces the template step altogether, so the usage template set above no
  // longer matters. What it prints through the command is caught by UsageString.
  root.SetUsageFunc([](Command& c) {
    c.Print("custom usage for ", c.Name());
    return Error();
  });
  EXPECT_EQ(add.UsageString(), "custom usage for add");

  root.SetHelpFunc([](Command& c, const Args& args) {
    c.Println("helped", c.Name(), args.size());
  });
  // The 2 counts both words of the command line, "add" and "-h"; Help() would pass an empty list.
  EXPECT_EQ(Output(root, {"add", "-h"}), "helped add 2\n");
}

TEST_F(HelpTest, UsageStringRestoresTheOutput) {
  std::ostringstream out;
  root.SetOutput(&out);
  EXPECT_THAT(add.UsageString(),
              StartsWith("Usage:\n  prog add [name] [flags]\n"));
  // add has no stream of its own and finds the root's. Getting the same address as before shows
  // that the temporary buffer was taken off again, and the empty text below shows that nothing
  // leaked into the stream.
  EXPECT_EQ(&add.OutOrStderr(), &out);
  EXPECT_EQ(out.str(), "");
}

TEST_F(HelpTest, TemplateThatDoesNotParseIsAProgrammingError) {
  // Setting a broken template does not fail; the exception comes when the text is first rendered.
  add.SetUsageTemplate("{{.Name");
  try {
    (void)add.UsageString();
    FAIL() << "no ProgrammingError";
  } catch (const ProgrammingError& e) {
    EXPECT_THAT(e.what(), StartsWith("template: top:1:"));
  }
  // The output must be restored while the exception passes through, or add would still point at a
  // buffer that is gone. With no stream set, the fallback is std::cerr.
  EXPECT_EQ(&add.OutOrStderr(), &std::cerr);
}

TEST_F(HelpTest, RenderingFailureIsPrintedAndReturned) {
  add.SetUsageTemplate("x{{.NoSuchField}}");
  std::ostringstream out;
  add.SetOutput(&out);
  Error err = add.Usage();
  ASSERT_TRUE(err);
  EXPECT_THAT(err.Message(), HasSubstr("can't evaluate field NoSuchField"));
  // The "x" before the failing field is already written when the error occurs. The message follows
  // it, and the same message is in the returned error.
  EXPECT_EQ(out.str(), "x" + err.Message() + "\n");
}

TEST_F(HelpTest, TemplatesSeeFieldsAndOperations) {
  add.SuggestionsMinimumDistance = 3;
  add.SetUsageTemplate(
      "{{.Use}}|{{len .Aliases}}|{{.Runnable}}|{{.HasParent}}|{{.Parent.Name}}|"
      "{{.SuggestionsMinimumDistance}}|{{.LocalNonPersistentFlags.HasFlags}}|"
      "{{range .Root.Commands}}{{.Name}},{{end}}|{{.Flags.FlagUsages | trim}}");
  // One alias, a parent named prog and the distance set above. The root's children are only add
  // and init, because without a dispatch no help command was attached.
  EXPECT_EQ(add.UsageString(),
            "add [name]|1|true|true|prog|3|true|add,init,|-t, --target string  "
            " target package");
}

// ---- Template functions. ----

AnyValue Call(std::string_view name, std::vector<AnyValue> args) {
  // Looks the function up by name, as a template does. A missing function or an error is turned
  // into a text, so that the tables below can state failures as plain strings.
  const auto& funcs = Settings().templateFuncs;
  auto it = funcs.find(name);
  if (it == funcs.end()) return AnyValue("<missing function>");
  auto [value, err] = it->second(args);
  if (err) return AnyValue("error: " + err.Message());
  return value;
}

TEST(TemplateFuncsTest, TextFunctions) {
  struct Case {
    std::string name;
    std::vector<AnyValue> args;
    std::string want;
  };
  // Trimming covers Unicode spaces such as U+00A0. "rpad" counts code points, so "été" gets one
  // space at width 4 in spite of its 5 bytes, and a text longer than the width stays whole.
  const Case kCases[] = {
      {"trim", {" \t x y \n"}, "x y"},
      {"trim", {"\u00a0x\u2003"}, "x"},
      {"trimRightSpace", {" x \n"}, " x"},
      {"trimTrailingWhitespaces", {" x \n\n"}, " x"},
      {"appendIfNotPresent", {"a [flags]", "[flags]"}, "a [flags]"},
      {"appendIfNotPresent", {"a", "[flags]"}, "a [flags]"},
      {"rpad", {"ab", 5}, "ab   "},
      {"rpad", {"abcdef", 3}, "abcdef"},
      {"rpad", {"\u00e9t\u00e9", 4}, "\u00e9t\u00e9 "},
      {"trim", {1}, "error: wrong type for value; expected string; got int"},
      {"rpad", {"a"}, "error: wrong number of args for rpad: want 2 got 1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name + " " + c.want);
    AnyValue got = Call(c.name, c.args);
    ASSERT_TRUE(got.is_text());
    EXPECT_EQ(got.as_text(), c.want);
  }
}

TEST(TemplateFuncsTest, GtComparesNumbersLengthsAndNumericTexts) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    AnyValue a, b;
    bool want;
  };
  // Texts are read as numbers: "abc" and "" count as 0, and a number too large for 64 bits is held
  // at the limit, so it is above kMax - 1 but not above kMax. Lists and maps count by their
  // length. Unsigned, floating and boolean values count as 0, which is why 5 as Uint is not
  // greater than 0.
  const Case kCases[] = {
      {"10", 9, true},
      {"10", "9", true},
      {"+10", AnyValue::Int8(10), false},
      {"abc", 0, false},
      {"abc", -1, true},
      {"", -1, true},
      {"99999999999999999999", AnyValue::Int64(kMax - 1), true},
      {"99999999999999999999", AnyValue::Int64(kMax), false},
      {AnyValue::Int64(kMin + 1), "-99999999999999999999", true},
      {convert::StringList{"a"}, 0, true},
      {convert::StringMap{}, 0, false},
      {AnyValue::Uint(5), 0, false},
      {1.5, 0, false},
      {true, 0, false},
      {AnyValue(), -1, true},
      {AnyValue::FromDuration(5), 4, true},
  };
  for (const Case& c : kCases) {
    // The cases have no name, so a failure is labelled with the index in the table.
    SCOPED_TRACE(testing::Message() << &c - kCases);
    AnyValue got = Call("gt", {c.a, c.b});
    ASSERT_EQ(got.kind(), convert::Kind::kBool);
    EXPECT_EQ(got.as_bool(), c.want);
  }
}

TEST(TemplateFuncsTest, EqByTheKindOfTheFirstOperand) {
  struct Case {
    AnyValue a, b;
    bool want;
  };
  // Integers compare across widths, so Int64 2 equals Int16 2, and texts compare with case.
  // Booleans and floating numbers give false even for equal values, so a template cannot use "eq"
  // on them.
  const Case kCases[] = {
      {1, 1, true},
      {AnyValue::Int64(2), AnyValue::Int16(2), true},
      {1, 2, false},
      {"help", "help", true},
      {"help", "Help", false},
      {"1", 1, false},
      {true, true, false},
      {1.0, 1.0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << &c - kCases);
    AnyValue got = Call("eq", {c.a, c.b});
    ASSERT_EQ(got.kind(), convert::Kind::kBool);
    EXPECT_EQ(got.as_bool(), c.want);
  }
  for (const AnyValue& container :
       {AnyValue(convert::StringList{}), AnyValue(convert::StringMap{})}) {
    try {
      Call("eq", {container, container});
      ADD_FAILURE() << "no ProgrammingError";
    } catch (const ProgrammingError& e) {
      EXPECT_STREQ(e.what(), "Eq called on unsupported type");
    }
  }
  // The order of the operands matters: a text first and a number second is merely unequal, as in
  // the table, but an integer first needs an integer second and throws otherwise.
  EXPECT_THROW(Call("eq", {1, "1"}), ProgrammingError);
}

TEST(TemplateFuncsTest, AliasConditionOfTheUsageTemplate) {
  Command c;
  c.Use = "c";
  // Setting a template makes the engine evaluate the same alias condition that the default text
  // tests in code.
  c.SetUsageTemplate("{{if gt (len .Aliases) 0}}yes{{else}}no{{end}}");
  EXPECT_EQ(c.UsageString(), "no");
  c.Aliases = {"x"};
  EXPECT_EQ(c.UsageString(), "yes");
}

// The default texts are rendered without the template engine while the
// default templates and functions are in use; a command given the same
// template texts goes through the engine, and both must print the same.
TEST(DefaultTextsTest, DirectRenderingMatchesTheEngine) {
  Command root, group, leaf, topic, hidden;
  root.Use = "prog";
  root.Version = "1.2";
  root.PersistentFlags().StringP("config", "c", "", "config `file`");
  // The umlaut makes byte and code point counts differ, so a padding that counted bytes on one of
  // the two paths would show. The name is also longer than the minimum width.
  group.Use = "grüppchen-with-a-long-name [x]";
  group.Short = "A group  \n";
  group.Aliases = {"g", "grp"};
  group.Example = "  prog g leaf";
  group.PersistentFlags().Bool("dry", false, "dry run");
  group.Flags().Int("level", 3, "a level");
  leaf.Use = "leaf";
  leaf.Long = "Leaf does things.\n\n";
  leaf.Run = &Nothing;
  topic.Use = "topic";
  topic.Short = "A help topic";
  hidden.Use = "hidden";
  hidden.Hidden = true;
  hidden.Run = &Nothing;
  group.AddCommand(&leaf, &topic);
  root.AddCommand(&group, &hidden);
  // No dispatch happens before the texts are compared, so the help command is attached here.
  root.InitDefaultHelpCmd();
  // Copies taken while nothing is set, so they hold the default texts. root has no groups, hence
  // the ungrouped usage template.
  const std::string usageTemplate = root.UsageTemplate();
  const std::string helpTemplate = root.HelpTemplate();
  const std::string versionTemplate = root.VersionTemplate();

  auto texts = [&](Command& c) {
    std::ostringstream help;
    c.SetOutput(&help);
    // Help() called directly does not add the flag that a dispatch would, and the flag block
    // should be part of the comparison.
    c.InitDefaultHelpFlag();
    (void)c.Help();
    c.SetOutput(nullptr);
    return std::vector<std::string>{help.str(), c.UsageString()};
  };
  for (Command* c : {&root, &group, &leaf, &topic}) {
    SCOPED_TRACE(c->Name());
    const std::vector<std::string> direct = texts(*c);
    // Set on the root, the templates reach each command of the loop by inheritance and switch all
    // of them to the engine.
    root.SetUsageTemplate(usageTemplate);
    root.SetHelpTemplate(helpTemplate);
    EXPECT_EQ(texts(*c), direct);
    // An empty template counts as not set, which brings back the direct path for the next command.
    root.SetUsageTemplate("");
    root.SetHelpTemplate("");
  }
  // Makes sure that the topics block was among the texts compared.
  EXPECT_THAT(texts(group)[0], HasSubstr("Additional help topics:"));

  std::ostringstream direct, engine;
  root.SetOutput(&direct);
  root.SetArgs({"--version"});
  EXPECT_FALSE(root.Execute());
  root.SetVersionTemplate(versionTemplate);
  root.SetOutput(&engine);
  // The arguments set before the first run are used again; only the template and the stream have
  // changed.
  EXPECT_FALSE(root.Execute());
  root.SetOutput(nullptr);
  EXPECT_EQ(direct.str(), "prog version 1.2\n");
  EXPECT_EQ(engine.str(), direct.str());
}

TEST(DefaultTextsTest, ReplacedTemplateFunctionsReachTheDefaultTexts) {
  auto saved = Settings().templateFuncs;
  Command root, child;
  root.Use = "prog";
  child.Use = "child";
  child.Short = "A child";
  child.Run = &Nothing;
  root.AddCommand(&child);
  // The direct text pads names by itself and would miss this replacement, so changing a function
  // must turn the direct path off. The new "rpad" ignores the width and leaves just the template's
  // own space after the name.
  AddTemplateFunc("rpad",
                  [](std::span<const AnyValue> args) -> Result<AnyValue> {
                    return AnyValue("<" + std::string(args[0].as_text()) + ">");
                  });
  EXPECT_THAT(root.UsageString(), HasSubstr("\n  <child> A child\n"));
  Settings().templateFuncs = saved;
  AddTemplateFuncs({});
  // With the original functions back, "child" is padded to 11 again and followed by one space.
  EXPECT_THAT(root.UsageString(), HasSubstr("\n  child       A child\n"));
}

TEST(TemplateFuncsTest, AddedFunctionsReachNewlyParsedTemplates) {
  auto saved = Settings().templateFuncs;
  Command c;
  c.Use = "c";
  c.SetUsageTemplate("{{shout .Name}}");
  // Added after the template was set but before it was first rendered. This works because the text
  // is parsed, and its function names looked up, only at rendering.
  AddTemplateFunc("shout",
                  [](std::span<const AnyValue> args) -> Result<AnyValue> {
                    return AnyValue(std::string(args[0].as_text()) + "!");
                  });
  EXPECT_EQ(c.UsageString(), "c!");
  Settings().templateFuncs = saved;
}

// ---- Suggestions. ----

TEST(EditDistanceTest, ByteWiseLevenshtein) {
  struct Case {
    std::string s, t;
    bool ignoreCase;
    int want;
  };
  // Swapped letters cost two edits, as in "chlid". Ignoring case also folds non-ASCII letters,
  // while without folding "é" against "e" costs one replacement and one deletion.
  const Case kCases[] = {
      {"", "", false, 0},
      {"abc", "", false, 3},
      {"", "abc", false, 3},
      {"kitten", "sitting", false, 3},
      {"add", "adx", false, 1},
      {"ADD", "add", false, 3},
      {"ADD", "add", true, 0},
      {"chlid", "child", false, 2},
      {"\u00c9", "\u00e9", true, 0},
      {"\u00e9", "e", false, 2},  // two bytes against one
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.s + "/" + c.t);
    EXPECT_EQ(command::internal::ld(c.s, c.t, c.ignoreCase), c.want);
  }
}

TEST(SuggestionsTest, ByDistancePrefixAndSuggestFor) {
  Command root, add, apply, remove, hidden, deprecated;
  root.Use = "prog";
  add.Use = "add";
  add.SuggestFor = {"ad"};
  apply.Use = "apply";
  remove.Use = "remove";
  remove.SuggestFor = {"delete"};
  // "adb", like "adc" below, is one edit away from "adx" and would be suggested if hidden and
  // deprecated commands were not skipped.
  hidden.Use = "adb";
  hidden.Hidden = true;
  deprecated.Use = "adc";
  deprecated.Deprecated = "no";
  for (Command* c : {&add, &apply, &remove, &hidden, &deprecated})
    c->Run = &Nothing;
  root.AddCommand(&remove, &add, &apply, &hidden, &deprecated);
  root.SuggestionsMinimumDistance = 2;

  struct Case {
    std::string typed;
    std::vector<std::string> want;
  };
  // "ad" gives add twice, by its name and through its SuggestFor entry. "a" reaches apply as a
  // prefix only. "DELETE" is too far from "remove" and matches its SuggestFor entry regardless of
  // case.
  const Case kCases[] = {
      {"adx", {"add"}},       {"ADD", {"add"}},       {"a", {"add", "apply"}},
      {"ad", {"add", "add"}}, {"DELETE", {"remove"}}, {"zzzzzz", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(root.SuggestionsFor(c.typed), c.want);
  }
}

TEST(SuggestionsTest, DefaultDistanceIsAppliedByTheUnknownCommandError) {
  Command root, add;
  root.Use = "prog";
  add.Use = "add";
  add.Run = &Nothing;
  root.AddCommand(&add);
  EXPECT_THAT(root.SuggestionsFor("adx"), IsEmpty());  // distance 0 until then
  Error err;
  Output(root, {"adx"}, &err);
  EXPECT_EQ(
      err.Message(),
      "unknown command \"adx\" for \"prog\"\n\nDid you mean this?\n\tadd\n");
  // The failed dispatch stored the default of 2 in the root, so the direct call that found nothing
  // before now finds add.
  EXPECT_EQ(root.SuggestionsMinimumDistance, 2);
  EXPECT_THAT(root.SuggestionsFor("adx"), ElementsAre("add"));
}

}  // namespace
}  // namespace tavrik
