/*
 * Renders dynamically typed values as text under printf-like directives. AppendSprintf scans the
 * format, fills a fresh Flags for each directive and hands the argument to a Printer, which picks
 * a routine by the value's kind and appends to the caller's string; lists and maps recurse with
 * the same flags and verb. Mistakes in a format do not stop the output but are written into it as
 * "%!" notes. AppendValue, FormatValue and GoSyntax work without a format, and TypeName supplies
 * the names used in notes, in %T and in the %#v forms.
 */
#include "tavrik/convert/format.h"

#include <cstdint>
#include <limits>

#include "tavrik/base/quote.h"
#include "tavrik/base/strconv.h"
#include "tavrik/base/unicode.h"

namespace tavrik::convert {
namespace {

// The first sixteen characters are digits; index 16 holds the letter of the "0x" or "0X" prefix,
// so one pointer selects both.
constexpr char kLowerDigits[] = "0123456789abcdefx";
constexpr char kUpperDigits[] = "0123456789ABCDEFX";
// Nested containers deeper than this are cut short: shared handles can make
// a list that contains itself.
constexpr int kMaxDepth = 100;

// State of one directive. wid and prec count only when their _present flag is set; under the verb
// v, sharp is moved to sharp_v, so nested numbers do not also take the plain "#" form.
struct Flags {
  bool plus = false;
  bool minus = false;
  bool sharp = false;
  bool space = false;
  bool zero = false;
  bool plus_v = false;
  bool sharp_v = false;
  bool wid_present = false;
  bool prec_present = false;
  int wid = 0;
  int prec = 0;
};

void AppendVerb(std::string& out, char32_t verb) {
  unicode::AppendRune(out, verb);
}

class Printer {
 public:
  explicit Printer(std::string& out) : out_(out) {}

  // Callers set this before PrintArg, and it stays in force for nested elements, so a width
  // applies to the items of a list and not to the list as a whole.
  Flags f;

  // Entry point for one argument. Handles a missing value and %T, which need no look at the
  // content, and leaves the rest to PrintValue at depth 0.
  void PrintArg(const AnyValue& v, char32_t verb) {
    if (v.is_nothing()) {
      if (verb == 'T' || verb == 'v') {
        PadString("<nil>");
      } else {
        BadVerb(verb, v);
      }
      return;
    }
    if (verb == 'T') {
      FmtS(TypeName(v));
      return;
    }
    PrintValue(v, verb, 0);
  }

  // Chooses the routine by kind. depth counts the containers around v; it limits recursion and
  // tells PrintReference whether it stands at the top.
  void PrintValue(const AnyValue& v, char32_t verb, int depth) {
    switch (v.kind()) {
      case Kind::kNothing:
        // A nil element inside a list or map.
        if (f.sharp_v) {
          out_ += "interface {}(nil)";
        } else {
          out_ += "<nil>";
        }
        return;
      case Kind::kBool:
        if (verb == 't' || verb == 'v') {
          PadString(v.as_bool() ? "true" : "false");
        } else {
          BadVerb(verb, v);
        }
        return;
      case Kind::kInt:
      case Kind::kInt8:
      case Kind::kInt16:
      case Kind::kInt32:
      case Kind::kInt64:
        // Signed values travel as their two's complement bits; the true beside them tells the
        // integer code to read a sign back.
        FmtIntegerVerb(static_cast<std::uint64_t>(v.as_int()), true, verb, v);
        return;
      case Kind::kUint:
      case Kind::kUint8:
      case Kind::kUint16:
      case Kind::kUint32:
      case Kind::kUint64:
        FmtIntegerVerb(v.as_uint(), false, verb, v);
        return;
      case Kind::kFloat32:
        FmtFloatVerb(v.as_float(), 32, verb, v);
        return;
      case Kind::kFloat64:
        FmtFloatVerb(v.as_float(), 64, verb, v);
        return;
      case Kind::kString:
      case Kind::kHTML:
      case Kind::kHTMLAttr:
      case Kind::kURL:
      case Kind::kJS:
      case Kind::kCSS:
        FmtString(v.as_text(), verb, &v);
        return;
      case Kind::kBytes:
        FmtBytes(v.as_text(), verb, v, depth);
        return;
      case Kind::kDuration:
        // The text from FormatDuration answers v, s, x, X and q, so %x gives the hex of that text;
        // %d, %#v and error notes show the nanosecond count.
        if (!f.sharp_v && !erroring_ && IsStringVerb(verb)) {
          FmtString(FormatDuration(v.as_duration().nanos), verb, &v);
        } else {
          FmtIntegerVerb(static_cast<std::uint64_t>(v.as_duration().nanos),
                         true, verb, v);
        }
        return;
      case Kind::kTime:
        if (f.sharp_v) {
          FmtS(TimeGoSyntax(v.as_time()));
        } else if (IsStringVerb(verb) || erroring_) {
          FmtString(FormatTime(v.as_time()), erroring_ ? 'v' : verb, &v);
        } else {
          BadVerb(verb, v);
        }
        return;
      case Kind::kList:
        PrintList(v, v.as_list().storage(), verb, depth);
        return;
      case Kind::kStringList:
        PrintList(v, v.as_string_list().storage(), verb, depth);
        return;
      case Kind::kStringMap:
        PrintMap(v, v.as_string_map().storage(), verb, depth);
        return;
      case Kind::kAnyMap:
        PrintMap(v, v.as_any_map().storage(), verb, depth);
        return;
      case Kind::kStringStringMap:
        PrintMap(v, v.as_string_string_map().storage(), verb, depth);
        return;
      case Kind::kAnyStringMap:
        PrintMap(v, v.as_any_string_map().storage(), verb, depth);
        return;
      case Kind::kStringStringListMap:
        PrintMap(v, v.as_string_string_list_map().storage(), verb, depth);
        return;
      case Kind::kStringValueListMap:
        PrintMap(v, v.as_string_value_list_map().storage(), verb, depth);
        return;
      case Kind::kAnyStringListMap:
        PrintMap(v, v.as_any_string_list_map().storage(), verb, depth);
        return;
      case Kind::kAnyValueListMap:
        PrintMap(v, v.as_any_value_list_map().storage(), verb, depth);
        return;
      case Kind::kReference:
        PrintReference(v, verb, depth);
        return;
      case Kind::kObject:
        PrintObject(v, verb);
        return;
    }
  }

