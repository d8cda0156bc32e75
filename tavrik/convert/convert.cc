/*
 * Each ToXE conversion picks a case by the kind of the input and returns either a converted value
 * or a fallback value paired with an error; the matching ToX calls it and keeps only the value.
 * Scalar conversions first walk through references to the value at the end. List and map
 * conversions look at the outer kind without that walk, then run the scalar or list conversions on
 * their entries. Where an entry goes through a ToX form its error is lost and the fallback is
 * stored. Nothing is remembered between calls.
 */
#include "tavrik/convert/convert.h"

#include <cmath>

#include "tavrik/base/strconv.h"
#include "tavrik/base/unicode.h"
#include "tavrik/convert/format.h"
#include "tavrik/convert/internal/indirect.h"

namespace tavrik::convert {
namespace {

// References are followed at most this many times; a longer chain is a cycle.
constexpr int kMaxIndirections = 10000;

// Scalar callers pass the value found after following references, so the message describes the
// target: a reference to the text " 5" yields `unable to cast " 5" of type string to int`.
Error CastError(const AnyValue& v, std::string_view to) {
  std::string message = "unable to cast ";
  message += GoSyntax(v);
  message += " of type ";
  message += TypeName(v);
  message += " to ";
  message += to;
  return Error(std::move(message));
}

bool OffersText(const AnyValue& v) {
  if (v.kind() != Kind::kObject || v.as_object() == nullptr) return false;
  return v.as_object()->Text().has_value() ||
         v.as_object()->ErrorMessage().has_value();
}

// Truncates toward zero; false for NaN and values outside int64.
bool TruncateToInt64(double f, std::int64_t& out) {
  // -2^63 is exact in a double; 2^63 is the first value that does not fit.
  if (!(f >= -9223372036854775808.0 && f < 9223372036854775808.0)) return false;
  // The range test has to come first, because casting a double that does not fit in the integer
  // type is undefined behaviour in C++. Here 3.99 gives 3 and -3.99 gives -3. When the test fails,
  // out keeps its old value.
  out = static_cast<std::int64_t>(f);
  return true;
}

// Shared by ToIntE and ToInt64E; the to argument reaches only the error message, so both give the
// same numbers for the same input.
Result<std::int64_t> ToInt64As(const AnyValue& input, std::string_view to) {
  const AnyValue& v = internal::indirect(input);
  if (v.is_nothing()) return std::int64_t{0};
  if (v.is_signed()) return v.as_int();
  // Values above 2^63 - 1 wrap modulo 2^64 and no error is reported: 18446744073709551615 comes
  // back as -1.
  if (v.is_unsigned()) return static_cast<std::int64_t>(v.as_uint());
  if (v.is_float()) {
    std::int64_t n = 0;
    if (TruncateToInt64(v.as_float(), n)) return n;
    return {0, CastError(v, to)};
  }
  if (v.kind() == Kind::kString) {
    // C-style prefixes only: "0x" hexadecimal, a leading "0" octal; no "0b",
    // "0o" or digit separators.
    auto [n, err] = ParsePrefixedInt(v.as_text(), 64);
    if (!err) return n;
    // The reader's own error is replaced by the cast error, whereas ToBoolE hands the reader's
    // result on unchanged.
    return {0, CastError(v, to)};
  }
  if (v.kind() == Kind::kBool) return std::int64_t{v.as_bool() ? 1 : 0};
  return {0, CastError(v, to)};
}

// Splits at runs of Unicode white space, as Go's strings.Fields does.
StringList Fields(std::string_view s) {
  StringList out;
  std::size_t i = 0;
  // While outside a field start is npos; inside one it is the byte offset where the field began.
  std::size_t start = std::string_view::npos;
  while (i < s.size()) {
    unicode::DecodedRune d = unicode::DecodeRune(s.substr(i));
    // A byte sequence that does not decode is never treated as space, so malformed input stays
    // inside the surrounding field.
    bool space = d.valid && unicode::IsSpace(d.rune);
    if (space) {
      if (start != std::string_view::npos) {
        out.PushBack(std::string(s.substr(start, i - start)));
        start = std::string_view::npos;
      }
    } else if (start == std::string_view::npos) {
      start = i;
    }
    // Advances by the decoded width, so offsets stay on rune boundaries. The loop needs a positive
    // width to finish.
    i += static_cast<std::size_t>(d.width);
  }
  // A field that runs to the end of the text has no space after it to close it. For " a  b " both
  // fields were already closed at offsets 2 and 5, so nothing is added here.
  if (start != std::string_view::npos)
    out.PushBack(std::string(s.substr(start)));
  return out;
}

}  // namespace

namespace internal {

// The result refers either to v itself or to a value held by the chain of targets, so it must not
// be used after v is destroyed or the chain is changed.
const AnyValue& indirect(const AnyValue& v) {
  const AnyValue* at = &v;
  for (int i = 0; i < kMaxIndirections && at->kind() == Kind::kReference; ++i) {
    const auto& target = at->as_reference().target;
    // A null reference is returned as it is. Callers then see a reference kind, which matches none
    // of their cases and ends in a cast error; a walk cut off by the step limit ends the same way.
    if (target == nullptr) break;
    at = target.get();
  }
  return *at;
}

// The walk behind ToStringE, with the same step limit, null handling and lifetime rule as
// indirect.
const AnyValue& indirectToStringerOrError(const AnyValue& v) {
  const AnyValue* at = &v;
  for (int i = 0; i < kMaxIndirections && at->kind() == Kind::kReference &&
                  !OffersText(*at);
       ++i) {
    const auto& target = at->as_reference().target;
    if (target == nullptr) break;
    at = target.get();
  }
  return *at;
}

}  // namespace internal

Result<bool> ToBoolE(const AnyValue& input) {
  const AnyValue& v = internal::indirect(input);
  switch (v.kind()) {
    case Kind::kBool:
      return v.as_bool();
    case Kind::kNothing:
      return false;
    case Kind::kInt:
      return v.as_int() != 0;
    case Kind::kString:
      return ParseBool(v.as_text());
    default:
      // Sized and unsigned integers end up here along with floats, so an int64 1 is an error
      // although an int 1 is true.
      return {false, CastError(v, "bool")};
  }
}
bool ToBool(const AnyValue& v) { return ToBoolE(v).value; }

Result<std::int64_t> ToIntE(const AnyValue& v) { return ToInt64As(v, "int"); }
std::int64_t ToInt(const AnyValue& v) { return ToIntE(v).value; }
Result<std::int64_t> ToInt64E(const AnyValue& v) {
  return ToInt64As(v, "int64");
}
std::int64_t ToInt64(const AnyValue& v) { return ToInt64E(v).value; }

Result<double> ToFloat64E(const AnyValue& input) {
  const AnyValue& v = internal::indirect(input);
  if (v.is_float()) return v.as_float();
  if (v.is_signed()) return static_cast<double>(v.as_int());
  // A double has 53 significant bits, so large integers are rounded: 18446744073709551615 becomes
  // 18446744073709551616.0.
  if (v.is_unsigned()) return static_cast<double>(v.as_uint());
  if (v.kind() == Kind::kString) {
    // Decimal texts and the words inf, infinity and nan; no hexadecimal
    // mantissas or digit separators.
    auto [f, err] = ParseDecimalFloat(v.as_text(), 64);
    if (!err) return f;
    return {0.0, CastError(v, "float64")};
  }
  if (v.kind() == Kind::kBool) return v.as_bool() ? 1.0 : 0.0;
  return {0.0, CastError(v, "float64")};
}
double ToFloat64(const AnyValue& v) { return ToFloat64E(v).value; }

Result<std::string> ToStringE(const AnyValue& input) {
  const AnyValue& v = internal::indirectToStringerOrError(input);
  switch (v.kind()) {
    case Kind::kNothing:
      return std::string();
    case Kind::kString:
    case Kind::kBytes:
    case Kind::kHTML:
    case Kind::kHTMLAttr:
    case Kind::kURL:
    case Kind::kJS:
    case Kind::kCSS:
      // Tagged texts share the plain text case and get no escaping: the HTML text "<b>" stays
      // "<b>".
      return std::string(v.as_text());
    case Kind::kBool:
      return std::string(v.as_bool() ? "true" : "false");
    case Kind::kFloat64:
      return FormatFloat(v.as_float(), 'f', -1, 64);
    case Kind::kFloat32:
      // The bit size 32 asks for the shortest digits that identify a float. With 64, the widened
      // value of 0.1f would print as 0.10000000149011612 instead of 0.1.
      return FormatFloat(v.as_float(), 'f', -1, 32);
    case Kind::kInt:
    case Kind::kInt8:
    case Kind::kInt16:
    case Kind::kInt32:
    case Kind::kInt64:
      return std::to_string(v.as_int());
    case Kind::kUint:
    case Kind::kUint8:
    case Kind::kUint16:
    case Kind::kUint32:
    case Kind::kUint64:
      return std::to_string(v.as_uint());
    case Kind::kDuration:
      return FormatDuration(v.as_duration().nanos);
    case Kind::kTime:
      return FormatTime(v.as_time());
    case Kind::kObject:
      // Text() is preferred over ErrorMessage(). A null object, or one that offers neither, leaves
      // the switch and gets the cast error below.
      if (const Object* object = v.as_object()) {
        if (auto text = object->Text()) return std::move(*text);
        if (auto message = object->ErrorMessage()) return std::move(*message);
      }
      break;
    default:
      break;
  }
  return {std::string(), CastError(v, "string")};
}
std::string ToString(const AnyValue& v) { return ToStringE(v).value; }

Result<Time> ToTimeE(const AnyValue& input) {
  const AnyValue& v = internal::indirect(input);
  switch (v.kind()) {
    case Kind::kTime:
      return v.as_time();
    case Kind::kString:
      return StringToDate(v.as_text());
    case Kind::kInt:
    case Kind::kInt64:
    case Kind::kInt32:
      // int8 and int16 are not listed, so they are cast errors here even though ToIntE accepts
      // them.
      return Time(v.as_int(), 0, LocalLocation());
    case Kind::kUint:
    case Kind::kUint64:
    case Kind::kUint32:
      // The cast wraps as in ToInt64As, so a uint64 of 18446744073709551615 means one second
      // before 1970.
      return Time(static_cast<std::int64_t>(v.as_uint()), 0, LocalLocation());
    default:
      return {Time(), CastError(v, "Time")};
  }
}
Time ToTime(const AnyValue& v) { return ToTimeE(v).value; }

Result<Duration> ToDurationE(const AnyValue& input) {
  const AnyValue& v = internal::indirect(input);
  if (v.kind() == Kind::kDuration) return v.as_duration();
  // The kind is already known to be an integer, so ToInt64 cannot fail and dropping its error
  // loses nothing. Large unsigned values still wrap.
  if (v.is_signed() || v.is_unsigned()) return Duration{ToInt64(v)};
  if (v.is_float()) {
    std::int64_t n = 0;
    if (TruncateToInt64(v.as_float(), n)) return Duration{n};
    return {Duration{}, CastError(v, "Duration")};
  }
  if (v.kind() == Kind::kString) {
    const std::string_view s = v.as_text();
    Result<std::int64_t> parsed;
    // Looks for a letter used in a duration unit, or the UTF-8 micro sign. Without one the text
    // gets "ns" appended, so "5" is read as "5ns" and "1d" as "1dns".
    if (s.find_first_of("nsumh") != std::string::npos ||
        s.find("\xC2\xB5") != std::string::npos) {
      parsed = ParseDuration(s);
    } else {
      parsed = ParseDuration(std::string(s) + "ns");
    }
    // The reader's error is passed on, so it quotes the text with any "ns" that was appended.
    if (parsed.error) return {Duration{}, parsed.error};
    return Duration{parsed.value};
  }
  return {Duration{}, CastError(v, "Duration")};
}
Duration ToDuration(const AnyValue& v) { return ToDurationE(v).value; }

Result<StringList> ToStringSliceE(const AnyValue& v) {
  switch (v.kind()) {
    case Kind::kList: {
      StringList out;
      out.storage().reserve(v.as_list().size());
      // An element without a text form becomes "" rather than failing the list, so positions and
      // length are kept.
      for (const AnyValue& item : v.as_list()) out.PushBack(ToString(item));
      return out;
    }
    case Kind::kStringList:
      return v.as_string_list();
    case Kind::kString:
      return Fields(v.as_text());
    // Needs its own case: ToStringE accepts nothing as "", which would make the default branch
    // return a list of one empty text.
    case Kind::kNothing:
      return {StringList(), CastError(v, "[]string")};
    default: {
      // References arrive here and are followed by ToStringE, so a reference to "a b" gives the
      // single element "a b", while the text itself is split into two.
      auto [s, err] = ToStringE(v);
      // Built anew from v so that the message names the list type, not "string" as ToStringE's
      // error does.
      if (err) return {StringList(), CastError(v, "[]string")};
      return StringList{std::move(s)};
    }
  }
}
StringList ToStringSlice(const AnyValue& v) { return ToStringSliceE(v).value; }

Result<StringMap> ToStringMapE(const AnyValue& v) {
  switch (v.kind()) {
    case Kind::kStringMap:
      return v.as_string_map();
    case Kind::kAnyMap: {
      StringMap out;
      // A key without a text form becomes "" and the conversion goes on. Values are stored as they
      // are, without conversion.
      for (const auto& [key, value] : v.as_any_map())
        out.Set(ToString(key), value);
      return out;
    }
    default:
      return {StringMap(), CastError(v, "map[string]interface{}")};
  }
}
StringMap ToStringMap(const AnyValue& v) { return ToStringMapE(v).value; }

Result<StringStringMap> ToStringMapStringE(const AnyValue& v) {
  switch (v.kind()) {
    case Kind::kStringStringMap:
      return v.as_string_string_map();
    case Kind::kStringMap: {
      StringStringMap out;
      // Values go through ToString, so one without a text form is stored as "" and the result
      // still counts as a success.
      for (const auto& [key, value] : v.as_string_map())
        out.Set(key, ToString(value));
      return out;
    }
    case Kind::kAnyStringMap: {
      StringStringMap out;
      for (const auto& [key, value] : v.as_any_string_map())
        out.Set(ToString(key), value);
      return out;
    }
    case Kind::kAnyMap: {
      StringStringMap out;
      for (const auto& [key, value] : v.as_any_map())
        out.Set(ToString(key), ToString(value));
      return out;
    }
    default:
      return {StringStringMap(), CastError(v, "map[string]string")};
  }
}
StringStringMap ToStringMapString(const AnyValue& v) {
  return ToStringMapStringE(v).value;
}

Result<StringStringListMap> ToStringMapStringSliceE(const AnyValue& v) {
  constexpr std::string_view kTo = "map[string][]string";
  StringStringListMap out;
  switch (v.kind()) {
    case Kind::kStringStringListMap:
      return v.as_string_string_list_map();
    case Kind::kStringValueListMap:
      for (const auto& [key, value] : v.as_string_value_list_map()) {
        out.Set(key, ToStringSlice(value));
      }
      return out;
    case Kind::kStringStringMap:
      for (const auto& [key, value] : v.as_string_string_map()) {
        // The text becomes one element and is not split: "a b" gives {"a b"}.
        out.Set(key, StringList{value});
      }
      return out;
    case Kind::kStringMap:
      for (const auto& [key, value] : v.as_string_map()) {
        if (value.kind() == Kind::kList) {
          out.Set(key, ToStringSlice(value));
        } else if (value.kind() == Kind::kStringList) {
          out.Set(key, value.as_string_list());
        } else {
          // Texts in this map also stay whole, because ToString is used in place of ToStringSlice.
          // A value of nothing gives a list with one empty text.
          out.Set(key, StringList{ToString(value)});
        }
      }
      return out;
    case Kind::kAnyStringListMap:
      for (const auto& [key, value] : v.as_any_string_list_map())
        out.Set(ToString(key), value);
      return out;
    case Kind::kAnyStringMap:
      for (const auto& [key, value] : v.as_any_string_map()) {
        // Wrapping the text in an AnyValue sends it through the string case of ToStringSliceE, so
        // here "a b" is split into "a" and "b".
        out.Set(ToString(key), ToStringSlice(AnyValue(value)));
      }
      return out;
    case Kind::kAnyValueListMap:
      for (const auto& [key, value] : v.as_any_value_list_map()) {
        out.Set(ToString(key), ToStringSlice(value));
      }
      return out;
    case Kind::kAnyMap:
      for (const auto& [key, value] : v.as_any_map()) {
        auto [k, key_err] = ToStringE(key);
        // The error describes the whole map, not the failing key. out still holds the earlier
        // entries, which the plain form returns without any sign that it is partial.
        if (key_err) return {out, CastError(v, kTo)};
        auto [list, value_err] = ToStringSliceE(value);
        if (value_err) return {out, CastError(v, kTo)};
        // Stored only after both key and value have converted, so a failing entry leaves no trace
        // in the result.
        out.Set(std::move(k), std::move(list));
      }
      return out;
    default:
      return {out, CastError(v, kTo)};
  }
}
StringStringListMap ToStringMapStringSlice(const AnyValue& v) {
  return ToStringMapStringSliceE(v).value;
}

}  // namespace tavrik::convert
