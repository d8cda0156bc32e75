/*
 * Checks the text readers and writers of booleans, integers, floats and durations against tables
 * of inputs, expected values and exact error messages. In the table tests a row passes through one
 * function, and for readers both halves of the result are compared, so a failing text pins its
 * fallback value (0, a bound or an infinity) as well as its error. Writers and readers are also
 * run against each other: random bit patterns are formatted and read back, and the expected
 * duration texts are parsed to recover their nanoseconds. The tests share no state, so they can
 * run in any order.
 */
#include "tavrik/base/strconv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace tavrik {
namespace {

TEST(ParseBoolTest, AcceptedTextsAndError) {
  for (const char* t : {"1", "t", "T", "TRUE", "true", "True"}) {
    auto [v, err] = ParseBool(t);
    EXPECT_TRUE(v) << t;
    EXPECT_FALSE(err) << t;
  }
  for (const char* t : {"0", "f", "F", "FALSE", "false", "False"}) {
    auto [v, err] = ParseBool(t);
    EXPECT_FALSE(v) << t;
    EXPECT_FALSE(err) << t;
  }
  // Near misses: letter case is matched only in the listed spellings, so "tRUE" fails; a leading
  // space is not trimmed; and "2" does not count as true for being nonzero.
  for (const char* t : {"", "yes", "tRUE", " true", "2"}) {
    auto [v, err] = ParseBool(t);
    EXPECT_FALSE(v);
    ASSERT_TRUE(err) << t;
    EXPECT_EQ(err.Message(), std::string("strconv.ParseBool: parsing \"") + t +
                                 "\": invalid syntax");
    // ASSERT rather than EXPECT, because the next line dereferences the pointer; a null one must
    // end the test here.
    ASSERT_NE(err.As<NumError>(), nullptr);
    EXPECT_EQ(err.As<NumError>()->err(), ErrSyntax());
  }
}

TEST(ParseIntTest, Table) {
  struct Case {
    const char* in;
    int base;
    int bits;
    // Compared on failing rows too: 0 for a syntax error or a bad base or bit size, the nearest
    // bound for a range error.
    std::int64_t want;
    const char* err;  // empty: no error
  };
  // Base 0 and an explicit base treat the same text differently: "1_000" is 1000 in base 0 but a
  // syntax error in base 10, and "0x1F" is 31 or a syntax error likewise. "010" is 8 because the
  // leading zero selects octal, which is also why "08" fails. An underscore may follow a prefix
  // ("0x_1f") but may not lead, trail or be doubled. The 64-bit limits are paired with the numbers
  // one past them, so an overflow check that is off by one shows up.
  const Case kCases[] = {
      {"0", 0, 64, 0, ""},
      {"-0", 0, 64, 0, ""},
      {"+17", 10, 64, 17, ""},
      {"0x1F", 0, 64, 31, ""},
      {"0X1f", 0, 64, 31, ""},
      {"010", 0, 64, 8, ""},
      {"0o17", 0, 64, 15, ""},
      {"0b101", 0, 64, 5, ""},
      {"-0x10", 0, 64, -16, ""},
      {"1_000", 0, 64, 1000, ""},
      {"0x_1f", 0, 64, 31, ""},
      {"z", 36, 64, 35, ""},
      {"ff", 16, 64, 255, ""},
      {"9223372036854775807", 0, 64, INT64_MAX, ""},
      {"-9223372036854775808", 0, 64, INT64_MIN, ""},
      {"9223372036854775808", 0, 64, INT64_MAX,
       "strconv.ParseInt: parsing \"9223372036854775808\": value out of range"},
      {"-9223372036854775809", 0, 64, INT64_MIN,
       "strconv.ParseInt: parsing \"-9223372036854775809\": value out of "
       "range"},
      {"99999999999999999999999", 10, 64, INT64_MAX,
       "strconv.ParseInt: parsing \"99999999999999999999999\": value out of "
       "range"},
      {"128", 10, 8, 127,
       "strconv.ParseInt: parsing \"128\": value out of range"},
      {"-129", 10, 8, -128,
       "strconv.ParseInt: parsing \"-129\": value out of range"},
      {"-128", 10, 8, -128, ""},
      {"", 0, 64, 0, "strconv.ParseInt: parsing \"\": invalid syntax"},
      {" 5", 0, 64, 0, "strconv.ParseInt: parsing \" 5\": invalid syntax"},
      {"5 ", 0, 64, 0, "strconv.ParseInt: parsing \"5 \": invalid syntax"},
      {"08", 0, 64, 0, "strconv.ParseInt: parsing \"08\": invalid syntax"},
      {"0x", 0, 64, 0, "strconv.ParseInt: parsing \"0x\": invalid syntax"},
      {"-", 0, 64, 0, "strconv.ParseInt: parsing \"-\": invalid syntax"},
      {"--1", 0, 64, 0, "strconv.ParseInt: parsing \"--1\": invalid syntax"},
      {"1_000", 10, 64, 0,
       "strconv.ParseInt: parsing \"1_000\": invalid syntax"},
      {"1__0", 0, 64, 0, "strconv.ParseInt: parsing \"1__0\": invalid syntax"},
      {"_10", 0, 64, 0, "strconv.ParseInt: parsing \"_10\": invalid syntax"},
      {"10_", 0, 64, 0, "strconv.ParseInt: parsing \"10_\": invalid syntax"},
      {"0x1F", 10, 64, 0, "strconv.ParseInt: parsing \"0x1F\": invalid syntax"},
      {"12", 1, 64, 0, "strconv.ParseInt: parsing \"12\": invalid base 1"},
      {"12", 10, 65, 0,
       "strconv.ParseInt: parsing \"12\": invalid bit size 65"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    auto [v, err] = ParseInt(c.in, c.base, c.bits);
    EXPECT_EQ(v, c.want);
    // Success rows expect an empty text, so this one comparison covers both the absence of an
    // error and the exact wording of a present one.
    EXPECT_EQ(err.Message(), c.err);
  }
}

TEST(ParseUintTest, Table) {
  struct Case {
    const char* in;
    int bits;
    std::uint64_t want;
    const char* err;
  };
  // Bounds sit next to the first value that fails: 18446744073709551615 is 2^64 - 1 and is
  // accepted, while 18446744073709551616 returns that same maximum with a range error. "+1" is
  // rejected as well as "-1", although ParseInt takes a plus sign.
  const Case kCases[] = {
      {"18446744073709551615", 64, UINT64_MAX, ""},
      {"0xffffffffffffffff", 64, UINT64_MAX, ""},
      {"18446744073709551616", 64, UINT64_MAX,
       "strconv.ParseUint: parsing \"18446744073709551616\": value out of "
       "range"},
      {"256", 8, 255, "strconv.ParseUint: parsing \"256\": value out of range"},
      {"4294967295", 32, 4294967295u, ""},
      {"-1", 64, 0, "strconv.ParseUint: parsing \"-1\": invalid syntax"},
      {"+1", 64, 0, "strconv.ParseUint: parsing \"+1\": invalid syntax"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    // Base 0 for all rows, so the "0x" row is read through its prefix.
    auto [v, err] = ParseUint(c.in, 0, c.bits);
    EXPECT_EQ(v, c.want);
    EXPECT_EQ(err.Message(), c.err);
  }
}

// The flag readers: C-style prefixes only, errors and bounds of ParseInt.
TEST(ParsePrefixedIntTest, Table) {
  struct Case {
    const char* in;
    int bits;
    std::int64_t want;
    const char* err;  // empty: no error
  };
  // "0b101", "0o17" and "1_000" are valid for ParseInt in base 0 but must fail here; they keep the
  // two syntaxes apart. 0x8000 is 32768, one above the 16-bit maximum, hence 32767 with a range
  // error. "abc" at 8 bits returns 0, showing that a syntax error never yields a bound. The
  // messages name ParseInt, not ParsePrefixedInt, so callers see one wording for both readers.
  const Case kCases[] = {
      {"0", 64, 0, ""},
      {"+7", 64, 7, ""},
      {"-0x10", 64, -16, ""},
      {"0X1f", 64, 31, ""},
      {"010", 64, 8, ""},
      {"-9223372036854775808", 64, INT64_MIN, ""},
      {"127", 8, 127, ""},
      {"300", 8, 127, "strconv.ParseInt: parsing \"300\": value out of range"},
      {"-129", 8, -128,
       "strconv.ParseInt: parsing \"-129\": value out of range"},
      {"0x8000", 16, 32767,
       "strconv.ParseInt: parsing \"0x8000\": value out of range"},
      {"08", 64, 0, "strconv.ParseInt: parsing \"08\": invalid syntax"},
      {"0x", 64, 0, "strconv.ParseInt: parsing \"0x\": invalid syntax"},
      {"-", 64, 0, "strconv.ParseInt: parsing \"-\": invalid syntax"},
      {"", 64, 0, "strconv.ParseInt: parsing \"\": invalid syntax"},
      {"0b101", 64, 0, "strconv.ParseInt: parsing \"0b101\": invalid syntax"},
      {"0o17", 64, 0, "strconv.ParseInt: parsing \"0o17\": invalid syntax"},
      {"1_000", 64, 0, "strconv.ParseInt: parsing \"1_000\": invalid syntax"},
      {"+-1", 64, 0, "strconv.ParseInt: parsing \"+-1\": invalid syntax"},
      {"abc", 8, 0, "strconv.ParseInt: parsing \"abc\": invalid syntax"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    auto [v, err] = ParsePrefixedInt(c.in, c.bits);
    EXPECT_EQ(v, c.want);
    EXPECT_EQ(err.Message(), c.err);
  }
}

TEST(ParsePrefixedUintTest, Table) {
  struct Case {
    const char* in;
    int bits;
    std::uint64_t want;
    const char* err;
  };
  // "017" is octal, 1 * 8 + 7 = 15. "+7" is accepted by the signed reader but is a syntax error
  // here, and the messages carry the name ParseUint.
  const Case kCases[] = {
      {"0x1F", 64, 31, ""},
      {"017", 64, 15, ""},
      {"18446744073709551615", 64, UINT64_MAX, ""},
      {"256", 8, 255, "strconv.ParseUint: parsing \"256\": value out of range"},
      {"18446744073709551616", 64, UINT64_MAX,
       "strconv.ParseUint: parsing \"18446744073709551616\": value out of "
       "range"},
      {"-1", 64, 0, "strconv.ParseUint: parsing \"-1\": invalid syntax"},
      {"+7", 64, 0, "strconv.ParseUint: parsing \"+7\": invalid syntax"},
      {"0xg", 64, 0, "strconv.ParseUint: parsing \"0xg\": invalid syntax"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    auto [v, err] = ParsePrefixedUint(c.in, c.bits);
    EXPECT_EQ(v, c.want);
    EXPECT_EQ(err.Message(), c.err);
  }
}

TEST(ParseDecimalFloatTest, AcceptsOnlyDecimalTexts) {
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* in;
    int bits;
    double want;
    bool ok;
  };
  // "-1e39" fits a double but exceeds the largest float32, about 3.4e38, so at 32 bits it gives
  // -Inf with a range error. "+inf" is accepted while "+nan" is not: a sign is allowed on
  // infinities only. "5." and "-.5" pass since one digit on either side of the point is enough;
  // "." has none.
  const Case kCases[] = {
      {"1e3", 64, 1000, true},
      {"-.5", 64, -0.5, true},
      {"5.", 64, 5, true},
      {"1E+2", 64, 100, true},
      {"-Infinity", 64, -kInf, true},
      {"+inf", 64, kInf, true},
      {"1e400", 64, kInf, false},
      {"-1e39", 32, -kInf, false},
      {"0x1p3", 64, 0, false},
      {"1_0", 64, 0, false},
      {".", 64, 0, false},
      {"1e", 64, 0, false},
      {"1e+", 64, 0, false},
      {"e5", 64, 0, false},
      {"+nan", 64, 0, false},
      {"1.5x", 64, 0, false},
      {"", 64, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    auto [v, err] = ParseDecimalFloat(c.in, c.bits);
    EXPECT_EQ(v, c.want);
    EXPECT_EQ(!err, c.ok);
    if (err) {
      // Failing rows need no message column: an infinite expected value marks a range error, and 0
      // marks a syntax error. A new failing row has to follow that convention.
      const bool range = std::isinf(c.want);
      EXPECT_EQ(err.Message(),
                std::string("strconv.ParseFloat: parsing ") + "\"" + c.in +
                    "\": " + (range ? "value out of range" : "invalid syntax"));
    }
  }
  // NaN compares unequal to itself, so it cannot be a table row checked with EXPECT_EQ.
  auto [nan, err] = ParseDecimalFloat("NaN", 64);
  EXPECT_TRUE(std::isnan(nan));
  EXPECT_FALSE(err);
  // Rounded to the nearest float32.
  EXPECT_EQ(ParseDecimalFloat("0.1", 32).value, static_cast<double>(0.1f));
}

TEST(ParseFloatTest, Table) {
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* in;
    int bits;
    double want;
    const char* err;
  };
  // Hexadecimal mantissas are scaled by a power of two: "0x1.8p1" is 1.5 * 2 = 3 and "0X10P-2" is
  // 16 / 4 = 4. The "p" exponent is required with them ("0x1.8" fails) and refused on decimal ones
  // ("1p3" fails). Overflow is a range error but underflow is not: "1e-400" quietly becomes 0.
  // "4e-324" equals 5e-324 because both round to the smallest subnormal, about 4.94e-324.
  const Case kCases[] = {
      {"1.5", 64, 1.5, ""},
      {"-1.5e3", 64, -1500, ""},
      {"+.5", 64, 0.5, ""},
      {"5.", 64, 5, ""},
      {"1E-2", 64, 0.01, ""},
      {"0x1.8p1", 64, 3, ""},
      {"0X10P-2", 64, 4, ""},
      {"1_000.5", 64, 1000.5, ""},
      {"Inf", 64, kInf, ""},
      {"-infinity", 64, -kInf, ""},
      {"+INF", 64, kInf, ""},
      {"1e400", 64, kInf,
       "strconv.ParseFloat: parsing \"1e400\": value out of range"},
      {"-1e400", 64, -kInf,
       "strconv.ParseFloat: parsing \"-1e400\": value out of range"},
      {"1e-400", 64, 0, ""},
      {"4e-324", 64, 5e-324, ""},
      {"3.5e38", 32, kInf,
       "strconv.ParseFloat: parsing \"3.5e38\": value out of range"},
      {"0x1p-2000", 64, 0, ""},
      {"0x1p2000", 64, kInf,
       "strconv.ParseFloat: parsing \"0x1p2000\": value out of range"},
      {"", 64, 0, "strconv.ParseFloat: parsing \"\": invalid syntax"},
      {".", 64, 0, "strconv.ParseFloat: parsing \".\": invalid syntax"},
      {"1e", 64, 0, "strconv.ParseFloat: parsing \"1e\": invalid syntax"},
      {"1e+", 64, 0, "strconv.ParseFloat: parsing \"1e+\": invalid syntax"},
      {"1.2.3", 64, 0, "strconv.ParseFloat: parsing \"1.2.3\": invalid syntax"},
      {"0x1.8", 64, 0, "strconv.ParseFloat: parsing \"0x1.8\": invalid syntax"},
      {"1p3", 64, 0, "strconv.ParseFloat: parsing \"1p3\": invalid syntax"},
      {" 1", 64, 0, "strconv.ParseFloat: parsing \" 1\": invalid syntax"},
      {"infx", 64, 0, "strconv.ParseFloat: parsing \"infx\": invalid syntax"},
      {"1__0", 64, 0, "strconv.ParseFloat: parsing \"1__0\": invalid syntax"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    auto [v, err] = ParseFloat(c.in, c.bits);
    EXPECT_EQ(v, c.want);
    EXPECT_EQ(err.Message(), c.err);
  }
  auto [nan, err] = ParseFloat("nAn", 64);
  EXPECT_TRUE(std::isnan(nan));
  EXPECT_FALSE(err);
  // float32 rounding happens once, from the decimal text, not through double.
  EXPECT_EQ(ParseFloat("0.1", 32).value, static_cast<double>(0.1f));
  // The text lies just below 1.000000178813934326171875, the midpoint of the neighbouring floats 1
  // + 2^-23 and 1 + 2^-22. Rounded directly it goes down to 1 + 2^-23, which is 1.0000001f.
  // Rounded to double first it would land exactly on the midpoint, and the tie to even would then
  // go up to the wrong neighbour.
  EXPECT_EQ(ParseFloat("1.00000017881393432617187499", 32).value,
            static_cast<double>(1.0000001f));
  // Needs signbit, since -0.0 == 0.0 would let a lost sign pass.
  EXPECT_TRUE(std::signbit(ParseFloat("-1e-400", 64).value));
}

TEST(FormatFloatTest, Table) {
  struct Case {
    double v;
    char fmt;
    int prec;
    int bits;
    const char* want;
  };
  const double kInf = std::numeric_limits<double>::infinity();
  // The bit size decides what "shortest" means: 0.1 at 32 bits is "0.1", while the float 0.1f seen
  // as a double needs "0.10000000149011612". With 'g' an explicit precision also lowers the point
  // where exponents start: 123456 at 3 digits is "1.23e+05", yet 100000 at -1 stays plain. 'g'
  // does not pad with zeros (1.5 at 5 digits is "1.5"), 'e' and 'f' do. 2.5 with no decimals is
  // "2", an exact tie going to the even digit.
  const Case kCases[] = {
      {1.5, 'g', -1, 64, "1.5"},
      {0, 'g', -1, 64, "0"},
      {-0.0, 'g', -1, 64, "-0"},
      {100000, 'g', -1, 64, "100000"},
      {1e6, 'g', -1, 64, "1e+06"},
      {1234567, 'g', -1, 64, "1.234567e+06"},
      {0.0001, 'g', -1, 64, "0.0001"},
      {0.00001, 'g', -1, 64, "1e-05"},
      {1e21, 'g', -1, 64, "1e+21"},
      {1e100, 'g', -1, 64, "1e+100"},
      {0.1, 'g', -1, 32, "0.1"},
      {static_cast<double>(0.1f), 'g', -1, 64, "0.10000000149011612"},
      {3.14159, 'g', 3, 64, "3.14"},
      {1.5, 'g', 5, 64, "1.5"},
      {123456, 'g', 3, 64, "1.23e+05"},
      {100, 'g', 1, 64, "1e+02"},
      {1.5, 'e', -1, 64, "1.5e+00"},
      {0, 'e', -1, 64, "0e+00"},
      {1234.5678, 'e', 2, 64, "1.23e+03"},
      {1, 'e', 3, 64, "1.000e+00"},
      {-1e-7, 'e', 1, 64, "-1.0e-07"},
      {1.5, 'f', -1, 64, "1.5"},
      {1e21, 'f', -1, 64, "1000000000000000000000"},
      {0.000001, 'f', -1, 64, "0.000001"},
      {3.14159, 'f', 2, 64, "3.14"},
      {2.5, 'f', 0, 64, "2"},
      {-0.0, 'f', 3, 64, "-0.000"},
      {kInf, 'g', -1, 64, "+Inf"},
      {-kInf, 'f', 2, 64, "-Inf"},
      {std::nan(""), 'e', -1, 64, "NaN"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(FormatFloat(c.v, c.fmt, c.prec, c.bits), c.want);
  }
}

TEST(FormatFloatTest, ValueTextUsesExponentFromAMillionAndBelowTenThousandth) {
  struct Case {
    double v;
    const char* want;
  };
  const Case kCases[] = {{3, "3"},
                         {1.5, "1.5"},
                         {100000, "100000"},
                         {1e6, "1e+06"},
                         {1234567, "1.234567e+06"},
                         {1e21, "1e+21"},
                         {0.0001, "0.0001"},
                         {0.00001, "1e-05"},
                         {-2.5e-10, "-2.5e-10"},
                         {0, "0"}};
  for (const Case& c : kCases) {
    // Fresh for each row, because the function appends and earlier texts would otherwise stay in
    // front.
    std::string out;
    AppendFloatValueText(out, c.v, 64);
    EXPECT_EQ(out, c.want);
  }
}

TEST(FormatFloatTest, ShortestTextsReadBack) {
  // A fixed seed gives the same sequence on every run, so a failure can be reproduced.
  std::mt19937_64 rng(42);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = rng();
    double v;
    // Copying raw bits into the double spreads the samples over all exponents and both signs,
    // subnormals included, which a uniform range of values would hardly reach.
    std::memcpy(&v, &bits, sizeof v);
    // Infinities and NaNs are left to the tables; a NaN would also fail the equality check below.
    if (!std::isfinite(v)) continue;
    for (char fmt : {'g', 'e', 'f'}) {
      std::string text = FormatFloat(v, fmt, -1, 64);
      auto [back, err] = ParseFloat(text, 64);
      ASSERT_FALSE(err) << text;
      ASSERT_EQ(back, v) << text;
    }
    float f = static_cast<float>(v);
    if (std::isfinite(f)) {
      // The text must be read back at 32 bits as well: its digits only suffice to single out a
      // float32, and at 64 bits they could name a different double, as "0.1" does for 0.1f.
      std::string text = FormatFloat(f, 'g', -1, 32);
      ASSERT_EQ(ParseFloat(text, 32).value, static_cast<double>(f)) << text;
    }
  }
}

TEST(ParseDurationTest, Table) {
  // Nanoseconds per second. The 64-bit type matters: 5 * kSec is already too large for a 32-bit
  // int.
  constexpr std::int64_t kSec = 1000000000;
  struct Case {
    const char* in;
    std::int64_t want;
    const char* err;
  };
  // Parts add up: "2h45m" is 7200 + 2700 = 9900 seconds. Both UTF-8 spellings of the micro unit
  // are covered, U+00B5 (C2 B5) and U+03BC (CE BC). Fractions below a nanosecond are dropped, so
  // "1.0000000001s" is exactly one second. A magnitude of 2^63 is valid only with a minus sign,
  // and overflow returns 0 with "invalid duration" rather than a bound as ParseInt does. The
  // reported unit takes in what follows it, hence "s x", and a byte that is not valid UTF-8
  // appears escaped as \xff.
  const Case kCases[] = {
      {"0", 0, ""},
      {"-0", 0, ""},
      {"5s", 5 * kSec, ""},
      {"300ms", 300000000, ""},
      {"-1.5h", -5400 * kSec, ""},
      {"2h45m", 9900 * kSec, ""},
      {"1.5s", 1500000000, ""},
      {".5s", 500000000, ""},
      {"1.s", kSec, ""},
      {"1us", 1000, ""},
      {"1\xC2\xB5s", 1000, ""},
      {"1\xCE\xBCs", 1000, ""},
      {"3ns", 3, ""},
      {"1.0000000001s", kSec, ""},
      {"9223372036854775807ns", INT64_MAX, ""},
      {"-9223372036854775808ns", INT64_MIN, ""},
      {"2562047h47m16.854775807s", INT64_MAX, ""},
      {"9223372036854775808ns", 0,
       "time: invalid duration \"9223372036854775808ns\""},
      {"2562048h", 0, "time: invalid duration \"2562048h\""},
      {"", 0, "time: invalid duration \"\""},
      {"-", 0, "time: invalid duration \"-\""},
      {".s", 0, "time: invalid duration \".s\""},
      {"s", 0, "time: invalid duration \"s\""},
      {"5", 0, "time: missing unit in duration \"5\""},
      {"1h5", 0, "time: missing unit in duration \"1h5\""},
      {"1d", 0, "time: unknown unit \"d\" in duration \"1d\""},
      {"1dns", 0, "time: unknown unit \"dns\" in duration \"1dns\""},
      {"1\xFFs", 0, "time: unknown unit \"\\xffs\" in duration \"1\\xffs\""},
      {"1s x", 0, "time: unknown unit \"s x\" in duration \"1s x\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    auto [v, err] = ParseDuration(c.in);
    EXPECT_EQ(v, c.want);
    EXPECT_EQ(err.Message(), c.err);
  }
}

TEST(FormatDurationTest, TableAndRoundTrip) {
  constexpr std::int64_t kSec = 1000000000;
  struct Case {
    std::int64_t v;
    const char* want;
  };
  // Seconds are written even when zero after larger units (5400 s is "1h30m0s"), while values
  // under a second switch to one smaller unit with a fraction (1100 ns is "1.1" microseconds).
  // INT64_MIN is the delicate row: its magnitude, 9223372036854775808, does not fit in int64, so
  // it cannot be formatted by simply negating the value.
  const Case kCases[] = {
      {0, "0s"},
      {1, "1ns"},
      {1100, "1.1\xC2\xB5s"},
      {100 * 1000000, "100ms"},
      {1500 * 1000000, "1.5s"},
      {5400 * kSec, "1h30m0s"},
      {-5400 * kSec, "-1h30m0s"},
      {61 * kSec + 1, "1m1.000000001s"},
      {INT64_MAX, "2562047h47m16.854775807s"},
      {INT64_MIN, "-2562047h47m16.854775808s"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(FormatDuration(c.v), c.want);
    // Parses the expected text, not the formatter's output, so a formatting mistake does not also
    // show up as a parsing failure.
    auto [back, err] = ParseDuration(c.want);
    EXPECT_FALSE(err) << c.want;
    EXPECT_EQ(back, c.v) << c.want;
  }
}

}  // namespace
}  // namespace tavrik