  // Writes a note such as "%!d(bool=true)" for a verb the kind does not support. The value is
  // printed with v, which the kinds all accept, so the nested call does not come back here.
  void BadVerb(char32_t verb, const AnyValue& v) {
    // While this is set, a duration prints as its number and a record's text is appended without
    // padding or truncation.
    erroring_ = true;
    out_ += "%!";
    AppendVerb(out_, verb);
    out_.push_back('(');
    if (v.is_nothing()) {
      out_ += "<nil>";
    } else {
      out_ += TypeName(v);
      out_.push_back('=');
      PrintArg(v, 'v');
    }
    out_.push_back(')');
    erroring_ = false;
  }

 private:
  static bool IsStringVerb(char32_t verb) {
    return verb == 'v' || verb == 's' || verb == 'x' || verb == 'X' ||
           verb == 'q';
  }

  // ---- padding ----

  void WritePadding(int n) {
    if (n <= 0) return;
    out_.append(static_cast<std::size_t>(n), f.zero ? '0' : ' ');
  }

  void Pad(std::string_view s) {
    if (!f.wid_present || f.wid == 0) {
      out_ += s;
      return;
    }
    // Width counts code points, not bytes, so a two-byte letter takes one column. A text that is
    // already too long gives a negative count, which WritePadding ignores.
    int width = f.wid - static_cast<int>(unicode::RuneCount(s));
    if (!f.minus) {
      WritePadding(width);
      out_ += s;
    } else {
      out_ += s;
      WritePadding(width);
    }
  }
  void PadString(std::string_view s) { Pad(s); }

  std::string_view Truncate(std::string_view s) const {
    if (!f.prec_present) return s;
    int n = f.prec;
    std::size_t i = 0;
    while (i < s.size()) {
      // Precision cuts at whole code points: with 2 and "abc", --n falls below 0 at i = 2 and "ab"
      // is returned.
      if (--n < 0) return s.substr(0, i);
      i += static_cast<std::size_t>(unicode::DecodeRune(s.substr(i)).width);
    }
    return s;
  }

  // ---- texts ----

  void FmtS(std::string_view s) { PadString(Truncate(s)); }

  void FmtQ(std::string_view s) {
    s = Truncate(s);
    if (f.sharp && CanBackquote(s)) {
      std::string q = "`";
      q += s;
      q += '`';
      Pad(q);
      return;
    }
    Pad(Quote(s));
  }

  void FmtSx(std::string_view s, const char* digits) {
    std::size_t length = s.size();
    if (f.prec_present && static_cast<std::size_t>(f.prec) < length) {
      length = static_cast<std::size_t>(f.prec);
    }
    std::size_t width = 2 * length;
    if (width > 0) {
      if (f.space) {
        // "hi" under "% #x" needs 2 * 2 = 4 digits, doubled to 8 for an "0x" per byte, plus 1
        // space: 9 for "0x68 0x69". Without the space flag there is one prefix, hence the 2 below.
        if (f.sharp) width *= 2;
        width += length - 1;
      } else if (f.sharp) {
        width += 2;
      }
    } else {
      if (f.wid_present) WritePadding(f.wid);
      return;
    }
    const int pad = f.wid_present ? f.wid - static_cast<int>(width) : 0;
    if (pad > 0 && !f.minus) WritePadding(pad);
    if (f.sharp) {
      out_.push_back('0');
      out_.push_back(digits[16]);
    }
    for (std::size_t i = 0; i < length; ++i) {
      if (f.space && i > 0) {
        out_.push_back(' ');
        if (f.sharp) {
          out_.push_back('0');
          out_.push_back(digits[16]);
        }
      }
      unsigned char c = static_cast<unsigned char>(s[i]);
      out_.push_back(digits[c >> 4]);
      out_.push_back(digits[c & 0xF]);
    }
    if (pad > 0 && f.minus) WritePadding(pad);
  }

