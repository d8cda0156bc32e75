/*
 * Runs the HCL reader, printer and codec on small literal documents. Most checks go through one
 * helper that decodes a text both by way of the syntax tree and with the codec's one-pass decoder
 * and reports when the two disagree, so a table row there covers both paths. Decoding and error
 * rows are held to fixed expectations, while the printer tests also parse the printed text again,
 * so that a layout change that alters the settings shows up. The codec test covers the way back,
 * from settings to text.
 */
#include "tavrik/formats/hcl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "tavrik/formats/test_dump.h"

namespace tavrik::formats {
namespace {

using convert::AnyValue;
using convert::StringMap;
using convert::ValueList;
using testing::Dump;

// The decoding of `text` through the syntax tree; the codec's one-pass
// decoder must agree with it, errors included.
std::string Decoded(std::string_view text) {
  std::string via_tree;
  auto [file, err] = hcl::Parse(text);
  if (err) {
    via_tree = "error: " + err.Message();
  } else {
    StringMap map;
    if (Error derr = hcl::Decode(file, map)) return "error: " + derr.Message();
    via_tree = Dump(map);
  }
  StringMap map;
  Error one_pass_err = HclCodec().Decode(text, map);
  // A disagreement is recorded without ending the call, since a fatal assertion cannot be used in
  // a function that returns a value. The caller then still compares the tree's result with its own
  // expectation.
  EXPECT_EQ(one_pass_err ? "error: " + one_pass_err.Message() : Dump(map),
            via_tree)
      << "one-pass decoding differs for: " << text;
  return via_tree;
}

// The dump names the kind of a number, so an integer read as a float fails even when the value is
// equal. Blocks and objects come out as lists of maps: repeated blocks add to the list, while a
// repeated plain key keeps the last value, and `b = 3` replaces an earlier block `b`.
TEST(HclDecodeTest, Documents) {
  struct Case {
    std::string input;
    const char* want;
  };
  // In the number row 0x1F is 31 and 017 is octal, 1*8 + 7 = 15. For `<<-EOT` the indentation of
  // the closing marker decides what is removed: with four spaces before it, a line indented by six
  // keeps two. When one body line has only two spaces, no line loses any.
  const Case kCases[] = {
      {"a = 1\nb = 1.5\nc = 1e10\nd = 0x1F\ne = 017\nf = true\ng = \"s\"\nh = "
       "-2\ni = -0.5e-1\nj = 0",
       R"({a:int(1) b:float64(1.5) c:float64(10000000000) d:int(31) e:int(15) f:bool(true) g:"s" h:int(-2) i:float64(-0.05) j:int(0)})"},
      {"foo \"baz\" { key = 7 }", "{foo:[{baz:[{key:int(7)}]}]}"},
      {"foo \"baz\" { a = 1 }\nfoo \"bar\" { b = 2 }\nfoo { c = 3 }",
       "{foo:[{baz:[{a:int(1)}]} {bar:[{b:int(2)}]} {c:int(3)}]}"},
      {"x = { a = 1 }\ny { b { c = true } }",
       "{x:[{a:int(1)}] y:[{b:[{c:bool(true)}]}]}"},
      {"l = [{a = 1}, {b = [2, [3,],]},]\nempty = []",
       "{empty:[] l:[{a:int(1)} {b:[int(2) [int(3)]]}]}"},
      {"map.key1 = 1\nfoo-bar = 2\n\"quoted key\" = 3\n_u = 4",
       "{_u:int(4) foo-bar:int(2) map.key1:int(1) quoted key:int(3)}"},
      {"a = 1\na = 2\nb { x = 1 }\nb = 3", "{a:int(2) b:int(3)}"},
      {"# hash\n// slashes\n/* block\n  comment */ a = 1 # after\nb = 2 /* "
       "inline */",
       "{a:int(1) b:int(2)}"},
      {"a = 1, b = 2\nc { d = 3, e = 4 }",
       "{a:int(1) b:int(2) c:[{d:int(3) e:int(4)}]}"},
      {"a = \"x\"\r\nb {\r\n  c = 1\r\n}\r\n", R"({a:"x" b:[{c:int(1)}]})"},
      {"t = <<EOF\nhello\n  world\nEOF\n", "{t:\"hello\n  world\n\"}"},
      {"t = <<-EOT\n    one\n      two\n    EOT\n", "{t:\"one\n  two\n\"}"},
      {"t = <<-EOT\n    one\n  two\n    EOT\n", "{t:\"    one\n  two\n\"}"},
      {"t = <<EOF\r\nwin\r\nEOF\r\n", "{t:\"win\n\"}"},
      {"t = <<EOF\nEOF", "{t:\"\"}"},
      {R"(s = "q\" b\\ n\n t\t \u00e9 \x41 \101 \U0001F600")",
       "{s:\"q\" b\\ n\n t\t \u00e9 A A \U0001F600\"}"},
      {"s = \"${a\\nb} ${f(\"x\")} ${m[\n\"k\"]}\"",
       "{s:\"${a\\nb} ${f(\"x\")} ${m[\n\"k\"]}\"}"},
      {"n = \"\u00e9t\u00e9 \xff\"", "{n:\"\u00e9t\u00e9 \xff\"}"},
      {"", "{}"},
      {"  # only a comment\n", "{}"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(Decoded(c.input), c.want);
  }
}

// JSON must give the same shapes as HCL: a member's object becomes a list of one map unless it is
// read as labels, and null becomes an empty string. Where a row has an HCL counterpart, both texts
// are held to the same expectation.
TEST(HclDecodeTest, JsonText) {
  struct Case {
    const char* json;
    const char* hcl;  // decodes the same, or null
    const char* want;
  };
  // Reading as labels works through the levels: in the row with x and y, `b` splits in two and `a`
  // is repeated for each half, giving two `a` blocks that hold one `b` block each.
  const Case kCases[] = {
      {R"( {"a": 1, "b": 1.5, "c": 1E2, "n": null, "s": "\u00e9\n\"", "t": true})",
       nullptr,
       "{a:int(1) b:float64(1.5) c:float64(100) n:\"\" s:\"\u00e9\n\"\" "
       "t:bool(true)}"},
      {R"({"foo": {"baz": {"key": 7}}})", "foo \"baz\" { key = 7 }",
       "{foo:[{baz:[{key:int(7)}]}]}"},
      {R"({"foo": [{"a": 1}, {"b": 2}]})", "foo { a = 1 }\nfoo { b = 2 }",
       "{foo:[{a:int(1)} {b:int(2)}]}"},
      {R"({"l": [1, [2, "x"], {"m": {"k": false}}], "e": {}})",
       "l = [1, [2, \"x\"], {m = {k = false}}]\ne {}",
       "{e:[{}] l:[int(1) [int(2) \"x\"] {m:[{k:bool(false)}]}]}"},
      // An object of objects is read as labels: one block per member, in
      // the order of the text; with other members it stays one block.
      {R"({"foo": {"baz": {"key": 7}, "bar": {"key": 12}}})",
       "foo \"baz\" { key = 7 }\nfoo \"bar\" { key = 12 }",
       "{foo:[{baz:[{key:int(7)}]} {bar:[{key:int(12)}]}]}"},
      {R"({"a": {"b": {"x": {"k": 1}, "y": {"k": 2}}}})",
       "a b x { k = 1 }\na b y { k = 2 }",
       "{a:[{b:[{x:[{k:int(1)}]}]} {b:[{y:[{k:int(2)}]}]}]}"},
      {R"({"foo": {"a": 1, "b": {"c": 2}}, "l": [{"x": {"y": {}}, "z": {}}]})",
       "foo {\n a = 1\n b { c = 2 }\n}\nl = [{x y {}\n z {}}]",
       "{foo:[{a:int(1) b:[{c:int(2)}]}] l:[{x:[{y:[{}]}] z:[{}]}]}"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(Decoded(c.json), c.want);
    if (c.hcl != nullptr) {
      EXPECT_EQ(Decoded(c.hcl), c.want);
    }
  }
}

// Fixes the place and reason of syntax errors. In HCL text an unclosed string, list, object or
// heredoc is reported where it opens, as in `a = "${x"` at column 5, while a bad escape is
// reported at its backslash, which in `a = "bad \q"` is the tenth byte.
TEST(HclParseTest, Errors) {
  struct Case {
    std::string input;
    int line;
    // Counted in bytes from 1; 0 leaves the column unchecked.
    int column;
    const char* reason;
  };
  // The explicit length 9 keeps the NUL byte inside its string; without it the text would end
  // after `x` and test an unclosed literal instead. 9223372036854775808 is 2^63, one more than a
  // signed 64-bit integer holds, and `08` fails because the leading zero makes it octal.
  const Case kCases[] = {
      {"a: 1", 1, 2, "illegal character ':'"},
      {"a = 1\nfoo", 2, 4, "key foo expects '{' or '=', found end of file"},
      {"foo {\n  bar\n}", 3, 1, "key bar expects '{' or '=', found \"}\""},
      {"foo { bar = }", 1, 13, "expected a value, found \"}\""},
      {"foo {\n  a = 1\n", 1, 5,
       "object not terminated: '}' expected, found end of file"},
      {"foo {\n  a = 1\n}}", 3, 2, "unexpected '}'"},
      {"a = 1\n/* open", 2, 1, "comment not terminated"},
      {"/* a /* b */ */ x = 1", 1, 14, "illegal character '*'"},
      {"a = \"v\" { b = 1 }", 1, 9, "expected a key, found \"{\""},
      {"a = \"line\nb = 1", 1, 5, "literal not terminated"},
      {"a = \"${x\"", 1, 5, "literal not terminated"},
      {"a = \"bad \\q\"", 1, 10, "invalid escape sequence"},
      {"a = \"\\uD800\"", 1, 6, "invalid escape sequence"},
      {"a = <<\nx\n", 1, 5, "heredoc expects a marker after <<"},
      {"a = <EOF\nx\nEOF\n", 1, 5, "unexpected character '<'"},
      {"a = <<EOF x\nEOF\n", 1, 5, "heredoc marker must end the line"},
      {"a = <<EOF\nx\n EOF\n", 1, 5, "heredoc not terminated"},
      {std::string("a = \"x\0y\"", 9), 1, 7, "unexpected NUL character"},
      {"a b = 1", 1, 5, "nested object expected: '{', found '='"},
      {"a = 08", 1, 5, "invalid octal number: 08"},
      {"a = 9223372036854775808", 1, 5,
       "integer out of range: 9223372036854775808"},
      {"a = 1e999", 1, 5, "float out of range: 1e999"},
      {"a = 1.2.3", 1, 5, "invalid number"},
      {"a = 12abc", 1, 5, "invalid number"},
      {"a = [1 2]", 1, 8, "expected ',' or ']' in a list, found \"2\""},
      {"a = [1,", 1, 5, "list not terminated: ']' expected"},
      {"a = x", 1, 5, "expected a value, found \"x\""},
      {"a = " + std::string(600, '['), 1, 0, "nesting exceeds 500 levels"},
      {"{\"a\": }", 1, 7, "expected a value, found '}'"},
      {"{\"a\": 1} x", 1, 10, "unexpected text after the JSON object"},
      {"{\"a\": 01}", 1, 8, "expected ',' or '}', found '1'"},
      {"{\n\"a\": \"x\ny\"}", 2, 8, "control character in a string"},
      {"{\"a\": [1,]}", 1, 10, "expected a value, found ']'"},
      {"{\"a\": 1", 1, 8, "expected ',' or '}', found end of file"},
  };
  for (const Case& c : kCases) {
    // Cut so that the row of 600 brackets does not flood the failure output.
    SCOPED_TRACE(c.input.substr(0, 40));
    auto [file, err] = hcl::Parse(c.input);
    ASSERT_TRUE(err);
    // Besides matching the parser's message, this call makes the one-pass decoder produce the same
    // error text.
    EXPECT_EQ(Decoded(c.input), "error: " + err.Message());
    const ParseError* pe = err.As<ParseError>();
    // Fatal, because the pointer is dereferenced right below.
    ASSERT_NE(pe, nullptr);
    EXPECT_EQ(pe->format(), "hcl");
    EXPECT_EQ(pe->line(), c.line) << err.Message();
    if (c.column > 0) {
      EXPECT_EQ(pe->column(), c.column) << err.Message();
    }
    EXPECT_NE(pe->reason().find(c.reason), std::string::npos) << err.Message();
  }
  // Labels count toward the nesting limit too.
  std::string labels;
  for (int i = 0; i < 600; ++i) labels += "a ";
  auto [file, err] = hcl::Parse(labels + "{}");
  ASSERT_TRUE(err);
  EXPECT_NE(err.Message().find("nesting exceeds 500 levels"),
            std::string::npos);
}

// Input with uneven indentation, a trailing comma, a run of blank lines, comments in several
// places and a heredoc. The heredoc body must survive untouched, since its leading spaces are part
// of the value.
constexpr const char* kCanonicalInput = R"(# lead comment
foo = "bar"   # trailing
longer_key = 1.5  // other
list = [1, "two", true,]
   


service "web" "x" {
port = 80
    tags = [
  "a", # dropped
  "b"]
}
service "db" { nested { deep = 1 } }
obj = {
  a = 1
}
empty {}
after_empty = 2
text = <<EOF
hello
  world
EOF
objects = [{a = 1}, {}]
/* multi
   line */
last = "x" /* tail */
// end
)";

