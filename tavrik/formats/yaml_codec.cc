/*
 * Converts between YAML text and StringMaps. Decoding tries a fast reader first and falls back to
 * a detailed one, whose errors are the ones a caller sees; encoding walks the settings recursively
 * and appends block-style text to a single string held by Writer. ResolveYamlScalar ties the two
 * directions together, since the writer asks it, through NeedsQuotes, whether a bare string would
 * be taken for another kind. A change to the typing of plain scalars therefore also changes which
 * strings get quoted.
 */
#include "tavrik/formats/yaml_codec.h"

#include <fmt/core.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "tavrik/base/ascii.h"
#include "tavrik/base/unicode.h"
#include "tavrik/formats/internal/containers.h"
#include "tavrik/formats/internal/text_forms.h"
#include "tavrik/formats/internal/yaml_reader.h"

namespace tavrik::formats {
namespace {

using convert::AnyMap;
using convert::AnyValue;
using convert::Kind;
using convert::StringMap;
using convert::ValueList;

// Limit for the writer's recursion. Values directly under the top-level keys have depth 1, so
// depth 1000 is still written and depth 1001 is an error.
constexpr int kMaxDepth = 1000;

bool IsOneOf(std::string_view s,
             std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (s == w) return true;
  }
  return false;
}

using ascii::IsDigit;

// [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?
bool LooksLikeFloat(std::string_view s) {
  // `i` only moves forward through the optional parts, and the text matches when it ends exactly
  // at the end of `s`.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++int_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++frac_digits;
    // A point needs a digit on at least one side: "2." and ".5" pass, "." does not.
    if (int_digits == 0 && frac_digits == 0) return false;
  } else if (int_digits == 0) {
    return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++exp_digits;
    // An exponent mark without digits, as in "1e", is not a number.
    if (exp_digits == 0) return false;
  }
  // Anything left over rejects the text, so "1.2.3" stops at its second point and stays a string.
  return i == s.size();
}

// An integer with an optional sign and base prefix; false when `s` is not one.
bool ParseInteger(std::string_view s, AnyValue& out) {
  bool negative = false;
  std::size_t i = 0;
  // The sign is consumed here because the digits are parsed as unsigned; it is applied again at
  // the end.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string_view body = s.substr(i);
  int base = 10;
  // The size checks demand at least one character after the prefix. A bare "0x" thus falls through
  // to the leading-zero case, where "x" is no octal digit, and is refused.
  if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
    base = 16, body.remove_prefix(2);
  } else if (body.size() > 2 && body[0] == '0' &&
             (body[1] == 'o' || body[1] == 'O')) {
    base = 8, body.remove_prefix(2);
  } else if (body.size() > 2 && body[0] == '0' &&
             (body[1] == 'b' || body[1] == 'B')) {
    base = 2, body.remove_prefix(2);
  } else if (body.size() > 1 && body[0] == '0') {
    // A leading zero means octal: "017" gives 1*8 + 7 = 15. A single "0" is too short for this
    // case and is parsed as decimal.
    base = 8, body.remove_prefix(1);
  }
  if (body.empty()) return false;
  std::uint64_t magnitude = 0;
  auto [end, ec] =
      std::from_chars(body.data(), body.data() + body.size(), magnitude, base);
  // from_chars stops at the first character that is no digit of the base, so "12abc" is refused
  // here. For a number that is too large it still passes over all the digits, which is why the
  // range is checked separately.
  if (end != body.data() + body.size()) return false;
  if (ec == std::errc::result_out_of_range) return false;
  constexpr std::uint64_t kMaxPositive =
      std::numeric_limits<std::int64_t>::max();
  if (!negative) {
    // Values up to 9223372036854775807 become ints; larger ones up to the uint64 maximum become
    // uint64.
    out = magnitude <= kMaxPositive
              ? AnyValue::Int(static_cast<std::int64_t>(magnitude))
              : AnyValue::Uint64(magnitude);
    return true;
  }
  // The negative range reaches one further than the positive one. Magnitude 2^63 is mapped
  // directly to the int64 minimum, because as a positive int64 it does not exist and could not be
  // negated.
  if (magnitude > kMaxPositive + 1) return false;
  out = AnyValue::Int(magnitude == kMaxPositive + 1
                          ? std::numeric_limits<std::int64_t>::min()
                          : -static_cast<std::int64_t>(magnitude));
  return true;
}

// ---- Writer ----

// Code points that a YAML reader does not take as they are: C1 controls,
// of which U+0085 is a line break, like U+2028 and U+2029, and the
// non-characters U+FFFE and U+FFFF. They are written as escapes.
bool IsSpecialRune(char32_t r) {
  return (r >= 0x80 && r <= 0x9F) || r == 0x2028 || r == 0x2029 ||
         r == 0xFFFE || r == 0xFFFF;
}

