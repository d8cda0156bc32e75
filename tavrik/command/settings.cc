/*
 * Holds the process-wide settings, supplies the default template functions and renders templates
 * through a cache of parsed ones. The first call of Settings() fills the function table with the
 * defaults, and RenderTemplate parses each new text against that table and keeps the result. A
 * parsed template is tied to the table it was parsed with, so the functions that add entries also
 * clear the cache. The default functions share one wrapper type, by which
 * DefaultTemplateFuncsInUse can tell whether an entry is still the default. Neither the table nor
 * the cache has a lock here, so changes and rendering must not overlap between threads.
 */
#include "tavrik/command/settings.h"

#include <limits>
#include <map>
#include <memory>
#include <span>
#include <utility>

#include "tavrik/base/result.h"
#include "tavrik/base/unicode.h"
#include "tavrik/convert/format.h"

namespace tavrik {
namespace {

using convert::AnyValue;
using convert::Kind;

// The parsed templates, by text. Cleared when the function table changes.
std::map<std::string, std::shared_ptr<const tmpl::Template>, std::less<>>&
TemplateCache() {
  // Allocated once and not destroyed, so the reference stays valid even for code that runs during
  // static destruction.
  static auto* cache =
      new std::map<std::string, std::shared_ptr<const tmpl::Template>,
                   std::less<>>();
  return *cache;
}

Error WrongArgCount(std::string_view name, std::size_t want, std::size_t got) {
  return Errorf("wrong number of args for {}: want {} got {}", name, want, got);
}

Error WrongType(std::string_view expected, const AnyValue& got) {
  return Errorf("wrong type for value; expected {}; got {}", expected,
                convert::TypeName(got));
}

// Text kinds as Go's string kind sees them (a byte string is a list).
bool IsStringKind(const AnyValue& v) {
  return v.is_text() && v.kind() != Kind::kBytes;
}

// Signed integers of every width; a duration is a signed count.
bool IsSignedKind(const AnyValue& v) {
  return v.is_signed() || v.kind() == Kind::kDuration;
}

// Call only when IsSignedKind(v) holds. A duration counts in nanoseconds, so "eq" finds one second
// equal to the integer 1000000000.
std::int64_t SignedValue(const AnyValue& v) {
  return v.kind() == Kind::kDuration ? v.as_duration().nanos : v.as_int();
}

// Byte strings belong here because IsStringKind leaves them out; "eq" therefore rejects them as it
// does lists.
bool IsListOrMap(const AnyValue& v) {
  return v.is_container() || v.kind() == Kind::kBytes;
}

// A text read as a decimal integer: an optional sign and digits; 0 for any
// other text; the nearest 64-bit limit when out of range.
std::int64_t TextNumber(std::string_view s) {
  bool negative = false;
  std::string_view digits = s;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return 0;
  // All characters are checked before any are added up, so a long run of digits that ends in a
  // letter gives 0 and not a 64-bit limit.
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
  }
  std::uint64_t magnitude = 0;
  constexpr std::uint64_t kLimit = std::numeric_limits<std::uint64_t>::max();
  bool overflow = false;
  for (char c : digits) {
    auto d = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since unsigned arithmetic would wrap silently. With magnitude
    // 1844674407370955161, a next digit of 5 still fits and gives exactly kLimit, while 6 lowers
    // the quotient to 1844674407370955160 and counts as overflow.
    if (magnitude > (kLimit - d) / 10) {
      overflow = true;
      break;
    }
    magnitude = magnitude * 10 + d;
  }
  constexpr auto kMax =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    if (overflow || magnitude > kMax + 1)
      return std::numeric_limits<std::int64_t>::min();
    // The lowest value has a magnitude one above kMax, which a signed 64-bit integer cannot hold,
    // so it is returned directly and not by negation.
    if (magnitude == kMax + 1) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(magnitude);
  }
  if (overflow || magnitude > kMax)
    return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(magnitude);
}

// The number "gt" compares.
std::int64_t GtNumber(const AnyValue& v) {
  // Each operand is turned into a number by its own kind, so "gt" can compare a list of three
  // items with the integer 2, and the texts "10" and "9" compare as numbers. A kind that no test
  // here accepts counts as 0 and is no error.
  if (IsSignedKind(v)) return SignedValue(v);
  if (v.kind() == Kind::kBytes)
    return static_cast<std::int64_t>(v.as_text().size());
  if (v.is_container()) return static_cast<std::int64_t>(v.ContainerSize());
  if (IsStringKind(v)) return TextNumber(v.as_text());
  return 0;
}

