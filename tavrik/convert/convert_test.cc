/*
 * Runs the conversions over tables of inputs and compares the value and, in most tables, the exact
 * error text, with "" standing for success. The scalar and list tables also call the plain form on
 * each row, which ties its result to the value half of the ToXE form, on failing rows too.
 * Separate checks cover what a table row cannot express, such as reference cycles, NaN, shared
 * storage and partial results.
 */
#include "tavrik/convert/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tavrik/convert/format.h"
#include "tavrik/convert/internal/indirect.h"

namespace tavrik::convert {
namespace {

// Puts the value in a new shared cell and returns a reference to it, so a table row can hold a
// reference without a named target.
AnyValue Ref(AnyValue v) {
  return Reference{std::make_shared<AnyValue>(std::move(v))};
}

// Copies the elements into a plain vector, so that a table can spell out the wanted contents.
std::vector<std::string> Items(const StringList& l) { return l.storage(); }

// An object that overrides Text() but not ErrorMessage(), used to reach the first of the two
// object branches in ToStringE.
class TextRecord : public Object {
 public:
  std::string TypeName() const override { return "*pkg.T"; }
  std::optional<std::string> Text() const override { return "as text"; }
};

TEST(IndirectTest, FollowsReferencesToTheEnd) {
  AnyValue inner = Ref(5);
  AnyValue outer = Reference{std::make_shared<AnyValue>(inner)};
  // Two links are followed here: outer leads to inner, and inner to 5.
  EXPECT_EQ(internal::indirect(outer), AnyValue(5));
  AnyValue null_ref = Reference{};
  // A null reference has no target to move to, so the walk hands back the reference itself.
  EXPECT_EQ(internal::indirect(null_ref).kind(), Kind::kReference);
  // The returned reference points into the temporary argument, which lives until the end of the
  // full expression; is_nothing() must therefore be called within it.
  EXPECT_TRUE(internal::indirect(AnyValue()).is_nothing());
  EXPECT_EQ(internal::indirectToStringerOrError(outer), AnyValue(5));
  // A reference that points at itself ends the walk instead of looping.
  auto cell = std::make_shared<AnyValue>();
  *cell = Reference{cell};
  // Each step lands on the same cell, so after the step limit the result is still a reference.
  EXPECT_EQ(internal::indirect(*cell).kind(), Kind::kReference);
  // ToIntE has no case for a reference kind and reports an error; the plain form leaves only the
  // 0.
  EXPECT_EQ(ToInt(*cell), 0);
  *cell = AnyValue();  // break the cycle
}

TEST(ToBoolTest, Table) {
  struct Case {
    AnyValue in;
    bool want;
    const char* err;
  };
  // The int 2 is true while Int64(1), Uint(1) and 1.0 are errors, which pins down that int is the
  // only number kind accepted. Ref(true) is followed to its target, but the null reference is
  // reported under its own type. The "maybe" row expects the reader's message, not a cast error.
  const Case kCases[] = {
      {true, true, ""},
      {AnyValue(), false, ""},
      {2, true, ""},
      {0, false, ""},
      {"1", true, ""},
      {"True", true, ""},
      {"F", false, ""},
      {"maybe", false, "strconv.ParseBool: parsing \"maybe\": invalid syntax"},
      {AnyValue::Int64(1), false, "unable to cast 1 of type int64 to bool"},
      {AnyValue::Uint(1), false, "unable to cast 0x1 of type uint to bool"},
      {1.0, false, "unable to cast 1 of type float64 to bool"},
      {Ref(true), true, ""},
      {AnyValue(Reference{}), false,
       "unable to cast (*interface {})(nil) of type *interface {} to bool"},
  };
  for (const Case& c : kCases) {
    // Adds the input in Go syntax to a failure message, since the assertions are the same for
    // every row.
    SCOPED_TRACE(GoSyntax(c.in));
    auto [v, err] = ToBoolE(c.in);
    EXPECT_EQ(v, c.want);
    EXPECT_EQ(err.Message(), c.err);
    EXPECT_EQ(ToBool(c.in), c.want);
  }
}

TEST(ToIntTest, Table) {
  struct Case {
    AnyValue in;
    std::int64_t want;
    bool ok;
  };
  // "08" fails because the leading 0 selects octal, where 8 is no digit, and "0x" fails because no
  // digits follow the prefix. The range rows sit around the limits: the text 9223372036854775808
  // is one above the maximum and 1e19 is beyond it, while the double -9223372036854775808.0 is
  // exactly the minimum and passes. The largest uint64 wraps to -1 and is still a success. A
  // Duration is rejected although it counts nanoseconds.
  const Case kCases[] = {
      {"0x1F", 31, true},
      {"0X1f", 31, true},
      {"010", 8, true},
      {"-010", -8, true},
      {"+0x10", 16, true},
      {"-42", -42, true},
      // Only the C-style prefixes: no binary, no "0o", no digit separators.
      {"0b11", 0, false},
      {"0o17", 0, false},
      {"1_000", 0, false},
      {"08", 0, false},
      {"0x", 0, false},
      {" 5", 0, false},
      {"9223372036854775808", 0, false},
      {"", 0, false},
      {3.99, 3, true},
      {-3.99, -3, true},
      {AnyValue::Float32(2.5f), 2, true},
      {true, 1, true},
      {false, 0, true},
      {AnyValue(), 0, true},
      {AnyValue::Uint64(18446744073709551615ull), -1, true},
      {AnyValue::Int8(-8), -8, true},
      {Ref(AnyValue::Int16(7)), 7, true},
      {std::nan(""), 0, false},
      {1e19, 0, false},
      {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min(), true},
      {Duration{5}, 0, false},
      {ValueList{}, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(GoSyntax(c.in));
    auto [v, err] = ToIntE(c.in);
    EXPECT_EQ(v, c.want);
    // Only success or failure is compared here, as the messages of the two integer forms differ in
    // the type they name.
    EXPECT_EQ(!err, c.ok);
    EXPECT_EQ(ToInt(c.in), c.want);
    // One table serves both functions because they share one implementation.
    EXPECT_EQ(ToInt64(c.in), c.want);
  }
  // These checks tell the two forms apart: the same input must give a message ending in int for
  // one and int64 for the other.
  EXPECT_EQ(ToIntE(" 5").error.Message(),
            "unable to cast \" 5\" of type string to int");
  EXPECT_EQ(ToInt64E(" 5").error.Message(),
            "unable to cast \" 5\" of type string to int64");
  EXPECT_EQ(ToInt64E(std::nan("")).error.Message(),
            "unable to cast NaN of type float64 to int64");
}

TEST(ToFloat64Test, Table) {
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    AnyValue in;
    double want;
    const char* err;
  };
  // The Float32 row expects the widened 0.1f, which is not the same double as 0.1. The largest
  // uint64 expects 2^64, the nearest double. "1e400" must give 0 with an error instead of
  // infinity, while the text "-Infinity" is a valid input.
  const Case kCases[] = {
      {1.5, 1.5, ""},
      {AnyValue::Float32(0.1f), static_cast<double>(0.1f), ""},
      {7, 7, ""},
      {AnyValue::Uint64(18446744073709551615ull), 18446744073709551616.0, ""},
      {"-2.5e3", -2500, ""},
      {"-Infinity", -kInf, ""},
      {".5", 0.5, ""},
      // Decimal texts only.
      {"0x1p3", 0, "unable to cast \"0x1p3\" of type string to float64"},
      {"1_000", 0, "unable to cast \"1_000\" of type string to float64"},
      {true, 1, ""},
      {"1e400", 0, "unable to cast \"1e400\" of type string to float64"},
      {"abc", 0, "unable to cast \"abc\" of type string to float64"},
      {AnyValue(), 0, "unable to cast <nil> of type <nil> to float64"},
      {Duration{1}, 0, "unable to cast 1 of type time.Duration to float64"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(GoSyntax(c.in));
    auto [v, err] = ToFloat64E(c.in);
    EXPECT_EQ(v, c.want);
    EXPECT_EQ(err.Message(), c.err);
    EXPECT_EQ(ToFloat64(c.in), c.want);
  }
  // NaN is checked outside the table because it compares unequal even to itself, so EXPECT_EQ
  // would fail on a correct result.
  EXPECT_TRUE(std::isnan(ToFloat64("NaN")));
}

TEST(ToStringTest, Table) {
  // A row below passes its address to Borrowed. Being declared before the table, it is also
  // destroyed after it.
  TextRecord record;
  struct Case {
    AnyValue in;
    const char* want;
    const char* err;
  };
  // 1e21 and -1e-7 must be spelled out in full, without an exponent. Float32(0.1f) expects "0.1",
  // which depends on formatting with 32 bits. The largest uint64 keeps its full decimal value
  // here, unlike in ToInt, where it wraps. The list and map rows expect "" together with an error,
  // while nothing gives "" with none.
  const Case kCases[] = {
      {AnyValue(), "", ""},
      {"text", "text", ""},
      {true, "true", ""},
      {3.0, "3", ""},
      {1.5, "1.5", ""},
      {0.000001, "0.000001", ""},
      {1e21, "1000000000000000000000", ""},
      {-1e-7, "-0.0000001", ""},
      {std::nan(""), "NaN", ""},
      {std::numeric_limits<double>::infinity(), "+Inf", ""},
      {-std::numeric_limits<double>::infinity(), "-Inf", ""},
      {AnyValue::Float32(0.1f), "0.1", ""},
      {-12, "-12", ""},
      {AnyValue::Int8(-128), "-128", ""},
      {AnyValue::Uint64(18446744073709551615ull), "18446744073709551615", ""},
      {AnyValue::Bytes("raw"), "raw", ""},
      {AnyValue::HTML("<b>"), "<b>", ""},
      {AnyValue::CSS("a{}"), "a{}", ""},
      {Duration{1500000000}, "1.5s", ""},
      {Time(0, 0, nullptr), "1970-01-01 00:00:00 +0000 UTC", ""},
      {AnyValue::Borrowed(&record), "as text", ""},
      {AnyValue::FromError(Error("boom")), "boom", ""},
      {Ref("pointed"), "pointed", ""},
      {ValueList{1}, "",
       "unable to cast []interface {}{1} of type []interface {} to string"},
      {StringMap{{"k", 1}}, "",
       "unable to cast map[string]interface {}{\"k\":1} of type "
       "map[string]interface {} to "
       "string"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(GoSyntax(c.in));
    auto [v, err] = ToStringE(c.in);
    EXPECT_EQ(v, c.want);
    EXPECT_EQ(err.Message(), c.err);
    EXPECT_EQ(ToString(c.in), c.want);
  }
}

TEST(ToStringTest, FloatTextsReadBack) {
  // The values include the smallest positive double, 5e-324, and the largest finite one, where
  // plain notation needs the most digits.
  for (double v : {0.1, 1.0 / 3, 123456789.125, 5e-324, 1.7976931348623157e308,
                   -2.5e-12}) {
    std::string s = ToString(v);
    EXPECT_EQ(s.find('e'), std::string::npos) << s;
    // Exact equality is intended: the shortest round-trip digits must read back as the very same
    // double, without any tolerance.
    EXPECT_EQ(ToFloat64(s), v) << s;
  }
}

TEST(ToDurationTest, Table) {
  // One minute in nanoseconds, so "1.5h" is 90 of these and "-2m" is -2 of them.
  constexpr std::int64_t kMinute = 60000000000;
  struct Case {
    AnyValue in;
    std::int64_t want;
    const char* err;
  };
  // "1d", "" and "abc" contain no unit letter, so "ns" is appended before reading and shows up in
  // the expected messages, for instance as the unit "dns". The largest uint64 wraps to -1. The
  // bool is an error here although ToInt turns true into 1, and both 2.9 and -2.9 lose their
  // fraction toward zero.
  const Case kCases[] = {
      {Duration{42}, 42, ""},
      {"5", 5, ""},
      {"1.5h", 90 * kMinute, ""},
      {"-2m", -2 * kMinute, ""},
      {"1d", 0, "time: unknown unit \"dns\" in duration \"1dns\""},
      {"", 0, "time: invalid duration \"ns\""},
      {"abc", 0, "time: invalid duration \"abcns\""},
      {2.9, 2, ""},
      {-2.9, -2, ""},
      {1000, 1000, ""},
      {AnyValue::Uint8(9), 9, ""},
      {AnyValue::Uint64(18446744073709551615ull), -1, ""},
      {1e300, 0, "unable to cast 1e+300 of type float64 to Duration"},
      {AnyValue(), 0, "unable to cast <nil> of type <nil> to Duration"},
      {true, 0, "unable to cast true of type bool to Duration"},
      {Ref("3s"), 3000000000, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(GoSyntax(c.in));
    auto [v, err] = ToDurationE(c.in);
    EXPECT_EQ(v.nanos, c.want);
    EXPECT_EQ(err.Message(), c.err);
    EXPECT_EQ(ToDuration(c.in).nanos, c.want);
  }
}

TEST(ToTimeTest, Table) {
  auto [t, err] = ToTimeE(0);
  EXPECT_FALSE(err);
  EXPECT_EQ(t.unix_seconds(), 0);
  // The count of seconds does not depend on the zone; only the location attached to the result is
  // local.
  EXPECT_EQ(t.location(), LocalLocation());
  EXPECT_EQ(ToTime(AnyValue::Uint32(86400)).unix_seconds(), 86400);
  EXPECT_EQ(ToTime(AnyValue::Int64(-5)).unix_seconds(), -5);
  Time fixed(10, 0, nullptr);
  // A time point takes its own case and is returned as it is, not rebuilt with the local location.
  EXPECT_EQ(ToTime(fixed), fixed);
  // 1511136000 is 17490 days of 86400 seconds, so a date without a zone is read as midnight UTC.
  EXPECT_EQ(ToTime("2017-11-20").unix_seconds(), 1511136000);
  // The error comes from StringToDate and is passed through, so it has no "unable to cast"
  // wording.
  EXPECT_EQ(ToTimeE("20/11/2017").error.Message(),
            "unable to parse date: 20/11/2017");
  struct Bad {
    AnyValue in;
    const char* err;
  };
  // Int8 and Uint16 fail although Int64 and Uint32 pass above, because ToTimeE lists the integer
  // kinds it takes one by one.
  const Bad kBad[] = {
      {AnyValue(), "unable to cast <nil> of type <nil> to Time"},
      {AnyValue::Int8(1), "unable to cast 1 of type int8 to Time"},
      {AnyValue::Uint16(1), "unable to cast 0x1 of type uint16 to Time"},
      {1.5, "unable to cast 1.5 of type float64 to Time"},
  };
  for (const Bad& c : kBad) {
    auto [v, e] = ToTimeE(c.in);
    EXPECT_EQ(v, Time());
    EXPECT_EQ(e.Message(), c.err);
  }
}

TEST(ToStringSliceTest, Table) {
  StringList shared{"x", "y"};
  struct Case {
    AnyValue in;
    std::vector<std::string> want;
    const char* err;
  };
  // The nested list has no text form and becomes "", keeping its place. A comma does not separate
  // fields, and a text of only spaces gives an empty list without an error. The literal with the
  // em space is split before "c" because a hexadecimal escape takes in every hexadecimal digit
  // that follows, and c is one.
  const Case kCases[] = {
      {ValueList{1, "a", ValueList{}}, {"1", "a", ""}, ""},
      {ValueList{}, {}, ""},
      {"a,b", {"a,b"}, ""},
      {" a  b ", {"a", "b"}, ""},
      {"a\t\nb\xE2\x80\x83"
       "c",
       {"a", "b", "c"},
       ""},  // U+2003 em space
      {"", {}, ""},
      {"  ", {}, ""},
      {5, {"5"}, ""},
      {AnyValue(), {}, "unable to cast <nil> of type <nil> to []string"},
      {StringMap{},
       {},
       "unable to cast map[string]interface {}{} of type map[string]interface "
       "{} to []string"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(GoSyntax(c.in));
    auto [v, err] = ToStringSliceE(c.in);
    EXPECT_EQ(Items(v), c.want);
    EXPECT_EQ(err.Message(), c.err);
    EXPECT_EQ(Items(ToStringSlice(c.in)), c.want);
  }
  EXPECT_EQ(ToStringSlice(shared), shared);  // the same list, not a copy
}

TEST(ToStringMapTest, SharesOrConverts) {
  StringMap m{{"a", 1}};
  StringMap same = ToStringMap(m);
  EXPECT_EQ(same, m);
  same.Set("b", 2);
  // The entry was added through same, so seeing two entries in m proves that both use the same
  // storage.
  EXPECT_EQ(m.size(), 2u);

  AnyMap any{{AnyValue(1), AnyValue("one")},
             {AnyValue("1"), AnyValue("text")},
             {AnyValue(true), AnyValue(ValueList{})}};
  auto [converted, err] = ToStringMapE(any);
  EXPECT_FALSE(err);
  // Stops the test when the size is wrong, since the results of Find are dereferenced below.
  ASSERT_EQ(converted.size(), 2u);
  // 1 and "1" collapse to one entry; the later key in key order (the text)
  // wins.
  EXPECT_EQ(*converted.Find(std::string_view("1")), AnyValue("text"));
  // Keys are turned into texts but values are not, so the list under true is still a list.
  EXPECT_EQ(converted.Find(std::string_view("true"))->kind(), Kind::kList);

  // A map of strings is not widened to a map of values; the result is empty and comes with an
  // error.
  auto [empty, err2] = ToStringMapE(StringStringMap{{"k", "v"}});
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(err2.Message(),
            "unable to cast map[string]string{\"k\":\"v\"} of type "
            "map[string]string to "
            "map[string]interface{}");
  EXPECT_EQ(ToStringMapE(AnyValue()).error.Message(),
            "unable to cast <nil> of type <nil> to map[string]interface{}");
}

TEST(ToStringMapStringTest, SharesOrConverts) {
  StringStringMap m{{"k", "v"}};
  EXPECT_EQ(ToStringMapString(m), m);
  using Flat = std::map<std::string, std::string>;
  // Copies the entries into a standard map, so the comparison is by content.
  auto check = [](const StringStringMap& got, const Flat& want) {
    EXPECT_EQ(Flat(got.begin(), got.end()), want);
  };
  check(ToStringMapString(StringMap{{"a", 1}, {"b", true}}),
        {{"a", "1"}, {"b", "true"}});
  check(ToStringMapString(AnyStringMap{{AnyValue(2), "x"}}), {{"2", "x"}});
  check(ToStringMapString(AnyMap{{AnyValue(2), AnyValue(1.5)}}),
        {{"2", "1.5"}});
  // A list has no map case, so the result is an empty map with an error.
  auto [v, err] = ToStringMapStringE(ValueList{});
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(err.Message(),
            "unable to cast []interface {}{} of type []interface {} to "
            "map[string]string");
}

TEST(ToStringMapStringSliceTest, EveryMapShape) {
  using Want = std::map<std::string, std::vector<std::string>>;
  auto flat = [](const StringStringListMap& m) {
    Want out;
    for (const auto& [k, v] : m) out[k] = v.storage();
    return out;
  };
  StringStringListMap same{{"k", StringList{"a"}}};
  EXPECT_EQ(ToStringMapStringSlice(same), same);

  struct Case {
    AnyValue in;
    Want want;
  };
  // The text "a b" shows how the shapes differ: it stays one element in StringStringMap, in
  // StringMap and inside a list, but is split in two in AnyStringMap and AnyMap. The StringMap row
  // holds a list, a list of strings, a text and a number, one for each way its values can be
  // handled.
  const Case kCases[] = {
      {StringValueListMap{{"k", ValueList{1, "a b"}}}, {{"k", {"1", "a b"}}}},
      {StringStringMap{{"k", "a b"}}, {{"k", {"a b"}}}},
      {StringMap{
           {"l", ValueList{1}}, {"s", StringList{"x"}}, {"t", "a b"}, {"n", 2}},
       {{"l", {"1"}}, {"s", {"x"}}, {"t", {"a b"}}, {"n", {"2"}}}},
      {AnyStringListMap{{AnyValue(1), StringList{"x"}}}, {{"1", {"x"}}}},
      {AnyStringMap{{AnyValue("k"), "a b"}}, {{"k", {"a", "b"}}}},
      {AnyValueListMap{{AnyValue(true), ValueList{1.5}}}, {{"true", {"1.5"}}}},
      {AnyMap{{AnyValue("k"), AnyValue("a b")}, {AnyValue(3), AnyValue(4)}},
       {{"k", {"a", "b"}}, {"3", {"4"}}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(GoSyntax(c.in));
    auto [v, err] = ToStringMapStringSliceE(c.in);
    EXPECT_FALSE(err);
    EXPECT_EQ(flat(v), c.want);
  }

  // An AnyMap stops at the first entry that fails and keeps what came before.
  AnyMap partial{{AnyValue(1), AnyValue("ok")}, {AnyValue(2), AnyValue()}};
  // Key 1 converts first; the value under 2 is nothing, which ToStringSliceE rejects, so the loop
  // returns there with one entry stored.
  auto [v, err] = ToStringMapStringSliceE(partial);
  EXPECT_EQ(flat(v), (Want{{"1", {"ok"}}}));
  // The message quotes the whole map, including the entry that had converted.
  EXPECT_EQ(err.Message(),
            "unable to cast map[interface {}]interface {}{1:\"ok\", "
            "2:interface {}(nil)} of type "
            "map[interface {}]interface {} to map[string][]string");
  auto [none, err2] = ToStringMapStringSliceE(5);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(err2.Message(),
            "unable to cast 5 of type int to map[string][]string");
}

}  // namespace
}  // namespace tavrik::convert