// Decides whether a string must be written in double quotes. The empty string is handled first
// because front() and back() below need at least one character. Next, whatever resolves to a
// non-text value is quoted, such as "yes" or "0x1f"; the remaining checks look for characters that
// have a meaning in YAML syntax.
bool NeedsQuotes(std::string_view s) {
  if (s.empty()) return true;
  if (!ResolveYamlScalar(s).is_text()) return true;
  constexpr std::string_view kIndicators = "-?:,[]{}#&*!|>'\"%@`";
  if (kIndicators.find(s.front()) != std::string_view::npos) return true;
  // A ':' at the end, or one followed by a space, would be read as a key separator, and " #"
  // starts a comment. A ':' or '#' inside a word, as in "a:b", needs no quotes.
  if (s.front() == ' ' || s.back() == ' ' || s.back() == ':') return true;
  if (s.find(": ") != std::string_view::npos ||
      s.find(" #") != std::string_view::npos) {
    return true;
  }
  // ASCII is checked byte by byte, anything above it as whole UTF-8 sequences. Line breaks and
  // tabs are below 0x20 and so force quotes too.
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7f) return true;
    if (c < 0x80) {
      ++i;
      continue;
    }
    unicode::DecodedRune r = unicode::DecodeRune(s.substr(i));
    if (!r.valid || IsSpecialRune(r.rune)) return true;
    i += r.width;
  }
  return false;
}