// Names in a run of one-line settings are padded to the longest, so `foo` is filled up to the ten
// bytes of `longer_key`, and trailing comments line up too. Several blank lines shrink to one, and
// multi-line items are set apart by one even where the input had none. A comment inside a list is
// dropped, and a list holding objects is spread over lines.
constexpr const char* kCanonicalOutput = R"(# lead comment
foo        = "bar" # trailing
longer_key = 1.5   // other
list       = [1, "two", true]

service "web" "x" {
  port = 80
  tags = ["a", "b"]
}

service "db" {
  nested {
    deep = 1
  }
}

obj = {
  a = 1
}

empty {}
after_empty = 2

text = <<EOF
hello
  world
EOF

objects = [
  {
    a = 1
  },
  {},
]

/* multi
   line */
last = "x" /* tail */

// end
)";

TEST(HclPrintTest, CanonicalLayout) {
  auto [file, err] = hcl::Parse(kCanonicalInput);
  ASSERT_FALSE(err) << err.Message();
  std::string printed = hcl::Print(file);
  EXPECT_EQ(printed, kCanonicalOutput);
  // Printing is idempotent and keeps the decoding.
  auto [again, err2] = hcl::Parse(printed);
  ASSERT_FALSE(err2) << err2.Message();
  EXPECT_EQ(hcl::Print(again), printed);
  EXPECT_EQ(Decoded(printed), Decoded(kCanonicalInput));

  // The stream overload must write the same bytes as the one that returns a string, and report an
  // error when the stream cannot take them; badbit makes the writes fail.
  std::ostringstream out;
  ASSERT_FALSE(hcl::Print(file, out));
  EXPECT_EQ(out.str(), printed);
  std::ostringstream failed;
  failed.setstate(std::ios::badbit);
  EXPECT_TRUE(hcl::Print(file, failed));
}

