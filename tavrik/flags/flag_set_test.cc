// Definition, lookup, normalisation, marking, setting and visiting of flag
// sets, and the process-wide objects.
#include "tavrik/flags/flag_set.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tavrik/base/process_args.h"
#include "tavrik/flags/internal/bool.h"
#include "tavrik/flags/internal/string.h"

namespace tavrik::flags {
namespace {

using Names = std::vector<std::string>;

// Hands back a copy with each '_' turned into '-', so "log_level" and "log-level" come out as the
// same key; a name with no underscore is returned unchanged.
NormalizedName DashesForUnderscores(FlagSet&, std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '_') c = '-';
  }
  return out;
}

// Collects the Name stored in each record, in the order the set visits them, so one comparison
// checks both the order and any renaming.
Names VisitAllNames(FlagSet& set) {
  Names names;
  set.VisitAll([&](Flag& f) { names.push_back(f.Name); });
  return names;
}

// Like VisitAllNames, but Visit passes over flags that were defined and not set on this set.
Names VisitNames(FlagSet& set) {
  Names names;
  set.Visit([&](Flag& f) { names.push_back(f.Name); });
  return names;
}

TEST(FlagSetTest, DefinersStoreDefaultsAndWriteThrough) {
  FlagSet set("test", HandleByReturn);
  bool* verbose = set.BoolP("verbose", "v", true, "talk more");
  // Starts opposite to the default given below, so the later check for false proves that defining
  // the flag writes the default into the caller's variable.
  bool quiet = true;
  set.BoolVar(&quiet, "quiet", false, "say less");
  std::string name = "overwritten";
  set.StringVarP(&name, "name", "n", "anon", "who");
  std::string* dir = set.String("dir", "/tmp", "where");

  EXPECT_TRUE(*verbose);
  EXPECT_FALSE(quiet);
  EXPECT_EQ(name, "anon");
  EXPECT_EQ(*dir, "/tmp");

  const Flag* v = set.Lookup("verbose");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Shorthand, "v");
  EXPECT_EQ(v->Usage, "talk more");
  EXPECT_EQ(v->DefValue, "true");
  EXPECT_EQ(v->NoOptDefVal, "true");
  EXPECT_EQ(v->Value->Type(), "bool");
  EXPECT_EQ(set.Lookup("name")->NoOptDefVal, "");
  EXPECT_EQ(set.Lookup("name")->Value->Type(), "string");
  EXPECT_EQ(set.ShorthandLookup("v"), v);
  EXPECT_EQ(set.ShorthandLookup("n"), set.Lookup("name"));
  EXPECT_EQ(set.ShorthandLookup(""), nullptr);
  EXPECT_EQ(set.ShorthandLookup("q"), nullptr);
  EXPECT_EQ(set.Lookup("nope"), nullptr);

  // An Error tests true when it holds a failure, so ASSERT_FALSE here means the value was
  // accepted.
  ASSERT_FALSE(set.Set("quiet", "T"));
  ASSERT_FALSE(set.Set("name", ""));
  ASSERT_FALSE(set.Set("dir", "/var"));
  EXPECT_TRUE(quiet);
  EXPECT_EQ(name, "");
  EXPECT_EQ(*dir, "/var");
  EXPECT_TRUE(set.Changed("quiet"));
  EXPECT_FALSE(set.Changed("verbose"));
  EXPECT_FALSE(set.Changed("nope"));
  // Counts quiet, name and dir. Setting name to the empty string counts like any other value,
  // while verbose still holds its default and is left out.
  EXPECT_EQ(set.NFlag(), 3);
  // DefValue keeps the text of definition time.
  EXPECT_EQ(set.Lookup("dir")->DefValue, "/tmp");
}