  void FmtString(std::string_view s, char32_t verb, const AnyValue* v) {
    switch (verb) {
      case 'v':
        if (f.sharp_v) {
          FmtQ(s);
        } else {
          FmtS(s);
        }
        return;
      case 's':
        FmtS(s);
        return;
      case 'x':
        FmtSx(s, kLowerDigits);
        return;
      case 'X':
        FmtSx(s, kUpperDigits);
        return;
      case 'q':
        FmtQ(s);
        return;
      default:
        // v is null for bare strings from maps and string lists; they are wrapped only now, when
        // the note needs a type name.
        if (v != nullptr) {
          BadVerb(verb, *v);
        } else {
          BadVerb(verb, AnyValue(s));
        }
    }
  }

  void FmtBytes(std::string_view b, char32_t verb, const AnyValue& v,
                int depth) {
    switch (verb) {
      case 'v':
      case 'd':
        if (f.sharp_v) {
          out_ += "[]byte{";
          for (std::size_t i = 0; i < b.size(); ++i) {
            if (i > 0) out_ += ", ";
            // Bytes 1 and 255 give "[]byte{0x1, 0xff}"; without sharp_v they give "[1 255]", each
            // number padded on its own.
            Fmt0x64(static_cast<unsigned char>(b[i]), true);
          }
          out_.push_back('}');
        } else {
          out_.push_back('[');
          for (std::size_t i = 0; i < b.size(); ++i) {
            if (i > 0) out_.push_back(' ');
            FmtInteger(static_cast<unsigned char>(b[i]), 10, false, verb,
                       kLowerDigits);
          }
          out_.push_back(']');
        }
        return;
      case 's':
        FmtS(b);
        return;
      case 'x':
        FmtSx(b, kLowerDigits);
        return;
      case 'X':
        FmtSx(b, kUpperDigits);
        return;
      case 'q':
        FmtQ(b);
        return;
      default: {
        // Any other verb applies to each byte.
        (void)v;
        (void)depth;
        out_.push_back('[');
        for (std::size_t i = 0; i < b.size(); ++i) {
          if (i > 0) out_.push_back(' ');
          AnyValue byte = AnyValue::Uint8(static_cast<std::uint8_t>(b[i]));
          FmtIntegerVerb(static_cast<unsigned char>(b[i]), false, verb, byte);
        }
        out_.push_back(']');
      }
    }
  }

  // ---- integers ----

  void Fmt0x64(std::uint64_t u, bool leading0x) {
    // FmtInteger takes the prefix from f.sharp, so the flag is lent for one call and put back for
    // the elements that follow.
    bool sharp = f.sharp;
    f.sharp = leading0x;
    FmtInteger(u, 16, false, 'v', kLowerDigits);
    f.sharp = sharp;
  }

  void FmtIntegerVerb(std::uint64_t u, bool is_signed, char32_t verb,
                      const AnyValue& v) {
    switch (verb) {
      case 'v':
        // Under %#v unsigned numbers appear in hex, signed ones in decimal: 255 is 0xff as uint
        // and 255 as int.
        if (f.sharp_v && !is_signed) {
          Fmt0x64(u, true);
        } else {
          FmtInteger(u, 10, is_signed, verb, kLowerDigits);
        }
        return;
      case 'd':
        FmtInteger(u, 10, is_signed, verb, kLowerDigits);
        return;
      case 'b':
        FmtInteger(u, 2, is_signed, verb, kLowerDigits);
        return;
      case 'o':
      case 'O':
        FmtInteger(u, 8, is_signed, verb, kLowerDigits);
        return;
      case 'x':
        FmtInteger(u, 16, is_signed, verb, kLowerDigits);
        return;
      case 'X':
        FmtInteger(u, 16, is_signed, verb, kUpperDigits);
        return;
      case 'c':
        Pad(RuneText(RuneOf(u, is_signed)));
        return;
      case 'q': {
        char32_t r = RuneOf(u, is_signed);
        if (f.sharp && unicode::IsPrint(r)) {
          Pad("'" + RuneText(r) + "'");
        } else {
          Pad(QuoteRune(r));
        }
        return;
      }
      case 'U':
        FmtUnicode(u);
        return;
      default:
        BadVerb(verb, v);
    }
  }

