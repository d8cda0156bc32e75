/*
 * Checks the registry's rules for precedence, hiding, aliases, conversion, caching and threads
 * through its public calls, plus internal hooks that write the configuration and key/value maps
 * directly. Tests that vary the source use a Sources object: it pairs a registry p with an
 * environment, and Put stores a value in the source with a given number, where a lower number
 * takes precedence. Many expected values are compared as GoSyntax text, which shows the kind along
 * with the value, so the number 7 and the text "7" differ. Log counts and the global registry are
 * shared by the whole process, so tests compare count differences and use a distinctive key there.
 */
#include "tavrik/config/pellan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tavrik/config/internal/registry.h"
#include "tavrik/config/test_util.h"
#include "tavrik/convert/format.h"
#include "tavrik/logging/default_notepad.h"

namespace tavrik::config {
namespace {

using convert::AnyMap;
using convert::AnyValue;
using convert::GoSyntax;
using convert::Kind;
using convert::StringMap;
using convert::ValueList;
using ::testing::HasSubstr;
using testing::kSourceCount;
using testing::SourceName;
using testing::Sources;
using ::testing::UnorderedElementsAre;

// The counter belongs to the default notepad and keeps growing across tests, so callers take a
// count first and compare the difference, not the total.
std::uint64_t LogCount(logging::Threshold level) {
  return logging::defaultNotepad().LogCountForLevel(level);
}

// Precedence is tested pair by pair: the inner loop starts at high + 1, so each unordered pair of
// sources is tried once, with the higher one expected to win. A fresh Sources per pair keeps
// values from earlier pairs out.
TEST(PellanPrecedenceTest, EverySourceAgainstEveryLowerOne) {
  for (int high = 0; high < kSourceCount; ++high) {
    for (int low = high + 1; low < kSourceCount; ++low) {
      SCOPED_TRACE(std::string(SourceName(high)) + " over " + SourceName(low));
      Sources s;
      s.Put(low, "tvk", "low");
      s.Put(high, "tvk", "high");
      EXPECT_EQ(s.p.GetString("tvk"), "high");
      // The upper-case spelling must reach the same value, because keys are folded on reading as
      // well as on writing.
      EXPECT_EQ(s.p.GetString("TVK"), "high");
      EXPECT_TRUE(s.p.IsSet("tvk"));
    }
  }
}

TEST(PellanPrecedenceTest, EachSourceAloneAndNestedKeys) {
  for (int source = 0; source < kSourceCount; ++source) {
    SCOPED_TRACE(SourceName(source));
    Sources s;
    s.Put(source, "tvn.inner", "value");
    EXPECT_EQ(s.p.GetString("tvn.inner"), "value");
    EXPECT_EQ(s.p.GetString("TVN.Inner"), "value");
    EXPECT_TRUE(s.p.IsSet("tvn.inner"));
    // A sibling under the same parent must stay unset: a source that holds tvn.inner has a map at
    // tvn, and that map alone gives tvn.other no value.
    EXPECT_FALSE(s.p.IsSet("tvn.other"));
    // Automatic environment lookups name no keys of their own.
    if (source == testing::kAutoEnv) {
      EXPECT_TRUE(s.p.AllKeys().empty());
    } else {
      EXPECT_THAT(s.p.AllKeys(), UnorderedElementsAre("tvn.inner"));
    }
  }
}

// Where in the lookup a source yields its value, and where its plain value
// at a parent path (or, for the flat bindings, its key) hides everything
// below: a child value survives exactly when it is found first.
constexpr int kValueStep[] = {40, 50, 70, 80, 100, 110, 120, 130};
// Both tables are indexed by source number, and smaller steps happen earlier in a lookup. The last
// source shows why two tables are needed: its own value is found at step 130, yet its key at a
// parent path already hides the child at step 60. As a parent it therefore hides children whose
// value step is 70 or more, while children at steps 40 and 50 still answer.
constexpr int kShadowStep[] = {41, 60, 71, 90, 101, 111, 121, 60};

// Takes ordered pairs, so each source plays both the parent and the child role, and derives the
// expected outcome from the two step tables instead of listing it per pair.
TEST(PellanShadowTest, PlainParentAgainstChildInEveryPairOfSources) {
  for (int parent = 0; parent < kSourceCount; ++parent) {
    for (int child = 0; child < kSourceCount; ++child) {
      // These four sources keep nested maps, where tvp is either a plain value or a map holding c.
      // The other sources store flat names, so tvp and tvp.c can exist side by side there and the
      // equal pair is worth testing.
      bool deep = parent == testing::kOverride || parent == testing::kConfig ||
                  parent == testing::kKVStore || parent == testing::kDefault;
      if (parent == child && deep) continue;  // one map cannot hold both
      SCOPED_TRACE(std::string(SourceName(parent)) + " at the parent, " +
                   SourceName(child) + " at the child");
      Sources s;
      s.Put(child, "tvp.c", "child");
      s.Put(parent, "tvp", "parent");
      // Both steps are read for different roles: the child's value step against the parent's
      // shadow step. A child at step 70 under a parent that hides at 71 is visible; a child at 80
      // under the same parent is not.
      bool visible = kValueStep[child] < kShadowStep[parent];
      EXPECT_EQ(s.p.Get("tvp.c").is_nothing(), !visible);
      EXPECT_EQ(s.p.GetString("tvp.c"), visible ? "child" : "");
      EXPECT_EQ(s.p.IsSet("tvp.c"), visible);
    }
  }
}

// A lookup of tva.b also consults the variable of the parent path, TVA. Set to the empty text it
// counts as absent, so the configuration still answers; with the text x it is a plain parent value
// and hides the configuration's child.
TEST(PellanShadowTest, EmptyAutomaticVariableHidesNothing) {
  Sources s;
  s.Put(testing::kConfig, "tva.b", "from config");
  s.p.AutomaticEnv();
  s.env().Set("TVA", "");
  EXPECT_EQ(s.p.GetString("tva.b"), "from config");
  // The variable changes after tva.b has been looked up, so this also relies on the environment
  // being read anew at each lookup.
  s.env().Set("TVA", "x");
  EXPECT_TRUE(s.p.Get("tva.b").is_nothing());
  EXPECT_EQ(s.p.GetString("tva"), "x");
}

// A map in a higher source does not hide missing children: the configuration's map has no c, so
// the search for a.c goes on to the defaults. Asking for the parent returns the first map found as
// it is, without c. AllSettings works key by key, so there b and c appear together.
TEST(PellanShadowTest, HigherMapIsReturnedWholeAndNotMerged) {
  Pellan p;
  StringMap from_config{{"b", 1}};
  internal::ReplaceConfig(p, StringMap{{"a", from_config}});
  p.SetDefault("a.c", 2);
  EXPECT_EQ(GoSyntax(p.Get("a.c")), "2");
  AnyValue a = p.Get("a");
  ASSERT_EQ(a.kind(), Kind::kStringMap);
  EXPECT_TRUE(a.as_string_map() == from_config);  // shared, not copied
  EXPECT_EQ(GoSyntax(p.AllSettings()),
            "map[string]interface {}{\"a\":map[string]interface "
            "{}{\"b\":1, \"c\":2}}");
}

// Writing a.b creates the map at a, and upper-case input ends up under lower-case names at both
// levels.
TEST(PellanSetTest, NestedKeysBecomeMaps) {
  Pellan p;
  p.Set("A.B", 1);
  EXPECT_EQ(GoSyntax(p.Get("a.b")), "1");
  EXPECT_EQ(GoSyntax(p.Get("a")), "map[string]interface {}{\"b\":1}");

  // A write below a plain value replaces it; a write at a parent replaces
  // the subtree.
  p.SetDefault("x", 1);
  p.SetDefault("x.y.z", 2);
  EXPECT_EQ(GoSyntax(p.Get("x")),
            "map[string]interface {}{\"y\":map[string]interface {}{\"z\":2}}");
  // The whole defaults subtree under x goes with this write, so x.y.z has no value in any source
  // afterwards.
  p.SetDefault("x", 3);
  EXPECT_EQ(GoSyntax(p.Get("x")), "3");
  EXPECT_TRUE(p.Get("x.y.z").is_nothing());
}

// Set folds names at every depth here, including a map whose keys are of any type: Inner, Deep and
// K become inner, deep and k. The copy also separates the registry from the caller's map.
TEST(PellanSetTest, MapValuesAreCopiedWithLowerCaseKeys) {
  Pellan p;
  StringMap value{{"Inner", StringMap{{"Deep", 1}}},
                  {"Any", AnyMap{{AnyValue("K"), AnyValue(2)}}}};
  p.Set("Outer", value);
  value.Set("Later", 3);  // the stored copy does not see it
  EXPECT_EQ(GoSyntax(p.Get("outer.inner.deep")), "1");
  EXPECT_EQ(GoSyntax(p.Get("OUTER.ANY.K")), "2");
  EXPECT_TRUE(p.Get("outer.later").is_nothing());
  EXPECT_THAT(p.AllKeys(),
              UnorderedElementsAre("outer.inner.deep", "outer.any.k"));
}

// A stored nothing is an entry but not a value. AllKeys lists the name, lookups pass over it to
// the next source, and AllSettings leaves it out because Get gives nothing for it. So k falls back
// to its default, while only appears in the key list but not in the settings.
TEST(PellanSetTest, NothingIsStoredButHidesNothing) {
  Pellan p;
  p.SetDefault("k", "default");
  p.Set("k", AnyValue());
  p.Set("only", AnyValue());
  EXPECT_EQ(p.GetString("k"), "default");
  EXPECT_FALSE(p.IsSet("only"));
  EXPECT_THAT(p.AllKeys(), UnorderedElementsAre("k", "only"));
  EXPECT_EQ(GoSyntax(p.AllSettings()),
            "map[string]interface {}{\"k\":\"default\"}");
}

// The same hiding rule governs lookups and the key list: once a is a plain override, the
// configuration's a.b neither answers nor appears in AllKeys.
TEST(PellanLookupTest, PlainOverrideHidesConfigSubtree) {
  Pellan p;
  internal::ReplaceConfig(p, StringMap{{"a", StringMap{{"b", 2}}}});
  p.Set("a", 1);
  EXPECT_TRUE(p.Get("a.b").is_nothing());
  EXPECT_THAT(p.AllKeys(), UnorderedElementsAre("a"));
}

TEST(PellanLookupTest, ConfigKeysMayContainTheDelimiter) {
  Pellan p;
  // The map holds the literal entry a.b with 1 and the nested path a, b with 2. The literal entry
  // wins over the nested one.
  internal::ReplaceConfig(p, StringMap{{"a.b", 1}, {"a", StringMap{{"b", 2}}}});
  EXPECT_EQ(GoSyntax(p.Get("a.b")), "1");
  internal::ReplaceConfig(p, StringMap{{"A.B", 5}});  // folded on the way in
  EXPECT_EQ(GoSyntax(p.Get("a.b")), "5");
}

// Folding goes into nested maps, those with any-typed keys included, but stops at lists. A map
// inside a list keeps the spelling KeepMe, and in_list, which shares storage with the stored
// element, would show a change made in place.
TEST(PellanLookupTest, ReplacedConfigIsFoldedButListsKeepTheirMaps) {
  Pellan p;
  StringMap in_list{{"KeepMe", 1}};
  internal::ReplaceConfig(
      p, StringMap{{"Name", "x"},
                   {"Outer", AnyMap{{AnyValue("Inner"), AnyValue(1)}}},
                   {"List", ValueList{AnyValue(in_list)}}});
  EXPECT_EQ(p.GetString("name"), "x");
  EXPECT_EQ(GoSyntax(p.Get("outer.inner")), "1");
  EXPECT_TRUE(p.InConfig("name"));
  EXPECT_TRUE(in_list.Contains("KeepMe"));
  EXPECT_EQ(GoSyntax(p.Get("list")),
            "[]interface {}{map[string]interface {}{\"KeepMe\":1}}");
}

// Lookups must descend through any-typed maps as well as string-keyed ones, and apply the hiding
// rules inside them.
TEST(PellanLookupTest, AnyMapsWrittenByWatchersAreSearchedToo) {
  // The file and remote code may store maps with any-typed keys directly.
  Pellan p;
  AnyMap deep{{AnyValue("c"), AnyValue("7")}};
  internal::UpdateKVStore(p, [&](StringMap& kv) {
    kv.Set("a", AnyMap{{AnyValue("b"), AnyValue(deep)},
                       {AnyValue("p"), AnyValue(1)}});
  });
  internal::UpdateConfig(p, [&](StringMap& c) {
    c.Set("f", AnyMap{{AnyValue("g"),
                       AnyValue(AnyMap{{AnyValue("h"), AnyValue(2)}})}});
  });
  EXPECT_EQ(GoSyntax(p.Get("a.b.c")), "\"7\"");
  EXPECT_EQ(GoSyntax(p.Get("a.p")), "1");
  EXPECT_TRUE(p.Get("a.p.q").is_nothing());  // shadowed by the plain "a.p"
  EXPECT_EQ(GoSyntax(p.Get("f.g.h")), "2");
  EXPECT_TRUE(p.Get("f.g.h.i").is_nothing());
  p.SetDefault("a.p.q", 3);
  EXPECT_TRUE(p.Get("a.p.q").is_nothing());  // the store's plain value hides it

  // Converted by the default's kind, from inside a converted map.
  p.SetTypeByDefaultValue(true);
  // The default is the number 0, so its kind is int and the store's text "7" comes back as the
  // number 7. The store still supplies the value; the default supplies the kind.
  p.SetDefault("a.b.c", 0);
  EXPECT_EQ(GoSyntax(p.Get("a.b.c")), "7");
  EXPECT_EQ(p.GetInt("a.b.c"), 7);
}

// Bindings match on whole path segments, not on shared leading characters. In character order '-'
// comes just before '.', so a-b sorts between a and a.b; the last case places it between a bound
// parent and the looked-up key to show that the parent is still found.
TEST(PellanLookupTest, BindingsOfNeighbouringNamesNeitherAnswerNorShadow) {
  // Keys that sort next to the looked-up key or share its first letters.
  struct Case {
    std::vector<std::string> bound;  // flags and variables bound to these
    std::string key;
    std::string want;  // GetString; the default is "default"
  };
  const Case kCases[] = {
      {{"ab", "a-b", "a_b", "ab.c"}, "a.b", "default"},
      {{"a.bc", "a.b-", "a.", "b"}, "a.b", "default"},
      {{"a"}, "a.b", ""},         // a bound parent hides the key
      {{"a.b"}, "a.b", "bound"},  // a bound key containing the delimiter
      {{"a-b", "a.b"}, "a.b", "bound"},
      {{"a-b", "a"}, "a.b", ""},
  };
  for (bool env : {false, true}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.key + (env ? " env" : " flags"));
      Sources s;
      // The non-empty default separates the outcomes: the text default means no binding took part,
      // and the empty text means a bound parent hid the key.
      s.p.SetDefault(c.key, "default");
      for (const std::string& name : c.bound) {
        s.Put(env ? testing::kBoundEnv : testing::kFlagChanged, name, "bound");
      }
      EXPECT_EQ(s.p.GetString(c.key), c.want);
    }
  }
}

