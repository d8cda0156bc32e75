/*
 * Checks the template engine from the outside, by comparing whole outputs and whole error
 * messages. Most tests are tables of template text and expected result, which RunCases feeds
 * through Render against the sample values of Data(); Render folds output, parse errors and
 * execution errors into one string. Tests that need what such a string can't show, such as an
 * exception, a reused template or the state of the stream, call Parse and Execute themselves. The
 * tables share Data(), so changing an entry there can change expected results in several tests.
 */
#include "tavrik/tmpl/template.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tavrik/convert/any_value.h"

namespace tavrik::tmpl {
namespace {

using convert::StringList;
using convert::StringMap;
using convert::ValueList;

// The data most cases run against.
AnyValue Data() {
  // "map" is written with "b" before "a" on purpose: the expected "map[a:1 b:2]" then shows that
  // keys come out sorted, not in the order given. The key "missing" must stay absent, because many
  // cases use it as the field that doesn't exist.
  return StringMap{
      {"s", "str"},
      {"empty", ""},
      {"t", true},
      {"f", false},
      {"zero", 0},
      {"one", 1},
      {"neg", -2},
      {"float", 1.5},
      {"u", AnyValue::Uint8(3)},
      {"list", ValueList{"a", "b", "c"}},
      {"strs", StringList{"x", "y"}},
      {"none", ValueList{}},
      {"map", StringMap{{"b", 2}, {"a", 1}}},
      {"emptymap", StringMap{}},
      {"ss", convert::StringStringMap{{"k", "v"}}},
      {"nested", StringMap{{"inner", StringMap{{"deep", "D"}}}}},
      {"ref", convert::Reference{std::make_shared<AnyValue>(
                  StringMap{{"x", "via ref"}})}},
  };
}

// The output, or "ERROR: " and the parse or execution error.
std::string Render(std::string_view text, const AnyValue& data,
                   const FuncMap& funcs = {}) {
  // A parse error returns before `t` is used, so `t` is dereferenced just when parsing succeeded.
  auto [t, err] = Template::Parse("top", text, funcs);
  if (err) return "ERROR: " + err.Message();
  auto [out, exec_err] = t->ExecuteToString(data);
  // Output made before the failure stays in front of the marker, so a case can check both.
  // "ab{{fail}}cd" gives "abERROR: ...": the "ab" was kept and the "cd" was not reached.
  if (exec_err) return out + "ERROR: " + exec_err.Message();
  return out;
}

// Both members are views and own nothing, so the text behind them must outlive the RunCases call.
// The string literals used in the tables do.
struct Case {
  std::string_view text;
  std::string_view want;
};

// The data is built once and shared by the whole table, so the cases rely on execution leaving it
// unchanged.
void RunCases(std::initializer_list<Case> cases, const FuncMap& funcs = {}) {
  AnyValue data = Data();
  for (const Case& c : cases) {
    // A failing comparison reports the same source position for each row, so the template text is
    // added to the message to tell which row failed.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Render(c.text, data, funcs), c.want);
  }
}

// The C++ compiler removes one level of backslashes, so "\\x41" reaches the engine as \x41. That
// and \101 both give "A", since hexadecimal 41 and octal 101 are both 65. Character constants
// print as numbers ('a' is 97), a leading 0 means octal (017 is 8 + 7 = 15), and 0x1p-2 is 1 *
// 2^-2 = 0.25. A field looked up on a missing field is again "<no value>", not an error.
TEST(TemplateTest, TextFieldsAndLiterals) {
  RunCases({
      {"plain text, \t `quotes` \"too\"\n",
       "plain text, \t `quotes` \"too\"\n"},
      {"", ""},
      {"{{.s}}", "str"},
      {"a{{ .s }}b", "astrb"},
      {"{{.missing}}", "<no value>"},
      {"{{.nested.inner.deep}}", "D"},
      {"{{.nested.nope.deep}}", "<no value>"},
      {"{{.ss.k}}|{{.ss.nope}}", "v|<no value>"},
      {"{{.ref.x}}", "via ref"},
      {"{{.one}} {{.neg}} {{.float}} {{.t}} {{.u}}", "1 -2 1.5 true 3"},
      {"{{.list}} {{.strs}} {{.map}}", "[a b c] [x y] map[a:1 b:2]"},
      {"{{\"a\\tb\\u00e9\\x41\\101\"}}", "a\tb\u00e9AA"},
      {"{{`raw\\n\"`}}", "raw\\n\""},
      {"{{'a'}} {{'\\n'}}", "97 10"},
      {"{{0x10}} {{0o17}} {{017}} {{0b101}} {{1_000}} {{-5}} {{+7}}",
       "16 15 15 5 1000 -5 7"},
      {"{{1e3}} {{2.50}} {{.5}} {{0x1p-2}}", "1000 2.5 0.5 0.25"},
      {"{{true}} {{false}}", "true false"},
  });
}

// The data needn't be a map. With a null value, both dot and a field of dot print "<no value>"
// instead of failing.
TEST(TemplateTest, DotIsTheData) {
  EXPECT_EQ(Render("{{.}}", AnyValue("just text")), "just text");
  EXPECT_EQ(Render("{{.}}|{{.x}}", AnyValue()), "<no value>|<no value>");
}

// A marker removes the whole run of white space on its own side, newlines included, and leaves the
// other side alone. It acts on the text next to the action, whether or not a branch runs: with
// `.f` the space before "{{- if" is gone although the body is skipped. The minus needs a space
// beside it to be a marker, so "{{-3}}" prints -3 and keeps the space before it.
TEST(TemplateTest, TrimMarkers) {
  RunCases({
      {"a  \n\t{{- .s -}} \n\n b", "astrb"},
      {"a \n{{- .s}} \n", "astr \n"},
      {"a \n{{.s -}} \n b", "a \nstrb"},
      {"x {{- /* comment */ -}} y", "xy"},
      {"x {{/* comment */}} y", "x  y"},
      {"x{{/* multi\nline */}}y", "xy"},
      {"x {{-3}}", "x -3"},  // a minus without a space is a number
      {"{{3 -}} y", "3y"},
      {"{{- if .t -}}\n  yes\n{{- end -}}\n", "yes"},
      {"func init() { {{- if .t}}\n\tcall(){{end}}", "func init() {\n\tcall()"},
      {"func init() { {{- if .f}}\n\tcall(){{end}}", "func init() {"},
  });
}

// Holds `if`, `with` and `not` to one notion of truth. False are false, zero, empty text, empty
// lists and maps, and missing fields; a negative number is true.
TEST(TemplateTest, Truth) {
  struct TruthCase {
    const char* field;
    bool want;
  };
  const TruthCase cases[] = {
      {"t", true},   {"f", false},        {"s", true},        {"empty", false},
      {"one", true}, {"zero", false},     {"neg", true},      {"float", true},
      {"u", true},   {"list", true},      {"none", false},    {"strs", true},
      {"map", true}, {"emptymap", false}, {"missing", false}, {"nested", true},
      {"ref", true},
  };
  AnyValue data = Data();
  for (const TruthCase& c : cases) {
    SCOPED_TRACE(c.field);
    std::string text = std::string("{{if .") + c.field + "}}T{{else}}F{{end}}";
    EXPECT_EQ(Render(text, data), c.want ? "T" : "F");
    text = std::string("{{with .") + c.field + "}}T{{else}}F{{end}}";
    EXPECT_EQ(Render(text, data), c.want ? "T" : "F");
    // `not` prints the opposite truth value, so the expected words are swapped compared with the
    // two checks above.
    text = std::string("{{not .") + c.field + "}}";
    EXPECT_EQ(Render(text, data), c.want ? "false" : "true");
  }
  // Records are true when present; a null record is false.
  EXPECT_EQ(Render("{{if .}}T{{else}}F{{end}}", AnyValue::Borrowed(nullptr)),
            "F");
  // A zero Duration is false, as the number 0 is, while the default Time below is true.
  EXPECT_EQ(Render("{{if .}}T{{else}}F{{end}}", AnyValue(convert::Duration{0})),
            "F");
  EXPECT_EQ(Render("{{if .}}T{{else}}F{{end}}", AnyValue(convert::Time())),
            "T");
}

// An else branch sees the dot from outside the `with`: in "{{with
// .empty}}x{{else}}none:{{.s}}{{end}}" the field `.s` is read from the whole data. The same goes
// for the value tested by "else with". `$` stays the whole data at any depth of `with`, and "with
// $x := .s" sets both `$x` and dot.
TEST(TemplateTest, Conditionals) {
  RunCases({
      {"{{if .t}}yes{{end}}", "yes"},
      {"{{if .f}}yes{{end}}", ""},
      {"{{if .f}}1{{else if .t}}2{{else}}3{{end}}", "2"},
      {"{{if .f}}1{{else if .zero}}2{{else if .missing}}3{{else}}4{{end}}",
       "4"},
      {"{{if (or .empty .s)}}or{{end}}", "or"},
      {"{{with .s}}<{{.}}>{{end}}", "<str>"},
      {"{{with .empty}}x{{else}}none:{{.s}}{{end}}", "none:str"},
      {"{{with .missing}}x{{else with .nested}}{{.inner.deep}}{{else}}z{{end}}",
       "D"},
      {"{{with .nested}}{{with .inner}}{{.deep}}{{$.s}}{{end}}{{end}}", "Dstr"},
      {"{{with $x := .s}}{{$x}}{{.}}{{end}}", "strstr"},
  });
}

// Maps are visited in key order, so `.map` gives "12" though "b" was written first. A single
// variable receives the element, not the index. A missing value counts as empty and runs the else
// branch. At "b", `break` ends the loop and leaves "a", while `continue` skips that element and
// leaves "ac". Assigning with "=" in the body changes the outer variable, so `$n` ends as the last
// element, "c".
TEST(TemplateTest, Range) {
  RunCases({
      {"{{range .list}}[{{.}}]{{end}}", "[a][b][c]"},
      {"{{range .strs}}{{.}};{{end}}", "x;y;"},
      {"{{range $i, $e := .list}}{{$i}}={{$e}} {{end}}", "0=a 1=b 2=c "},
      {"{{range $e := .strs}}{{$e}}{{end}}", "xy"},
      {"{{range .map}}{{.}}{{end}}", "12"},
      {"{{range $k, $v := .map}}{{$k}}:{{$v}};{{end}}", "a:1;b:2;"},
      {"{{range $k, $v := .ss}}{{$k}}={{$v}}{{end}}", "k=v"},
      {"{{range .none}}x{{else}}empty{{end}}", "empty"},
      {"{{range .emptymap}}x{{else}}empty{{end}}", "empty"},
      {"{{range .missing}}x{{else}}nothing{{end}}", "nothing"},
      {"{{range .list}}{{if eq . \"b\"}}{{break}}{{end}}{{.}}{{end}}", "a"},
      {"{{range .list}}{{if eq . \"b\"}}{{continue}}{{end}}{{.}}{{end}}", "ac"},
      {"{{range .list}}{{range $.strs}}{{.}}{{end}}{{end}}", "xyxyxy"},
      {"{{range .list}}{{$.s}}{{end}}", "strstrstr"},
      {"{{$n := 0}}{{range .list}}{{$n = .}}{{end}}{{$n}}", "c"},
      {"{{range .ref}}{{.}}{{end}}", "via ref"},
  });
}

// ":=" inside a block makes a new variable that ends with the block, so the outer `$x` prints
// "outer" again afterwards. "=" changes the existing one, so the 2 set inside the `if` is still
// there after it.
TEST(TemplateTest, Variables) {
  RunCases({
      {"{{$x := .s}}{{$x}}", "str"},
      {"{{$x := 1}}{{if .t}}{{$x = 2}}{{end}}{{$x}}", "2"},
      {"{{$x := .nested}}{{$x.inner.deep}}", "D"},
      {"{{$x := .nested}}{{$x = $x.inner}}{{$x.deep}}", "D"},
      {"{{with .s}}{{$.nested}}{{end}}", "map[inner:map[deep:D]]"},
      {"{{with .nested}}{{$.s}}{{end}}", "str"},
      {"{{$x := \"outer\"}}{{with .s}}{{$x := .}}{{$x}}{{end}}{{$x}}",
       "strouter"},
  });
}

// The piped value comes last: "\"abc\" | printf \"%s-%s\" \"x\"" runs as printf with "x" and then
// "abc", giving "x-abc". Likewise ".empty | or .s" is `or .s .empty`. The result "31" is two
// numbers side by side: 3 list elements, then the length 1 of "a".
TEST(TemplateTest, PipesAndParentheses) {
  RunCases({
      {"{{.s | printf \"%s!\"}}", "str!"},
      {"{{.s | len}}", "3"},
      {"{{\"abc\" | printf \"%s-%s\" \"x\"}}", "x-abc"},
      {"{{.list | len | printf \"%03d\"}}", "003"},
      {"{{(len .list) | printf \"%d\"}}", "3"},
      {"{{printf \"%d%d\" (len .list) (len (index .list 0))}}", "31"},
      {"{{(index .nested \"inner\").deep}}", "D"},
      {"{{(.nested).inner.deep}}", "D"},
      {"{{.empty | or .s}}", "str"},
  });
}

// `and` and `or` return the deciding argument itself, not a bool, and the last one if none
// decides: "or .empty .zero" gives 0. `eq` with more than two arguments is true if the first
// equals one of the others. `print` puts a space between two operands when neither is text, so "a"
// 1 2 "b" becomes "a1 2b"; `println` also puts one between 1 and "a".
TEST(TemplateTest, BuiltinFunctions) {
  // Absent values differ by route. `index` with an unknown key gives "<no value>" for `.map` but
  // empty text for `.ss`, whose values are strings, while `print` shows a missing value as
  // "<nil>". Indexing text yields the byte as a number ('s' is 115), and `index` or `slice`
  // without further arguments returns the value unchanged. `urlquery` escapes the UTF-8 bytes, so
  // é becomes two escapes.
  RunCases({
      {"{{len .list}} {{len .s}} {{len .map}} {{len .strs}} {{len .ss}}",
       "3 3 2 2 1"},
      {"{{index .list 1}} {{index .map \"b\"}} {{index .nested \"inner\" "
       "\"deep\"}}",
       "b 2 D"},
      {"{{index .strs 1}} {{index .s 0}} {{index .list}}", "y 115 [a b c]"},
      {"{{index .map \"nope\"}}|{{index .ss \"nope\"}}|", "<no value>||"},
      {"{{slice .s 1 2}} {{slice .list 1}} {{slice .strs 0 1}} {{slice .s}}",
       "t [b c] [x] str"},
      {"{{or .empty .s}} {{or .empty .zero}} {{or .one}}", "str 0 1"},
      {"{{and .s .one}} {{and .s .zero .one}} {{and .missing .s}}",
       "1 0 <no value>"},
      {"{{not .t}} {{not .empty}}", "false true"},
      {"{{eq .one 1}} {{eq .s \"x\" \"str\"}} {{eq .s \"x\"}} {{eq .u 3}} {{eq "
       ".missing nil}}",
       "true true false true true"},
      {"{{ne .one 2}} {{ne .s \"str\"}}", "true false"},
      {"{{lt 1 2}} {{le 2 2}} {{gt 1.5 1.0}} {{ge \"a\" \"b\"}} {{lt .neg .u}}",
       "true true true false true"},
      {"{{print 1 2}}|{{print \"a\" \"b\"}}|{{print \"a\" 1 2 \"b\"}}|{{print "
       ".missing}}",
       "1 2|ab|a1 2b|<nil>"},
      {"{{println 1 \"a\"}}", "1 a\n"},
      {"{{printf \"%d-%s\" 3 .s}} {{printf \"%5.2f|%-4s|\" 3.14159 \"ab\"}} "
       "{{printf \"%q\" .s}}",
       "3-str  3.14|ab  | \"str\""},
      {"{{printf \"%v %v\" .list .t}}", "[a b c] true"},
      {"{{html \"<a href='x'>&</a>\"}}",
       "&lt;a href=&#39;x&#39;&gt;&amp;&lt;/a&gt;"},
      {"{{js \"a'b\\\"<\"}}", "a\\'b\\\"\\u003C"},
      {"{{urlquery \"a b&c/é\"}}", "a+b%26c%2F%C3%A9"},
  });
}

TEST(TemplateTest, AndOrStopAtTheDecidingArgument) {
  int calls = 0;
  // The counter is captured by reference, so calls made through the template's own copy of the
  // function are still counted here. `calls` must therefore outlive the renders.
  FuncMap funcs{{"count", [&](std::span<const AnyValue>) -> Result<AnyValue> {
                   ++calls;
                   return AnyValue(true);
                 }}};
  // `.s` is true and settles `or`; `.empty` is false and settles `and`, which returns that empty
  // text. Hence the output "str " with nothing after the space.
  EXPECT_EQ(Render("{{or .s count}} {{and .empty count}}", Data(), funcs),
            "str ");
  EXPECT_EQ(calls, 0);
  // Here the first argument doesn't decide, so `count` has to run, exactly once. The check for
  // zero calls must stay ahead of this render.
  EXPECT_EQ(Render("{{or .empty count}}", Data(), funcs), "true");
  EXPECT_EQ(calls, 1);
}

TEST(TemplateTest, FunctionsOfTheFuncMap) {
  FuncMap funcs{
      {"join",
       [](std::span<const AnyValue> args) -> Result<AnyValue> {
         std::string out;
         // An argument that isn't text shows up as "?", so a wrongly passed argument gives a
         // readable mismatch in the result.
         for (const AnyValue& a : args) out += a.is_text() ? a.as_text() : "?";
         return AnyValue(out);
       }},
      // Replaces the built-in of the same name.
      {"eq",
       [](std::span<const AnyValue>) -> Result<AnyValue> {
         // No comparison could yield this text, so seeing it proves that the map's function ran
         // and not the built-in.
         return AnyValue("mine");
       }},
      {"fail",
       [](std::span<const AnyValue>) -> Result<AnyValue> {
         return Error("boom");
       }},
      {"count",
       [](std::span<const AnyValue> args) -> Result<AnyValue> {
         return AnyValue(static_cast<int>(args.size()));
       }},
  };
  // Columns in error messages count from 0 and lines from 1. In "ab{{fail}}cd" the name follows
  // four characters, hence 1:4; in "{{.s | fail}}" it follows seven, hence 1:7. `nil` passed as an
  // argument still counts as one, although `nil` alone as an action is an error.
  RunCases(
      {
          {"{{join \"a\" .s \"b\"}}", "astrb"},
          {"{{.s | join \"<\"}}", "<str"},
          {"{{join}}|{{count}}|{{count 1 2 3}}|{{count nil}}", "|0|3|1"},
          {"{{eq 1 2}}", "mine"},
          {"ab{{fail}}cd",
           "abERROR: template: top:1:4: executing \"top\" at <fail>: error "
           "calling fail: boom"},
          {"{{.s | fail}}",
           "ERROR: template: top:1:7: executing \"top\" at <fail>: error "
           "calling fail: boom"},
      },
      funcs);
}

// An Error returned by a function becomes an execution error, but a thrown ProgrammingError must
// leave Execute as it is, neither caught nor turned into a message.
TEST(TemplateTest, ProgrammingErrorsOfFunctionsPropagate) {
  FuncMap funcs{{"bad", [](std::span<const AnyValue>) -> Result<AnyValue> {
                   throw ProgrammingError("Eq called on unsupported type");
                 }}};
  auto [t, err] = Template::Parse("top", "before {{bad}} after", funcs);
  ASSERT_FALSE(err) << err.Message();
  std::ostringstream out;
  EXPECT_THROW((void)t->Execute(out, AnyValue()), ProgrammingError);
  // Text produced before the throw must be in the stream once the exception has left Execute, so
  // any buffering on the way has to be written out on this path too.
  EXPECT_EQ(out.str(), "before ");
}

TEST(TemplateTest, ParseErrors) {
  // Scope is checked while parsing: `$y` ends with its `if`, and the else branch of a `range` is
  // no longer inside the loop, so `continue` is refused there. Pipeline stages count from 1, which
  // makes the 3 in ".s | 3" stage 2. "08" fails because a leading 0 means octal, which has no
  // digit 8.
  RunCases({
      {"{{if .t}}x", "ERROR: template: top:1: unexpected EOF"},
      {"a\nb\n{{range .list}}x", "ERROR: template: top:3: unexpected EOF"},
      {"{{end}}", "ERROR: template: top:1: unexpected {{end}}"},
      {"x\n{{else}}", "ERROR: template: top:2: unexpected {{else}}"},
      {"{{.s", "ERROR: template: top:1: unclosed action"},
      {"{{.s\n\n", "ERROR: template: top:3: unclosed action started at top:1"},
      {"a\n{{.s\n\"abc}}",
       "ERROR: template: top:3: unterminated quoted string in action started "
       "at top:2"},
      {"{{.s\n}}\n{{\"abc}}",
       "ERROR: template: top:3: unterminated quoted string"},
      {"{{nope 1}}", "ERROR: template: top:1: function \"nope\" not defined"},
      {"{{$x}}", "ERROR: template: top:1: undefined variable \"$x\""},
      {"{{$x = 1}}", "ERROR: template: top:1: undefined variable \"$x\""},
      {"{{if .t}}{{$y := 1}}{{end}}{{$y}}",
       "ERROR: template: top:1: undefined variable \"$y\""},
      {"{{/* x", "ERROR: template: top:1: unclosed comment"},
      {"{{/* x */ .s}}",
       "ERROR: template: top:1: comment ends before closing delimiter"},
      {"{{\"abc}}", "ERROR: template: top:1: unterminated quoted string"},
      {"{{`abc}}", "ERROR: template: top:1: unterminated raw quoted string"},
      {"{{\"\\q\"}}", "ERROR: template: top:1: invalid syntax"},
      {"{{(.s}}", "ERROR: template: top:1: unclosed left paren"},
      {"{{.s)}}", "ERROR: template: top:1: unexpected right paren"},
      {"{{break}}", "ERROR: template: top:1: {{break}} outside {{range}}"},
      {"{{range .list}}{{else}}{{continue}}{{end}}",
       "ERROR: template: top:1: {{continue}} outside {{range}}"},
      {"{{if}}{{end}}", "ERROR: template: top:1: missing value for if"},
      {"{{}}", "ERROR: template: top:1: missing value for command"},
      {"{{.s | 3}}",
       "ERROR: template: top:1: non executable command in pipeline stage 2"},
      {"{{.s |}}",
       "ERROR: template: top:1: missing command after | in command"},
      {"{{if .t}}a{{else}}b{{else}}c{{end}}",
       "ERROR: template: top:1: expected end; found {{else}}"},
      {"{{3x}}", "ERROR: template: top:1: bad number syntax: \"3x\""},
      {"{{08}}", "ERROR: template: top:1: illegal number syntax: \"08\""},
      {"{{.s.}}", "ERROR: template: top:1: unexpected <.> in operand"},
      {"{{\"a\".x}}",
       "ERROR: template: top:1: unexpected . after term \"\\\"a\\\"\""},
      {"{{.s #}}", "ERROR: template: top:1: unexpected \"#\" in operand"},
      {"{{range $a, $b, $c := .list}}{{end}}",
       "ERROR: template: top:1: too many declarations in range"},
      {"{{$a, $b := 1}}",
       "ERROR: template: top:1: too many declarations in command"},
      {"{{template \"x\"}}",
       "ERROR: template: top:1: {{template}} is not supported"},
      {"{{if .t}}\n{{else if}}{{end}}",
       "ERROR: template: top:2: missing value for if"},
  });
}

TEST(TemplateTest, DeepNestingIsRefused) {
  std::string ifs;
  // The blocks are left unclosed, so this text would also end in "unexpected EOF". The depth error
  // has to come first, while the blocks are still being opened.
  for (int i = 0; i < 5000; ++i) ifs += "{{if .t}}";
  EXPECT_EQ(Render(ifs, Data()),
            "ERROR: template: top:1: max nesting depth exceeded");
  std::string parens =
      "{{" + std::string(5000, '(') + "1" + std::string(5000, ')') + "}}";
  // These parentheses are balanced, so depth is the sole reason to refuse them. Together with the
  // 200 levels accepted below, the test pins the limit for parentheses to somewhere between 200
  // and 5000, not to an exact number.
  EXPECT_EQ(Render(parens, Data()),
            "ERROR: template: top:1: max nesting depth exceeded");
  // Within the limit, nesting works.
  std::string ok =
      "{{" + std::string(200, '(') + "1" + std::string(200, ')') + "}}";
  EXPECT_EQ(Render(ok, Data()), "1");
}

TEST(TemplateTest, ExecutionErrors) {
  // Failures inside a built-in read "error calling NAME: ...", while a wrong number of arguments
  // is reported without that prefix. Long source text between the angle brackets is cut to its
  // first 20 characters plus "...", as in "<.nested.inner.deep.a...>", but the message after it
  // names the field in full.
  RunCases({
      {"x\n  {{.s.foo}}",
       "x\n  ERROR: template: top:2:4: executing \"top\" at <.s.foo>: can't "
       "evaluate field foo "
       "in type string"},
      {"{{.list.x}}",
       "ERROR: template: top:1:2: executing \"top\" at <.list.x>: can't "
       "evaluate field x in type "
       "[]interface {}"},
      {"{{len 3}}",
       "ERROR: template: top:1:2: executing \"top\" at <len>: error calling "
       "len: len of type int"},
      {"{{index .list 5}}",
       "ERROR: template: top:1:2: executing \"top\" at <index>: error calling "
       "index: index out of "
       "range: 5"},
      {"{{index .map 1}}",
       "ERROR: template: top:1:2: executing \"top\" at <index>: error calling "
       "index: value has "
       "type int; should be string"},
      {"{{not}}",
       "ERROR: template: top:1:2: executing \"top\" at <not>: wrong number of "
       "args for not: want 1 "
       "got 0"},
      {"{{and}}",
       "ERROR: template: top:1:2: executing \"top\" at <and>: wrong number of "
       "args for and: want "
       "at least 1 got 0"},
      {"{{.s 1}}",
       "ERROR: template: top:1:2: executing \"top\" at <.s>: s is not a method "
       "but has arguments"},
      {"{{1 2}}",
       "ERROR: template: top:1:2: executing \"top\" at <1>: can't give "
       "argument to non-function 1"},
      {"{{nil}}",
       "ERROR: template: top:1:2: executing \"top\" at <nil>: nil is not a "
       "command"},
      {"{{range .s}}{{end}}",
       "ERROR: template: top:1:8: executing \"top\" at <.s>: range can't "
       "iterate over str"},
      {"{{lt .list 1}}",
       "ERROR: template: top:1:2: executing \"top\" at <lt>: error calling lt: "
       "invalid type for "
       "comparison"},
      {"{{eq 1 \"a\"}}",
       "ERROR: template: top:1:2: executing \"top\" at <eq>: error calling eq: "
       "incompatible types "
       "for comparison"},
      {"{{eq .list .list}}",
       "ERROR: template: top:1:2: executing \"top\" at <eq>: error calling eq: "
       "non-comparable type "
       "[]interface {}"},
      {"{{printf 3}}",
       "ERROR: template: top:1:2: executing \"top\" at <printf>: wrong type "
       "for value; expected "
       "string; got int"},
      {"{{99999999999999999999}}",
       "ERROR: template: top:1:2: executing \"top\" at <99999999999999999999>: "
       "99999999999999999999 overflows int"},
      {"{{.nested.inner.deep.abcdefghijklmnop}}",
       "ERROR: template: top:1:2: executing \"top\" at "
       "<.nested.inner.deep.a...>: can't evaluate "
       "field abcdefghijklmnop in type string"},
      {"{{(nil).x}}",
       "ERROR: template: top:1:3: executing \"top\" at <nil>: nil is not a "
       "command"},
  });
}

TEST(TemplateTest, ParsedOnceExecutedManyTimes) {
  auto [t, err] =
      Template::Parse("greet", "Hello {{.name}}{{range .xs}} {{.}}{{end}}\n");
  ASSERT_FALSE(err) << err.Message();
  EXPECT_EQ(t->name(), "greet");
  // Each round uses new data and a new stream with the same parsed tree, so anything a run left
  // behind in the tree would show in the next. For i = 1 the result is "Hello 1 1 2\n".
  for (int i = 0; i < 3; ++i) {
    std::ostringstream out;
    AnyValue data =
        StringMap{{"name", std::to_string(i)}, {"xs", ValueList{i, i + 1}}};
    // An Error converts to true when it holds a failure, so ASSERT_FALSE means success.
    ASSERT_FALSE(t->Execute(out, data));
    EXPECT_EQ(out.str(), "Hello " + std::to_string(i) + " " +
                             std::to_string(i) + " " + std::to_string(i + 1) +
                             "\n");
  }
}

// The 5000 numbers and their commas come to 23,890 characters written in many small pieces, so a
// piece lost, repeated or left unwritten at the end would show.
TEST(TemplateTest, LongOutputReachesTheStreamWhole) {
  ValueList items;
  for (int i = 0; i < 5000; ++i) items.PushBack(i);
  auto [t, err] = Template::Parse("top", "{{range .}}{{.}},{{end}}");
  ASSERT_FALSE(err);
  std::ostringstream out;
  ASSERT_FALSE(t->Execute(out, items));
  std::string want;
  for (int i = 0; i < 5000; ++i) want += std::to_string(i) + ",";
  EXPECT_EQ(out.str(), want);
}

TEST(TemplateTest, FailedStreamIsReported) {
  auto [t, err] = Template::Parse("top", "text");
  ASSERT_FALSE(err);
  std::ostringstream out;
  // The stream is already bad before execution starts, so writes to it fail without throwing.
  // Execute has to notice this and return an error, whose message has no line or column because no
  // place in the template is at fault.
  out.setstate(std::ios::badbit);
  EXPECT_EQ(t->Execute(out, AnyValue()).Message(),
            "template: top: error writing output");
}

}  // namespace
}  // namespace tavrik::tmpl