  static char32_t RuneOf(std::uint64_t u, bool is_signed) {
    // Negative numbers, values above the Unicode range and surrogate halves are not characters;
    // they become the replacement character.
    if ((is_signed && static_cast<std::int64_t>(u) < 0) || u > 0x10FFFF ||
        (u >= 0xD800 && u <= 0xDFFF)) {
      return unicode::kReplacementChar;
    }
    return static_cast<char32_t>(u);
  }

  static std::string RuneText(char32_t r) {
    std::string s;
    unicode::AppendRune(s, r);
    return s;
  }

  void FmtUnicode(std::uint64_t u) {
    // At least four hex digits: 65 gives "41", padded to "U+0041", and "#" adds " 'A'". Zero
    // leaves hex empty and comes out as "U+0000".
    int prec = 4;
    if (f.prec_present && f.prec > 4) prec = f.prec;
    std::string hex;
    for (std::uint64_t x = u; x > 0; x >>= 4)
      hex.insert(hex.begin(), kUpperDigits[x & 0xF]);
    std::string s = "U+";
    if (static_cast<int>(hex.size()) < prec) {
      s.append(static_cast<std::size_t>(prec) - hex.size(), '0');
    }
    s += hex;
    if (f.sharp && u <= 0x10FFFF &&
        unicode::IsPrint(static_cast<char32_t>(u))) {
      s += " '";
      unicode::AppendRune(s, static_cast<char32_t>(u));
      s += "'";
    }
    bool zero = f.zero;
    // Zero padding in front of "U+" would garble the notation, so blanks fill the width.
    f.zero = false;
    Pad(s);
    f.zero = zero;
  }

  void FmtInteger(std::uint64_t u, int base, bool is_signed, char32_t verb,
                  const char* digits) {
    const bool negative = is_signed && static_cast<std::int64_t>(u) < 0;
    // Unsigned negation also works for the smallest int64, whose magnitude 2^63 has no signed
    // form.
    if (negative) u = 0 - u;
    int prec = 0;
    if (f.prec_present) {
      prec = f.prec;
      // An explicit precision of 0 prints zero as no digits at all, just blanks for the width.
      if (prec == 0 && u == 0) {
        bool zero = f.zero;
        f.zero = false;
        WritePadding(f.wid);
        f.zero = zero;
        return;
      }
    } else if (f.zero && f.wid_present) {
      // Zero padding becomes a digit count so that the zeros land behind the sign: %06d of -42
      // gets prec 5, "00042", and then "-00042".
      prec = f.wid;
      if (negative || f.plus || f.space) --prec;  // room for the sign
    }
    // Digits, prefix and sign are gathered back to front and reversed at the end, which is why the
    // prefix texts read "b0" and "o0".
    std::string buf;
    do {
      buf.push_back(digits[u % static_cast<unsigned>(base)]);
      u /= static_cast<unsigned>(base);
    } while (u > 0);
    while (static_cast<int>(buf.size()) < prec) buf.push_back('0');
    if (f.sharp) {
      switch (base) {
        case 2:
          buf += "b0";
          break;
        case 8:
          if (buf.back() != '0') buf.push_back('0');
          break;
        case 16:
          buf.push_back(digits[16]);
          buf.push_back('0');
          break;
      }
    }
    if (verb == 'O') buf += "o0";
    if (negative) {
      buf.push_back('-');
    } else if (f.plus) {
      buf.push_back('+');
    } else if (f.space) {
      buf.push_back(' ');
    }
    std::string s(buf.rbegin(), buf.rend());
    bool zero = f.zero;
    // The zeros are in place by now; further padding has to be blank, as in %08.3d of 7, five
    // blanks and "007".
    f.zero = false;
    Pad(s);
    f.zero = zero;
  }

  // ---- floats ----

  void FmtFloatVerb(double v, int size, char32_t verb, const AnyValue& value) {
    switch (verb) {
      case 'v':
        FmtFloat(v, size, 'v', -1);
        return;
      case 'g':
      case 'G':
        FmtFloat(v, size, static_cast<char>(verb), -1);
        return;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
        FmtFloat(v, size, static_cast<char>(verb), 6);
        return;
      default:
        BadVerb(verb, value);
    }
  }

