/*
 * Checks how Decode turns a map of loosely typed values into C++ records whose static Fields()
 * pairs keys with members. The DecodeTest cases call Decode directly and vary the input and the
 * DecoderConfig, from the default one, which converts texts, to a bare one that wants matching
 * kinds. The PellanUnmarshalTest cases go through a Pellan registry, where defaults, file settings
 * and explicit values are combined before the same records are filled. Error messages are compared
 * in full, so their wording, key paths and order are part of the tested behaviour.
 */
#include "tavrik/config/decode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tavrik/config/internal/registry.h"
#include "tavrik/config/pellan.h"

namespace tavrik::config {
namespace {

using convert::AnyMap;
using convert::AnyValue;
using convert::StringMap;
using convert::ValueList;
using ::testing::ElementsAre;
using ::testing::Pair;

struct Database {
  std::string host;
  // The narrow unsigned type makes the range check reachable: the error cases feed 70000 and -1,
  // and both must be refused, not wrapped.
  std::uint16_t port = 0;
  static constexpr std::string_view kTypeName = "config.Database";
  static constexpr auto Fields() {
    return std::make_tuple(Field("host", &Database::host),
                           Field("port", &Database::port));
  }
};

struct Settings {
  std::string name;
  bool debug = false;
  int workers = 0;
  std::int64_t big = 0;
  double ratio = 0;
  convert::Duration timeout;
  std::vector<std::string> tags;
  std::vector<int> ids;
  std::map<std::string, int> limits;
  Database db;
  std::vector<Database> replicas;
  std::optional<std::string> note;
  // Registered as "Extra" while the input spells the key "extra", so it is filled only if names
  // match without regard to case. The value is taken as it comes: a list stays a list.
  AnyValue extra;
  static constexpr auto Fields() {
    return std::make_tuple(
        Field("name", &Settings::name), Field("debug", &Settings::debug),
        Field("workers", &Settings::workers), Field("big", &Settings::big),
        Field("ratio", &Settings::ratio), Field("timeout", &Settings::timeout),
        Field("tags", &Settings::tags), Field("ids", &Settings::ids),
        Field("limits", &Settings::limits), Field("db", &Settings::db),
        Field("replicas", &Settings::replicas), Field("note", &Settings::note),
        Field("Extra", &Settings::extra));
  }
};

// The nested maps come in both forms on purpose: "limits" is a StringMap, while "db" is an AnyMap
// whose keys are themselves AnyValues. Both must fill their targets alike.
TEST(DecodeTest, FillsNestedRecordsListsAndMaps) {
  StringMap input{
      {"name", "app"},
      {"debug", true},
      {"workers", 4},
      {"big", AnyValue::Int64(1)},
      {"ratio", 0.5},
      {"timeout", "1m30s"},
      {"tags", ValueList{AnyValue("a"), AnyValue("b")}},
      {"ids", ValueList{AnyValue(1), AnyValue(2)}},
      {"limits", StringMap{{"cpu", 2}, {"mem", 512}}},
      {"db", AnyMap{{AnyValue("host"), AnyValue("db1")},
                    {AnyValue("port"), AnyValue(5432)}}},
      {"replicas", ValueList{AnyValue(StringMap{{"host", "r1"}}),
                             AnyValue(StringMap{{"HOST", "r2"}, {"port", 1}})}},
      {"note", "n"},
      {"extra", ValueList{AnyValue(1)}},
  };
  Settings s;
  ASSERT_FALSE(Decode(input, s, defaultDecoderConfig()));
  EXPECT_EQ(s.name, "app");
  EXPECT_TRUE(s.debug);
  EXPECT_EQ(s.workers, 4);
  EXPECT_EQ(s.big, 1);
  EXPECT_EQ(s.ratio, 0.5);
  // One minute and thirty seconds are 90 seconds, held as 90 * 10^9 nanoseconds.
  EXPECT_EQ(s.timeout.nanos, 90'000'000'000);
  EXPECT_THAT(s.tags, ElementsAre("a", "b"));
  EXPECT_THAT(s.ids, ElementsAre(1, 2));
  EXPECT_THAT(s.limits, ElementsAre(Pair("cpu", 2), Pair("mem", 512)));
  EXPECT_EQ(s.db.host, "db1");
  EXPECT_EQ(s.db.port, 5432);
  ASSERT_EQ(s.replicas.size(), 2u);
  EXPECT_EQ(s.replicas[0].host, "r1");
  EXPECT_EQ(s.replicas[1].host, "r2");  // keys match case-insensitively
  EXPECT_EQ(s.replicas[1].port, 1);
  EXPECT_EQ(s.note, "n");
  EXPECT_EQ(s.extra.kind(), convert::Kind::kList);
}

// Conversions run both ways here: the number 12 becomes the text "12", the text "0x10" is read
// with its base prefix as 16, and the boolean true becomes port 1.
TEST(DecodeTest, WeakInputAndHooksConvertTexts) {
  StringMap input{
      {"name", 12},         {"debug", "1"},
      {"workers", "0x10"},  {"ratio", "2.5"},
      {"timeout", "250ms"}, {"tags", "a,b,,c"},
      {"ids", "7"},         {"db", StringMap{{"port", true}}},
  };
  Settings s;
  ASSERT_FALSE(Decode(input, s, defaultDecoderConfig()));
  EXPECT_EQ(s.name, "12");
  EXPECT_TRUE(s.debug);
  EXPECT_EQ(s.workers, 16);
  EXPECT_EQ(s.ratio, 2.5);
  EXPECT_EQ(s.timeout.nanos, 250'000'000);
  // The empty part between the two commas is kept, so four elements come out and not three.
  EXPECT_THAT(s.tags, ElementsAre("a", "b", "", "c"));
  EXPECT_THAT(s.ids, ElementsAre(7));  // a list split from the text
  EXPECT_EQ(s.db.port, 1);

  // An empty text is accepted for both members: it gives a list with no elements, not a list
  // holding one empty text, and the number 0 instead of a parse error.
  Settings empty;
  ASSERT_FALSE(Decode(StringMap{{"tags", ""}, {"workers", ""}}, empty,
                      defaultDecoderConfig()));
  EXPECT_TRUE(empty.tags.empty());
  EXPECT_EQ(empty.workers, 0);
}

// Paths join record members with a dot and put list indexes and map keys in brackets, as in
// 'db.port', 'ids[1]' and 'limits[cpu]'. Errors are collected, not cut off at the first: one case
// expects two, with 'debug' ahead of 'ids[1]' although its input names ids first. A bad duration
// is reported in its own form, without the count line.
TEST(DecodeTest, ErrorsNameThePathAndTheExpectedType) {
  struct Case {
    StringMap input;
    bool weak;
    std::string want;
  };
  const Case kCases[] = {
      {StringMap{{"workers", "many"}}, true,
       "1 error(s) decoding:\n\n* cannot parse 'workers' as int32: "
       "strconv.ParseInt: parsing \"many\": invalid syntax"},
      {StringMap{{"name", 12}}, false,
       "1 error(s) decoding:\n\n* 'name' expected type 'string', got "
       "unconvertible type 'int', value: '12'"},
      {StringMap{{"db", StringMap{{"port", 70000}}}}, true,
       "1 error(s) decoding:\n\n* cannot parse 'db.port', 70000 overflows "
       "uint16"},
      {StringMap{{"db", StringMap{{"port", -1}}}}, true,
       "1 error(s) decoding:\n\n* cannot parse 'db.port', -1 overflows uint16"},
      {StringMap{{"db", "text"}}, true,
       "1 error(s) decoding:\n\n* 'db' expected a map, got 'string'"},
      {StringMap{{"ids", ValueList{AnyValue(1), AnyValue("x")}},
                 {"debug", ValueList{}}},
       true,
       "2 error(s) decoding:\n\n* 'debug' expected type 'bool', got "
       "unconvertible type '[]interface {}', value: '[]'\n* cannot parse "
       "'ids[1]' as int32: strconv.ParseInt: parsing \"x\": invalid syntax"},
      {StringMap{{"limits", StringMap{{"cpu", "lots"}}}}, true,
       "1 error(s) decoding:\n\n* cannot parse 'limits[cpu]' as int32: "
       "strconv.ParseInt: parsing \"lots\": invalid syntax"},
      {StringMap{{"ids", StringMap{{"a", 1}}}}, true,
       "1 error(s) decoding:\n\n* 'ids': source data must be an array or "
       "slice, got map[string]interface {}"},
      {StringMap{{"timeout", "5"}}, true,
       "error decoding 'timeout': time: missing unit in duration \"5\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.want);
    // Starting from the default configuration keeps the hooks in place, so the cases differ in
    // weak typing alone.
    DecoderConfig config = defaultDecoderConfig();
    config.WeaklyTypedInput = c.weak;
    Settings s;
    Error err = Decode(c.input, s, config);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Message(), c.want);
  }
}

TEST(DecodeTest, StrictInputTakesOnlyMatchingKinds) {
  DecoderConfig strict;
  Settings s;
  // Numbers of any kind fill numbers; texts, booleans and lists must match.
  ASSERT_FALSE(Decode(StringMap{{"workers", 2.9},
                                {"ratio", 3},
                                {"tags", ValueList{AnyValue("x")}},
                                {"timeout", AnyValue::Int64(5)}},
                      s, strict));
  // The fraction is dropped, not rounded: 2.9 gives 2.
  EXPECT_EQ(s.workers, 2);
  EXPECT_EQ(s.ratio, 3);
  EXPECT_THAT(s.tags, ElementsAre("x"));
  EXPECT_EQ(s.timeout.nanos, 5);
  Error err = Decode(StringMap{{"debug", "true"}}, s, strict);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(),
            "1 error(s) decoding:\n\n* 'debug' expected type 'bool', got "
            "unconvertible type 'string', value: 'true'");
  // Without the hook a text is no list.
  EXPECT_TRUE(Decode(StringMap{{"tags", "a"}}, s, strict));
}

// Three sources meet in one record: "name" and "db.port" come from defaults, "db.host" and "tags"
// from the file settings, and "workers" from Set. The file's "db" map must not hide the default
// port beneath it, and the text "3" must still become a number.
TEST(PellanUnmarshalTest, DecodesAllSettingsAndOneKey) {
  Pellan p;
  p.SetDefault("name", "app");
  p.SetDefault("db.port", 5432);
  internal::ReplaceConfig(
      p, StringMap{{"DB", StringMap{{"Host", "db1"}}}, {"tags", "x,y"}});
  p.Set("workers", "3");

  Settings s;
  ASSERT_FALSE(p.Unmarshal(s));
  EXPECT_EQ(s.name, "app");
  EXPECT_EQ(s.db.host, "db1");
  EXPECT_EQ(s.db.port, 5432);
  EXPECT_EQ(s.workers, 3);
  EXPECT_THAT(s.tags, ElementsAre("x", "y"));

  Database db;
  ASSERT_FALSE(p.UnmarshalKey("DB", db));
  EXPECT_EQ(db.host, "db1");
  EXPECT_EQ(db.port, 0);  // Get gives the file's map whole, not merged

  // The target of UnmarshalKey need not be a record; a plain list works, and the text is split
  // just as inside Settings.
  std::vector<std::string> tags;
  ASSERT_FALSE(p.UnmarshalKey("tags", tags));
  EXPECT_THAT(tags, ElementsAre("x", "y"));
}

// Unknown keys are grouped by the record they were found in, with '' for the top level. Within a
// group they are sorted: "zzz" is set before "aaa" but reported after it.
TEST(PellanUnmarshalTest, ExactRejectsKeysNoFieldTakes) {
  Pellan p;
  p.SetDefault("db.host", "h");
  p.SetDefault("db.user", "u");
  p.SetDefault("zzz", 1);
  p.SetDefault("aaa", 1);
  Settings s;
  ASSERT_FALSE(p.Unmarshal(s));  // unused keys are fine here
  Error err = p.UnmarshalExact(s);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(),
            "2 error(s) decoding:\n\n* '' has invalid keys: aaa, zzz\n"
            "* 'db' has invalid keys: user");
  EXPECT_NE(err.As<DecodeError>(), nullptr);
}

TEST(PellanUnmarshalTest, ErrorLeavesTheRegistryAsItWas) {
  Pellan p;
  p.SetDefault("timeout", "soon");
  Settings s;
  Error err = p.Unmarshal(s);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(),
            "error decoding 'timeout': time: invalid duration \"soon\"");
  EXPECT_EQ(p.GetString("timeout"), "soon");
}

}  // namespace
}  // namespace tavrik::config
