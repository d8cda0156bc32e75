/*
 * Checks the CSV reader and writer with tables of literal cases. The reader is tested for the
 * fields it returns, for the exact position and reason of each failure, and for texts that hold no
 * record. The writer's output is compared with the expected text and then fed to the reader, which
 * ties the two halves together.
 */
#include "tavrik/base/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrik {
namespace {

using Fields = std::vector<std::string>;

TEST(ReadCSVRecordTest, FirstRecord) {
  struct Case {
    std::string in;
    Fields want;
  };
  // Covers where a record stops as well as how fields split: "a\nb,c" gives just "a", while
  // leading line ends are skipped.
  const Case kCases[] = {
      {"a", {"a"}},
      {"a,b", {"a", "b"}},
      {"x, y", {"x", " y"}},
      {",", {"", ""}},
      {"\"a,b\",c", {"a,b", "c"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"two\nlines\",x", {"two\nlines", "x"}},
      {"\"\"", {""}},
      {"a\nb,c", {"a"}},
      {"a\r\nb", {"a"}},
      {"\"q\"\r\nrest", {"q"}},
      {"\n\r\na,b", {"a", "b"}},
      {"a\rb", {"a\rb"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    auto [fields, err] = ReadCSVRecord(c.in);
    EXPECT_FALSE(err) << err.Message();
    EXPECT_EQ(fields, c.want);
  }
}

TEST(ReadCSVRecordTest, Errors) {
  struct Case {
    std::string in;
    std::string message;
  };
  const Case kCases[] = {
      {"a\"b", "line 1, column 2: bare \" in non-quoted field"},
      {"x, \"y\"", "line 1, column 4: bare \" in non-quoted field"},
      {"\"a\"b", "line 1, column 4: extraneous or missing \" in quoted-field"},
      {"\"open", "line 1, column 6: extraneous or missing \" in quoted-field"},
      {"\n\"a\nb\"c",
       "line 3, column 3: extraneous or missing \" in quoted-field"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    auto [fields, err] = ReadCSVRecord(c.in);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Message(), c.message);
    EXPECT_TRUE(fields.empty());
    const CSVParseError* pe = err.As<CSVParseError>();
    ASSERT_NE(pe, nullptr);
  }
  // The message alone would not show which error object is the reason, so err() is compared with
  // ErrQuote() itself.
  EXPECT_EQ(ReadCSVRecord("\"a\"b").error.As<CSVParseError>()->err(),
            ErrQuote());
  for (const char* none : {"", "\n", "\r\n\n"}) {
    auto [fields, err] = ReadCSVRecord(none);
    EXPECT_EQ(err, ErrNoRecord());
    EXPECT_EQ(err.Message(), "EOF");
    EXPECT_TRUE(fields.empty());
  }
}

TEST(WriteCSVRecordTest, QuotingAndRoundTrip) {
  struct Case {
    Fields in;
    std::string want;
  };
  const Case kCases[] = {
      {{}, ""},
      {{"a", "b"}, "a,b"},
      {{""}, ""},
      {{"", "x", ""}, ",x,"},
      {{"a,b", "c"}, "\"a,b\",c"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{" lead", "trail "}, "\" lead\",trail "},
      {{"\tx"}, "\"\tx\""},
      {{"\xC2\xA0nbsp"}, "\"\xC2\xA0nbsp\""},  // U+00A0 is white space
      {{"two\nlines", "cr\r"}, "\"two\nlines\",\"cr\r\""},
      {{"\\."}, "\"\\.\""},
      {{"\\.x"}, "\\.x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.want);
    const std::string text = WriteCSVRecord(c.in);
    EXPECT_EQ(text, c.want);
    // Reading gives the fields back, except that a record of one empty field
    // is written as no text at all.
    auto [back, err] = ReadCSVRecord(text);
    // No fields and one empty field are both written as "", so reading cannot tell them apart and
    // reports no record.
    if (c.in.empty() || c.in == Fields{""}) {
      EXPECT_EQ(err, ErrNoRecord());
    } else {
      EXPECT_FALSE(err) << err.Message();
      EXPECT_EQ(back, c.in);
    }
  }
}

}  // namespace
}  // namespace tavrik