  void FmtFloat(double v, int size, char verb, int prec) {
    if (f.prec_present) prec = f.prec;
    // The leading "+" reserves num[0] for the sign, so the code below can test and change it
    // without shifting the digits.
    std::string num = "+";
    if (verb == 'v') {
      if (prec < 0) {
        AppendFloatValueText(num, v, size);
      } else {
        AppendFloat(num, v, 'g', prec, size);
      }
      verb = 'g';
    } else {
      AppendFloat(num, v, verb == 'F' ? 'f' : verb, prec, size);
    }
    if (num[1] == '-' || num[1] == '+') {
      num.erase(0, 1);
    }
    if (f.space && num[0] == '+' && !f.plus) num[0] = ' ';
    // Infinities and NaN must not be filled with zeros. Infinity keeps its sign, even "+Inf"; NaN
    // loses the "+" unless a sign or blank was asked for.
    if (num[1] == 'I' || num[1] == 'N') {
      bool zero = f.zero;
      f.zero = false;
      if (num[1] == 'N' && !f.space && !f.plus) num.erase(0, 1);
      Pad(num);
      f.zero = zero;
      return;
    }
    // "#" keeps the point and the trailing zeros. %#g of 1.5 starts with digits = 6, counts off 1
    // and 5, then adds four zeros: 1.50000. For f and e digits starts at 0, so just a missing
    // point is added.
    if (f.sharp) {
      int digits = 0;
      if (verb == 'g' || verb == 'G') {
        digits = prec;
        if (digits == -1) digits = 6;
      }
      std::string tail;
      bool has_point = false;
      bool saw_nonzero = false;
      for (std::size_t i = 1; i < num.size(); ++i) {
        char c = num[i];
        if (c == '.') {
          has_point = true;
        } else if (c == 'e' || c == 'E') {
          // The exponent is set aside so that point and zeros go in front of it.
          tail = num.substr(i);
          num.resize(i);
          break;
        } else {
          if (c != '0') saw_nonzero = true;
          if (saw_nonzero) --digits;
        }
      }
      if (!has_point) {
        if (num.size() == 2 && num[1] == '0') --digits;
        num.push_back('.');
      }
      while (digits > 0) {
        num.push_back('0');
        --digits;
      }
      num += tail;
    }
    if (f.plus || num[0] != '+') {
      // The sign has to precede the zeros: %012f of -1.5 writes "-", three zeros and "1.500000".
      if (f.zero && f.wid_present && f.wid > static_cast<int>(num.size())) {
        out_.push_back(num[0]);
        WritePadding(f.wid - static_cast<int>(num.size()));
        out_.append(num, 1);
        return;
      }
      Pad(num);
      return;
    }
    Pad(std::string_view(num).substr(1));
  }

  // ---- containers, references, records ----

  bool TooDeep(int depth) {
    // A container at depth 100 prints as "..." without its contents, which ends a list that holds
    // itself.
    if (depth < kMaxDepth) return false;
    out_ += "...";
    return true;
  }

  // Elements keep verb and flags: two strings print as "[a b]", or as []string{"a", "b"} under
  // %#v.
  template <typename T>
  void PrintList(const AnyValue& v, const std::vector<T>& items, char32_t verb,
                 int depth) {
    if (TooDeep(depth)) return;
    if (f.sharp_v) {
      out_ += TypeName(v);
      out_.push_back('{');
    } else {
      out_.push_back('[');
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) {
        if (f.sharp_v) {
          out_ += ", ";
        } else {
          out_.push_back(' ');
        }
      }
      PrintElement(items[i], verb, depth + 1);
    }
    out_.push_back(f.sharp_v ? '}' : ']');
  }

  // Pairs appear in the order the storage yields them, as "map[a:1 b:2]". Keys take the same verb
  // as values, so a verb that suits just one of them puts notes beside the other.
  template <typename M>
  void PrintMap(const AnyValue& v, const M& map, char32_t verb, int depth) {
    if (TooDeep(depth)) return;
    if (f.sharp_v) {
      out_ += TypeName(v);
      out_.push_back('{');
    } else {
      out_ += "map[";
    }
    bool first = true;
    for (const auto& [key, value] : map) {
      if (!first) {
        if (f.sharp_v) {
          out_ += ", ";
        } else {
          out_.push_back(' ');
        }
      }
      first = false;
      PrintElement(key, verb, depth + 1);
      out_.push_back(':');
      PrintElement(value, verb, depth + 1);
    }
    out_.push_back(f.sharp_v ? '}' : ']');
  }

  // These overloads let the list and map templates treat their element types alike; typed lists
  // are wrapped in an AnyValue to reuse PrintValue and its depth check.
  void PrintElement(const AnyValue& v, char32_t verb, int depth) {
    PrintValue(v, verb, depth);
  }
  void PrintElement(const std::string& s, char32_t verb, int depth) {
    (void)depth;
    FmtString(s, verb, nullptr);
  }
  void PrintElement(const StringList& list, char32_t verb, int depth) {
    PrintValue(AnyValue(list), verb, depth);
  }
  void PrintElement(const ValueList& list, char32_t verb, int depth) {
    PrintValue(AnyValue(list), verb, depth);
  }