TEST(HclPrintTest, PrintedTextDecodesLikeTheInput) {
  // Values that are easily changed by printing. In a quoted HCL string `${` opens a section that
  // needs its closing brace, so a JSON string with an unclosed one cannot be written to HCL as it
  // stands. A heredoc inside a list needs its comma on the next line, because the closing marker
  // must stand alone. In the carriage return row, a heredoc line ending in three CRs and a line
  // feed loses one CR when read, so two belong to the value and must come back.
  const std::string kInputs[] = {
      R"({"s": "quote \" back \\ nl \n tab \t ctl \u0001 del \u007f"})",
      R"({"i": "${ok} ${open ${x\\} $${y} ${a\\", "j": "${}", "k": "$", "l": "${\n}"})",
      R"({"a": {"b": {"c": [1, {"d": null}]}}, "e": [], "f": {}, "g": -0.0, "h": 1e300})",
      R"({"key with spaces": 1, "dotted.key": {"\"quoted\"": true}, "": "empty key"})",
      "list = [<<EOF\nin a list\nEOF\n, 2] # c\nh = <<-EOF\n  x\n  EOF\n",
      "s = \"${multi\nline}\" # c\nnext = 1",
      "h = <<EOF\nx\nEOF\n, // after the comma\nnext = 1",
      // Carriage returns that are part of the values.
      "h = <<EOF\r\n \r\r\r\nEOF\r\ns = \"${a\r\nb}\"\r\n# comment\r\r\r\n/* "
      "block\r\r\n comment */",
  };
  for (const std::string& in : kInputs) {
    SCOPED_TRACE(in);
    auto [file, err] = hcl::Parse(in);
    ASSERT_FALSE(err) << err.Message();
    std::string printed = hcl::Print(file);
    EXPECT_EQ(Decoded(printed), Decoded(in)) << printed;
    auto [again, err2] = hcl::Parse(printed);
    ASSERT_FALSE(err2) << err2.Message();
    EXPECT_EQ(hcl::Print(again), printed);
  }
}