// Appends `s` as a double-quoted scalar. Readable non-ASCII characters are copied unchanged; the
// special ones and control characters become escapes.
void AppendQuoted(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '"';
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      unicode::DecodedRune r = unicode::DecodeRune(s.substr(i));
      if (r.valid && r.rune <= 0xFF && IsSpecialRune(r.rune)) {
        out += "\\x";
        out += kHex[r.rune >> 4];
        out += kHex[r.rune & 15];
      } else if (r.valid && IsSpecialRune(r.rune)) {
        out += fmt::format("\\u{:04X}", static_cast<std::uint32_t>(r.rune));
      } else if (r.valid) {
        out.append(s.substr(i, r.width));
      } else {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
      i += r.width;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\0':
        out += "\\0";
        break;
      // Control characters without a short escape are written in hexadecimal, so byte 0x01 becomes
      // \x01.
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

// Builds the text by mutual recursion: Nested writes one value and hands non-empty containers to
// MapEntries, AnyMapEntries or ListItems, which call it back for each element, directly or through
// AfterKey. All of them append to `out_`, so the order of calls is the order of the output. After
// an error `out_` holds a partial document and must not be used.
class Writer {
 public:
  Error Top(const StringMap& settings) {
    if (settings.empty()) {
      out_ = "{}\n";
      return {};
    }
    // The keys of a StringMap are strings already, so the result of the conversion is ignored.
    internal::Entries entries;
    std::string bad;
    (void)internal::StringKeyedEntries(AnyValue(settings), false, entries, bad);
    return MapEntries(entries, 0, false, "", 0);
  }
  std::string& out() { return out_; }

 private:
  static Error Fail(const std::string& path, std::string reason) {
    return EncodeError("yaml", path, std::move(reason));
  }

  // Builds the dotted path used in error messages, such as "a.b"; a top-level key stands without a
  // leading dot.
  static std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
  }

  // The scalar text of `v`; false when `v` is a container.
  bool Scalar(const AnyValue& v, std::string& text, std::string& reason) {
    text.clear();
    // An object that has no text form still returns true, but with `reason` set. Callers must look
    // at `reason` before they use `text`.
    switch (v.kind()) {
      case Kind::kNothing:
        text = "null";
        return true;
      case Kind::kBool:
        text = v.as_bool() ? "true" : "false";
        return true;
      case Kind::kDuration:
        // Written as a bare count of nanoseconds, so it reads back as an integer.
        text = std::to_string(v.as_duration().nanos);
        return true;
      case Kind::kTime:
        text = internal::FormatRfc3339(v.as_time());
        return true;
      case Kind::kObject:
        if (v.as_object() == nullptr) {
          text = "null";
          return true;
        }
        if (auto t = v.as_object()->Text()) {
          AppendString(text, *t);
          return true;
        }
        reason = "unsupported type: " + v.as_object()->TypeName();
        return true;
      default:
        break;
    }
    if (v.is_signed()) {
      text = std::to_string(v.as_int());
    } else if (v.is_unsigned()) {
      text = std::to_string(v.as_uint());
    } else if (v.is_float()) {
      double f = v.as_float();
      if (std::isnan(f)) {
        text = ".nan";
      } else if (std::isinf(f)) {
        text = f > 0 ? ".inf" : "-.inf";
      } else {
        // The marked form keeps a whole number recognizable as a float: 1.0 is written "1.0", not
        // "1", which would read back as an int.
        text = internal::FormatFloatMarked(f);
      }
    } else if (v.is_text()) {
      AppendString(text, v.as_text());
    } else {
      return false;
    }
    return true;
  }

  static void AppendString(std::string& out, std::string_view s) {
    if (NeedsQuotes(s)) {
      AppendQuoted(out, s);
    } else {
      out.append(s);
    }
  }

  void Indent(int n) { out_.append(static_cast<std::size_t>(n), ' '); }

  Error MapEntries(const internal::Entries& entries, int indent,
                   bool inline_first, const std::string& path, int depth) {
    bool first = true;
    for (const auto& [key, value] : entries) {
      // With `inline_first` the first entry continues the line that already holds "- ", so only
      // the later entries are indented.
      if (!(first && inline_first)) Indent(indent);
      first = false;
      std::string text;
      AppendString(text, key);
      Key(text, indent);
      if (Error err = AfterKey(value, indent, Join(path, key), depth + 1))
        return err;
    }
    return {};
  }

  Error AnyMapEntries(const AnyMap& map, int indent, bool inline_first,
                      const std::string& path, int depth) {
    bool first = true;
    for (const auto& [key, value] : map) {
      std::string text, reason;
      // The key is turned into text before anything is written for it. Containers make Scalar
      // return false and objects without text set `reason`; both end in the same error, reported
      // at the path of the map because the key has no usable name.
      if (!Scalar(internal::Deref(key), text, reason) || !reason.empty()) {
        return Fail(path, "a map key must be a scalar");
      }
      if (!(first && inline_first)) Indent(indent);
      first = false;
      Key(text, indent);
      if (Error err =
              AfterKey(value, indent, Join(path, internal::ScalarKeyText(key)),
                       depth + 1)) {
        return err;
      }
    }
    return {};
  }

  Error ListItems(const std::vector<AnyValue>& items, int indent,
                  bool inline_first, const std::string& path, int depth) {
    bool first = true;
    for (const AnyValue& item : items) {
      if (!(first && inline_first)) Indent(indent);
      first = false;
      out_ += '-';
      // The content of an item starts two columns after its dash, the width of "- ". Items share
      // the list's path, so errors carry no index.
      if (Error err = Nested(item, indent + 2, path, depth + 1, true))
        return err;
    }
    return {};
  }

  // "key:", or for keys longer than an implicit key may be, "? key" and
  // ":" on the next line at the same column.
  void Key(const std::string& text, int indent) {
    constexpr std::size_t kMaxImplicitKey = 1000;
    if (text.size() > kMaxImplicitKey) {
      out_ += "? ";
      out_ += text;
      out_ += '\n';
      Indent(indent);
    } else {
      out_ += text;
    }
    out_ += ':';
  }

  Error AfterKey(const AnyValue& value, int indent, const std::string& path,
                 int depth) {
    return Nested(value, indent, path, depth, false);
  }

  // Writes `in` after "key:" (`after_dash` false; nested maps go two spaces
  // deeper and lists stay at the key's column) or after "-" (`indent` is
  // the column of the item's content).
  Error Nested(const AnyValue& in, int indent, const std::string& path,
               int depth, bool after_dash) {
    // The depth check comes before the scalar case, so it applies to every value and stops the
    // recursion before it goes deeper.
    const AnyValue& v = internal::Deref(in);
    if (depth > kMaxDepth) return Fail(path, "nesting exceeds 1000 levels");
    std::string text, reason;
    if (Scalar(v, text, reason)) {
      if (!reason.empty()) return Fail(path, reason);
      out_ += ' ';
      out_ += text;
      out_ += '\n';
      return {};
    }
    // Empty containers need the flow form: a block without entries would leave just "key:", which
    // reads back as nothing.
    if (v.ContainerSize() == 0) {
      out_ += internal::IsList(v) ? " []\n" : " {}\n";
      return {};
    }
    if (internal::IsList(v)) {
      // A list inside a list starts on the same line, giving "- - 1" with the next item aligned
      // below the inner dash.
      if (after_dash) {
        out_ += ' ';
        return ListItems(internal::ListItems(v), indent, true, path, depth);
      }
      out_ += '\n';
      return ListItems(internal::ListItems(v), indent, false, path, depth);
    }
    // After a dash `indent` is already the content column. After a key the map moves two columns
    // in, so its entries are not taken for siblings of that key.
    int inner = after_dash ? indent : indent + 2;
    if (after_dash) {
      out_ += ' ';
    } else {
      out_ += '\n';
    }
    if (v.kind() == Kind::kAnyMap) {
      return AnyMapEntries(v.as_any_map(), inner, after_dash, path, depth);
    }
    internal::Entries entries;
    std::string bad;
    if (!internal::StringKeyedEntries(v, false, entries, bad)) {
      return Fail(path, "unsupported map key: " + bad);
    }
    return MapEntries(entries, inner, after_dash, path, depth);
  }

  std::string out_;
};

class YamlCodecImpl final : public Codec {
 public:
  std::string_view Name() const override { return "yaml"; }
  Error Decode(std::string_view bytes, StringMap& into) const override {
    return DecodeYaml(bytes, into);
  }
  Result<std::string> Encode(const StringMap& settings) const override {
    return EncodeYaml(settings);
  }
};

}  // namespace