  void PrintReference(const AnyValue& v, char32_t verb, int depth) {
    const std::shared_ptr<AnyValue>& target = v.as_reference().target;
    // Contents are shown just for a reference at the top that points at a container, as "&[1 2]".
    // Others print as addresses, so references that form a ring cannot recurse here.
    if (target != nullptr && depth == 0 && target->is_container()) {
      out_.push_back('&');
      PrintValue(*target, verb, depth + 1);
      return;
    }
    if (verb != 'v' && verb != 'p') {
      BadVerb(verb, v);
      return;
    }
    std::string address;
    if (target != nullptr) {
      address = "0x";
      auto bits = reinterpret_cast<std::uintptr_t>(target.get());
      std::string hex;
      do {
        hex.insert(hex.begin(), kLowerDigits[bits & 0xF]);
        bits >>= 4;
      } while (bits > 0);
      address += hex;
    }
    if (f.sharp_v) {
      out_ += '(';
      out_ += TypeName(v);
      out_ += ")(";
      out_ += target ? std::string_view(address) : std::string_view("nil");
      out_ += ')';
    } else if (target == nullptr) {
      PadString("<nil>");
    } else {
      PadString(address);
    }
  }

  static std::string RecordLiteral(const Object& object) {
    std::string name = object.TypeName();
    // A type name "*Page" becomes "&Page{}"; fields are not shown.
    if (!name.empty() && name[0] == '*') return "&" + name.substr(1) + "{}";
    return name + "{}";
  }

  void PrintObject(const AnyValue& v, char32_t verb) {
    const Object* object = v.as_object();
    if (object == nullptr) {
      PadString("<nil>");
      return;
    }
    // Error message first, then the record's text, formatted with the caller's verb, width and
    // precision. With neither, s, q, x and X end in a bad-verb note and v in the bare literal.
    if (!f.sharp_v && !erroring_ && IsStringVerb(verb)) {
      if (auto message = object->ErrorMessage()) {
        FmtString(*message, verb, &v);
        return;
      }
      if (auto text = object->Text()) {
        FmtString(*text, verb, &v);
        return;
      }
    }
    if (verb == 'v' || erroring_) {
      // Inside a note the text is appended as it is; %#v skips both texts and goes to the literal.
      if (!f.sharp_v) {
        if (auto message = object->ErrorMessage()) {
          out_ += *message;
          return;
        }
        if (auto text = object->Text()) {
          out_ += *text;
          return;
        }
      }
      out_ += RecordLiteral(*object);
      return;
    }
    BadVerb(verb, v);
  }

  std::string& out_;
  bool erroring_ = false;
};

// ---- Sprintf ----

bool TooLarge(int x) { return x > 1000000 || x < -1000000; }

// Reads a decimal number from format[start, end); returns false when there
// is none or it is too large.
bool ParseNum(std::string_view format, std::size_t& i, std::size_t end,
              int& num) {
  num = 0;
  bool isnum = false;
  std::size_t j = i;
  for (; j < end && format[j] >= '0' && format[j] <= '9'; ++j) {
    // Tested before a digit is added: num is at most 1000000 once past this, so 10 * num + 9
    // cannot overflow. Moving i to end makes AppendSprintf report a missing verb.
    if (TooLarge(num)) {
      i = end;
      num = 0;
      return false;
    }
    num = num * 10 + (format[j] - '0');
    isnum = true;
  }
  i = j;
  return isnum;
}

// arg_num is the next argument to print. reordered stays set for the whole call and turns off the
// check for unused arguments; good_arg_num is reset for each directive.
struct ArgState {
  std::size_t arg_num = 0;
  bool reordered = false;
  bool good_arg_num = true;
};

// Reads "[n]" at format[i]; moves the argument index when it is valid.
bool ArgNumber(ArgState& st, std::string_view format, std::size_t& i,
               std::size_t num_args) {
  if (i >= format.size() || format[i] != '[') return false;
  st.reordered = true;
  std::string_view rest = format.substr(i);
  std::size_t width = 1;
  bool ok = false;
  int index = 0;
  if (rest.size() >= 3) {
    for (std::size_t j = 1; j < rest.size(); ++j) {
      if (rest[j] == ']') {
        std::size_t k = 1;
        int n = 0;
        bool isnum = ParseNum(rest, k, j, n);
        if (!isnum || k != j) {
          width = j + 1;
          ok = false;
        } else {
          // Indexes in a format start at 1: "%[2]d" selects args[1].
          index = n - 1;
          width = j + 1;
          ok = true;
        }
        break;
      }
    }
  }
  if (ok && index >= 0 && static_cast<std::size_t>(index) < num_args) {
    st.arg_num = static_cast<std::size_t>(index);
    i += width;
    return true;
  }
  // i still moves past the brackets, or past just the "[" of an unfinished pair, so scanning goes
  // on; the cleared flag makes AppendSprintf write BADINDEX in place of the argument.
  st.good_arg_num = false;
  i += width;
  return ok;
}

// An integer argument for '*' width or precision.
bool IntFromArg(std::span<const AnyValue> args, ArgState& st, int& num) {
  num = 0;
  if (st.arg_num >= args.size()) return false;
  const AnyValue& a = args[st.arg_num];
  // Consumed even if it turns out to be no integer, so the verb gets the argument after it.
  ++st.arg_num;
  bool is_int = false;
  if (a.is_signed() || a.kind() == Kind::kDuration) {
    std::int64_t n =
        a.kind() == Kind::kDuration ? a.as_duration().nanos : a.as_int();
    if (n >= std::numeric_limits<int>::min() &&
        n <= std::numeric_limits<int>::max()) {
      num = static_cast<int>(n);
      is_int = true;
    }
  } else if (a.is_unsigned()) {
    std::uint64_t n = a.as_uint();
    if (n <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
      num = static_cast<int>(n);
      is_int = true;
    }
  }
  if (TooLarge(num)) {
    num = 0;
    is_int = false;
  }
  return is_int;
}

}  // namespace