// The default functions as one function-object type, so that a table entry
// can be recognised as a default (std::function::target) and the default
// texts rendered without the template engine while the defaults are in use.
struct DefaultFunc {
  // A plain function pointer can be compared with ==, which DefaultTemplateFuncsInUse relies on.
  Result<AnyValue> (*fn)(std::span<const AnyValue>);
  Result<AnyValue> operator()(std::span<const AnyValue> args) const {
    return fn(args);
  }
};

// `Fn` is a template argument and `name` serves only the error text. The small wrappers below give
// each function the signature that the table needs.
template <std::string_view (*Fn)(std::string_view)>
Result<AnyValue> TextFunc(std::string_view name,
                          std::span<const AnyValue> args) {
  if (args.size() != 1) return WrongArgCount(name, 1, args.size());
  if (!IsStringKind(args[0])) return WrongType("string", args[0]);
  return AnyValue(std::string(Fn(args[0].as_text())));
}

Result<AnyValue> Trim(std::span<const AnyValue> args) {
  return TextFunc<&unicode::TrimSpace>("trim", args);
}
Result<AnyValue> TrimRightSpace(std::span<const AnyValue> args) {
  return TextFunc<&unicode::TrimRightSpace>("trimRightSpace", args);
}
// Trims just as TrimRightSpace does, but stays a function of its own so that errors carry the name
// used in the template.
Result<AnyValue> TrimTrailingWhitespaces(std::span<const AnyValue> args) {
  return TextFunc<&unicode::TrimRightSpace>("trimTrailingWhitespaces", args);
}

Result<AnyValue> AppendIfNotPresent(std::span<const AnyValue> args) {
  if (args.size() != 2)
    return WrongArgCount("appendIfNotPresent", 2, args.size());
  for (const AnyValue& a : args) {
    if (!IsStringKind(a)) return WrongType("string", a);
  }
  const std::string_view s = args[0].as_text();
  const std::string_view t = args[1].as_text();
  // Looks for `t` anywhere in `s`, not for a whole word: "foobar" with "oba" comes back unchanged.
  // An empty `t` is found in every text, so it adds nothing.
  if (s.find(t) != std::string_view::npos) return AnyValue(s);
  std::string joined(s);
  joined.append(" ").append(t);
  return AnyValue(joined);
}

Result<AnyValue> Rpad(std::span<const AnyValue> args) {
  if (args.size() != 2) return WrongArgCount("rpad", 2, args.size());
  if (!IsStringKind(args[0])) return WrongType("string", args[0]);
  if (!args[1].is_signed()) return WrongType("int", args[1]);
  std::string out(args[0].as_text());
  std::int64_t width = args[1].as_int();
  // The width counts code points, not bytes, so accented letters do not shorten the padding. "add"
  // at width 11 gets eight spaces; a text already that wide, or a negative width, gets none.
  auto count = static_cast<std::int64_t>(unicode::RuneCount(out));
  if (width > count) out.append(static_cast<std::size_t>(width - count), ' ');
  return AnyValue(std::move(out));
}

Result<AnyValue> Gt(std::span<const AnyValue> args) {
  if (args.size() != 2) return WrongArgCount("gt", 2, args.size());
  return AnyValue(GtNumber(args[0]) > GtNumber(args[1]));
}

Result<AnyValue> Eq(std::span<const AnyValue> args) {
  if (args.size() != 2) return WrongArgCount("eq", 2, args.size());
  const AnyValue& a = args[0];
  const AnyValue& b = args[1];
  // The first operand decides how to compare. A list there throws, but a list as second operand
  // after a text just gives false.
  if (IsListOrMap(a)) throw ProgrammingError("Eq called on unsupported type");
  if (IsSignedKind(a)) {
    if (!IsSignedKind(b)) {
      throw ProgrammingError("Eq called with an integer and a " +
                             convert::TypeName(b));
    }
    return AnyValue(SignedValue(a) == SignedValue(b));
  }
  if (IsStringKind(a))
    return AnyValue(IsStringKind(b) && a.as_text() == b.as_text());
  // Kinds that are neither integer, text nor list end here and are unequal even to themselves.
  return AnyValue(false);
}

}  // namespace