// Fixed words are matched first and only in the listed spellings, so "nULL" stays text. Then come
// integers, then floats, and whatever is left is a string.
AnyValue ResolveYamlScalar(std::string_view s) {
  if (s.empty() || IsOneOf(s, {"~", "null", "Null", "NULL"})) return AnyValue();
  if (IsOneOf(
          s, {"true", "True", "TRUE", "yes", "Yes", "YES", "on", "On", "ON"})) {
    return AnyValue(true);
  }
  if (IsOneOf(s, {"false", "False", "FALSE", "no", "No", "NO", "off", "Off",
                  "OFF"})) {
    return AnyValue(false);
  }
  if (IsOneOf(s, {".inf", ".Inf", ".INF", "+.inf", "+.Inf", "+.INF"})) {
    return AnyValue::Float64(std::numeric_limits<double>::infinity());
  }
  if (IsOneOf(s, {"-.inf", "-.Inf", "-.INF"})) {
    return AnyValue::Float64(-std::numeric_limits<double>::infinity());
  }
  if (IsOneOf(s, {".nan", ".NaN", ".NAN"})) {
    return AnyValue::Float64(std::numeric_limits<double>::quiet_NaN());
  }
  // Numbers can start only with a digit, a sign or a point, so ordinary words leave here without
  // being copied for parsing.
  char c = s.front();
  if (!(IsDigit(c) || c == '+' || c == '-' || c == '.'))
    return AnyValue::String(std::string(s));
  // Underscores are dropped before parsing, so "1_000" is read as 1000. If the text turns out not
  // to be a number, the original `s` is returned with its underscores.
  std::string plain;
  plain.reserve(s.size());
  bool digit = false;
  for (char ch : s) {
    if (ch != '_') plain += ch;
    digit = digit || IsDigit(ch);
  }
  // Without a digit, texts such as "-" are strings.
  if (!digit) return AnyValue::String(std::string(s));
  AnyValue number;
  // Integers go first because "42" also has the shape of a float. One beyond the uint64 range
  // fails here and becomes a float64 below.
  if (ParseInteger(plain, number)) return number;
  if (LooksLikeFloat(plain)) {
    double f = 0;
    const char* begin = plain.data();
    // from_chars accepts a leading '-' but not a '+'.
    if (*begin == '+') ++begin;
    auto [end, ec] = std::from_chars(begin, plain.data() + plain.size(), f);
    if (end == plain.data() + plain.size() &&
        (ec == std::errc() || ec == std::errc::result_out_of_range)) {
      // from_chars leaves `f` unchanged when the value is out of range, whereas strtod supplies
      // one: infinity for "1e400", zero or a tiny value on underflow.
      if (ec == std::errc::result_out_of_range) {
        f = std::strtod(plain.c_str(), nullptr);
      }
      return AnyValue::Float64(f);
    }
  }
  return AnyValue::String(std::string(s));
}

Error DecodeYaml(std::string_view text, StringMap& into) {
  // The fast reader works on the target itself; a text it refuses is read
  // again from the same start by the detailed reader, whose result and
  // messages stand.
  if (into.empty()) {
    if (internal::ReadYamlFast(text, into)) return {};
    // The fast reader may have stored entries before it gave up; they must go before the second
    // attempt.
    into.Clear();
    return internal::ReadYamlDetailed(text, into);
  }
  // Entries that were there before the call must survive a failed fast attempt, so they are copied
  // first and put back before the detailed reader runs. The empty case above avoids this copy.
  StringMap::Storage before = into.storage();
  if (internal::ReadYamlFast(text, into)) return {};
  into.storage() = std::move(before);
  return internal::ReadYamlDetailed(text, into);
}

Result<std::string> EncodeYaml(const StringMap& settings) {
  Writer writer;
  if (Error err = writer.Top(settings)) return err;
  return std::move(writer.out());
}

const Codec& YamlCodec() {
  // Created on the first call and shared by all callers; the codec has no state of its own.
  static const YamlCodecImpl codec;
  return codec;
}

}  // namespace tavrik::formats
