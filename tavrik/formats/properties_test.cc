/*
 * Checks properties documents all the way from text to settings: loading, reference expansion,
 * editing through Set, writing, and the codec that nests dotted keys. Syntax, error and nesting
 * rules run over tables of inputs, and loaded documents are compared as ordered pairs, so a
 * changed key order fails as well as a changed value. Decoded settings are compared through Dump,
 * whose text shows the kind, so the text "1" cannot pass for an integer. The failure cases also
 * look at the document afterwards, since a refused Load or Set must leave it as it was.
 */
#include "tavrik/formats/properties.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tavrik/formats/test_dump.h"

namespace tavrik::formats {
namespace {

using convert::AnyValue;
using convert::StringMap;
using convert::ValueList;
using testing::Dump;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Reads through Get, so references appear expanded. The optional can be dereferenced because the
// keys come from the document itself.
Pairs Values(const Properties& doc) {
  Pairs out;
  for (const std::string& k : doc.Keys()) out.emplace_back(k, *doc.Get(k));
  return out;
}

TEST(PropertiesLoadTest, SyntaxAndEscapes) {
  struct Case {
    const char* input;
    Pairs want;
  };
  // Trailing white space of a value is kept, hence "4  ". A continued line loses its indentation,
  // while the space before the backslash stays. Just one separator is consumed, so "k = = v"
  // yields "= v", and the surrogate pair D83D DE00 joins into the single code point U+1F600.
  const Case kCases[] = {
      {"a=1\nb: 2\nc 3\n  d\t =  4  \ne\n",
       {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4  "}, {"e", ""}}},
      {"# comment\n! other\n\n   \nk = v # not a comment\n",
       {{"k", "v # not a comment"}}},
      {"k = one \\\n    two \\\r\n  three\n", {{"k", "one two three"}}},
      {"k = \\t\\n\\f\\r\\\\\\q\\=\\:\n", {{"k", "\t\n\f\r\\q=:"}}},
      {"k\\ with\\:odd\\=chars = v\n", {{"k with:odd=chars", "v"}}},
      {"u = \\u00e9\\u20AC\\uD83D\\uDE00 caf\u00e9\n",
       {{"u", "\u00e9\u20ac\U0001F600 caf\u00e9"}}},
      {"k = = v\n", {{"k", "= v"}}},
      {"k=1\nother=x\nk=2\n", {{"k", "2"}, {"other", "x"}}},
      {"last = no newline", {{"last", "no newline"}}},
      {"k = trailing\\", {{"k", "trailing"}}},
      {"a = x\r\nb = y\rc = z", {{"a", "x"}, {"b", "y"}, {"c", "z"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input);
    Properties doc;
    Error err = doc.Load(c.input);
    ASSERT_FALSE(err) << err.Message();
    EXPECT_EQ(Values(doc), c.want);
  }
}

TEST(PropertiesLoadTest, CommentsPrecedingEachKey) {
  Properties doc;
  ASSERT_FALSE(
      doc.Load("# first\n#   second  \n!\na = 1\nb = 2\n# before c\nc = 3\n# "
               "at the end\n"));
  // Only white space right after the comment character is trimmed, so "second  " keeps its tail,
  // and a bare "!" gives an empty comment.
  EXPECT_EQ(doc.Comments("a"),
            (std::vector<std::string>{"first", "second  ", ""}));
  EXPECT_TRUE(doc.Comments("b").empty());
  EXPECT_EQ(doc.Comments("c"), (std::vector<std::string>{"before c"}));
}

TEST(PropertiesLoadTest, ErrorsLeaveTheDocumentUnchanged) {
  std::string deep_key = "k";
  // One segment plus 1000 more makes 1001, one past the limit.
  for (int i = 0; i < 1000; ++i) deep_key += ".k";
  struct Case {
    std::string input;
    std::string message;
  };
  // Column 11 is the "g" that breaks the hex digits. Reference and nesting errors point to column
  // 1 of the key's line instead.
  const Case kCases[] = {
      {"x = 1\nbad = \\u12g4\n",
       "properties: line 2, column 11: malformed \\uxxxx encoding"},
      {"a = ${b}\nb = ${a}\n",
       "properties: line 1, column 1: circular reference to \"a\""},
      {"x = 1\nopen = ${x\n",
       "properties: line 2, column 1: malformed expression in \"${x\": no "
       "\"}\" after \"${\""},
      {"e = ${}\n",
       "properties: line 1, column 1: malformed expression in \"${}\""},
      // Each segment of a key nests a map in the settings.
      {"x = 1\n" + deep_key + " = 1\n",
       "properties: line 2, column 1: nesting exceeds 1000 levels"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input);
    Properties doc;
    // Had a failing Load stored "x" before reaching the bad line, the final comparison would show
    // it next to this key.
    ASSERT_FALSE(doc.Load("keep = me\n"));
    Error err = doc.Load(c.input);
    ASSERT_TRUE(err);
    EXPECT_NE(err.As<ParseError>(), nullptr);
    EXPECT_EQ(err.Message(), c.message);
    EXPECT_EQ(Values(doc), (Pairs{{"keep", "me"}}));
  }
  Properties doc;
  EXPECT_FALSE(doc.Load(deep_key.substr(2) + " = 1\n"));  // 1000 levels
}

TEST(PropertiesExpandTest, ReferencesEnvironmentAndSet) {
  ::setenv("TAVRIK_PROPS_TEST", "env", 1);
  ::unsetenv("TAVRIK_PROPS_UNSET");
  Properties doc;
  // url names port before port is defined, so references must be resolved against the finished
  // document, not line by line.
  ASSERT_FALSE(
      doc.Load("host = example.org\nurl = https://${host}:${port}/\nport = 80\n"
               "e = ${TAVRIK_PROPS_TEST}-${TAVRIK_PROPS_UNSET}.\n"));
  EXPECT_EQ(*doc.Get("url"), "https://example.org:80/");
  EXPECT_EQ(*doc.GetRaw("url"), "https://${host}:${port}/");
  EXPECT_EQ(*doc.Get("e"), "env-.");
  EXPECT_FALSE(doc.Get("missing").has_value());

  EXPECT_FALSE(doc.Set("", "ignored"));
  EXPECT_EQ(doc.size(), 4u);
  // host would need url, which needs host again. The refusal must come before the old value is
  // lost.
  Error circular = doc.Set("host", "${url}");
  ASSERT_TRUE(circular);
  EXPECT_EQ(circular.Message(), "circular reference to \"host\"");
  EXPECT_EQ(*doc.Get("host"), "example.org");
  // The reference is never closed. A refused new key must not stay behind with an empty value.
  EXPECT_TRUE(doc.Set("fresh", "${"));
  EXPECT_FALSE(doc.Get("fresh").has_value());
  EXPECT_EQ(doc.size(), 4u);
  ASSERT_FALSE(doc.Set("port", "8080"));
  // url is stored unexpanded, so it follows the new port without being set again.
  EXPECT_EQ(*doc.Get("url"), "https://example.org:8080/");

  Properties custom("<<", ">>");
  ASSERT_FALSE(custom.Load("a = 1\nb = <<a>>${a}\n"));
  EXPECT_EQ(*custom.Get("b"), "1${a}");
}

TEST(PropertiesExpandTest, HostileReferencesAreBounded) {
  // Each value doubles the one before: expanding without sharing the work
  // would take 2^80 steps, and the text would not fit in memory.
  std::string empty_chain = "k0 =\n";
  std::string big_chain = "k0 = " + std::string(1024, 'x') + "\n";
  // Doubled braces are literal ones in fmt, so i = 1 gives "k1 = ${k0}${k0}".
  for (int i = 1; i <= 80; ++i) {
    std::string line = fmt::format("k{} = ${{k{}}}${{k{}}}\n", i, i - 1, i - 1);
    empty_chain += line;
    big_chain += line;
  }
  Properties doc;
  ASSERT_FALSE(doc.Load(empty_chain));
  EXPECT_EQ(*doc.Get("k80"), "");
  // k0 is 1024 bytes and each step doubles it: k14 reaches 16777216 bytes, exactly the limit, and
  // k15 would be twice that.
  Error err = doc.Load(big_chain);
  ASSERT_TRUE(err);
  EXPECT_NE(err.Message().find("expanded value exceeds 16777216 bytes"),
            std::string::npos)
      << err.Message();
  // Values below the limit each, but many of them together.
  std::string many = "k0 = " + std::string(1024, 'x') + "\n";
  // k10 is 1024 * 2^10 bytes, or 1 MiB, well under the limit for one value. The 80 references to
  // it add 80 MiB, which passes the 64 MiB allowed for all values together.
  for (int i = 1; i <= 10; ++i)
    many += fmt::format("k{} = ${{k{}}}${{k{}}}\n", i, i - 1, i - 1);
  for (int i = 0; i < 80; ++i) many += fmt::format("m{} = ${{k10}}\n", i);
  Properties fresh;
  err = fresh.Load(many);
  ASSERT_TRUE(err);
  EXPECT_NE(err.Message().find("expanded values exceed 67108864 bytes"),
            std::string::npos)
      << err.Message();
  // big_chain uses the same key names, so this shows that its failed load left the earlier values
  // alone.
  EXPECT_EQ(*doc.Get("k80"), "");
}

TEST(PropertiesWriteTest, CommentsEscapesAndOrder) {
  Properties doc;
  ASSERT_FALSE(doc.Load(
      "# first\na = 1\n\n! second\n!\nb\\ c = x\\ty\nd = 4\n#\n#\ne = 5\n"));
  ASSERT_FALSE(doc.Set("new:key", " lead\\back"));
  ASSERT_FALSE(doc.Set("a", "changed"));
  // a keeps its place and its comment after Set. The empty comment after "second" is written, but
  // e, whose comments are all empty, gets neither comment lines nor a blank line.
  EXPECT_EQ(doc.Write("#"),
            "#first\n"
            "a = changed\n"
            "\n"
            "#second\n"
            "#\n"
            "b\\ c = x\\ty\n"
            "d = 4\n"
            "e = 5\n"
            "new\\:key = \\ lead\\\\back\n");
  Properties starts_with_comment_only;
  ASSERT_FALSE(starts_with_comment_only.Load("# c\nk = v\n"));
  EXPECT_EQ(starts_with_comment_only.Write("//"), "//c\nk = v\n");
}

TEST(PropertiesRoundTripTest, WriteThenLoadGivesTheSameDocument) {
  Properties doc;
  // These entries sit where a missing escape would change the reading: a leading "#" or "!" would
  // turn the key into a comment, and a final backslash would join the next line.
  const Pairs kPairs = {{"plain", "value"},
                        {"spaces in key", "  spaced value  "},
                        {"sep=:chars", "a=b:c"},
                        {"#hash", "!bang"},
                        {"!bang", "#hash"},
                        {"ctl\t\n\f\r", "\t\n\f\r"},
                        {"back\\slash", "c:\\dir\\"},
                        {"unicode \u00e9", "\u20ac\U0001F600"},
                        {"empty", ""},
                        {"ref", "${plain}"}};
  for (const auto& [k, v] : kPairs) ASSERT_FALSE(doc.Set(k, v)) << k;
  std::string text = doc.Write();
  Properties back;
  ASSERT_FALSE(back.Load(text)) << text;
  EXPECT_EQ(back.Keys(), doc.Keys()) << text;
  // Get would turn "${plain}" into "value", so the raw text is compared.
  for (const auto& [k, v] : kPairs)
    EXPECT_EQ(*back.GetRaw(k), v) << k << "\n" << text;
}

TEST(PropertiesCodecTest, DecodeNestsDottedKeys) {
  struct Case {
    const char* input;
    const char* want;
  };
  // Only the last segment is lower-cased, so A.B becomes A holding b. In the third input ${a.b}
  // names the whole dotted key, not a path through nested maps.
  const Case kCases[] = {
      {"A.B = 1\nName = x\n", R"({A:{b:"1"} name:"x"})"},
      {"a = 1\na.b = 2\n", R"({a:{b:"2"}})"},
      {"a.b = 2\na.C = 3\nx.y.Z = ${a.b}\n",
       R"({a:{b:"2" c:"3"} x:{y:{z:"2"}}})"},
      // A value replaces the map a previous key made, and the next key
      // makes a new one in its place.
      {"a.b.c = 1\na.b = 2\na.b.d = 3\na.B.e = 4\n",
       R"({a:{B:{e:"4"} b:{d:"3"}}})"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input);
    StringMap into;
    ASSERT_FALSE(PropertiesCodec().Decode(c.input, into));
    EXPECT_EQ(Dump(into), c.want);
    // doc is an lvalue, so this takes the overload that leaves the document intact; it must agree
    // with the codec.
    Properties doc;
    ASSERT_FALSE(doc.Load(c.input));
    StringMap from_document;
    PropertiesToSettings(doc, from_document);
    EXPECT_EQ(Dump(from_document), c.want);
  }
  StringMap into;
  Error err = PropertiesCodec().Decode("k = \\u00\n", into);
  ASSERT_NE(err.As<ParseError>(), nullptr);
}

TEST(PropertiesRoundTripTest, EncodeThenDecodeGivesTheTextForms) {
  StringMap settings{
      {"a", AnyValue(StringMap{{"b", AnyValue(1)},
                               {"list", AnyValue(ValueList{AnyValue(1)})}})},
      {"d", AnyValue(true)},
      {"f", AnyValue(0.25)},
      {"n", AnyValue()},
      {"s", AnyValue(" x = y ")},
  };
  // Kinds are lost on the way through text: the number 1 returns as "1", and both the list and
  // nothing return as "".
  auto [text, err] = PropertiesCodec().Encode(settings);
  ASSERT_FALSE(err) << err.Message();
  EXPECT_EQ(text,
            "a.b = 1\na.list = \nd = true\nf = 0.25\nn = \ns = \\ x = y \n");
  StringMap back;
  ASSERT_FALSE(PropertiesCodec().Decode(text, back));
  EXPECT_EQ(Dump(back),
            R"({a:{b:"1" list:""} d:"true" f:"0.25" n:"" s:" x = y "})");
}

}  // namespace
}  // namespace tavrik::formats
