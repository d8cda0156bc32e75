// The built-in template functions: comparisons, len, index, slice, the print
// family and the escapers.
#include "tavrik/tmpl/internal/builtins.h"

#include <fmt/format.h>

#include <cstdint>
#include <optional>

#include "tavrik/base/unicode.h"
#include "tavrik/convert/format.h"

namespace tavrik::tmpl::internal {
namespace {

using convert::Kind;

// The comparison classes of values.
enum class Basic { kNone, kBool, kInt, kUint, kFloat, kString, kOther };

// Order matters here. Durations join the integers, so they compare with plain numbers. Bytes count
// as text for is_text but are held back from kString and end up in kOther, which Eq and Lt refuse
// to compare.
Basic BasicKind(const AnyValue& v) {
  if (v.is_nothing()) return Basic::kNone;
  if (v.kind() == Kind::kBool) return Basic::kBool;
  if (v.is_signed() || v.kind() == Kind::kDuration) return Basic::kInt;
  if (v.is_unsigned()) return Basic::kUint;
  if (v.is_float()) return Basic::kFloat;
  if (v.is_text() && v.kind() != Kind::kBytes) return Basic::kString;
  return Basic::kOther;
}

// Valid only for values that BasicKind puts in kInt. A duration counts as its nanoseconds, so one
// second equals the integer 1000000000.
std::int64_t IntOf(const AnyValue& v) {
  return v.kind() == Kind::kDuration ? v.as_duration().nanos : v.as_int();
}

bool IsStringKind(const AnyValue& v) { return BasicKind(v) == Basic::kString; }

Error BadComparisonType() { return Error("invalid type for comparison"); }
Error BadComparison() { return Error("incompatible types for comparison"); }

// Compares the first argument with each later one and stops at the first match. Errors behind a
// match therefore never surface: 1, 1, "x" gives true, while 1, "x", 1 fails at "x".
Result<AnyValue> Eq(std::span<const AnyValue> args) {
  if (args.size() < 2) return Error("missing argument for comparison");
  const AnyValue& a = args[0];
  Basic k1 = BasicKind(a);
  for (const AnyValue& b : args.subspan(1)) {
    Basic k2 = BasicKind(b);
    bool truth = false;
    // Nothing equals only nothing; against any other value the answer is false, not an error.
    if (k1 == Basic::kNone || k2 == Basic::kNone) {
      truth = k1 == k2;
    } else if (k1 != k2) {
      if (k1 == Basic::kInt && k2 == Basic::kUint) {
        // The sign is tested before the cast, because -1 cast to 64 unsigned bits becomes
        // 18446744073709551615 and would equal that unsigned value.
        truth = IntOf(a) >= 0 &&
                static_cast<std::uint64_t>(IntOf(a)) == b.as_uint();
      } else if (k1 == Basic::kUint && k2 == Basic::kInt) {
        truth = IntOf(b) >= 0 &&
                a.as_uint() == static_cast<std::uint64_t>(IntOf(b));
      } else {
        // Signed against unsigned is the only mix allowed. An integer and a float, such as 1 and
        // 1.0, are an error.
        return BadComparison();
      }
    } else {
      switch (k1) {
        case Basic::kBool:
          truth = a.as_bool() == b.as_bool();
          break;
        case Basic::kInt:
          truth = IntOf(a) == IntOf(b);
          break;
        case Basic::kUint:
          truth = a.as_uint() == b.as_uint();
          break;
        case Basic::kFloat:
          truth = a.as_float() == b.as_float();
          break;
        case Basic::kString:
          truth = a.as_text() == b.as_text();
          break;
        default:
          // Both values are kOther here, a class that mixes unrelated kinds, so the exact kinds
          // must agree. Containers and bytes are refused even when they do.
          if (a.kind() != b.kind()) return BadComparison();
          if (a.is_container() || a.kind() == Kind::kBytes) {
            return Error(
                fmt::format("non-comparable type {}", convert::TypeName(a)));
          }
          truth =
              a == b;  // records and references by identity, times by instant
          break;
      }
    }
    if (truth) return AnyValue(true);
  }
  return AnyValue(false);
}

// Orders integers, floats and strings. Booleans pass the first check but have no order, so they
// reach the default branch of the switch and fail there.
Result<bool> Lt(const AnyValue& a, const AnyValue& b) {
  Basic k1 = BasicKind(a);
  Basic k2 = BasicKind(b);
  if (k1 == Basic::kNone || k1 == Basic::kOther || k2 == Basic::kNone ||
      k2 == Basic::kOther) {
    return BadComparisonType();
  }
  if (k1 != k2) {
    if (k1 == Basic::kInt && k2 == Basic::kUint) {
      // A negative number is below every unsigned one; testing that first keeps the cast from
      // wrapping it to a huge value.
      return IntOf(a) < 0 || static_cast<std::uint64_t>(IntOf(a)) < b.as_uint();
    }
    if (k1 == Basic::kUint && k2 == Basic::kInt) {
      // No unsigned value is below a negative b, so the cast is made only once b is known to be at
      // least 0.
      return IntOf(b) >= 0 &&
             a.as_uint() < static_cast<std::uint64_t>(IntOf(b));
    }
    return BadComparison();
  }
  switch (k1) {
    case Basic::kInt:
      return IntOf(a) < IntOf(b);
    case Basic::kUint:
      return a.as_uint() < b.as_uint();
    case Basic::kFloat:
      return a.as_float() < b.as_float();
    case Basic::kString:
      return a.as_text() < b.as_text();
    default:
      return BadComparisonType();
  }
}

Result<bool> Le(const AnyValue& a, const AnyValue& b) {
  auto [lt, err] = Lt(a, b);
  // Returns early on an error or when a is already less; Eq runs only for pairs that Lt could
  // compare.
  if (err || lt) return Result<bool>(lt, err);
  const AnyValue pair[] = {a, b};
  auto eq = Eq(pair);
  return Result<bool>(eq.ok() && eq.value.as_bool(), eq.error);
}

// The error is passed on before any negation, so a failed comparison cannot turn into true.
Result<AnyValue> FromBool(Result<bool> r, bool negate) {
  if (r.error) return r.error;
  return AnyValue(negate ? !r.value : r.value);
}

// For text this is the length in bytes, not in characters, and the index and slice limits inherit
// that.
std::size_t TextOrListSize(const AnyValue& v) {
  if (v.is_text()) return v.as_text().size();
  return v.ContainerSize();
}

// An index argument checked against `limit` (exclusive when `exclusive`).
Result<std::int64_t> IndexArg(const AnyValue& index, std::size_t limit,
                              bool exclusive) {
  std::int64_t x = 0;
  if (index.is_signed() || index.kind() == Kind::kDuration) {
    x = IntOf(index);
  } else if (index.is_unsigned()) {
    std::uint64_t u = index.as_uint();
    // An unsigned value too large for the signed type is mapped to -1, so the range check below
    // rejects it instead of seeing a wrapped number. The error then reports -1.
    x = u > static_cast<std::uint64_t>(INT64_MAX)
            ? -1
            : static_cast<std::int64_t>(u);
  } else if (index.is_nothing()) {
    return Error("cannot index slice/array with nil");
  } else {
    return Error(fmt::format("cannot index slice/array with type {}",
                             convert::TypeName(index)));
  }
  auto lim = static_cast<std::int64_t>(limit);
  // With a length of 3, element access accepts 0 to 2, while a slice bound may also be 3, the
  // position after the last element.
  if (x < 0 || (exclusive ? x >= lim : x > lim)) {
    return Error(fmt::format("index out of range: {}", x));
  }
  return x;
}

// The entry of a string-keyed map, or the zero value of its element type.
template <typename Map, typename Zero>
Result<AnyValue> StringKeyed(const Map& m, const AnyValue& key, Zero zero) {
  if (key.is_nothing()) return Error("value is nil; should be of type string");
  // Bytes are not a string kind here, so a bytes key is refused although it is text.
  if (!IsStringKind(key)) {
    return Error(fmt::format("value has type {}; should be string",
                             convert::TypeName(key)));
  }
  if (auto* found = m.Find(key.as_text())) return AnyValue(*found);
  return zero();
}

// Unlike StringKeyed, this does no check of the key's type: the value is looked up as it is,
// nothing included.
template <typename Map, typename Zero>
Result<AnyValue> AnyKeyed(const Map& m, const AnyValue& key, Zero zero) {
  if (auto* found = m.Find(key)) return AnyValue(*found);
  return zero();
}

// Performs one step of Index. Maps answer a missing key with a default fitting their element type,
// whereas lists and text fail on a position out of range.
Result<AnyValue> IndexOne(const AnyValue& item, const AnyValue& index) {
  const AnyValue& v = Indirect(item);
  auto none = [] { return AnyValue(); };
  auto empty_text = [] { return AnyValue::String(""); };
  switch (v.kind()) {
    // Indirect has followed each reference that has a target, so one still seen here is null.
    case Kind::kReference:
      return Error("index of nil pointer");
    case Kind::kList: {
      auto [x, err] = IndexArg(index, v.as_list().size(), true);
      if (err) return err;
      return v.as_list()[static_cast<std::size_t>(x)];
    }
    case Kind::kStringList: {
      auto [x, err] = IndexArg(index, v.as_string_list().size(), true);
      if (err) return err;
      return AnyValue::String(v.as_string_list()[static_cast<std::size_t>(x)]);
    }
    case Kind::kStringMap:
      return StringKeyed(v.as_string_map(), index, none);
    case Kind::kStringStringMap:
      return StringKeyed(v.as_string_string_map(), index, empty_text);
    case Kind::kStringStringListMap:
      return StringKeyed(v.as_string_string_list_map(), index,
                         [] { return AnyValue(convert::StringList()); });
    case Kind::kStringValueListMap:
      return StringKeyed(v.as_string_value_list_map(), index,
                         [] { return AnyValue(convert::ValueList()); });
    case Kind::kAnyMap:
      return AnyKeyed(v.as_any_map(), index, none);
    case Kind::kAnyStringMap:
      return AnyKeyed(v.as_any_string_map(), index, empty_text);
    case Kind::kAnyStringListMap:
      return AnyKeyed(v.as_any_string_list_map(), index,
                      [] { return AnyValue(convert::StringList()); });
    case Kind::kAnyValueListMap:
      return AnyKeyed(v.as_any_value_list_map(), index,
                      [] { return AnyValue(convert::ValueList()); });
    default:
      if (v.is_text()) {
        auto [x, err] = IndexArg(index, v.as_text().size(), true);
        if (err) return err;
        // Text is indexed by byte and yields a number: position 1 of "abc" gives 98, the code of
        // 'b'.
        return AnyValue::Uint8(static_cast<std::uint8_t>(
            v.as_text()[static_cast<std::size_t>(x)]));
      }
      return Error(
          fmt::format("can't index item of type {}", convert::TypeName(v)));
  }
}

// Applies the indexes from left to right, each to the result of the one before, so x, 1, 2 means
// x[1][2]. Without indexes the item itself is returned. It reads args[0] unchecked and so needs at
// least one argument.
Result<AnyValue> Index(std::span<const AnyValue> args) {
  AnyValue item = args[0];
  if (item.is_nothing()) return Error("index of untyped nil");
  for (const AnyValue& index : args.subspan(1)) {
    auto [next, err] = IndexOne(item, index);
    if (err) return err;
    item = std::move(next);
  }
  return item;
}

// Takes an item and up to three bounds: start, end and a third that is checked but does not change
// the result.
Result<AnyValue> Slice(std::span<const AnyValue> args) {
  const AnyValue& item = Indirect(args[0]);
  if (item.is_nothing()) return Error("slice of untyped nil");
  if (item.kind() == Kind::kReference) return Error("slice of nil pointer");
  std::span<const AnyValue> indexes = args.subspan(1);
  if (indexes.size() > 3)
    return Error(fmt::format("too many slice indexes: {}", indexes.size()));
  bool is_text = item.is_text();
  if (!is_text && item.kind() != Kind::kList &&
      item.kind() != Kind::kStringList) {
    return Error(
        fmt::format("can't slice item of type {}", convert::TypeName(item)));
  }
  // The third bound is accepted for lists and bytes, but not for the other text kinds.
  if (is_text && item.kind() != Kind::kBytes && indexes.size() == 3) {
    return Error("cannot 3-index slice a string");
  }
  std::size_t len = TextOrListSize(item);
  // Bounds left out keep these defaults. For a length of 5 and the single index 1, idx becomes {1,
  // 5, 5} and the result is elements 1 to 4.
  std::int64_t idx[3] = {0, static_cast<std::int64_t>(len),
                         static_cast<std::int64_t>(len)};
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    // The limit is inclusive, so a start equal to the length is allowed and gives an empty result.
    auto [x, err] = IndexArg(indexes[i], len, false);
    if (err) return err;
    idx[i] = x;
  }
  // Each bound is within range by now, but their order is not yet known. Checking it here keeps
  // the subtraction and the iterator ranges below from running backwards.
  if (idx[0] > idx[1])
    return Error(fmt::format("invalid slice index: {} > {}", idx[0], idx[1]));
  if (indexes.size() == 3 && idx[1] > idx[2]) {
    return Error(fmt::format("invalid slice index: {} > {}", idx[1], idx[2]));
  }
  auto from = static_cast<std::size_t>(idx[0]);
  auto to = static_cast<std::size_t>(idx[1]);
  if (is_text) {
    // The cut is made at byte offsets, so it can split a multi-byte character. Bytes stay bytes;
    // other text becomes a string.
    const std::string_view part = item.as_text().substr(from, to - from);
    return item.kind() == Kind::kBytes ? AnyValue::Bytes(part)
                                       : AnyValue::String(part);
  }
  if (item.kind() == Kind::kList) {
    const auto& s = item.as_list().storage();
    // The chosen elements are copied into a new vector, so the result does not share the list's
    // storage.
    return AnyValue(convert::ValueList(
        std::vector<AnyValue>(s.begin() + from, s.begin() + to)));
  }
  const auto& s = item.as_string_list().storage();
  return AnyValue(convert::StringList(
      std::vector<std::string>(s.begin() + from, s.begin() + to)));
}

Result<AnyValue> Len(const AnyValue& item) {
  const AnyValue& v = Indirect(item);
  // A reference left after Indirect is null, and it gets the same error as nothing.
  if (v.is_nothing() || v.kind() == Kind::kReference)
    return Error("len of nil pointer");
  if (v.is_text() || v.is_container())
    return AnyValue(static_cast<int>(TextOrListSize(v)));
  return Error(fmt::format("len of type {}", convert::TypeName(v)));
}

// The text the escapers work on: a single text argument as it is, otherwise
// the arguments printed as print does.
std::string EscaperInput(std::span<const AnyValue> args) {
  // Bytes do not count as a string here, so even a single bytes argument goes through
  // AppendSprint.
  if (args.size() == 1 && IsStringKind(args[0])) {
    return std::string(args[0].as_text());
  }
  std::string s;
  AppendSprint(s, args);
  return s;
}

// Escapes both kinds of quotes as well as the markup characters, so the result also fits inside a
// quoted attribute. It works byte by byte, which leaves multi-byte UTF-8 intact because those
// bytes are all 0x80 or above.
std::string HtmlEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\0':
        out += "\xEF\xBF\xBD";
        break;  // U+FFFD
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string JsEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '\\':
          out += "\\\\";
          break;
        case '\'':
          out += "\\'";
          break;
        case '"':
          out += "\\\"";
          break;
        case '<':
          out += "\\u003C";
          break;
        case '>':
          out += "\\u003E";
          break;
        case '&':
          out += "\\u0026";
          break;
        case '=':
          out += "\\u003D";
          break;
        default:
          if (c < ' ') {
            out += fmt::format("\\u{:04X}", c);
          } else {
            out.push_back(static_cast<char>(c));
          }
      }
      ++i;
      continue;
    }
    // Printable characters are copied unchanged, the others written by number. The loop advances
    // by the decoded width, so that width must be at least 1 for invalid bytes too.
    auto d = unicode::DecodeRune(s.substr(i));
    if (d.valid && unicode::IsPrint(d.rune)) {
      out.append(s.substr(i, static_cast<std::size_t>(d.width)));
    } else {
      out += fmt::format("\\u{:04X}", static_cast<std::uint32_t>(d.rune));
    }
    i += static_cast<std::size_t>(d.width);
  }
  return out;
}