// Expects keys quoted and in sorted order, maps written as blocks, and the equal signs of
// neighbouring plain settings aligned.
TEST(HclCodecTest, EncodeWritesTheSettingsAsHcl) {
  StringMap settings{
      {"name", AnyValue("app")},
      {"port", AnyValue(8080)},
      {"ratio", AnyValue(0.5)},
      {"tags", AnyValue(ValueList{AnyValue("a"), AnyValue("b")})},
      {"db", AnyValue(StringMap{
                 {"host", AnyValue("h")},
                 {"opts", AnyValue(StringMap{{"x", AnyValue(true)}})}})},
  };
  auto [text, err] = HclCodec().Encode(settings);
  ASSERT_FALSE(err) << err.Message();
  EXPECT_EQ(text, R"("db" {
  "host" = "h"

  "opts" {
    "x" = true
  }
}

"name"  = "app"
"port"  = 8080
"ratio" = 0.5
"tags"  = ["a", "b"]
)");
  // The way back does not restore the same shape: `db` went in as a map and returns as a list of
  // one map, since that is how blocks decode.
  StringMap back;
  ASSERT_FALSE(HclCodec().Decode(text, back));
  EXPECT_EQ(
      Dump(back),
      R"({db:[{host:"h" opts:[{x:bool(true)}]}] name:"app" port:int(8080) ratio:float64(0.5) tags:["a" "b"]})");

  // A map of maps stays one block of blocks, as the settings hold it.
  auto [nested, nested_err] = HclCodec().Encode(StringMap{
      {"m", AnyValue(StringMap{{"a", AnyValue(StringMap{{"x", AnyValue(1)}})},
                               {"b", AnyValue(StringMap())}})}});
  ASSERT_FALSE(nested_err) << nested_err.Message();
  // Unlike a JSON object of objects, which decodes to one block per member, `a` and `b` stay
  // together under a single `m`.
  EXPECT_EQ(nested, R"("m" {
  "a" {
    "x" = 1
  }

  "b" {}
}
)");

  auto [none, none_err] = HclCodec().Encode(StringMap());
  ASSERT_FALSE(none_err);
  EXPECT_EQ(none, "");
  auto [bad, bad_err] = HclCodec().Encode(
      StringMap{{"x", AnyValue(std::numeric_limits<double>::quiet_NaN())}});
  // NaN has no number form that the lexer would read back, so encoding fails and the message names
  // the key.
  ASSERT_TRUE(bad_err);
  EXPECT_EQ(bad_err.Message(), "hcl: key \"x\": unsupported value: NaN");

  StringMap into;
  // The input is four bytes long, so the end of the file is at column 5. The error must still be a
  // ParseError after passing through the codec.
  Error parse = HclCodec().Decode("a = ", into);
  ASSERT_NE(parse.As<ParseError>(), nullptr);
  EXPECT_EQ(parse.Message(),
            "hcl: line 1, column 5: expected a value, found end of file");
}

}  // namespace
}  // namespace tavrik::formats
