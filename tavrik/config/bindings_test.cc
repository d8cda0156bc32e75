/*
 * Checks how a Pellan resolves a key from environment variables and command-line flags, and how
 * these sources rank against config-file values and defaults. The tests bind a source, then change
 * the environment, the flag set or the file layer and read the key again, so a binding that copied
 * its value when made would fail. GoSyntax comparisons pin the type of a value as well as its
 * content: 7 is a number, "7" in quotes is text. The last test goes through the free functions,
 * which share one configuration between calls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tavrik/config/flags.h"
#include "tavrik/config/internal/flag_values.h"
#include "tavrik/config/internal/registry.h"
#include "tavrik/config/pellan.h"
#include "tavrik/config/test_util.h"
#include "tavrik/convert/format.h"
#include "tavrik/flags/flag_set.h"

namespace tavrik::config {
namespace {

using convert::AnyValue;
using convert::GoSyntax;
using convert::StringMap;
using testing::EnvGuard;
using ::testing::UnorderedElementsAre;

// With a key alone, BindEnv derives the variable name: the key is upper-cased and, if a prefix is
// set, put behind the prefix and an underscore. With a name given, that name is read as it stands.
TEST(BindEnvTest, VariableNames) {
  EnvGuard env;
  env.Set("PORT", "8080");
  env.Set("APP_DB.HOST", "db.example");
  env.Set("my_port", "9090");
  env.Set("MY_PORT", "wrong");

  Pellan p;
  // An Error converts to true when it holds a failure, so ASSERT_FALSE means that the call
  // succeeded.
  ASSERT_FALSE(p.BindEnv("Port"));
  EXPECT_EQ(p.GetString("port"), "8080");

  p.SetEnvPrefix("app");
  p.SetEnvPrefix("");  // ignored: the prefix stays
  // Prefix "app" and key "db.host" give APP_DB.HOST. The dot stays because no key replacer is set.
  ASSERT_FALSE(p.BindEnv("db.host"));
  EXPECT_EQ(p.GetString("DB.HOST"), "db.example");
  EXPECT_EQ(p.GetString("port"), "8080");  // bound before the prefix

  // The explicit name gets neither the prefix nor upper-casing: my_port holds 9090, while MY_PORT
  // would give "wrong".
  ASSERT_FALSE(p.BindEnv("other", "my_port", "ignored"));
  EXPECT_EQ(p.GetString("other"), "9090");

  // The list form and the argument form must report the same error when there is not even a key.
  Error err = p.BindEnv(std::vector<std::string>{});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), "BindEnv missing key to bind to");
  EXPECT_EQ(p.BindEnv().Message(), "BindEnv missing key to bind to");
}

TEST(BindEnvTest, EmptyVariableIsUnsetAndLookupGoesOn) {
  EnvGuard env;
  env.Set("TAVRIK_TEST_EMPTY", "");
  Pellan p;
  ASSERT_FALSE(p.BindEnv("key", "TAVRIK_TEST_EMPTY"));
  // The file value is what the lookup reaches once the empty variable has been passed over.
  internal::ReplaceConfig(p, StringMap{{"key", "from file"}});
  EXPECT_EQ(p.GetString("key"), "from file");
  // The binding is not renewed. A variable that now has content is picked up by the next read and
  // ranks above the file.
  env.Set("TAVRIK_TEST_EMPTY", "from env");
  EXPECT_EQ(p.GetString("key"), "from env");
}

TEST(AutomaticEnvTest, PrefixAndReplacerShapeTheName) {
  EnvGuard env;
  env.Set("PORT", "plain");
  env.Set("APP_PORT", "prefixed");
  env.Set("DB_HOST", "replaced");
  env.Set("DB.HOST", "not replaced");

  Pellan p;
  EXPECT_EQ(p.GetString("port"), "");  // off until AutomaticEnv
  p.AutomaticEnv();
  EXPECT_EQ(p.GetString("port"), "plain");
  // Without a replacer the key is merely upper-cased, so db.host reads DB.HOST and not DB_HOST.
  EXPECT_EQ(p.GetString("db.host"), "not replaced");
  p.SetEnvKeyReplacer(Replacer({{".", "_"}}));
  EXPECT_EQ(p.GetString("db.host"), "replaced");
  // Passing nullopt removes the replacer again, and the name goes back to DB.HOST.
  p.SetEnvKeyReplacer(std::nullopt);
  EXPECT_EQ(p.GetString("db.host"), "not replaced");

  p.SetEnvPrefix("app");
  EXPECT_EQ(p.GetString("port"), "prefixed");
  env.Unset("APP_PORT");
  EXPECT_EQ(p.GetString("port"), "");  // PORT is not consulted
}

// The replacer is set after the binding, so the test passes only if names are rewritten later than
// in BindEnv itself: the bound A.B must end up reading A_B.
TEST(AutomaticEnvTest, ReplacerAppliesToBoundNamesToo) {
  EnvGuard env;
  env.Set("A_B", "value");
  Pellan p;
  ASSERT_FALSE(p.BindEnv("key", "A.B"));
  p.SetEnvKeyReplacer(Replacer({{".", "_"}}));
  EXPECT_EQ(p.GetString("key"), "value");
}

// Each step alters the environment in a different way, so a lookup that held on to an earlier
// answer would fail at one of them: a new variable, a new value, a removal, an edit without any
// call, and a read from another thread.
TEST(AutomaticEnvTest, SeesEveryChangeOfTheEnvironment) {
  EnvGuard env;
  env.Unset("TVK_LIVE");
  Pellan p;
  p.AutomaticEnv();
  EXPECT_EQ(p.GetString("tvk_live"), "");
  env.Set("TVK_LIVE", "one");  // a new variable
  EXPECT_EQ(p.GetString("tvk_live"), "one");
  env.Set("TVK_LIVE", "two");  // a new value
  EXPECT_EQ(p.GetString("tvk_live"), "two");
  env.Unset("TVK_LIVE");
  EXPECT_EQ(p.GetString("tvk_live"), "");

  // An entry handed over with putenv and then edited in place.
  static char entry[] = "TVK_LIVE=abc";
  // putenv puts the array itself into the environment instead of a copy. It therefore has to be
  // static, so that the storage outlives this scope.
  ASSERT_EQ(putenv(entry), 0);
  EXPECT_EQ(p.GetString("tvk_live"), "abc");
  // "TVK_LIVE=" takes indexes 0 to 8, so index 9 is the first character of the value and abc
  // becomes xbc. No environment function is called, so the change shows up in the bytes alone.
  entry[9] = 'x';
  EXPECT_EQ(p.GetString("tvk_live"), "xbc");
  env.Unset("TVK_LIVE");

  // Another thread reads the environment as well.
  env.Set("TVK_LIVE", "thread");
  std::string seen;
  std::thread reader([&] { seen = p.GetString("tvk_live"); });
  // The join orders the thread's write to seen before the comparison below.
  reader.join();
  EXPECT_EQ(seen, "thread");
}

// A set variable for a parent path hides everything below it. With TVS.B set and TVS.B.C unset,
// tvs.b.c has no value at all, not even its default, because tvs.b is now a plain text with no
// children.
TEST(AutomaticEnvTest, ParentVariablesShadowUnderEveryNaming) {
  struct Case {
    std::string prefix;
    bool replacer;  // "." to "_"
    std::string key;
    std::string parent;   // a parent path of the key
    std::string key_var;  // the names the two are read under
    std::string parent_var;
  };
  const Case kCases[] = {
      {"", false, "tvs.b.c", "tvs.b", "TVS.B.C", "TVS.B"},
      {"", false, "tvs.b.c", "tvs", "TVS.B.C", "TVS"},
      {"my.app", false, "tvs.b", "tvs", "MY.APP_TVS.B", "MY.APP_TVS"},
      {"", true, "tvs.b.c", "tvs.b", "TVS_B_C", "TVS_B"},
      {"app", true, "tvs.b", "tvs", "APP_TVS_B", "APP_TVS"},
      // Upper-casing changes the length: dotless i becomes "I".
      {"", false, "tv\xc4\xb1.b", "tv\xc4\xb1", "TVI.B", "TVI"},
      {"", false, "tv\xc3\xa4.b.c", "tv\xc3\xa4.b", "TV\xc3\x84.B.C",
       "TV\xc3\x84.B"},
      // Only a-z change, also in whole words of eight bytes: the
      // neighbours of both ranges stay.
      {"", false, "tvu`{@[_09az~.b", "tvu`{@[_09az~", "TVU`{@[_09AZ~.B",
       "TVU`{@[_09AZ~"},
      // Names too long to be built on the stack.
      {"", false, "tvl" + std::string(300, 'x') + ".b",
       "tvl" + std::string(300, 'x'), "TVL" + std::string(300, 'X') + ".B",
       "TVL" + std::string(300, 'X')},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key_var);
    EnvGuard env;
    // The parent variable has to be absent at first. If the process had inherited one, the default
    // expected further down would be hidden too early.
    env.Unset(c.parent_var);
    env.Set(c.key_var, "own");
    Pellan p;
    p.AutomaticEnv();
    if (!c.prefix.empty()) p.SetEnvPrefix(c.prefix);
    if (c.replacer) p.SetEnvKeyReplacer(Replacer({{".", "_"}}));
    p.SetDefault(c.key, "default");
    // The key's own variable beats the default. The next steps take that variable away and then
    // add the parent's, so each source is seen on its own.
    EXPECT_EQ(p.GetString(c.key), "own");
    env.Unset(c.key_var);
    EXPECT_EQ(p.GetString(c.key), "default");
    env.Set(c.parent_var, "parent");
    // Get is used here because GetString would give an empty text both for a missing value and for
    // an empty one.
    EXPECT_TRUE(p.Get(c.key).is_nothing());
    EXPECT_EQ(p.GetString(c.parent), "parent");
  }
}

// A FlagValue whose state the test controls.
class FakeFlag final : public FlagValue {
 public:
  FakeFlag(std::string name, std::string type, std::string value, bool changed)
      : name_(std::move(name)),
        type_(std::move(type)),
        value_(std::move(value)),
        changed_(changed) {}
  bool HasChanged() const override { return changed_; }
  std::string Name() const override { return name_; }
  std::string ValueString() const override { return value_; }
  // The type name decides how Get converts the text from ValueString, so tests can pair any type
  // with any text, even one that does not parse.
  std::string ValueType() const override { return type_; }

 private:
  std::string name_, type_, value_;
  // Fixed at construction, so a test can choose whether the flag counts as given by the user.
  bool changed_;
};

TEST(BindFlagValueTest, ValueByTypeName) {
  struct Case {
    std::string type;
    std::string text;
    std::string want;  // %#v of Get
  };
  // Signed integer types, bool and stringSlice are converted; the other types listed stay text, so
  // uint 7 comes back as "7". Text that does not parse gives the zero value of its type instead of
  // an error: "nope" gives 0 and an unclosed quote gives an empty list. The list form drops the
  // outer brackets and honours quotes, so ["a,b",c] has two elements.
  const Case kCases[] = {
      {"int", "42", "42"},
      {"int8", "0x10", "16"},
      {"int64", "nope", "0"},
      {"bool", "true", "true"},
      {"bool", "maybe", "false"},
      {"stringSlice", "[a,b]", "[]string{\"a\", \"b\"}"},
      {"stringSlice", "[\"a,b\",c]", "[]string{\"a,b\", \"c\"}"},
      {"stringSlice", "[]", "[]string{}"},
      {"stringSlice", "a,b", "[]string{\"a\", \"b\"}"},
      {"stringSlice", "[\"open]", "[]string{}"},
      {"uint", "7", "\"7\""},
      {"string", "", "\"\""},
      {"duration", "1s", "\"1s\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type + " " + c.text);
    // With no other source for the key, an unchanged flag still supplies its value, so both states
    // must give the same result.
    for (bool changed : {true, false}) {
      Pellan p;
      ASSERT_FALSE(p.BindFlagValue(
          "Key", std::make_shared<FakeFlag>("key", c.type, c.text, changed)));
      EXPECT_EQ(GoSyntax(p.Get("key")), c.want);
      // Bound as "Key", read as "key" and tested as "KEY": the case of a key does not matter.
      EXPECT_TRUE(p.IsSet("KEY"));
    }
  }
}

TEST(BindFlagValueTest, MissingFlagIsAnError) {
  Pellan p;
  Error err = p.BindFlagValue("my key", nullptr);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), "flag for \"my key\" is nil");
  flags::FlagSet set("test", flags::HandleByReturn);
  // Looking up an undefined flag gives a result that BindQuillet must reject. The message shows
  // the key in escaped form, with the tab written as \t.
  err = p.BindQuillet("tab\tkey", set.Lookup("absent"));
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), "flag for \"tab\\tkey\" is nil");
  // A refused binding must leave no trace of the key.
  EXPECT_FALSE(p.IsSet("my key"));
}

// Ranking from the top: a flag changed by parsing, the config file, a default from SetDefault, and
// last the value of an unchanged flag.
TEST(BindQuilletTest, AdaptersReadTheFlagLive) {
  flags::FlagSet set("test", flags::HandleByReturn);
  set.String("name", "", "");
  set.Bool("debug", true, "");
  set.String("port", "80", "");
  Pellan p;
  ASSERT_FALSE(p.BindQuillet("name", set.Lookup("name")));
  ASSERT_FALSE(p.BindQuillet("debug", set.Lookup("debug")));
  ASSERT_FALSE(p.BindQuillet("port", set.Lookup("port")));
  // The file says false and the flag's default says true, so reading debug reveals which of the
  // two won.
  internal::ReplaceConfig(p, StringMap{{"debug", false}});

  // Unchanged flags: an empty default still counts as set; the file beats a
  // flag's default.
  EXPECT_TRUE(p.IsSet("name"));
  EXPECT_EQ(p.GetString("name"), "");
  EXPECT_FALSE(p.GetBool("debug"));
  EXPECT_EQ(p.GetString("port"), "80");
  // The flag's own default of 80 gives way to an explicit default, since the flag has not been
  // changed yet.
  p.SetDefault("port", "8080");
  EXPECT_EQ(p.GetString("port"), "8080");

  // Bound before parsing, read after it.
  ASSERT_FALSE(set.Parse({"--name=x", "--debug=true", "--port", "9"}));
  EXPECT_EQ(p.GetString("name"), "x");
  EXPECT_TRUE(p.GetBool("debug"));
  EXPECT_EQ(p.GetString("port"), "9");
}

TEST(BindQuilletTest, EnumFlagIsReadAsAString) {
  flags::FlagSet set("test", flags::HandleByReturn);
  set.Enum("format", "text", {"json", "yaml", "text"}, "output format");
  Pellan p;
  ASSERT_FALSE(p.BindQuillet("format", set.Lookup("format")));
  // Checks the kind as well, because GetString alone would also pass for a value that it converts
  // to text.
  EXPECT_EQ(p.Get("format").kind(), convert::Kind::kString);
  EXPECT_EQ(p.GetString("format"), "text");
  ASSERT_FALSE(set.Parse({"--format", "yaml"}));
  EXPECT_EQ(p.GetString("format"), "yaml");
}

// Climbs the ranking one source at a time: 3 from the unchanged flag, 8 from the default, 9 from
// the file and 10 from the parsed flag.
TEST(BindQuilletTest, IntFlagFallsBackThroughFileAndDefault) {
  // An int-typed value type, as the flag library's numeric values report.
  class IntValue final : public flags::Value {
   public:
    // Takes any text unchecked. Turning it into an integer is left to the configuration, which
    // goes by the "int" that Type reports.
    Error Set(std::string_view text) override {
      text_ = std::string(text);
      return Error();
    }
    std::string String() const override { return text_; }
    std::string Type() const override { return "int"; }

   private:
    std::string text_ = "3";
  };
  flags::FlagSet set("test", flags::HandleByReturn);
  set.Var(std::make_shared<IntValue>(), "port", "");
  Pellan p;
  ASSERT_FALSE(p.BindQuillet("port", set.Lookup("port")));
  // The missing quotes show that an integer came back; a text would print as "3" in quotes.
  EXPECT_EQ(GoSyntax(p.Get("port")), "3");
  p.SetDefault("port", 8);
  EXPECT_EQ(GoSyntax(p.Get("port")), "8");
  internal::ReplaceConfig(p, StringMap{{"port", 9}});
  EXPECT_EQ(GoSyntax(p.Get("port")), "9");
  EXPECT_TRUE(p.IsSet("port"));
  ASSERT_FALSE(set.Parse({"--port=10"}));
  EXPECT_EQ(GoSyntax(p.Get("port")), "10");
}

// Signed integers, bool and stringSlice come back as typed values, and the other flag types here
// as the text the flag prints, so the slices of integers and booleans give texts such as "[1,2]".
TEST(BindQuilletTest, EveryFlagTypeConvertsByItsTypeName) {
  using namespace std::chrono_literals;
  flags::FlagSet set("test", flags::HandleByReturn);
  set.Int("int", 1, "");
  set.Int8("int8", -3, "");
  set.Int16("int16", 0, "");
  set.Int32("int32", 0, "");
  set.Int64("int64", 0, "");
  set.Uint("uint", 7, "");
  set.Uint8("uint8", 0, "");
  set.Float64("float64", 1.5, "");
  set.Float32("float32", 0, "");
  set.CountP("verbose", "v", "");
  set.Duration("timeout", 90s, "");
  set.Bool("bool", false, "");
  // The blank in front of b must survive the trip through the flag's text form, so elements may
  // not be trimmed.
  set.StringSlice("tags", {"a", " b"}, "");
  set.StringSlice("empty", {}, "");
  // One element containing a comma. The flag prints it in quotes, and the whole printed text is
  // expected back because this type is not split into a list.
  set.StringArray("names", {"x,y"}, "");
  set.IntSlice("ints", {1, 2}, "");
  set.BoolSlice("bools", {true}, "");
  set.IP("ip", flags::IPv4(10, 0, 0, 1), "");
  set.IPNet("net", {}, "");
  Pellan p;
  ASSERT_FALSE(p.BindQuillets(&set));

  struct Case {
    const char* key;
    std::string want;  // %#v of Get
  };
  // Defaults, before any parse.
  const Case kDefaults[] = {
      {"int", "1"},
      {"int8", "-3"},
      {"int64", "0"},
      {"uint", "\"7\""},
      {"float64", "\"1.5\""},
      {"verbose", "\"0\""},
      {"timeout", "\"1m30s\""},
      {"bool", "false"},
      {"tags", "[]string{\"a\", \" b\"}"},
      {"empty", "[]string{}"},
      {"names", "\"[\\\"x,y\\\"]\""},
      {"ints", "\"[1,2]\""},
      {"bools", "\"[true]\""},
      {"ip", "\"10.0.0.1\""},
      {"net", "\"<nil>\""},
  };
  for (const Case& c : kDefaults) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(GoSyntax(p.Get(c.key)), c.want);
  }

  ASSERT_FALSE(
      set.Parse({"--int=0x10", "--int8=-0x80", "--int16=010", "--int32",
                 "2147483647", "--int64=-9", "--uint8=0xff", "--float32=0.1",
                 "-vvv", "--timeout=1500ms", "--bool", "--tags", "\"p,q\",r",
                 "--tags", "s", "--names=n", "--ints=3", "--net=10.1.2.3/8"}));
  const Case kParsed[] = {
      {"int", "16"},
      {"int8", "-128"},
      {"int16", "8"},
      {"int32", "2147483647"},
      {"int64", "-9"},
      {"uint8", "\"255\""},
      {"float32", "\"0.1\""},
      {"verbose", "\"3\""},
      {"timeout", "\"1.5s\""},
      {"bool", "true"},
      {"tags", "[]string{\"p,q\", \"r\", \"s\"}"},
      {"names", "\"[n]\""},
      {"ints", "\"[3]\""},
      {"net", "\"10.0.0.0/8\""},
  };
  for (const Case& c : kParsed) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(GoSyntax(p.Get(c.key)), c.want);
  }
  // The typed getters convert further from there.
  EXPECT_EQ(p.GetInt("int8"), -128);
  EXPECT_EQ(p.GetInt("uint8"), 255);
  // Equality with the double 0.1 holds because the text "0.1" is parsed; widening a float32 0.1
  // would give a slightly different number.
  EXPECT_EQ(p.GetFloat64("float32"), 0.1);
  // The text "1.5s" becomes 1.5 times 10^9 nanoseconds.
  EXPECT_EQ(p.GetDuration("timeout"), convert::Duration{1500000000});
  const convert::StringList tags = p.GetStringSlice("tags");
  EXPECT_EQ(std::vector<std::string>(tags.begin(), tags.end()),
            (std::vector<std::string>{"p,q", "r", "s"}));
}

TEST(BindQuilletTest, ValuesOfTheFlagLibrarysTypes) {
  struct Case {
    std::vector<std::string> args;
    std::string key;
    std::string want;  // %#v of Get
  };
  const Case kCases[] = {
      {{}, "tags", "[]string{}"},
      {{"--tags=a,b"}, "tags", "[]string{\"a\", \"b\"}"},
      {{"--tags", "\"a,b\",c"}, "tags", "[]string{\"a,b\", \"c\"}"},
      {{"--tags=x", "--tags=y"}, "tags", "[]string{\"x\", \"y\"}"},
      {{}, "port", "8080"},
      {{"--port=0x10"}, "port", "16"},
      {{}, "debug", "false"},
      {{"--debug"}, "debug", "true"},
      {{"--wait=1m"}, "wait", "\"1m0s\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key + " " + ::testing::PrintToString(c.args));
    // A new set for each case, since parsing leaves flags changed and list flags filled.
    flags::FlagSet set("test", flags::HandleByReturn);
    set.StringSlice("tags", {}, "");
    set.Int("port", 8080, "");
    set.Bool("debug", false, "");
    set.Duration("wait", std::chrono::nanoseconds{0}, "");
    Pellan p;
    // Binding comes before parsing, so the expected values can be found only by reading through to
    // the flags.
    ASSERT_FALSE(p.BindQuillets(&set));
    ASSERT_FALSE(set.Parse(c.args));
    EXPECT_EQ(GoSyntax(p.Get(c.key)), c.want);
  }
}

// The set is destroyed at the end of the inner block. The binding has to keep the flag alive by
// itself, or the read below would touch a dead object.
TEST(BindQuilletTest, FlagOutlivesItsSetThroughTheBinding) {
  Pellan p;
  {
    flags::FlagSet set("test", flags::HandleByReturn);
    set.String("kept", "still here", "");
    ASSERT_FALSE(p.BindQuillet("kept", set.Lookup("kept")));
  }
  EXPECT_EQ(p.GetString("kept"), "still here");
}

TEST(BindQuilletsTest, BindsEveryFlagUnderItsLowerCaseName) {
  flags::FlagSet set("test", flags::HandleByReturn);
  set.Bool("Verbose", false, "");
  set.String("log-level", "info", "");
  Pellan p;
  EXPECT_FALSE(p.BindQuillets(&set));
  // A null set counts as having no flags: no error, and no keys beyond the two expected below.
  EXPECT_FALSE(p.BindQuillets(nullptr));
  EXPECT_THAT(p.AllKeys(), UnorderedElementsAre("verbose", "log-level"));
  EXPECT_EQ(p.GetString("log-level"), "info");
  // The configuration key is lower-case, but the command line still needs the flag's own spelling.
  ASSERT_FALSE(set.Parse({"--Verbose"}));
  EXPECT_TRUE(p.GetBool("verbose"));
}

// Defined as b, then a, but visited as a, then b: the set goes by name, and the adapter must keep
// that order.
TEST(BindQuilletsTest, FlagValueSetVisitsInTheSetsOrder) {
  flags::FlagSet set("test", flags::HandleByReturn);
  set.String("b", "", "");
  set.String("a", "", "");
  internal::quilletValueSet adapter(set);
  std::vector<std::string> names;
  adapter.VisitAll([&](std::shared_ptr<FlagValue> flag) {
    names.push_back(flag->Name() + ":" + flag->ValueType());
  });
  EXPECT_EQ(names, (std::vector<std::string>{"a:string", "b:string"}));
}

TEST(GlobalBindingsTest, GeneratorStyleUse) {
  EnvGuard env;
  env.Set("TAVRIK_GLOBAL_AUTHOR", "From Env");
  flags::FlagSet set("test", flags::HandleByReturn);
  set.String("tavrik_global_pellan", "false", "");
  // The key and the flag it reads may have different names, and the key is found again in other
  // letter cases below.
  ASSERT_FALSE(BindQuillet("tavrik_global_usePellan",
                           set.Lookup("tavrik_global_pellan")));
  AutomaticEnv();
  SetDefault("tavrik_global_author", "default author");
  EXPECT_EQ(GetString("tavrik_global_author"), "From Env");
  // The flag is a string one, so GetBool has to turn its text "false" into a boolean.
  EXPECT_FALSE(GetBool("tavrik_global_usepellan"));
  ASSERT_FALSE(set.Parse({"--tavrik_global_pellan=true"}));
  EXPECT_TRUE(GetBool("tavrik_global_usePellan"));
  EXPECT_TRUE(IsSet("tavrik_global_usepellan"));
}

}  // namespace
}  // namespace tavrik::config