void AppendSprintf(std::string& out, std::string_view format,
                   std::span<const AnyValue> args) {
  Printer p(out);
  ArgState st;
  const std::size_t end = format.size();
  std::size_t i = 0;
  while (i < end) {
    st.good_arg_num = true;
    std::size_t lasti = i;
    while (i < end && format[i] != '%') ++i;
    if (i > lasti) out.append(format.substr(lasti, i - lasti));
    if (i >= end) break;
    ++i;  // skip '%'
    p.f = Flags();
    bool simple_done = false;
    for (; i < end; ++i) {
      char c = format[i];
      if (c == '#') {
        p.f.sharp = true;
      } else if (c == '0') {
        // "-" wins over "0" in either order: padding on the right must not be zeros.
        p.f.zero = !p.f.minus;
      } else if (c == '+') {
        p.f.plus = true;
      } else if (c == '-') {
        p.f.minus = true;
        p.f.zero = false;
      } else if (c == ' ') {
        p.f.space = true;
      } else {
        // Short cut for a lower-case verb right after the flags, with neither width nor precision
        // to read. Without an argument left it falls to the general path, which writes MISSING.
        if (c >= 'a' && c <= 'z' && st.arg_num < args.size()) {
          if (c == 'v') {
            p.f.sharp_v = p.f.sharp;
            p.f.sharp = false;
            p.f.plus_v = p.f.plus;
            p.f.plus = false;
          }
          p.PrintArg(args[st.arg_num], static_cast<char32_t>(c));
          ++st.arg_num;
          ++i;
          simple_done = true;
        }
        break;
      }
    }
    if (simple_done) continue;

    // An explicit index may stand before the width, before the precision and before the verb;
    // after_index records that one was read and not yet used.
    bool after_index = ArgNumber(st, format, i, args.size());
    if (i < end && format[i] == '*') {
      ++i;
      p.f.wid_present = IntFromArg(args, st, p.f.wid);
      if (!p.f.wid_present) out += "%!(BADWIDTH)";
      // A negative width from an argument asks for left alignment: -10 becomes width 10 with minus
      // set.
      if (p.f.wid < 0) {
        p.f.wid = -p.f.wid;
        p.f.minus = true;
        p.f.zero = false;
      }
      after_index = false;
    } else {
      p.f.wid_present = ParseNum(format, i, end, p.f.wid);
      // An index has to be followed by "*" or the verb; a written width after it, as in "%[3]2d",
      // makes the index bad.
      if (after_index && p.f.wid_present) st.good_arg_num = false;
    }
    if (i + 1 < end && format[i] == '.') {
      ++i;
      if (after_index) st.good_arg_num = false;
      after_index = ArgNumber(st, format, i, args.size());
      if (i < end && format[i] == '*') {
        ++i;
        p.f.prec_present = IntFromArg(args, st, p.f.prec);
        if (p.f.prec < 0) {
          p.f.prec = 0;
          p.f.prec_present = false;
        }
        if (!p.f.prec_present) out += "%!(BADPREC)";
        after_index = false;
      } else {
        p.f.prec_present = ParseNum(format, i, end, p.f.prec);
        // A point without digits means precision 0, as in "%.f".
        if (!p.f.prec_present) {
          p.f.prec = 0;
          p.f.prec_present = true;
        }
      }
    }
    if (!after_index) after_index = ArgNumber(st, format, i, args.size());
    if (i >= end) {
      out += "%!(NOVERB)";
      break;
    }
    // Goes through unsigned char so that bytes from 0x80 up do not turn into huge values; such a
    // byte is decoded below as part of a code point.
    char32_t verb = static_cast<unsigned char>(format[i]);
    std::size_t size = 1;
    if (verb >= 0x80) {
      unicode::DecodedRune d = unicode::DecodeRune(format.substr(i));
      verb = d.rune;
      size = static_cast<std::size_t>(d.width);
    }
    i += size;
    // Takes no argument, so it is handled ahead of the argument checks.
    if (verb == '%') {
      out.push_back('%');
    } else if (!st.good_arg_num) {
      out += "%!";
      AppendVerb(out, verb);
      out += "(BADINDEX)";
    } else if (st.arg_num >= args.size()) {
      out += "%!";
      AppendVerb(out, verb);
      out += "(MISSING)";
    } else {
      if (verb == 'v') {
        p.f.sharp_v = p.f.sharp;
        p.f.sharp = false;
        p.f.plus_v = p.f.plus;
        p.f.plus = false;
      }
      p.PrintArg(args[st.arg_num], verb);
      ++st.arg_num;
    }
  }
  // Arguments left unused are listed: the format "hi" with the int 3 gives "hi%!(EXTRA int=3)".
  // With explicit indexes, skipping arguments is normal, so no note is written.
  if (!st.reordered && st.arg_num < args.size()) {
    // Width and other flags of the last directive must not shape the list.
    p.f = Flags();
    out += "%!(EXTRA ";
    for (std::size_t k = st.arg_num; k < args.size(); ++k) {
      if (k > st.arg_num) out += ", ";
      if (args[k].is_nothing()) {
        out += "<nil>";
      } else {
        out += TypeName(args[k]);
        out.push_back('=');
        p.PrintArg(args[k], 'v');
      }
    }
    out.push_back(')');
  }
}