// The argument is compared as given after alias resolution, so A and the path a.b are not found,
// although Get would find both.
TEST(PellanLookupTest, InConfigNeitherFoldsNorFollowsPaths) {
  Pellan p;
  internal::ReplaceConfig(p, StringMap{{"a", StringMap{{"b", 1}}}});
  EXPECT_TRUE(p.InConfig("a"));
  EXPECT_FALSE(p.InConfig("A"));
  EXPECT_FALSE(p.InConfig("a.b"));
  // No entry named other exists, so nothing is moved; the next check passes because the alias
  // resolves to a, which the configuration has.
  p.RegisterAlias("other", "a");
  EXPECT_TRUE(p.InConfig("other"));
}

// With the option on, Get converts the value found in a higher source to the kind of the key's
// default. The defaults here differ in kind, while most configuration values are text, as they
// would be in many files.
TEST(PellanGetTest, TypeByDefaultValueConvertsToTheDefaultsKind) {
  Pellan p;
  p.SetTypeByDefaultValue(true);
  p.SetDefault("n", 5);
  p.SetDefault("flag", false);
  p.SetDefault("ratio", 0.5);
  p.SetDefault("wait", convert::Duration{1});
  p.SetDefault("name", "x");
  p.SetDefault("big", AnyValue::Int64(1));
  p.SetDefault("tags", convert::StringList{});
  p.SetDefault("count", AnyValue::Uint(1));
  p.SetDefault("when", convert::Time());
  internal::ReplaceConfig(p, StringMap{{"big", "8"},
                                       {"tags", "a b"},
                                       {"count", "9"},
                                       {"when", "2017-11-20"},
                                       {"n", "7"},
                                       {"flag", "true"},
                                       {"ratio", "2.5"},
                                       {"wait", "1m"},
                                       {"name", 12},
                                       {"free", "9"}});
  struct Case {
    std::string key;
    std::string want;  // %#v
  };
  const Case kCases[] = {
      {"n", "7"},
      {"flag", "true"},
      {"ratio", "2.5"},
      {"wait", "60000000000"},
      {"name", "\"12\""},
      {"free", "\"9\""},  // no default: the value is its own model
      {"big", "8"},       // an int, also for an int64 default
      {"tags", "[]string{\"a\", \"b\"}"},
      {"count", "\"9\""},  // unsigned defaults convert nothing
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    AnyValue v = p.Get(c.key);
    // A duration is compared by its nanoseconds: 1m is 60 seconds, hence 60000000000. The kind is
    // asserted first, so a plain number of that size would not pass.
    if (c.key == "wait") {
      ASSERT_EQ(v.kind(), Kind::kDuration);
      EXPECT_EQ(std::to_string(v.as_duration().nanos), c.want);
    } else {
      EXPECT_EQ(GoSyntax(v), c.want);
    }
  }
  EXPECT_EQ(p.Get("big").kind(), Kind::kInt);
  ASSERT_EQ(p.Get("when").kind(), Kind::kTime);
  // The date has no time or zone and reads as midnight UTC: 17490 days after 1970-01-01, times
  // 86400 seconds, is 1511136000.
  EXPECT_EQ(p.Get("when").as_time().unix_seconds(), 1511136000);
  // A value that does not convert gives the zero of the default's kind, not the default itself:
  // the result is 0 although the default is 5. The conversion happens on reading, so switching the
  // option off brings the stored text x back.
  p.Set("n", "x");
  EXPECT_EQ(GoSyntax(p.Get("n")), "0");
  EXPECT_EQ(p.Get("n").kind(), Kind::kInt);
  p.SetTypeByDefaultValue(false);
  EXPECT_EQ(GoSyntax(p.Get("n")), "\"x\"");
}

