// The strict getters: a value that converts, a key that no source sets, and
// a value that does not convert, with where it came from.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "tavrik/config/internal/registry.h"
#include "tavrik/config/lookup_errors.h"
#include "tavrik/config/pellan.h"
#include "tavrik/config/test_util.h"
#include "tavrik/convert/format.h"
#include "tavrik/flags/flag_set.h"
#include "tavrik/fs/test_dir.h"

namespace tavrik::config {
namespace {

using convert::AnyValue;
using convert::StringMap;
using convert::ValueList;
using testing::EnvGuard;

// The error of a strict getter: its message, or "" for none.
template <typename T>
std::string ErrorText(const Result<T>& r) {
  return r.error ? r.error.Message() : "";
}

TEST(StrictGetTest, ValuesThatConvertAreTheLenientOnes) {
  Pellan p;
  internal::ReplaceConfig(p, StringMap{{"int", "0x10"},
                                       {"bool", "true"},
                                       {"float", "1.5"},
                                       {"wait", "1m30s"},
                                       {"words", "a b"},
                                       {"size", " 5 mb "},
                                       {"map", StringMap{{"k", 1}}},
                                       {"when", "2017-11-20"}});
  // The 0x prefix is honoured, so the text "0x10" reads as 16.
  EXPECT_EQ(p.GetIntE("int").value, 16);
  // Keys ignore case here as well: "INT" finds "int".
  EXPECT_EQ(p.GetInt64E("INT").value, 16);
  EXPECT_TRUE(p.GetBoolE("bool").value);
  EXPECT_EQ(p.GetFloat64E("float").value, 1.5);
  // 1m30s is 90 seconds, held as 90 * 10^9 nanoseconds.
  EXPECT_EQ(p.GetDurationE("wait").value.nanos, 90'000'000'000);
  // A plain text becomes a list by splitting at the space.
  EXPECT_EQ(p.GetStringSliceE("words").value.storage(),
            (std::vector<std::string>{"a", "b"}));
  // Outer spaces and the one before the unit are ignored, and mb counts in steps of 1024: 5 * 1024
  // * 1024 = 5242880.
  EXPECT_EQ(p.GetSizeInBytesE("size").value, 5242880u);
  EXPECT_EQ(p.GetStringE("int").value, "0x10");
  EXPECT_TRUE(p.GetStringMapE("map").value.Contains("k"));
  // The map holds the integer 1. This getter turns it into the text "1", and the next one wraps
  // that text in a list of one.
  EXPECT_EQ(convert::GoSyntax(p.GetStringMapStringE("map").value),
            "map[string]string{\"k\":\"1\"}");
  EXPECT_EQ(convert::GoSyntax(p.GetStringMapStringSliceE("map").value),
            "map[string][]string{\"k\":[]string{\"1\"}}");
  // A date without a time or zone is taken as midnight UTC: 17490 days after the epoch, times
  // 86400 seconds.
  EXPECT_EQ(p.GetTimeE("when").value.unix_seconds(), 1511136000);
  for (const char* key : {"int", "bool", "float", "wait", "words", "size"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(p.GetStringE(key).error);
  }
}

TEST(StrictGetTest, EveryGetterNamesItsTypeWhenAValueDoesNotConvert) {
  Pellan p;
  internal::ReplaceConfig(p, StringMap{{"text", "ten"},
                                       {"list", ValueList{AnyValue(1), 2}},
                                       {"map", StringMap{{"a", 1}}}});
  // The getters return different result types; reducing each to its error lets them share one
  // table.
  struct Case {
    std::function<Error()> get;
    std::string want;
  };
  // Builds the message expected for the key "text", so text("int") ends in "(string) to int".
  auto text = [](std::string type) {
    return "config key \"text\": cannot convert \"ten\" (string) to " + type;
  };
  // Most getters fail on "ten", but two need other input: it is already a valid string, and it
  // would split into a list of one word. They are given a list and a map instead. The type in the
  // message is a description such as "list of strings", not a C++ type name.
  const Case kCases[] = {
      {[&] { return p.GetStringE("list").error; },
       "config key \"list\": cannot convert \"[1 2]\" (list) to string"},
      {[&] { return p.GetBoolE("text").error; }, text("bool")},
      {[&] { return p.GetIntE("text").error; }, text("int")},
      {[&] { return p.GetInt64E("text").error; }, text("int64")},
      {[&] { return p.GetFloat64E("text").error; }, text("float64")},
      {[&] { return p.GetTimeE("text").error; }, text("time")},
      {[&] { return p.GetDurationE("text").error; }, text("duration")},
      {[&] { return p.GetStringSliceE("map").error; },
       "config key \"map\": cannot convert \"map[a:1]\" (map) to list of "
       "strings"},
      {[&] { return p.GetStringMapE("text").error; }, text("map")},
      {[&] { return p.GetStringMapStringE("text").error; },
       text("map of strings")},
      {[&] { return p.GetStringMapStringSliceE("text").error; },
       text("map of string lists")},
      {[&] { return p.GetSizeInBytesE("text").error; }, text("size")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.want);
    Error err = c.get();
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Message(), c.want);
    const ConversionError* kind = err.As<ConversionError>();
    ASSERT_NE(kind, nullptr);
    // ReplaceConfig fills the configuration map without reading a file, yet that source is still
    // called "file".
    EXPECT_EQ(kind->SourceKind(), "file");
    // The underlying conversion error stays reachable behind the message.
    EXPECT_TRUE(kind->Cause());
  }
  // The lenient getters stay lenient.
  EXPECT_EQ(p.GetInt("text"), 0);
  EXPECT_EQ(p.GetSizeInBytes("text"), 0u);
}

TEST(StrictGetTest, SizesThatTheLenientGetterTurnsIntoZero) {
  Pellan p;
  // Four ways to fail: a bare b as the unit, a negative size, no number at all, and a number that
  // exceeds 64 bits even before it is multiplied.
  for (const char* size : {"5b", "-3MB", "lots", "99999999999999999999kb"}) {
    SCOPED_TRACE(size);
    p.Set("size", size);
    EXPECT_EQ(p.GetSizeInBytes("size"), 0u);
    auto [value, err] = p.GetSizeInBytesE("size");
    EXPECT_EQ(value, 0u);
    ASSERT_TRUE(err);
    // Only the ending is compared, because the quoted value differs from case to case.
    EXPECT_THAT(err.Message(), ::testing::EndsWith(") to size"));
  }
  // Multiplied by 1024 this is exactly 2^64, one more than an unsigned 64-bit integer can hold.
  p.Set("size", "18014398509481984kb");  // 2^54 KiB: beyond 64 bits
  EXPECT_TRUE(p.GetSizeInBytesE("size").error);
  // (2^53 - 1) * 1024 is 9223372036854774784, which fits and must come back exact.
  p.Set("size", "9007199254740991kb");  // just below
  EXPECT_EQ(p.GetSizeInBytesE("size").value, 9007199254740991u * 1024);
  // A hexadecimal number may carry a unit: 16 * 1024 = 16384.
  p.Set("size", "0x10kb");
  EXPECT_EQ(p.GetSizeInBytesE("size").value, 16384u);
}

TEST(StrictGetTest, KeyNotSetNamesTheKeyAsAsked) {
  Pellan p;
  p.SetDefault("present", "x");
  auto [value, err] = p.GetIntE("Limit");
  EXPECT_EQ(value, 0);
  ASSERT_TRUE(err);
  // The key is quoted with the capital L it was asked with, not in a folded form.
  EXPECT_EQ(err.Message(), "config key \"Limit\" is not set");
  ASSERT_NE(err.As<KeyNotSetError>(), nullptr);
  EXPECT_EQ(err.As<KeyNotSetError>()->Key(), "Limit");
  // As gives null for another kind of error, which is how a caller tells a missing key from a bad
  // value.
  EXPECT_EQ(err.As<ConversionError>(), nullptr);
  // Hidden keys are not set either: a plain parent hides them.
  p.Set("present.below", 1);
  // Replaces the map that the line above created at "present" with a plain value, so no path leads
  // to "present.below" any more.
  p.Set("present", 2);
  EXPECT_TRUE(p.GetIntE("present.below").error.As<KeyNotSetError>());
}

// Supplies WriteFile and Path, needed because the source name of a file value is its full path.
class StrictSourceTest : public fs::TempDirTest {};

TEST_F(StrictSourceTest, ConversionErrorsTellWhereTheValueCameFrom) {
  struct Case {
    std::string source;  // SourceKind
    // Stores "ten" for "limit" through one source. Each case gets the registry, the environment
    // guard and the flag set, and uses what it needs.
    std::function<void(Pellan&, EnvGuard&, flags::FlagSet&)> put;
    std::string name;  // SourceName; "@file" for the file's path
  };
  const Case kCases[] = {
      {"override",
       [](Pellan& p, EnvGuard&, flags::FlagSet&) { p.Set("limit", "ten"); },
       ""},
      {"flag",
       [](Pellan& p, EnvGuard&, flags::FlagSet& set) {
         // The flag and the key have different names on purpose: the error must name the flag,
         // "max", not "limit".
         ASSERT_FALSE(p.BindQuillet("limit", set.Lookup("max")));
         // Parsing marks the flag as changed. The next case leaves this out and so reads the same
         // text from the flag's default.
         ASSERT_FALSE(set.Parse({"--max=ten"}));
       },
       "max"},
      {"flag",  // not changed: its default
       [](Pellan& p, EnvGuard&, flags::FlagSet& set) {
         ASSERT_FALSE(p.BindQuillet("limit", set.Lookup("max")));
       },
       "max"},
      {"environment",
       [](Pellan& p, EnvGuard& env, flags::FlagSet&) {
         // The prefix and the key are joined in upper case with an underscore: "notes" and "limit"
         // give NOTES_LIMIT.
         env.Set("NOTES_LIMIT", "ten");
         p.SetEnvPrefix("notes");
         p.AutomaticEnv();
       },
       "NOTES_LIMIT"},
      {"environment",
       [](Pellan& p, EnvGuard& env, flags::FlagSet&) {
         // Bound by an explicit name, which is then the one reported.
         env.Set("TVS_MY_LIMIT", "ten");
         ASSERT_FALSE(p.BindEnv("limit", "TVS_MY_LIMIT"));
       },
       "TVS_MY_LIMIT"},
      {"file",
       [this](Pellan& p, EnvGuard&, flags::FlagSet&) {
         WriteFile("notes.yaml", "limit: ten\n");
         p.SetConfigFile(Path("notes.yaml"));
         ASSERT_FALSE(p.ReadInConfig());
       },
       "@file"},
      {"file",  // read from a stream: no file to name
       [](Pellan& p, EnvGuard&, flags::FlagSet&) {
         // A stream has no file extension to tell its format, so the type is set by hand.
         p.SetConfigType("json");
         std::istringstream in(R"({"limit": "ten"})");
         ASSERT_FALSE(p.ReadConfig(in));
       },
       ""},
      {"store",
       [](Pellan& p, EnvGuard&, flags::FlagSet&) {
         internal::UpdateKVStore(p,
                                 [](StringMap& kv) { kv.Set("limit", "ten"); });
       },
       ""},
      {"default",
       [](Pellan& p, EnvGuard&, flags::FlagSet&) {
         p.SetDefault("limit", "ten");
       },
       ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source + " " + c.name);
    // Declaration order matters: the guard and the flag set come before the registry, so they
    // outlive it. The registry is bound to a flag in that set.
    EnvGuard env;
    // Keeps a LIMIT variable of the surrounding environment out of the test; the guard puts it
    // back afterwards.
    env.Unset("LIMIT");
    flags::FlagSet set("test", flags::HandleByReturn);
    set.String("max", "ten", "");
    Pellan p;
    c.put(p, env, set);
    auto [value, err] = p.GetIntE("limit");
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(err);
    // The message is the same for each source. Where the value came from is told only by the error
    // object.
    EXPECT_EQ(err.Message(),
              "config key \"limit\": cannot convert \"ten\" (string) to int");
    const ConversionError* bad = err.As<ConversionError>();
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->SourceKind(), c.source);
    EXPECT_EQ(bad->SourceName(),
              c.name == "@file" ? Path("notes.yaml") : c.name);
    EXPECT_EQ(bad->Key(), "limit");
    EXPECT_EQ(bad->Value(), "ten");
    EXPECT_EQ(bad->ValueKind(), "string");
    EXPECT_EQ(bad->Type(), "int");
    // Reason is the message without the leading key part, so a program can put its own words in
    // front.
    if (c.name == "@file") {
      // What a program prints for its user.
      EXPECT_EQ("invalid value for limit in " + bad->SourceName() + ": " +
                    bad->Reason(),
                "invalid value for limit in " + Path("notes.yaml") +
                    ": cannot convert \"ten\" (string) to int");
    }
  }
}

TEST_F(StrictSourceTest, MergingAnotherFileForgetsTheFileName) {
  WriteFile("a.yaml", "limit: ten\n");
  WriteFile("b.yaml", "other: 1\n");
  Pellan p;
  p.SetConfigFile(Path("a.yaml"));
  ASSERT_FALSE(p.ReadInConfig());
  // Merging the file that was already read keeps its name, as the values still come from one file.
  ASSERT_FALSE(p.MergeInConfig());  // the same file again
  EXPECT_EQ(p.GetIntE("limit").error.As<ConversionError>()->SourceName(),
            Path("a.yaml"));
  p.SetConfigFile(Path("b.yaml"));
  // Now the map mixes two files, so no single name is given, even though "limit" was set only in
  // the first.
  ASSERT_FALSE(p.MergeInConfig());
  EXPECT_EQ(p.GetIntE("limit").error.As<ConversionError>()->SourceName(), "");
}

TEST(StrictGetTest, ConversionToTheDefaultsKindIsCheckedToo) {
  Pellan p;
  // With this on, a value is first converted to the kind of the key's default, here an integer,
  // and only then to the type asked for.
  p.SetTypeByDefaultValue(true);
  p.SetDefault("n", 5);
  p.Set("n", "x");
  EXPECT_EQ(p.GetString("n"), "0");  // lenient: "x" as an int is 0
  // "x" is already a string, but the step through the integer fails first, so the message says "to
  // int" although a string was asked for.
  auto [value, err] = p.GetStringE("n");
  EXPECT_EQ(value, "");
  EXPECT_EQ(err.Message(),
            "config key \"n\": cannot convert \"x\" (string) to int");
  // "7" passes through the integer 7 and comes back as the same text.
  p.Set("n", "7");
  EXPECT_EQ(p.GetStringE("n").value, "7");
  EXPECT_EQ(p.GetIntE("n").value, 7);
}

TEST(StrictGetTest, PackageFunctionsUseTheGlobalRegistry) {
  // The global registry is shared by the whole process and is not reset here, so the key has a
  // prefix of its own to avoid clashing with other tests.
  SetDefault("tavrik_strict_test.limit", "ten");
  EXPECT_EQ(GetIntE("tavrik_strict_test.limit").error.Message(),
            "config key \"tavrik_strict_test.limit\": cannot convert \"ten\" "
            "(string) to int");
  EXPECT_EQ(GetStringE("tavrik_strict_test.limit").value, "ten");
  // Nothing sets this key, so even a getter whose plain result would be false reports an error.
  EXPECT_TRUE(GetBoolE("tavrik_strict_test.missing").error);
}

}  // namespace
}  // namespace tavrik::config