// Letters, digits and - _ . ~ pass through, and a space becomes '+'. A literal '+' must therefore
// be encoded: "a b+c" gives "a+b%2Bc". Characters outside ASCII are encoded byte by byte.
std::string QueryEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
        c == '~') {
      out.push_back(ch);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      // Two digits are forced, so a newline becomes %0A and not %A.
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

}  // namespace

// Follows a chain of references to the first value that is not one, or to a null reference.
// Nothing is copied: the result is v itself or a value its references lead to, so v must stay
// alive while it is used.
const AnyValue& Indirect(const AnyValue& v) {
  const AnyValue* p = &v;
  while (p->kind() == Kind::kReference && p->as_reference().target != nullptr) {
    p = p->as_reference().target.get();
  }
  return *p;
}

// Zero numbers and empty text or containers are false. References are not followed: one that
// points to 0 is still true, as only a missing target makes it false. A time is true whatever its
// value.
bool IsTrue(const AnyValue& v) {
  switch (v.kind()) {
    case Kind::kNothing:
      return false;
    case Kind::kBool:
      return v.as_bool();
    case Kind::kDuration:
      return v.as_duration().nanos != 0;
    case Kind::kTime:
      return true;
    case Kind::kReference:
      return v.as_reference().target != nullptr;
    case Kind::kObject:
      return v.as_object() != nullptr;
    default:
      if (v.is_signed()) return v.as_int() != 0;
      if (v.is_unsigned()) return v.as_uint() != 0;
      if (v.is_float()) return v.as_float() != 0;
      if (v.is_text()) return !v.as_text().empty();
      return v.ContainerSize() > 0;
  }
}