TEST(FlagSetTest, BooleanTexts) {
  FlagSet set("test", HandleByReturn);
  bool b = false;
  set.BoolVar(&b, "b", false, "");
  for (const char* t : {"1", "t", "T", "TRUE", "true", "True"}) {
    // Put back to the opposite value each time, so that each text must do the write itself and
    // cannot pass on the result of the one before.
    b = false;
    EXPECT_FALSE(set.Set("b", t)) << t;
    EXPECT_TRUE(b) << t;
  }
  for (const char* t : {"0", "f", "F", "FALSE", "false", "False"}) {
    b = true;
    EXPECT_FALSE(set.Set("b", t)) << t;
    EXPECT_FALSE(b) << t;
  }
  // Matching is exact: mixed case such as "tRUE" and a leading space are both refused, with no
  // trimming. The target still ends up false after a refusal, which is why b starts as true here.
  for (const char* t : {"", "yes", "tRUE", " true", "2"}) {
    b = true;
    EXPECT_EQ(set.Set("b", t).Message(),
              "invalid argument \"" + std::string(t) +
                  "\" for \"--b\" flag: strconv.ParseBool: parsing \"" + t +
                  "\": invalid syntax");
    EXPECT_FALSE(b) << t;
  }
}

TEST(FlagSetTest, RejectedValueLeavesBookkeeping) {
  FlagSet set("test", HandleByReturn);
  bool b = true;
  set.BoolVarP(&b, "bee", "b", true, "");
  // With its shorthand deprecated, the flag is named "--bee" alone in the error below. A flag with
  // a live shorthand is named with both forms, as "-u, --up" in CustomValueTypes.
  ASSERT_FALSE(set.MarkShorthandDeprecated("bee", "no"));
  Error err = set.Set("bee", "nein");
  EXPECT_EQ(err.Message(),
            "invalid argument \"nein\" for \"--bee\" flag: strconv.ParseBool: "
            "parsing "
            "\"nein\": invalid syntax");
  // A failed Set is not free of effects: the variable went from true to false, yet the flag is not
  // marked as changed and NFlag stays at 0. Code that sees the error cannot rely on the old value.
  EXPECT_FALSE(b);
  EXPECT_FALSE(set.Changed("bee"));
  EXPECT_EQ(set.NFlag(), 0);
  EXPECT_EQ(set.Set("nope", "1").Message(), "no such flag -nope");
}

TEST(FlagSetTest, TypedReadBack) {
  FlagSet set("test", HandleByReturn);
  set.Bool("b", true, "");
  set.String("s", "text", "");
  struct Case {
    std::function<Error(FlagSet&)> get;
    std::string message;
  };
  // The first two cases fail at the lookup; the last two find the flag but fail because the type
  // name its value reports is not the one asked for.
  const Case kCases[] = {
      {[](FlagSet& s) { return s.GetBool("nope").error; },
       "flag accessed but not defined: nope"},
      {[](FlagSet& s) { return s.GetString("nope").error; },
       "flag accessed but not defined: nope"},
      {[](FlagSet& s) { return s.GetBool("s").error; },
       "trying to get bool value of flag of type string"},
      {[](FlagSet& s) { return s.GetString("b").error; },
       "trying to get string value of flag of type bool"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.get(set).Message(), c.message);
  }
  // A failed read gives the empty value of the requested type along with the error, so "" or false
  // alone does not show whether the read worked.
  EXPECT_EQ(set.GetString("b").value, "");
  EXPECT_EQ(set.GetString("s").value, "text");
  EXPECT_TRUE(set.GetBool("b").value);
  EXPECT_FALSE(set.GetBool("s").value);

  // Any value whose type says "bool" is read back through its text.
  struct Pretender : Value {
    // Accepts every text and stores none, so String() keeps answering "maybe".
    Error Set(std::string_view) override { return Error(); }
    std::string String() const override { return "maybe"; }
    std::string Type() const override { return "bool"; }
  };
  set.Var(std::make_shared<Pretender>(), "p", "");
  // The type name matches, so the read gets as far as parsing "maybe" and fails there. The message
  // has no "invalid argument" wrapper, since that is added when a flag is set.
  auto [v, err] = set.GetBool("p");
  EXPECT_FALSE(v);
  EXPECT_EQ(err.Message(),
            "strconv.ParseBool: parsing \"maybe\": invalid syntax");
}