FrameworkSettings& Settings() {
  // The table is filled inside the static's initializer, so no caller sees it empty.
  // DefaultTemplateFuncs must not call Settings(), which would enter this initialization again.
  static auto* settings = [] {
    auto* s = new FrameworkSettings();
    s->templateFuncs = DefaultTemplateFuncs();
    return s;
  }();
  return *settings;
}

void OnInitialize(std::initializer_list<std::function<void()>> fns) {
  auto& list = Settings().initializers;
  list.insert(list.end(), fns.begin(), fns.end());
}

void AddTemplateFunc(std::string name, tmpl::Function fn) {
  Settings().templateFuncs.insert_or_assign(std::move(name), std::move(fn));
  TemplateCache().clear();
}

void AddTemplateFuncs(const tmpl::FuncMap& fns) {
  for (const auto& [name, fn] : fns)
    Settings().templateFuncs.insert_or_assign(name, fn);
  // One clearing after the loop is enough, as nothing is rendered in between.
  TemplateCache().clear();
}

tmpl::FuncMap DefaultTemplateFuncs() {
  // In key order, each placed at the end without a search.
  tmpl::FuncMap funcs;
  // Keep the names ascending when adding one; the hint only saves the search.
  funcs.emplace_hint(funcs.end(), "appendIfNotPresent",
                     DefaultFunc{&AppendIfNotPresent});
  funcs.emplace_hint(funcs.end(), "eq", DefaultFunc{&Eq});
  funcs.emplace_hint(funcs.end(), "gt", DefaultFunc{&Gt});
  funcs.emplace_hint(funcs.end(), "rpad", DefaultFunc{&Rpad});
  funcs.emplace_hint(funcs.end(), "trim", DefaultFunc{&Trim});
  funcs.emplace_hint(funcs.end(), "trimRightSpace",
                     DefaultFunc{&TrimRightSpace});
  funcs.emplace_hint(funcs.end(), "trimTrailingWhitespaces",
                     DefaultFunc{&TrimTrailingWhitespaces});
  return funcs;
}

namespace command::internal {

bool DefaultTemplateFuncsInUse() {
  const tmpl::FuncMap& funcs = Settings().templateFuncs;
  // The engine's own functions that the default templates call.
  for (std::string_view builtin : {"or", "len", "printf"}) {
    if (funcs.find(builtin) != funcs.end()) return false;
  }
  auto isDefault = [&](std::string_view name,
                       Result<AnyValue> (*fn)(std::span<const AnyValue>)) {
    auto it = funcs.find(name);
    if (it == funcs.end()) return false;
    // target() gives null when the entry holds another type. The pointer comparison then catches a
    // default stored under another name, such as Eq registered as "gt"; adding the same default
    // again still counts as default.
    const DefaultFunc* f = it->second.target<DefaultFunc>();
    return f != nullptr && f->fn == fn;
  };
  // Replacing "trim", "trimRightSpace" or "appendIfNotPresent" does not change the answer, as they
  // are not checked.
  return isDefault("trimTrailingWhitespaces", &TrimTrailingWhitespaces) &&
         isDefault("rpad", &Rpad) && isDefault("gt", &Gt) &&
         isDefault("eq", &Eq);
}

Error RenderTemplate(std::ostream& out, std::string_view text,
                     const convert::AnyValue& data) {
  auto& cache = TemplateCache();
  auto it = cache.find(text);
  if (it == cache.end()) {
    auto [parsed, err] =
        tmpl::Template::Parse("top", text, Settings().templateFuncs);
    // Thrown before anything is stored, so a text that fails is parsed again on the next call.
    // Errors of Execute are returned instead.
    if (err) throw ProgrammingError(err.Message());
    it = cache.emplace(std::string(text), std::move(parsed)).first;
  }
  // Hold the template while it runs: a template function may change the table.
  std::shared_ptr<const tmpl::Template> tmpl = it->second;
  return tmpl->Execute(out, data);
}

}  // namespace command::internal
}  // namespace tavrik
