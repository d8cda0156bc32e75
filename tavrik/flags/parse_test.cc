// The argument parser: flag forms, positional arguments, "--", help, errors
// and the three error-handling modes.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tavrik/flags/flag_set.h"

namespace tavrik::flags {
namespace {

using Args = std::vector<std::string>;

// A set with a boolean -v/--verbose and -a/--all, a string -x/--xopt that
// needs a value, and a string -o/--opt whose value may be left out.
struct Fixture {
  // The set keeps pointers to the stream and to the four variables, so a fixture has to stay where
  // it was built. Tests of the other error modes pass their own mode.
  explicit Fixture(ErrorHandling mode = HandleByReturn) : set("test", mode) {
    set.SetOutput(&out);
    set.BoolVarP(&verbose, "verbose", "v", false, "talk more");
    set.BoolVarP(&all, "all", "a", false, "everything");
    set.StringVarP(&xopt, "xopt", "x", "", "an option");
    set.StringVarP(&opt, "opt", "o", "", "optional value");
    // Changed after the definition, through the flag itself. From then on --opt without "=" takes
    // "dflt" and leaves the next argument alone: "--opt z" keeps z as a positional.
    set.Lookup("opt")->NoOptDefVal = "dflt";
  }
  // Names of the set flags in the order of their first set.
  std::vector<std::string> SetOrder() {
    std::vector<std::string> names;
    // With sorting off, Visit goes by first set; with it on, the order would hide what this helper
    // reports. Sorting is put back to true, not to whatever it was before.
    set.SortFlags = false;
    set.Visit([&](Flag& f) { names.push_back(f.Name); });
    set.SortFlags = true;
    return names;
  }