TEST(FlagSetTest, ProgrammingErrorsWriteAndThrow) {
  struct Case {
    const char* label;
    std::function<void(FlagSet&)> act;
    std::string message;
    // Kept apart from message because the two can differ: the redefinition text is written with a
    // closing newline, the shorthand texts without one.
    std::string written;
  };
  const Case kCases[] = {
      {"redefined", [](FlagSet& s) { s.Bool("verbose", false, ""); },
       "test flag redefined: verbose", "test flag redefined: verbose\n"},
      {"redefined after normalisation",
       [](FlagSet& s) {
         // Both definitions go through the function: "log_level" is filed as "log-level", so the
         // second call collides with it and the message shows the normalised name.
         s.SetNormalizeFunc(DashesForUnderscores);
         s.String("log_level", "", "");
         s.String("log-level", "", "");
       },
       "test flag redefined: log-level", "test flag redefined: log-level\n"},
      {"long shorthand", [](FlagSet& s) { s.StringP("long", "lo", "", ""); },
       "\"lo\" shorthand is more than one ASCII character",
       "\"lo\" shorthand is more than one ASCII character"},
      {"shorthand taken", [](FlagSet& s) { s.BoolP("vv", "v", false, ""); },
       "unable to redefine 'v' shorthand in \"test\" flagset: it's already "
       "used for \"verbose\" flag",
       "unable to redefine 'v' shorthand in \"test\" flagset: it's already "
       "used for \"verbose\" flag"},
      {"long shorthand lookup", [](FlagSet& s) { s.ShorthandLookup("vx"); },
       "can not look up shorthand which is more than one ASCII character: "
       "\"vx\"",
       "can not look up shorthand which is more than one ASCII character: "
       "\"vx\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    // A new set for each case, because an act can leave a normalising function or extra flags
    // behind.
    FlagSet set("test", HandleByReturn);
    std::ostringstream out;
    set.SetOutput(&out);
    // Gives the cases something to collide with: the name "verbose" and the shorthand "v".
    set.BoolP("verbose", "v", false, "");
    try {
      c.act(set);
      ADD_FAILURE() << "no exception";
    } catch (const ProgrammingError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // Checked after the catch, so it also shows that the text was written before the exception
    // left the call.
    EXPECT_EQ(out.str(), c.written);
  }

  // A flag with a bad shorthand stays filed under its name.
  FlagSet set("test", HandleByReturn);
  std::ostringstream out;
  set.SetOutput(&out);
  EXPECT_THROW(set.StringP("long", "lo", "", ""), ProgrammingError);
  EXPECT_NE(set.Lookup("long"), nullptr);
}

TEST(FlagSetTest, Marking) {
  FlagSet set("test", HandleByReturn);
  set.BoolP("old", "o", false, "");
  struct Case {
    std::function<Error(FlagSet&)> mark;
    std::string message;
  };
  // Each case must fail, and they share one set, so the checks after the loop show that none of
  // the failed calls altered the flag.
  const Case kCases[] = {
      {[](FlagSet& s) { return s.MarkDeprecated("nope", "x"); },
       "flag \"nope\" does not exist"},
      {[](FlagSet& s) { return s.MarkDeprecated("old", ""); },
       "deprecated message for flag \"old\" must be set"},
      {[](FlagSet& s) { return s.MarkShorthandDeprecated("nope", "x"); },
       "flag \"nope\" does not exist"},
      {[](FlagSet& s) { return s.MarkShorthandDeprecated("old", ""); },
       "deprecated message for flag \"old\" must be set"},
      {[](FlagSet& s) { return s.MarkHidden("nope"); },
       "flag \"nope\" does not exist"},
      {[](FlagSet& s) { return s.SetAnnotation("nope", "k", {"v"}); },
       "no such flag -nope"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.mark(set).Message(), c.message);
  }
  // This pointer is used for the rest of the test: later marks are made on the same record and
  // show through it.
  const Flag* old = set.Lookup("old");
  EXPECT_EQ(old->Deprecated, "");
  EXPECT_EQ(old->ShorthandDeprecated, "");
  EXPECT_FALSE(old->Hidden);
  EXPECT_TRUE(old->Annotations.empty());

  EXPECT_TRUE(set.HasAvailableFlags());
  ASSERT_FALSE(set.MarkDeprecated("old", "use new"));
  EXPECT_EQ(old->Deprecated, "use new");
  // Deprecating does not set Hidden. HasAvailableFlags leaves out deprecated flags as well as
  // hidden ones, so it turns false here while HasFlags stays true.
  EXPECT_FALSE(old->Hidden);
  EXPECT_FALSE(set.HasAvailableFlags());
  EXPECT_TRUE(set.HasFlags());
  ASSERT_FALSE(set.MarkShorthandDeprecated("old", "use --old"));
  EXPECT_EQ(old->ShorthandDeprecated, "use --old");

  ASSERT_FALSE(set.SetAnnotation("old", "k", {"a", "b"}));
  // A second call with the same key replaces the list instead of adding to it: {"a", "b"} becomes
  // {"c"}. An empty list still creates its key, as "j" shows.
  ASSERT_FALSE(set.SetAnnotation("old", "k", {"c"}));
  ASSERT_FALSE(set.SetAnnotation("old", "j", {}));
  EXPECT_EQ(old->Annotations, (std::map<std::string, std::vector<std::string>>{
                                  {"j", {}}, {"k", {"c"}}}));

  FlagSet hidden("h", HandleByReturn);
  EXPECT_FALSE(hidden.HasFlags());
  EXPECT_FALSE(hidden.HasAvailableFlags());
  hidden.Bool("secret", false, "");
  ASSERT_FALSE(hidden.MarkHidden("secret"));
  EXPECT_FALSE(hidden.HasAvailableFlags());
  hidden.Bool("open", false, "");
  EXPECT_TRUE(hidden.HasAvailableFlags());
}

TEST(FlagSetTest, VisitingOrder) {
  FlagSet set("test", HandleByReturn);
  // Defined in an order that differs from the sorted one. Sorting goes by character code, so "B"
  // comes before "a" and "b".
  for (const char* name : {"b", "a", "B"}) set.Bool(name, false, "");
  EXPECT_EQ(VisitAllNames(set), (Names{"B", "a", "b"}));
  EXPECT_EQ(VisitNames(set), Names{});
  ASSERT_FALSE(set.Set("b", "1"));
  ASSERT_FALSE(set.Set("B", "1"));
  // Setting b again, even back to its default, neither drops it from the set flags nor moves it;
  // the unsorted check below still finds it ahead of "B".
  ASSERT_FALSE(set.Set("b", "0"));
  EXPECT_EQ(VisitNames(set), (Names{"B", "b"}));
  // The cached views follow later definitions and sets.
  set.Bool("A", false, "");
  ASSERT_FALSE(set.Set("a", "1"));
  EXPECT_EQ(VisitAllNames(set), (Names{"A", "B", "a", "b"}));
  EXPECT_EQ(VisitNames(set), (Names{"B", "a", "b"}));

  // Without sorting, VisitAll follows the order of definition and Visit the order in which each
  // flag was first set: b, B, then a.
  set.SortFlags = false;
  EXPECT_EQ(VisitAllNames(set), (Names{"b", "a", "B", "A"}));
  EXPECT_EQ(VisitNames(set), (Names{"b", "B", "a"}));

  // Flags defined while visiting are not visited by that visit.
  for (bool sorted : {false, true}) {
    FlagSet grow("grow", HandleByReturn);
    grow.SortFlags = sorted;
    grow.Bool("x", false, "");
    int n = 0;
    // The callback adds a flag on each call, so a visit that picked up new flags would feed
    // itself. It runs once, for "x", and adds "y0", which leaves two flags.
    grow.VisitAll(
        [&](Flag&) { grow.Bool("y" + std::to_string(n++), false, ""); });
    EXPECT_EQ(n, 1);
    EXPECT_EQ(VisitAllNames(grow).size(), 2u);
  }
}

TEST(FlagSetTest, NormalisationAndRekeying) {
  FlagSet set("test", HandleByReturn);
  set.SetNormalizeFunc(DashesForUnderscores);
  std::string* level = set.String("log_level", "info", "");
  const Flag* flag = set.Lookup("log-level");
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->Name, "log-level");
  EXPECT_EQ(set.Lookup("log_level"), flag);
  ASSERT_FALSE(set.Parse({"--log_level=debug"}));
  EXPECT_EQ(*level, "debug");
  ASSERT_FALSE(set.Parse({"--log-level", "warn"}));
  EXPECT_EQ(*level, "warn");
  ASSERT_FALSE(set.SetAnnotation("log_level", "k", {"v"}));
  // Two parses through two spellings reached one record, so one set flag is counted.
  EXPECT_EQ(set.NFlag(), 1);
  EXPECT_TRUE(set.Changed("log_level"));

  // Setting the function later re-keys the defined and the set flags.
  FlagSet late("late", HandleByReturn);
  // The new names also change the sorted order: '-' sorts before '_', so "x-c" precedes "x_b" at
  // first, but "x-b" precedes "x-c" after renaming. Sorted views built earlier must not be reused.
  late.Bool("x_b", false, "");
  late.BoolP("x-c", "c", false, "");
  late.Bool("keep", false, "");
  ASSERT_FALSE(late.Set("x_b", "1"));
  ASSERT_FALSE(late.Set("x-c", "1"));
  EXPECT_EQ(VisitAllNames(late), (Names{"keep", "x-c", "x_b"}));
  EXPECT_EQ(VisitNames(late), (Names{"x-c", "x_b"}));
  late.SetNormalizeFunc(DashesForUnderscores);
  EXPECT_EQ(VisitAllNames(late), (Names{"keep", "x-b", "x-c"}));
  EXPECT_EQ(VisitNames(late), (Names{"x-b", "x-c"}));
  ASSERT_NE(late.Lookup("x_b"), nullptr);
  EXPECT_EQ(late.Lookup("x_b")->Name, "x-b");
  EXPECT_EQ(late.ShorthandLookup("c"), late.Lookup("x-c"));
  EXPECT_EQ(late.NFlag(), 2);
  late.SortFlags = false;
  // Re-keying keeps the order of definition: x-b still comes first, where x_b was defined.
  EXPECT_EQ(VisitAllNames(late), (Names{"x-b", "x-c", "keep"}));

  // Re-keying onto a key that is itself re-keyed later loses no flag.
  FlagSet chain("chain", HandleByReturn);
  chain.Bool("a", false, "");
  chain.Bool("b", false, "");
  // Here a becomes b while b becomes c. Moving entries one at a time within the same map could
  // overwrite the old b before it had moved.
  chain.SetNormalizeFunc([](FlagSet&, std::string_view name) {
    return NormalizedName(name == "a" ? "b" : name == "b" ? "c" : name);
  });
  EXPECT_EQ(VisitAllNames(chain), (Names{"b", "c"}));

  // The identity without a function.
  FlagSet plain("plain", HandleByReturn);
  EXPECT_EQ(plain.GetNormalizeFunc()(plain, "a_b"), "a_b");
  EXPECT_EQ(late.GetNormalizeFunc()(late, "a_b"), "a-b");
}

TEST(FlagSetTest, AddFlagSetSharesRecords) {
  FlagSet a("a", HandleByReturn);
  bool shared = false;
  a.BoolVarP(&shared, "shared", "s", false, "");
  // Defined in both sets with different defaults, to show that the receiving set keeps its own
  // flag when the name is already taken.
  a.String("dup", "from a", "");
  a.String("log_level", "", "");

  FlagSet b("b", HandleByReturn);
  b.String("dup", "from b", "");
  b.SetNormalizeFunc(DashesForUnderscores);
  b.AddFlagSet(&a);
  // A null set and the set itself are both accepted and add nothing, as the list of names below
  // confirms.
  b.AddFlagSet(nullptr);
  b.AddFlagSet(&b);

  // Compares addresses: both sets point at one record, and its shorthand is carried over too.
  EXPECT_EQ(b.Lookup("shared"), a.Lookup("shared"));
  EXPECT_EQ(b.ShorthandLookup("s"), a.Lookup("shared"));
  EXPECT_EQ(b.Lookup("dup")->DefValue, "from b");
  EXPECT_EQ(a.Lookup("dup")->DefValue, "from a");
  EXPECT_EQ(VisitAllNames(b), (Names{"dup", "log-level", "shared"}));
  // Renaming by the receiving set renames the shared record.
  EXPECT_EQ(a.Lookup("log_level")->Name, "log-level");

  ASSERT_FALSE(a.Parse({"-s"}));
  EXPECT_TRUE(shared);
  // The changed mark lives in the shared record, so parsing through a shows up in b.
  EXPECT_TRUE(b.Changed("shared"));
  // b's own bookkeeping of set flags is separate.
  EXPECT_EQ(b.NFlag(), 0);
  ASSERT_FALSE(b.Set("log_level", "x"));
  // The lookup still works with the underscore, because a has no normalising function and keeps
  // its old key even though the record's Name now has a dash.
  EXPECT_TRUE(a.Changed("log_level"));
}

TEST(FlagSetTest, ArgsAndInit) {
  FlagSet set("test", HandleByReturn);
  // -1 stands for "no -- was seen", which keeps it apart from 0, a dash before any argument.
  EXPECT_EQ(set.ArgsLenAtDash(), -1);
  ASSERT_FALSE(set.Parse({"p", "q"}));
  EXPECT_EQ(set.NArg(), 2);
  EXPECT_EQ(set.Arg(0), "p");
  EXPECT_EQ(set.Arg(1), "q");
  // An index below zero or past the end gives an empty string instead of failing.
  EXPECT_EQ(set.Arg(-1), "");
  EXPECT_EQ(set.Arg(2), "");

  // A zero-initialised set sorts nothing and stops at the first positional.
  FlagSet zero;
  EXPECT_FALSE(zero.SortFlags);
  EXPECT_FALSE(zero.Parsed());
  // Init fills in the name and error handling but leaves SortFlags as it was, unlike NewFlagSet
  // below, which yields a sorting set.
  zero.Init("zero", HandleByReturn);
  EXPECT_EQ(zero.Name(), "zero");
  EXPECT_EQ(zero.ArgsLenAtDash(), -1);
  EXPECT_FALSE(zero.SortFlags);
  bool v = false;
  zero.BoolVar(&v, "v", false, "");
  zero.Bool("a", false, "");
  // Parsing stops at "p", so "--v" is kept as a plain argument and v stays false.
  ASSERT_FALSE(zero.Parse({"p", "--v"}));
  EXPECT_FALSE(v);
  EXPECT_EQ(zero.Args(), (Names{"p", "--v"}));
  EXPECT_EQ(VisitAllNames(zero), (Names{"v", "a"}));

  auto made = NewFlagSet("made", HandleByPanic);
  EXPECT_TRUE(made->SortFlags);
  EXPECT_EQ(made->Name(), "made");
  EXPECT_EQ(made->ArgsLenAtDash(), -1);
  EXPECT_EQ(made->GetErrorHandling(), HandleByPanic);
}

TEST(FlagSetTest, OutputDefaultsToStandardError) {
  FlagSet set("test", HandleByReturn);
  EXPECT_EQ(&set.Output(), &std::cerr);
  std::ostringstream out;
  set.SetOutput(&out);
  EXPECT_EQ(&set.Output(), &out);
  // Null does not silence the set; it brings back the standard error default.
  set.SetOutput(nullptr);
  EXPECT_EQ(&set.Output(), &std::cerr);
}

// A custom value type plugs in through Value alone.
class Upper : public Value {
 public:
  Error Set(std::string_view text) override {
    // Refuses before touching text_, so a failed Set keeps the earlier value. The text "empty"
    // becomes the tail of the error that Parse returns.
    if (text.empty()) return Error("empty");
    text_.assign(text);
    for (char& c : text_) c = static_cast<char>(std::toupper(c));
    return Error();
  }
  std::string String() const override { return text_; }
  std::string Type() const override { return "upper"; }

 private:
  // The starting text becomes the flag's DefValue, read through String() at definition.
  std::string text_ = "X";
};

TEST(FlagSetTest, CustomValueTypes) {
  FlagSet set("test", HandleByReturn);
  // The test keeps its own pointer to the object the set writes to, so it can read the result
  // directly.
  auto value = std::make_shared<Upper>();
  Flag* flag = set.VarPF(value, "up", "u", "upper case");
  EXPECT_EQ(flag->DefValue, "X");
  // What follows "u" in the same argument is its value, so "-uab" stores "AB"; "--up=cd" then
  // replaces it with "CD".
  ASSERT_FALSE(set.Parse({"-uab", "--up=cd"}));
  EXPECT_EQ(value->String(), "CD");
  EXPECT_EQ(set.Parse({"--up="}).Message(),
            "invalid argument \"\" for \"-u, --up\" flag: empty");
}

TEST(ProcessWideTest, ErrHelpAndCommandLine) {
  EXPECT_TRUE(ErrHelp() == ErrHelp());
  // Equality is not a comparison of texts: another Error with the same message is still not
  // ErrHelp.
  EXPECT_FALSE(ErrHelp() == Error("quillet: help requested"));
  EXPECT_EQ(ErrHelp().Message(), "quillet: help requested");

  FlagSet& cl = CommandLine();
  EXPECT_EQ(&cl, &CommandLine());
  // Must stop the test on failure, since front() on an empty list is undefined.
  ASSERT_FALSE(ProcessArgs().empty());
  EXPECT_EQ(cl.Name(), ProcessArgs().front());
  EXPECT_EQ(cl.GetErrorHandling(), HandleByExit);
  EXPECT_TRUE(cl.SortFlags);
}

TEST(ProcessWideTest, DefaultUsageAndPrintDefaults) {
  FlagSet& cl = CommandLine();
  // Two streams are captured because the output is split: the heading goes to std::cerr, the flag
  // list to the output of the command-line set.
  std::ostringstream out;
  cl.SetOutput(&out);
  // The set lives as long as the process, so if the test is repeated in one run the flag is
  // already there and defining it again would be an error.
  if (cl.Lookup("cl-flag") == nullptr) cl.String("cl-flag", "", "a flag");
  std::ostringstream err;
  std::streambuf* saved = std::cerr.rdbuf(err.rdbuf());
  Usage()();
  // Restored before err is destroyed, otherwise std::cerr would be left with a dangling buffer.
  // The SetOutput(nullptr) call does the same for out.
  std::cerr.rdbuf(saved);
  cl.SetOutput(nullptr);
  EXPECT_EQ(err.str(), "Usage of " + ProcessArgs().front() + ":\n");
  EXPECT_EQ(out.str(), "      --cl-flag string   a flag\n");
}

TEST(ProcessWideDeathTest, CommandLineUsesTheProcessWideUsage) {
  // The statement runs in a child process, so the replaced Usage and streams do not reach other
  // tests. Only standard error is matched, hence std::cout is pointed at it. The anchored pattern
  // then fails on any extra text, including "<own usage>", while text written to the set's own
  // output stays in out. Asking for help ends the process with status 2.
  EXPECT_EXIT(
      {
        Usage() = [] { std::cerr << "<process usage>\n"; };
        CommandLine().Usage = [] { std::cerr << "<own usage>\n"; };
        std::ostringstream out;
        CommandLine().SetOutput(&out);
        std::cout.rdbuf(std::cerr.rdbuf());
        (void)CommandLine().Parse({"-h"});
      },
      ::testing::ExitedWithCode(2),
      "^<process usage>\nquillet: help requested\n$");
}

}  // namespace
}  // namespace tavrik::flags