// Each getter converts text from the configuration by its own rules, and gives its zero value for
// a missing key or one that does not convert.
TEST(PellanGetTest, TypedGettersConvertOrGiveZeroValues) {
  Pellan p;
  internal::ReplaceConfig(p, StringMap{
                                 {"int", "42"},
                                 {"bool", "true"},
                                 {"float", "1.5"},
                                 {"duration", "1m30s"},
                                 {"words", "a b  c"},
                                 {"size", " 5 mb "},
                                 {"map", StringMap{{"k", 1}}},
                                 {"when", "2017-11-20"},
                                 {"bad", ValueList{AnyValue(1)}},
                             });
  EXPECT_EQ(p.GetInt("int"), 42);
  EXPECT_EQ(p.GetInt64("int"), 42);
  EXPECT_TRUE(p.GetBool("bool"));
  EXPECT_DOUBLE_EQ(p.GetFloat64("float"), 1.5);
  // One minute and thirty seconds are 90 seconds, or 90 billion nanoseconds.
  EXPECT_EQ(p.GetDuration("duration").nanos, 90'000'000'000);
  // Runs of blanks count as one separator, so the two spaces before c add no empty element.
  EXPECT_EQ(p.GetStringSlice("words").storage(),
            (std::vector<std::string>{"a", "b", "c"}));
  // Outer blanks and letter case do not matter, and mb counts in powers of 1024: 5 * 1024 * 1024 =
  // 5242880.
  EXPECT_EQ(p.GetSizeInBytes("size"), 5242880u);
  // The map's number 1 becomes the text "1" here, and in the next check a list holding that one
  // text.
  EXPECT_EQ(GoSyntax(p.GetStringMapString("map")),
            "map[string]string{\"k\":\"1\"}");
  EXPECT_EQ(GoSyntax(p.GetStringMapStringSlice("map")),
            "map[string][]string{\"k\":[]string{\"1\"}}");
  EXPECT_TRUE(p.GetStringMap("map").Contains("k"));
  EXPECT_EQ(p.GetTime("when").unix_seconds(), 1511136000);

  // Missing keys and values that do not convert.
  for (const char* key : {"missing", "bad"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(p.GetString(key), "");
    EXPECT_FALSE(p.GetBool(key));
    EXPECT_EQ(p.GetInt(key), 0);
    EXPECT_EQ(p.GetFloat64(key), 0);
    EXPECT_EQ(p.GetDuration(key).nanos, 0);
    EXPECT_EQ(p.GetSizeInBytes(key), 0u);
    EXPECT_TRUE(p.GetStringMap(key).empty());
    EXPECT_TRUE(p.GetTime(key) == convert::Time());
  }
  EXPECT_TRUE(p.GetStringSlice("missing").empty());
}

// Reads and writes through the alias land on the key it names. The alias is also listed by AllKeys
// in its own right, so AllSettings shows the value twice.
TEST(PellanAliasTest, AliasStandsForItsKey) {
  Pellan p;
  p.RegisterAlias("Loud", "quiet");
  p.Set("LOUD", 1);
  EXPECT_EQ(GoSyntax(p.Get("quiet")), "1");
  EXPECT_EQ(GoSyntax(p.Get("loud")), "1");
  EXPECT_TRUE(p.IsSet("Loud"));
  EXPECT_THAT(p.AllKeys(), UnorderedElementsAre("loud", "quiet"));
  EXPECT_EQ(GoSyntax(p.AllSettings()),
            "map[string]interface {}{\"loud\":1, \"quiet\":1}");
  // Nothing exists below an alias name.
  p.SetDefault("loud.x", 2);  // stored under the alias name, out of reach
  EXPECT_TRUE(p.Get("loud.x").is_nothing());
  EXPECT_EQ(GoSyntax(p.Get("quiet")), "1");
}

// Resolving a takes two hops, a to b and b to c, and each hop writes one debug line. The count is
// taken after the setup so that lines logged by the registrations or by SetDefault stay out of the
// difference.
TEST(PellanAliasTest, ChainsResolveWithOneDebugLinePerHop) {
  Pellan p;
  p.RegisterAlias("a", "b");
  p.RegisterAlias("b", "c");
  p.SetDefault("c", "end");
  std::uint64_t before = LogCount(logging::kLevelDebug);
  EXPECT_EQ(p.GetString("a"), "end");
  EXPECT_EQ(LogCount(logging::kLevelDebug) - before, 2u);
}

// A refused alias must leave the table without a cycle, since resolution follows aliases until a
// name has none.
TEST(PellanAliasTest, CircularAliasesAreRefusedWithAWarning) {
  Pellan p;
  std::uint64_t warnings = LogCount(logging::kLevelWarn);
  // Both names are a after lower-casing, so this would make the key an alias of itself.
  p.RegisterAlias("a", "A");
  EXPECT_EQ(LogCount(logging::kLevelWarn) - warnings, 1u);

  p.RegisterAlias("a", "b");
  p.RegisterAlias("b", "a");  // "a" already resolves to "b"
  EXPECT_EQ(LogCount(logging::kLevelWarn) - warnings, 2u);
  p.SetDefault("b", 1);
  EXPECT_EQ(GoSyntax(p.Get("a")), "1");
  EXPECT_THAT(p.AllKeys(), UnorderedElementsAre("a", "b"));

  // Re-registering keeps the first target, silently.
  p.RegisterAlias("a", "c");
  EXPECT_EQ(LogCount(logging::kLevelWarn) - warnings, 2u);
  EXPECT_EQ(GoSyntax(p.Get("a")), "1");
}

// Registering an alias moves existing entries in all four maps, so values stored earlier under the
// old name remain reachable. An entry already under the target name is overwritten: the
// configuration's replaced gives way to config.
TEST(PellanAliasTest, TopLevelEntriesMoveToTheKey) {
  Pellan p;
  internal::ReplaceConfig(p, StringMap{{"old", "config"}, {"new", "replaced"}});
  internal::ReplaceKVStore(p, StringMap{{"old", "kv"}});
  p.SetDefault("old", "default");
  p.SetDefault("keep.old", "nested");
  p.Set("old", "override");
  p.RegisterAlias("old", "new");

  EXPECT_EQ(GoSyntax(internal::ConfigMap(p)),
            "map[string]interface {}{\"new\":\"config\"}");
  EXPECT_EQ(GoSyntax(internal::KVStoreMap(p)),
            "map[string]interface {}{\"new\":\"kv\"}");
  EXPECT_EQ(p.GetString("new"), "override");
  EXPECT_EQ(p.GetString("keep.old"), "nested");  // nested entries stay
  // The dump gives a view of the defaults map itself; a lookup of new would stop at the override
  // and not show that the default moved too.
  std::ostringstream dump;
  p.Debug(dump);
  EXPECT_THAT(dump.str(),
              HasSubstr("Defaults:\nmap[string]interface {}{\"keep\":"
                        "map[string]interface {}{\"old\":\"nested\"}, "
                        "\"new\":\"default\"}\n"));
}

// Keys from different sources meet in one nested map: the port comes from the defaults and the
// host from the configuration, and both end up under server. The alias verbose appears beside
// debug with the same value.
TEST(PellanAllSettingsTest, AssemblesEveryKeyFromAllSources) {
  Sources s;
  s.Put(testing::kDefault, "server.port", "80");
  s.Put(testing::kConfig, "server.host", "example.org");
  s.Put(testing::kOverride, "debug", "on");
  s.Put(testing::kFlagDefault, "log.level", "info");
  s.Put(testing::kBoundEnv, "token", "secret");
  s.p.RegisterAlias("verbose", "debug");
  EXPECT_THAT(s.p.AllKeys(),
              UnorderedElementsAre("server.port", "server.host", "debug",
                                   "log.level", "token", "verbose"));
  EXPECT_EQ(GoSyntax(s.p.AllSettings()),
            "map[string]interface {}{\"debug\":\"on\", "
            "\"log\":map[string]interface {}{\"level\":\"info\"}, "
            "\"server\":map[string]interface {}{\"host\":\"example.org\", "
            "\"port\":\"80\"}, \"token\":\"secret\", \"verbose\":\"on\"}");
}

TEST(PellanAllSettingsTest, LeavesTheRegistrysMapsAlone) {
  // "a" is a key (its plain default) and so are "a.x" (a changed flag) and
  // "a.y" (in the file's map, which is what Get("a") gives): assembling
  // them must add "x" to a copy of the file's map, not to the map itself.
  Sources s;
  StringMap from_file{{"y", 1}};
  internal::ReplaceConfig(s.p, StringMap{{"a", from_file}});
  s.p.SetDefault("a", 5);
  s.Put(testing::kFlagChanged, "a.x", "f");
  EXPECT_EQ(
      GoSyntax(s.p.AllSettings()),
      "map[string]interface {}{\"a\":map[string]interface {}{\"x\":\"f\", "
      "\"y\":1}}");
  // The local map shares its storage with the registry's configuration, so an x added to the
  // original during assembly would show up here.
  EXPECT_EQ(GoSyntax(from_file), "map[string]interface {}{\"y\":1}");
  EXPECT_EQ(GoSyntax(s.p.Get("a")), "map[string]interface {}{\"y\":1}");
}

// Keys are spread over 20 groups by i % 20, which gives 100 keys each. Both lists are sorted
// before comparing because AllKeys promises no order.
TEST(PellanAllSettingsTest, ScalesToManyKeys) {
  Pellan p;
  std::vector<std::string> want;
  for (int i = 0; i < 2000; ++i) {
    std::string key =
        "group" + std::to_string(i % 20) + ".key" + std::to_string(i);
    p.SetDefault(key, i);
    want.push_back(key);
  }
  std::vector<std::string> keys = p.AllKeys();
  std::sort(keys.begin(), keys.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(keys, want);
  StringMap settings = p.AllSettings();
  EXPECT_EQ(settings.size(), 20u);
  // The group follows from the number: 1987 % 20 is 7, so key1987 must be under group7.
  EXPECT_EQ(GoSyntax(internal::searchMap(
                settings, internal::KeyPath("group7.key1987").segments())),
            "1987");
}

// Sub wraps the nested map it finds as the new registry's configuration, whichever source it came
// from: the configuration, a default and an override are each tried.
TEST(PellanSubTest, SharesTheNestedMap) {
  Pellan p;
  StringMap inner{{"b", 1}};
  internal::ReplaceConfig(
      p, StringMap{{"a", inner}, {"plain", 1}, {"list", ValueList{}}});
  p.SetDefault("d.e", 5);
  p.Set("o", AnyMap{{AnyValue("X"), AnyValue(1)}});

  std::unique_ptr<Pellan> sub = p.Sub("A");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(GoSyntax(sub->Get("b")), "1");
  EXPECT_TRUE(internal::ConfigMap(*sub) == inner);
  // The write goes through the caller's handle, not through either registry. The key c has not
  // been looked up yet, so no cached answer stands in the way of seeing it.
  inner.Set("c", 2);  // the very same map
  EXPECT_EQ(GoSyntax(sub->Get("c")), "2");
  EXPECT_TRUE(sub->Get("d.e").is_nothing());  // nothing else carried over

  std::unique_ptr<Pellan> from_default = p.Sub("d");
  ASSERT_NE(from_default, nullptr);
  EXPECT_EQ(GoSyntax(from_default->Get("e")), "5");
  std::unique_ptr<Pellan> from_override = p.Sub("o");
  ASSERT_NE(from_override, nullptr);
  EXPECT_EQ(GoSyntax(from_override->Get("x")), "1");

  // A plain value, a list and a missing key each give null, so callers must test the pointer
  // before using it.
  EXPECT_EQ(p.Sub("plain"), nullptr);
  EXPECT_EQ(p.Sub("list"), nullptr);
  EXPECT_EQ(p.Sub("missing"), nullptr);
}

// A map of texts to texts is still a map, so the result is not null, but its entries are not
// carried over. A non-null result therefore does not imply that the settings are there.
TEST(PellanSubTest, OtherMapKindsGiveAnEmptyConfiguration) {
  Pellan p;
  p.Set("m", convert::StringStringMap{{"k", "v"}});
  std::unique_ptr<Pellan> sub = p.Sub("m");
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(internal::ConfigMap(*sub).empty());
}

// One entry per source makes each section easy to recognise. The sections print in a fixed order
// that is not the lookup order, and the environment section shows the bound variable's name, not
// its value 6.
TEST(PellanDebugTest, PrintsTheSevenMapsInOrder) {
  Sources s;
  s.Put(testing::kOverride, "o", "1");
  s.Put(testing::kConfig, "c", "2");
  s.Put(testing::kKVStore, "k", "3");
  s.Put(testing::kDefault, "d", "4");
  s.Put(testing::kFlagDefault, "f", "5");
  s.Put(testing::kBoundEnv, "e", "6");
  s.p.RegisterAlias("al", "o");
  std::ostringstream out;
  s.p.Debug(out);
  EXPECT_EQ(out.str(),
            "Aliases:\nmap[string]string{\"al\":\"o\"}\n"
            "Override:\nmap[string]interface {}{\"o\":\"1\"}\n"
            "Quillets:\nmap[string]config.FlagValue{\"f\":config.FlagValue{"
            "Name:\"f\", Type:\"string\", Value:\"5\", Changed:false}}\n"
            "Env:\nmap[string]string{\"e\":\"TAVRIK_BOUND_E\"}\n"
            "Key/Value Store:\nmap[string]interface {}{\"k\":\"3\"}\n"
            "Config:\nmap[string]interface {}{\"c\":\"2\"}\n"
            "Defaults:\nmap[string]interface {}{\"d\":\"4\"}\n");
}

// Every kind of change is seen by the next lookup of a key already looked
// up (and so cached) before it.
TEST(PellanCacheTest, EveryChangeIsSeenByTheNextLookup) {
  // One change made to a registry whose key is already cached, and what the next lookup must give.
  // An empty want means that the change hides the key.
  struct Case {
    std::string what;
    std::function<void(Sources&)> change;
    std::string want;  // GetString of "tvc.key" after the change
  };
  const Case kCases[] = {
      {"Set", [](Sources& s) { s.p.Set("tvc.key", "set"); }, "set"},
      {"Set of the parent", [](Sources& s) { s.p.Set("tvc", "plain"); }, ""},
      {"SetDefault of the parent",
       [](Sources& s) { s.p.SetDefault("tvc", "plain"); }, ""},
      {"SetDefault",
       [](Sources& s) { s.p.SetDefault("tvc.key", "new default"); },
       "new default"},
      {"the configuration",
       [](Sources& s) {
         // A stream has no file name to take the format from, so the type has to be set first. An
         // Error tests true on failure, hence the ASSERT_FALSE on the calls that must succeed.
         s.p.SetConfigType("json");
         std::istringstream in(R"({"tvc": {"key": "read"}})");
         ASSERT_FALSE(s.p.ReadConfig(in));
       },
       "read"},
      {"a merge",
       [](Sources& s) {
         s.p.SetConfigType("json");
         std::istringstream in(R"({"tvc": {"key": "merged"}})");
         ASSERT_FALSE(s.p.MergeConfig(in));
       },
       "merged"},
      {"the key/value store",
       [](Sources& s) {
         internal::UpdateKVStore(s.p, [](StringMap& kv) {
           kv.Set("tvc", StringMap{{"key", "stored"}});
         });
       },
       "stored"},
      {"an alias",
       [](Sources& s) {
         // The alias name contains the delimiter, so the nested default under tvc stays where it
         // is; the whole name tvc.key now resolves to other.
         s.p.SetDefault("other", "aliased");
         s.p.RegisterAlias("tvc.key", "other");
       },
       "aliased"},
      {"BindEnv",
       [](Sources& s) {
         s.env().Set("TVC_BOUND", "bound");
         ASSERT_FALSE(s.p.BindEnv("tvc.key", "TVC_BOUND"));
       },
       "bound"},
      {"AutomaticEnv",
       [](Sources& s) {
         // Without a replacer the dot stays in the variable's name; the key is just upper-cased.
         s.env().Set("TVC.KEY", "automatic");
         s.p.AutomaticEnv();
       },
       "automatic"},
      {"SetEnvPrefix",
       [](Sources& s) {
         s.env().Set("APP_TVC.KEY", "prefixed");
         s.p.AutomaticEnv();
         (void)s.p.GetString("tvc.key");
         // The lookup before this call runs with automatic variables on but no prefix, so anything
         // remembered for the key then must be dropped. The prefix app is upper-cased and joined
         // with an underscore, giving APP_TVC.KEY.
         s.p.SetEnvPrefix("app");
       },
       "prefixed"},
      {"SetEnvKeyReplacer",
       [](Sources& s) {
         s.env().Set("TVC_KEY", "replaced");
         s.p.AutomaticEnv();
         (void)s.p.GetString("tvc.key");
         // The name TVC.KEY becomes TVC_KEY, the variable set above; the lookup in between used
         // the name with the dot.
         s.p.SetEnvKeyReplacer(Replacer({{".", "_"}}));
       },
       "replaced"},
      {"a flag binding",
       [](Sources& s) { s.Put(testing::kFlagChanged, "tvc.key", "flag"); },
       "flag"},
      {"SetTypeByDefaultValue",
       [](Sources& s) {
         s.p.Set("tvc.key", "0x10");
         (void)s.p.GetString("tvc.key");
         // Changing the default to a number and enabling the option makes the override "0x10" read
         // as an int, base prefix included, which GetString then prints as 16.
         s.p.SetDefault("tvc.key", 1);
         s.p.SetTypeByDefaultValue(true);
       },
       "16"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Sources s;
    // Clears the variable that the AutomaticEnv case sets, because later cases also turn automatic
    // lookups on and would otherwise risk finding it.
    s.env().Unset("TVC.KEY");
    s.p.SetDefault("tvc.key", "default");
    // This lookup is part of the setup: it puts the key into the cache, without which a stale
    // answer could not show up after the change.
    EXPECT_EQ(s.p.GetString("tvc.key"), "default");
    c.change(s);
    EXPECT_EQ(s.p.GetString("tvc.key"), c.want);
    // None of the cases expects a present but empty text, so an empty want can stand for a key
    // that is not set.
    EXPECT_EQ(s.p.IsSet("tvc.key"), !c.want.empty());
  }
}

// Alternates writes at a key, below it and above it, with a lookup after each change of shape. A
// write that takes a short way for a key it already holds must still drop what was remembered for
// the parent and for the children.
TEST(PellanCacheTest, RepeatedSetsOfAKeyAndOfItsParent) {
  Pellan p;
  p.Set("a.b", 1);
  EXPECT_EQ(GoSyntax(p.Get("a.b")), "1");
  p.Set("A.B", "two");  // stored in place of the first
  EXPECT_EQ(GoSyntax(p.Get("a.b")), "\"two\"");
  EXPECT_EQ(GoSyntax(p.Get("a")), "map[string]interface {}{\"b\":\"two\"}");
  p.Set("a.b", StringMap{{"C", 3}});  // a plain value becomes a map
  EXPECT_EQ(GoSyntax(p.Get("a.b.c")), "3");
  p.Set("a.b", 4);
  EXPECT_TRUE(p.Get("a.b.c").is_nothing());
  p.Set("a", 5);  // the parent replaces the subtree
  EXPECT_TRUE(p.Get("a.b").is_nothing());
  p.Set("a.b", 6);  // and a key below it replaces the plain parent
  EXPECT_EQ(GoSyntax(p.Get("a.b")), "6");
  EXPECT_EQ(GoSyntax(p.AllSettings()),
            "map[string]interface {}{\"a\":map[string]interface {}{\"b\":6}}");
  p.Set("a.b", AnyValue());  // nothing hides nothing
  p.SetDefault("a.b", 7);
  EXPECT_EQ(GoSyntax(p.Get("a.b")), "7");
}

// Parent and sub-registry have separate caches over one shared map. The lookups before the first
// merge fill both, so each registry must notice a change made through the other, in both
// directions.
TEST(PellanCacheTest, ASubRegistryAndItsParentSeeEachOthersChanges) {
  Pellan p;
  internal::ReplaceConfig(p, StringMap{{"db", StringMap{{"host", "one"}}}});
  std::unique_ptr<Pellan> sub = p.Sub("db");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(p.GetString("db.host"), "one");
  EXPECT_EQ(sub->GetString("host"), "one");
  sub->SetConfigType("json");
  std::istringstream in(R"({"host": "two", "port": 5})");
  ASSERT_FALSE(sub->MergeConfig(in));  // into the map both share
  EXPECT_EQ(p.GetString("db.host"), "two");
  EXPECT_EQ(p.GetString("db.port"), "5");
  p.SetConfigType("json");
  std::istringstream again(R"({"db": {"host": "three"}})");
  ASSERT_FALSE(p.MergeConfig(again));
  EXPECT_EQ(sub->GetString("host"), "three");
}

// The first lookup fills the cache, and the two after it must still log their hop: caching may
// save the search but not the debug line.
TEST(PellanCacheTest, AliasHopsAreLoggedAtEveryLookup) {
  Pellan p;
  p.RegisterAlias("a", "b");
  p.SetDefault("b", "end");
  for (int i = 0; i < 3; ++i) {
    std::uint64_t before = LogCount(logging::kLevelDebug);
    EXPECT_EQ(p.GetString("a"), "end");
    EXPECT_EQ(LogCount(logging::kLevelDebug) - before, 1u);
  }
}

// The free functions and Global() must act on the same registry. What is set here outlives the
// test, so the key carries a name unlikely to meet one used elsewhere.
TEST(PellanGlobalTest, FreeFunctionsUseOneInstance) {
  EXPECT_EQ(&Global(), &Global());
  SetDefault("tavrik_global_test.Key", true);
  EXPECT_TRUE(IsSet("TAVRIK_GLOBAL_TEST.KEY"));
  EXPECT_TRUE(GetBool("tavrik_global_test.key"));
  EXPECT_EQ(GetString("tavrik_global_test.key"), "true");
  EXPECT_TRUE(Global().IsSet("tavrik_global_test.key"));
  Set("tavrik_global_test.key", false);
  EXPECT_FALSE(GetBool("tavrik_global_test.key"));
  std::ostringstream dump;
  Debug(dump);
  EXPECT_THAT(dump.str(),
              HasSubstr("\"tavrik_global_test\":map[string]interface "
                        "{}{\"key\":false}"));
}

// The readers accept either text for a.b.c, since the first lookups may come before the first
// replacement. They would count a miss, an empty text or a vanished parent as wrong, which is what
// a half-replaced map could show.
TEST(PellanConcurrencyTest, ReadersSeeWholeMapsWhileWatchersReplaceThem) {
  // Lookups on several threads, through every source a lookup consults
  // (the environment and a bound flag included), while a watcher thread
  // replaces the configuration and writes the key/value store.
  Sources s;
  s.p.SetDefault("a.b.c", "default");
  s.Put(testing::kFlagDefault, "flagged", "from flag");
  s.Put(testing::kAutoEnv, "tvc_env", "from env");
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  auto read = [&] {
    while (!done) {
      std::string v = s.p.GetString("a.b.c");
      if (v != "file" && v != "default") ++wrong;
      if (s.p.GetString("flagged") != "from flag") ++wrong;
      if (s.p.GetString("tvc_env") != "from env") ++wrong;
      // Holds at all times because the default for a.b.c keeps a map at a.b even while the
      // configuration is being replaced.
      if (!s.p.IsSet("a.b")) ++wrong;
      (void)s.p.AllSettings();
    }
  };
  std::thread reader1(read);
  std::thread reader2(read);
  for (int i = 0; i < 500; ++i) {
    internal::ReplaceConfig(
        s.p, StringMap{{"a", StringMap{{"b", StringMap{{"c", "file"}}}}}});
    // The names repeat with i % 50, so 500 rounds leave 50 entries, each written ten times; the
    // final size check counts on that.
    internal::UpdateKVStore(
        s.p, [&](StringMap& kv) { kv.Set("n" + std::to_string(i % 50), i); });
  }
  // Readers loop until this flag is set, and both must be joined before the counter is checked, so
  // that no late failure is missed.
  done = true;
  reader1.join();
  reader2.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(s.p.GetString("a.b.c"), "file");
  EXPECT_EQ(internal::KVStoreMap(s.p).size(), 50u);
}

TEST(PellanConcurrencyTest, ReadersNeverSeeAValueOlderThanTheLastSet) {
  // A writer sets one key again and again (each Set after the first
  // stores in place) to texts long enough that copies share them, and
  // after each Set returns publishes the number it set. A reader that saw
  // number n published must find n or a later one, and a second lookup
  // never goes back.
  Pellan p;
  const std::string key = "server.http.port";
  const std::string stem = "the value that the writer set, number ";
  // Stored before any reader starts, so a reader finds the stem from its first lookup on.
  p.Set(key, stem + "0");
  std::atomic<int> published{0};
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  auto number = [&](std::string_view text) {
    // A text without the stem gives -1, which is below any published number and is therefore
    // counted as wrong.
    if (!text.starts_with(stem)) return -1;
    return std::stoi(std::string(text.substr(stem.size())));
  };
  auto read = [&] {
    while (!done) {
      // The acquire load pairs with the writer's release store: a reader that sees n also sees the
      // Set that came before it. The number must be loaded before the lookup; loaded afterwards,
      // it could be newer than a value that was correctly read.
      const int seen = published.load(std::memory_order_acquire);
      const AnyValue value = p.Get(key);
      const int first = number(value.as_text());
      const int second = number(p.GetString(key));
      // With 7 published, finding 9 and then 9 or 12 is fine, because the writer may run ahead.
      // Finding 6 is too old, and 9 followed by 8 goes backwards.
      if (first < seen || second < first) ++wrong;
    }
  };
  std::thread reader1(read);
  std::thread reader2(read);
  for (int i = 1; i <= 2000; ++i) {
    p.Set(key, stem + std::to_string(i));
    // Published after Set has returned, never before, since the number is a promise that this
    // value can already be read.
    published.store(i, std::memory_order_release);
  }
  done = true;
  reader1.join();
  reader2.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(p.GetString(key), stem + "2000");
}

}  // namespace
}  // namespace tavrik::config