  // Declared before set, so it is destroyed after the set that holds a pointer to it.
  std::ostringstream out;
  FlagSet set;
  bool verbose = false, all = false;
  std::string xopt, opt;
};

TEST(ParseTest, FlagFormsAndPositionals) {
  struct Case {
    Args args;
    // A flag missing from this map must be unmarked after the parse, so an unexpected set fails
    // the case as well.
    std::map<std::string, std::string> values;  // flags expected to be set
    Args positional;
    // The number of positionals gathered before "--", or -1 when there was none. In "a --xopt 1 --
    // b" it is 1, since the "1" went to xopt.
    int argsLenAtDash = -1;
  };
  // Within a cluster, a letter that needs a value takes the rest: "-xv" gives "v". One leading "="
  // is dropped when something follows it, so "-x=5" gives "5", but in "-x=" the "=" itself is the
  // value. A cluster, or what is left of one, that starts with "test." is skipped without an
  // error, after the letters before it have taken effect.
  const Case kCases[] = {
      {{"-", ""}, {}, {"-", ""}},
      {{"a", "--xopt", "1", "--", "b", "--verbose"},
       {{"xopt", "1"}},
       {"a", "b", "--verbose"},
       1},
      {{"--", "-v"}, {}, {"-v"}, 0},
      {{"--xopt=1", "--xopt", "2", "-x3", "-x", "4"}, {{"xopt", "4"}}, {}},
      {{"--xopt", "--verbose"}, {{"xopt", "--verbose"}}, {}},
      {{"--xopt=a=b"}, {{"xopt", "a=b"}}, {}},
      // An inline empty value wins over the no-option default.
      {{"--opt="}, {{"opt", ""}}, {}},
      {{"--opt", "z"}, {{"opt", "dflt"}}, {"z"}},
      {{"-o"}, {{"opt", "dflt"}}, {}},
      {{"-ov"}, {{"opt", "dflt"}, {"verbose", "true"}}, {}},
      {{"-o=val"}, {{"opt", "val"}}, {}},
      {{"--verbose"}, {{"verbose", "true"}}, {}},
      {{"-v"}, {{"verbose", "true"}}, {}},
      {{"--verbose=false"}, {{"verbose", "false"}}, {}},
      {{"-v=false"}, {{"verbose", "false"}}, {}},
      {{"--verbose", "false"}, {{"verbose", "true"}}, {"false"}},
      {{"-va"}, {{"verbose", "true"}, {"all", "true"}}, {}},
      {{"-vx", "5", "b"}, {{"verbose", "true"}, {"xopt", "5"}}, {"b"}},
      {{"-xv"}, {{"xopt", "v"}}, {}},
      {{"-x=5"}, {{"xopt", "5"}}, {}},
      {{"-x="}, {{"xopt", "="}}, {}},
      {{"-vax=5", "z"},
       {{"verbose", "true"}, {"all", "true"}, {"xopt", "5"}},
       {"z"}},
      {{"-test.v", "a"}, {}, {"a"}},
      {{"-vtest.x"}, {{"verbose", "true"}}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Fixture f;
    ASSERT_FALSE(f.set.Parse(c.args));
    EXPECT_TRUE(f.set.Parsed());
    EXPECT_EQ(f.set.Args(), c.positional);
    EXPECT_EQ(f.set.ArgsLenAtDash(), c.argsLenAtDash);
    // NFlag counts flags, not occurrences: the case with xopt given four times still counts 1.
    EXPECT_EQ(f.set.NFlag(), static_cast<int>(c.values.size()));
    for (const char* name : {"verbose", "all", "xopt", "opt"}) {
      const Flag* flag = f.set.Lookup(name);
      auto it = c.values.find(name);
      EXPECT_EQ(flag->Changed, it != c.values.end()) << name;
      if (it != c.values.end()) {
        EXPECT_EQ(flag->Value->String(), it->second) << name;
      }
    }
    EXPECT_EQ(f.out.str(), "");
  }
}

TEST(ParseTest, Errors) {
  struct Case {
    Args args;
    std::string message;
    // Letters of a cluster take effect one at a time and are not undone, so "-vz" leaves verbose
    // set although the parse fails on z.
    bool verboseChanged = false;  // set before the failing step
  };
  // Shorthand messages show the part of the cluster still unread: "-zv" fails at once and is shown
  // whole, while "-vz" has used up its v and is shown as "-z". For a long flag an inline value is
  // left out, so "--nope=1" reports "--nope".
  const Case kCases[] = {
      {{"---x"}, "bad flag syntax: ---x"},
      {{"--=x"}, "bad flag syntax: --=x"},
      {{"--nope"}, "unknown flag: --nope"},
      {{"--nope=1"}, "unknown flag: --nope"},
      {{"--xopt"}, "flag needs an argument: --xopt"},
      {{"-x"}, "flag needs an argument: 'x' in -x"},
      {{"-vx"}, "flag needs an argument: 'x' in -x", true},
      {{"-zv"}, "unknown shorthand flag: 'z' in -zv"},
      {{"-vz"}, "unknown shorthand flag: 'z' in -z", true},
      {{"--verbose=maybe"},
       "invalid argument \"maybe\" for \"-v, --verbose\" flag: "
       "strconv.ParseBool: "
       "parsing \"maybe\": invalid syntax"},
      // "-v=" is -v with its no-option value, then the shorthand '='.
      {{"-v=", "a"}, "unknown shorthand flag: '=' in -=", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Fixture f;
    Error err = f.set.Parse(c.args);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Message(), c.message);
    EXPECT_EQ(f.set.Changed("verbose"), c.verboseChanged);
    EXPECT_EQ(f.set.NFlag(), c.verboseChanged ? 1 : 0);
    // Errors are only returned in this mode; nothing is printed.
    EXPECT_EQ(f.out.str(), "");
  }
}

TEST(ParseTest, RejectedValueStopsTheParse) {
  Fixture f;
  // Starts as true so that the false stored by the rejected text can be seen.
  f.verbose = true;
  // Parsing works from left to right and stops at the bad value. The "a" is already collected,
  // while "b" and "--all" are never looked at.
  Error err = f.set.Parse({"a", "--verbose=x", "b", "--all"});
  ASSERT_TRUE(err);
  // The boolean value stores false on a rejected text, unmarked.
  EXPECT_FALSE(f.verbose);
  EXPECT_FALSE(f.set.Changed("verbose"));
  EXPECT_FALSE(f.all);
  EXPECT_EQ(f.set.Args(), Args{"a"});
}

TEST(ParseTest, InterspersingOff) {
  Fixture f;
  f.set.SetInterspersed(false);
  // The first positional, "a", ends flag parsing, and what follows is kept as it is, even
  // "--verbose". The "1" does not count as a positional because xopt takes it.
  ASSERT_FALSE(f.set.Parse({"--xopt", "1", "a", "--verbose", "2"}));
  EXPECT_EQ(f.xopt, "1");
  EXPECT_FALSE(f.set.Changed("verbose"));
  EXPECT_EQ(f.set.Args(), (Args{"a", "--verbose", "2"}));
}

TEST(ParseTest, IgnoredUnknownFlags) {
  Fixture f;
  f.set.SetIgoreUnknownFlags(true);
  // An unknown flag does not swallow the argument after it, so "p" stays positional, but an inline
  // "=3" is dropped with its flag. In "-zvq" the unknown letters are passed over one by one and
  // the known v between them still counts.
  ASSERT_FALSE(f.set.Parse({"--nope", "p", "-zvq", "--nope2=3", "-x", "1"}));
  EXPECT_TRUE(f.verbose);
  EXPECT_EQ(f.xopt, "1");
  EXPECT_EQ(f.set.Args(), Args{"p"});
}

TEST(ParseTest, RepeatedAndDeprecatedFlags) {
  Fixture f;
  ASSERT_FALSE(f.set.MarkDeprecated("all", "use --verbose"));
  ASSERT_FALSE(f.set.MarkShorthandDeprecated("xopt", "use --xopt"));
  // A deprecated flag prints its notice on each use, in either form, hence three lines for all.
  // With just the shorthand deprecated, "-x" prints a notice and "--xopt=2" does not.
  ASSERT_FALSE(f.set.Parse(
      {"-x", "1", "-a", "--all", "--all=false", "-v", "--xopt=2", "-vv"}));
  EXPECT_EQ(f.out.str(),
            "Flag shorthand -x has been deprecated, use --xopt\n"
            "Flag --all has been deprecated, use --verbose\n"
            "Flag --all has been deprecated, use --verbose\n"
            "Flag --all has been deprecated, use --verbose\n");
  EXPECT_EQ(f.set.NFlag(), 3);
  // Setting a flag again does not move it: xopt comes first although its last value arrives after
  // verbose. The order also differs from the alphabetical one.
  EXPECT_EQ(f.SetOrder(), (std::vector<std::string>{"xopt", "all", "verbose"}));
  EXPECT_FALSE(f.all);
  EXPECT_EQ(f.xopt, "2");
}

TEST(ParseTest, StateAccumulatesAcrossParses) {
  Fixture f;
  ASSERT_FALSE(f.set.Parse({"a", "--", "-v"}));
  EXPECT_EQ(f.set.ArgsLenAtDash(), 1);
  // Has no "--" of its own, so the position checked below can come only from the first call. A
  // caller that reuses a set must not take it as belonging to the latest arguments.
  ASSERT_FALSE(f.set.Parse({"--xopt", "1", "b", "c"}));
  // Fresh positionals; the earlier "--" position and the set flags stay.
  EXPECT_EQ(f.set.Args(), (Args{"b", "c"}));
  EXPECT_EQ(f.set.ArgsLenAtDash(), 1);
  EXPECT_EQ(f.set.NFlag(), 1);
  ASSERT_FALSE(f.set.Parse({"-v"}));
  EXPECT_TRUE(f.set.Changed("xopt"));
  EXPECT_EQ(f.set.NFlag(), 2);
  // Positionals are replaced even when the new arguments contain none.
  EXPECT_EQ(f.set.Args(), Args{});
}

TEST(ParseTest, HelpWithoutAFlagForHelp) {
  // The request is recognised in long form, as a shorthand, inside a cluster after a known letter,
  // and with an inline value, which is ignored.
  for (const Args& args :
       {Args{"--help"}, Args{"-h"}, Args{"-vh", "x"}, Args{"a", "--help=1"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Fixture f;
    int calls = 0;
    f.set.Usage = [&] { ++calls; };
    Error err = f.set.Parse(args);
    EXPECT_TRUE(err == ErrHelp());
    EXPECT_EQ(err.Message(), "quillet: help requested");
    // The hook runs once and takes the place of the default text, which is why the output stays
    // empty.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f.out.str(), "");
  }
  // Without a hook the default usage goes to the output.
  Fixture f;
  (void)f.set.Parse({"-h"});
  EXPECT_EQ(f.out.str(), "Usage of test:\n" + f.set.FlagUsages());
}

TEST(ParseTest, DefinedFlagsForHelpParseLikeOthers) {
  Fixture f;
  bool* help = f.set.Bool("help", false, "help");
  int calls = 0;
  f.set.Usage = [&] { ++calls; };
  // Once "help" is a defined flag it is an ordinary boolean: no error, and the usage hook does not
  // run. The two spellings are separate, so defining one leaves the other as a request for help.
  ASSERT_FALSE(f.set.Parse({"--help"}));
  EXPECT_TRUE(*help);
  // -h is still unknown as a shorthand.
  EXPECT_TRUE(f.set.Parse({"-h"}) == ErrHelp());

  Fixture g;
  std::string host;
  g.set.StringVarP(&host, "host", "h", "", "host");
  // With h taken as a shorthand, the rest of the cluster is its value and not a request for help.
  ASSERT_FALSE(g.set.Parse({"-hlocal"}));
  EXPECT_EQ(host, "local");
  EXPECT_TRUE(g.set.Parse({"--help"}) == ErrHelp());
  // Only the "-h" on f reached this hook. The set in g has no hook and prints its usage to its own
  // stream.
  EXPECT_EQ(calls, 1);
}

TEST(ParseTest, ParseAllHandsOverOccurrences) {
  Fixture f;
  std::vector<std::pair<std::string, std::string>> seen;
  ASSERT_FALSE(
      f.set.ParseAll({"--verbose", "-x", "1", "p", "--opt", "-ov", "--xopt=2"},
                     [&](Flag& flag, std::string_view value) {
                       // The view is copied into a string, so the list does not depend on how long
                       // the parser's text lives.
                       seen.emplace_back(flag.Name, std::string(value));
                       return Error();
                     }));
  // One entry per occurrence in command-line order, with the no-option value filled in: "-ov"
  // yields "dflt" for opt and then "true" for verbose.
  const std::vector<std::pair<std::string, std::string>> kWant = {
      {"verbose", "true"}, {"xopt", "1"},       {"opt", "dflt"},
      {"opt", "dflt"},     {"verbose", "true"}, {"xopt", "2"}};
  EXPECT_EQ(seen, kWant);
  EXPECT_EQ(f.set.Args(), Args{"p"});
  // The callback takes the place of storing: nothing is marked and the variables keep their
  // defaults, though positionals are still collected.
  EXPECT_EQ(f.set.NFlag(), 0);
  EXPECT_FALSE(f.verbose);
  EXPECT_EQ(f.xopt, "");

  // The callback's own error comes back, the very same value.
  const Error mine("mine");
  Error err = f.set.ParseAll({"-v", "-a"},
                             [&](Flag&, std::string_view) { return mine; });
  EXPECT_TRUE(err == mine);
}

TEST(ParseTest, PanicModePrintsAndThrows) {
  struct Case {
    Args args;
    std::string message;
  };
  const Case kCases[] = {
      {{"--nope"}, "unknown flag: --nope"},
      {{"-x"}, "flag needs an argument: 'x' in -x"},
      {{"-v=2"},
       "invalid argument \"2\" for \"-v, --verbose\" flag: strconv.ParseBool: "
       "parsing "
       "\"2\": invalid syntax"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    Fixture f(HandleByPanic);
    try {
      (void)f.set.Parse(c.args);
      // Reached when Parse returns normally, which would mean that the mode was not honoured.
      ADD_FAILURE() << "no exception";
    } catch (const ProgrammingError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // The message and the usage are written before the exception leaves Parse, so they are there
    // even if the caller lets it pass.
    EXPECT_EQ(f.out.str(),
              c.message + "\nUsage of test:\n" + f.set.FlagUsages());
  }
  // Help goes through the usage hook only, then the mode.
  Fixture f(HandleByPanic);
  f.set.Usage = [&] { f.out << "usage!"; };
  // Unlike other failures, a help request prints no message line, yet it still throws.
  EXPECT_THROW((void)f.set.Parse({"-h"}), ProgrammingError);
  EXPECT_EQ(f.out.str(), "usage!");
}

// In the child, standard output is routed to standard error so the death
// test can see what Parse prints there.
void ParseAndExit(const Args& args, bool parseAll, bool outputToStderr) {
  std::cout.rdbuf(std::cerr.rdbuf());
  // In this mode a failing parse ends the process, so control does not come back here.
  Fixture f(HandleByExit);
  // Without this the set writes to the fixture's string stream, which the parent process cannot
  // see.
  if (outputToStderr) f.set.SetOutput(&std::cerr);
  f.set.Usage = [] { std::cerr << "<usage>\n"; };
  if (parseAll) {
    (void)f.set.ParseAll(args, [](Flag&, std::string_view) { return Error(); });
  } else {
    (void)f.set.Parse(args);
  }
  // Reached after a successful parse; exit code 0 tells that apart from the 2 of a failure.
  std::exit(0);
}

// EXPECT_EXIT runs its statement in a child process and matches the child's standard error against
// the pattern. The ^ and $ anchors make a missing or repeated line fail.
TEST(ParseDeathTest, ExitModePrintsAndExitsWithTwo) {
  EXPECT_EXIT(ParseAndExit({"-h"}, false, false), ::testing::ExitedWithCode(2),
              "^<usage>\nquillet: help requested\n$");
  // The failure path prints once with the usage, then once more on exit.
  EXPECT_EXIT(ParseAndExit({"--nope"}, false, true),
              ::testing::ExitedWithCode(2),
              "^unknown flag: --nope\n<usage>\nunknown flag: --nope\n$");
  // ParseAll exits without the second print.
  EXPECT_EXIT(ParseAndExit({"--nope"}, true, true),
              ::testing::ExitedWithCode(2),
              "^unknown flag: --nope\n<usage>\n$");
  // A successful parse prints nothing and leaves the exit to the helper.
  EXPECT_EXIT(ParseAndExit({"-v", "a"}, false, false),
              ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace tavrik::flags