std::string Sprintf(std::string_view format, std::span<const AnyValue> args) {
  std::string out;
  AppendSprintf(out, format, args);
  return out;
}

void AppendValue(std::string& out, const AnyValue& v) {
  // Plain strings skip the Printer; with no flags set the result would be the same.
  if (v.kind() == Kind::kString) {
    out += v.as_text();
    return;
  }
  Printer p(out);
  p.PrintArg(v, 'v');
}

std::string FormatValue(const AnyValue& v) {
  std::string out;
  AppendValue(out, v);
  return out;
}

std::string GoSyntax(const AnyValue& v) {
  std::string out;
  Printer p(out);
  // Sets what AppendSprintf derives from "%#v".
  p.f.sharp_v = true;
  p.PrintArg(v, 'v');
  return out;
}

std::string TypeName(const AnyValue& v) {
  switch (v.kind()) {
    case Kind::kNothing:
      return "<nil>";
    case Kind::kBool:
      return "bool";
    case Kind::kInt:
      return "int";
    case Kind::kInt8:
      return "int8";
    case Kind::kInt16:
      return "int16";
    case Kind::kInt32:
      return "int32";
    case Kind::kInt64:
      return "int64";
    case Kind::kUint:
      return "uint";
    case Kind::kUint8:
      return "uint8";
    case Kind::kUint16:
      return "uint16";
    case Kind::kUint32:
      return "uint32";
    case Kind::kUint64:
      return "uint64";
    case Kind::kFloat32:
      return "float32";
    case Kind::kFloat64:
      return "float64";
    case Kind::kString:
      return "string";
    case Kind::kBytes:
      return "[]uint8";
    case Kind::kHTML:
      return "template.HTML";
    case Kind::kHTMLAttr:
      return "template.HTMLAttr";
    case Kind::kURL:
      return "template.URL";
    case Kind::kJS:
      return "template.JS";
    case Kind::kCSS:
      return "template.CSS";
    case Kind::kDuration:
      return "time.Duration";
    case Kind::kTime:
      return "time.Time";
    case Kind::kList:
      return "[]interface {}";
    case Kind::kStringList:
      return "[]string";
    case Kind::kStringMap:
      return "map[string]interface {}";
    case Kind::kAnyMap:
      return "map[interface {}]interface {}";
    case Kind::kStringStringMap:
      return "map[string]string";
    case Kind::kAnyStringMap:
      return "map[interface {}]string";
    case Kind::kStringStringListMap:
      return "map[string][]string";
    case Kind::kStringValueListMap:
      return "map[string][]interface {}";
    case Kind::kAnyStringListMap:
      return "map[interface {}][]string";
    case Kind::kAnyValueListMap:
      return "map[interface {}][]interface {}";
    case Kind::kReference: {
      // References to references stack their stars; a cycle stops the walk.
      std::string stars;
      const AnyValue* at = &v;
      while (at->kind() == Kind::kReference &&
             stars.size() < static_cast<std::size_t>(kMaxDepth)) {
        stars.push_back('*');
        const auto& target = at->as_reference().target;
        if (target == nullptr) return stars + "interface {}";
        at = target.get();
      }
      // A reference left here means the star limit ended the walk, so the final type is not known.
      if (at->is_nothing() || at->kind() == Kind::kReference)
        return stars + "interface {}";
      return stars + TypeName(*at);
    }
    case Kind::kObject: {
      const Object* object = v.as_object();
      return object == nullptr ? "<nil>" : object->TypeName();
    }
  }
  return "<nil>";
}

}  // namespace tavrik::convert