// CallBuiltin reads args[0] and args[1] without checking the size, so these counts must be
// enforced before it is called.
Arity BuiltinArity(Builtin b) {
  switch (b) {
    case Builtin::kNot:
    case Builtin::kLen:
      return {1, false};
    case Builtin::kNe:
    case Builtin::kLt:
    case Builtin::kLe:
    case Builtin::kGt:
    case Builtin::kGe:
      return {2, false};
    case Builtin::kAnd:
    case Builtin::kOr:
    case Builtin::kIndex:
    case Builtin::kSlice:
    // Listed with a minimum of one although Eq needs two; Eq reports the missing argument itself.
    case Builtin::kEq:
    case Builtin::kPrintf:
      return {1, true};
    default:
      return {0, true};
  }
}

void AppendSprint(std::string& out, std::span<const AnyValue> args) {
  bool prev_string = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    bool is_string = IsStringKind(args[i]);
    // A space goes only between two neighbours that are both non-strings: "a", 1, 2, "b" prints as
    // a1 2b.
    if (i > 0 && !is_string && !prev_string) out.push_back(' ');
    convert::AppendValue(out, args[i]);
    prev_string = is_string;
  }
}

// Dispatches one call whose argument count already satisfies BuiltinArity. Errors from the helpers
// come back unchanged.
Result<AnyValue> CallBuiltin(Builtin b, std::span<const AnyValue> args) {
  switch (b) {
    case Builtin::kNot:
      return AnyValue(!IsTrue(args[0]));
    case Builtin::kLen:
      return Len(args[0]);
    case Builtin::kIndex:
      return Index(args);
    case Builtin::kSlice:
      return Slice(args);
    case Builtin::kPrint: {
      std::string s;
      AppendSprint(s, args);
      return AnyValue::String(std::move(s));
    }
    case Builtin::kPrintln: {
      std::string s;
      for (std::size_t i = 0; i < args.size(); ++i) {
        // Unlike print, println separates all arguments, strings included, and ends with a
        // newline.
        if (i > 0) s.push_back(' ');
        convert::AppendValue(s, args[i]);
      }
      s.push_back('\n');
      return AnyValue::String(std::move(s));
    }
    case Builtin::kPrintf:
      return AnyValue::String(
          convert::Sprintf(args[0].as_text(), args.subspan(1)));
    case Builtin::kEq:
      return Eq(args);
    case Builtin::kNe: {
      auto eq = Eq(args);
      if (eq.error) return eq.error;
      return AnyValue(!eq.value.as_bool());
    }
    case Builtin::kLt:
      return FromBool(Lt(args[0], args[1]), false);
    case Builtin::kLe:
      return FromBool(Le(args[0], args[1]), false);
    // Greater-than is the negation of Le and greater-or-equal that of Lt. For 3 and 2, Le gives
    // false, so kGt gives true.
    case Builtin::kGt:
      return FromBool(Le(args[0], args[1]), true);
    case Builtin::kGe:
      return FromBool(Lt(args[0], args[1]), true);
    case Builtin::kHtml:
      return AnyValue::String(HtmlEscape(EscaperInput(args)));
    case Builtin::kJs:
      return AnyValue::String(JsEscape(EscaperInput(args)));
    case Builtin::kUrlquery:
      // Several arguments are joined before escaping, so the space print puts between 1 and 2 is
      // escaped too and the result is 1+2.
      return AnyValue::String(QueryEscape(EscaperInput(args)));
    // These two have an arity above but no evaluation here, so calling them ends in the internal
    // error below.
    case Builtin::kAnd:
    case Builtin::kOr:
    case Builtin::kNone:
      break;
  }
  return Error("internal error: not a callable built-in");
}

}  // namespace tavrik::tmpl::internal
