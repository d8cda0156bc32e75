/*
 * Converts booleans, numbers and durations from text, and floats and durations back to it. The
 * integer parsers share one digit loop, after which ParseInt applies the signed limits; ParseFloat
 * checks the syntax itself and gives std::from_chars a tidied text. Formatting takes decimal
 * digits from std::to_chars and lays them out here, except for fixed notation with a given
 * precision. Durations are handled as unsigned nanoseconds, so that the magnitude of the most
 * negative value fits. Number errors carry one of two shared sentinels, and ParseInt tells them
 * apart by identity.
 */
#include "tavrik/base/strconv.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "tavrik/base/ascii.h"
#include "tavrik/base/quote.h"

namespace tavrik {
namespace {

// Only a letter can come out as a lower-case letter, so comparing the result with letters is
// exact. Other bytes may change too: '[' becomes '{'.
char Lower(char c) { return static_cast<char>(c | 0x20); }
using ascii::IsDigit;

Error SyntaxError(std::string_view func, std::string_view num) {
  return NumError(std::string(func), std::string(num), ErrSyntax());
}
Error RangeError(std::string_view func, std::string_view num) {
  return NumError(std::string(func), std::string(num), ErrRange());
}

// Underscores may only separate digits (or follow a base prefix), never lead,
// trail or come in pairs.
bool UnderscoreOk(std::string_view s) {
  char saw = '^';  // ^ start, 0 digit or prefix, _ underscore, ! other
  std::size_t i = 0;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  bool hex = false;
  if (s.size() >= 2 && s[0] == '0' &&
      (Lower(s[1]) == 'b' || Lower(s[1]) == 'o' || Lower(s[1]) == 'x')) {
    i = 2;
    // The prefix counts as a digit, so `0x_1f` passes while `_1` fails at its first character.
    saw = '0';
    hex = Lower(s[1]) == 'x';
  }
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (IsDigit(c) || (hex && Lower(c) >= 'a' && Lower(c) <= 'f')) {
      saw = '0';
      continue;
    }
    if (c == '_') {
      if (saw != '0') return false;
      saw = '_';
      continue;
    }
    // An underscore must be followed by a digit, so `1_.5` fails here.
    if (saw == '_') return false;
    saw = '!';
  }
  return saw != '_';
}

// ---- floats ----

// A decimal digit string d1 d2 ... dn with the decimal point after `dp`
// digits: the value is 0.d1d2...dn * 10^dp.
struct Digits {
  std::string d;
  int dp = 0;
  bool neg = false;
};

// Parses the scientific output of std::to_chars ("-1.2345e+06").
Digits FromScientific(std::string_view s) {
  Digits out;
  if (!s.empty() && s[0] == '-') {
    out.neg = true;
    s.remove_prefix(1);
  }
  std::size_t e = s.find('e');
  std::string_view mant = s.substr(0, e);
  int exp = 0;
  if (e != std::string_view::npos) {
    std::string_view es = s.substr(e + 1);
    // std::from_chars accepts a minus sign but not a plus sign.
    if (!es.empty() && es[0] == '+') es.remove_prefix(1);
    std::from_chars(es.data(), es.data() + es.size(), exp);
  }
  for (char c : mant) {
    if (c != '.') out.d.push_back(c);
  }
  // Scientific form has one digit before the point and Digits has none, hence the added one:
  // `1.2345e+06` gives the digits 12345 and dp 7.
  out.dp = exp + 1;
  if (out.d == "0") {  // zero has no significant digits
    out.d.clear();
    out.dp = 0;
  }
  return out;
}

// Without a precision, std::to_chars writes the fewest digits that read back as the same F, so the
// type matters: 0.1f gives the single digit 1, while the same value as a double gives
// 0.10000000149011612.
template <typename F>
Digits ShortestDigits(F v) {
  char buf[64];
  auto r =
      std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return FromScientific(std::string_view(buf, r.ptr - buf));
}

// `n` significant digits (n >= 1), correctly rounded.
template <typename F>
Digits PrecisionDigits(F v, int n) {
  // The 32 spare characters hold the sign, point and exponent, so to_chars does not run out of
  // room and its error code needs no check.
  std::string buf(static_cast<std::size_t>(n) + 32, '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v,
                         std::chars_format::scientific, n - 1);
  return FromScientific(std::string_view(buf.data(), r.ptr - buf.data()));
}

// Any position outside the stored digits reads as '0'. The layout code depends on this for padding
// on both sides.
char DigitAt(const Digits& d, int i) {
  return i >= 0 && i < static_cast<int>(d.d.size()) ? d.d[i] : '0';
}

// d.ddddde±dd with `prec` digits after the point.
void AppendE(std::string& out, const Digits& d, int prec, char fmt) {
  if (d.neg) out.push_back('-');
  out.push_back(DigitAt(d, 0));
  if (prec > 0) {
    out.push_back('.');
    for (int i = 1; i <= prec; ++i) out.push_back(DigitAt(d, i));
  }
  out.push_back(fmt);
  // dp places the point before the first digit and this form places it after, so the exponent is
  // one less.
  int exp = d.d.empty() ? 0 : d.dp - 1;
  if (exp < 0) {
    out.push_back('-');
    exp = -exp;
  } else {
    out.push_back('+');
  }
  // The exponent has at least two digits: e+06, but e+100.
  if (exp < 10) out.push_back('0');
  out += std::to_string(exp);
}

// ddd.ddd with `prec` digits after the point.
void AppendF(std::string& out, const Digits& d, int prec) {
  if (d.neg) out.push_back('-');
  if (d.dp > 0) {
    for (int i = 0; i < d.dp; ++i) out.push_back(DigitAt(d, i));
  } else {
    out.push_back('0');
  }
  if (prec > 0) {
    out.push_back('.');
    // For 0.05 the digits are `5` and dp is -1, so the decimals are read from positions -1 and 0,
    // giving 0 and 5.
    for (int i = 1; i <= prec; ++i) out.push_back(DigitAt(d, d.dp + i - 1));
  }
}

// Has to run before any digits are produced, because the text to_chars writes for these values has
// no digits for FromScientific to read.
bool AppendSpecial(std::string& out, double v) {
  if (std::isnan(v)) {
    out += "NaN";
    return true;
  }
  if (std::isinf(v)) {
    out += v > 0 ? "+Inf" : "-Inf";
    return true;
  }
  return false;
}

Digits Shortest(double v, int bitSize) {
  Digits d =
      bitSize == 32 ? ShortestDigits(static_cast<float>(v)) : ShortestDigits(v);
  d.neg = std::signbit(v);
  return d;
}

Digits WithPrecision(double v, int n, int bitSize) {
  Digits d = bitSize == 32 ? PrecisionDigits(static_cast<float>(v), n)
                           : PrecisionDigits(v, n);
  d.neg = std::signbit(v);
  return d;
}

// Zero at a higher precision arrives as several zeros with dp 1, which FromScientific does not
// reduce. Clearing them here brings it to the same form as any other zero.
void TrimZeros(Digits& d) {
  while (!d.d.empty() && d.d.back() == '0') d.d.pop_back();
  if (d.d.empty()) d.dp = 0;
}

// Decimal exponent (or binary exponent for hexadecimal mantissas) of the
// first significant digit of a cleaned mantissa; tells overflow from
// underflow when the reader reports a value out of range.
long MagnitudeOf(std::string_view mant, long exp, bool hex) {
  long digits_before_point = 0;
  bool seen_point = false;
  long leading_zeros = 0;
  bool seen_nonzero = false;
  for (char c : mant) {
    if (c == '.') {
      seen_point = true;
      continue;
    }
    if (!seen_point) ++digits_before_point;
    if (!seen_nonzero) {
      if (c == '0') {
        ++leading_zeros;
      } else {
        seen_nonzero = true;
      }
    }
  }
  // The place of the first non-zero digit relative to the point: `123` gives 3, and `0.001` gives
  // 1 - 3 = -2. A hexadecimal digit is worth four binary places, hence the factor below.
  long m = digits_before_point - leading_zeros;
  return hex ? m * 4 + exp : m + exp;
}

}  // namespace

const Error& ErrSyntax() {
  // A single instance, since callers compare by identity. It is not freed, so it can still be used
  // while other static objects are being destroyed.
  static const Error* const kErr = new Error("invalid syntax");
  return *kErr;
}

const Error& ErrRange() {
  static const Error* const kErr = new Error("value out of range");
  return *kErr;
}

// Gives texts such as: strconv.ParseInt: parsing "x": invalid syntax.
std::string NumError::Message() const {
  std::string out = "strconv.";
  out += func_;
  out += ": parsing ";
  AppendQuoted(out, num_);
  out += ": ";
  out += err_.Message();
  return out;
}

Result<bool> ParseBool(std::string_view s) {
  if (s == "1" || s == "t" || s == "T" || s == "true" || s == "TRUE" ||
      s == "True") {
    return true;
  }
  if (s == "0" || s == "f" || s == "F" || s == "false" || s == "FALSE" ||
      s == "False") {
    return false;
  }
  return {false, SyntaxError("ParseBool", s)};
}

namespace {

// Reads digits in `base`, or in the base the prefix names when `base` is 0; `func` only labels
// errors. A syntax error gives 0, while an overflow gives the largest value of `bitSize` bits,
// which ParseInt depends on. The first problem met decides: `999x` at 8 bits is a range error,
// because the `x` is not reached.
Result<std::uint64_t> ParseUintAs(std::string_view func, std::string_view s,
                                  int base, int bitSize) {
  if (s.empty()) return {0, SyntaxError(func, s)};
  const bool base0 = base == 0;
  // Keeps the prefix, which both the error text and UnderscoreOk need.
  const std::string_view s0 = s;
  if (base == 0) {
    base = 10;
    if (s[0] == '0') {
      // At least one character must follow the prefix. A bare `0x` is therefore read as octal and
      // fails on the `x`.
      if (s.size() >= 3 && Lower(s[1]) == 'b') {
        base = 2;
        s.remove_prefix(2);
      } else if (s.size() >= 3 && Lower(s[1]) == 'o') {
        base = 8;
        s.remove_prefix(2);
      } else if (s.size() >= 3 && Lower(s[1]) == 'x') {
        base = 16;
        s.remove_prefix(2);
      } else {
        base = 8;
        // A lone `0` leaves no digits, and the loop below then gives 0.
        s.remove_prefix(1);
      }
    }
  } else if (base < 2 || base > 36) {
    return {0, NumError(std::string(func), std::string(s0),
                        Error("invalid base " + std::to_string(base)))};
  }
  if (bitSize == 0) {
    bitSize = 64;
  } else if (bitSize < 0 || bitSize > 64) {
    return {0, NumError(std::string(func), std::string(s0),
                        Error("invalid bit size " + std::to_string(bitSize)))};
  }
  const std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // The smallest n for which n * base no longer fits in 64 bits; for base 10 it is
  // 1844674407370955162.
  const std::uint64_t cutoff = kMax / static_cast<std::uint64_t>(base) + 1;
  // Shifting by the full 64 bits would be undefined, so that width is handled apart.
  const std::uint64_t max_val =
      bitSize == 64 ? kMax : (std::uint64_t{1} << bitSize) - 1;
  bool underscores = false;
  std::uint64_t n = 0;
  for (char c : s) {
    int d;
    if (c == '_' && base0) {
      underscores = true;
      continue;
    } else if (IsDigit(c)) {
      d = c - '0';
    } else if (Lower(c) >= 'a' && Lower(c) <= 'z') {
      d = Lower(c) - 'a' + 10;
    } else {
      return {0, SyntaxError(func, s0)};
    }
    if (d >= base) return {0, SyntaxError(func, s0)};
    if (n >= cutoff) return {max_val, RangeError(func, s0)};
    n *= static_cast<std::uint64_t>(base);
    std::uint64_t n1 = n + static_cast<std::uint64_t>(d);
    // The first test catches the addition wrapping round at 64 bits, the second catches narrower
    // widths: `256` at 8 bits gives 255 and a range error.
    if (n1 < n || n1 > max_val) return {max_val, RangeError(func, s0)};
    n = n1;
  }
  // The loop skips underscores wherever they stand, so their placement is checked on the full
  // text.
  if (underscores && !UnderscoreOk(s0)) return {0, SyntaxError(func, s0)};
  return n;
}

}  // namespace

Result<std::uint64_t> ParseUint(std::string_view s, int base, int bitSize) {
  return ParseUintAs("ParseUint", s, base, bitSize);
}

Result<std::int64_t> ParseInt(std::string_view s, int base, int bitSize) {
  constexpr std::string_view kFunc = "ParseInt";
  if (s.empty()) return {0, SyntaxError(kFunc, s)};
  const std::string_view s0 = s;
  bool neg = false;
  if (s[0] == '+') {
    s.remove_prefix(1);
  } else if (s[0] == '-') {
    neg = true;
    s.remove_prefix(1);
  }
  auto [un, err] = ParseUintAs(kFunc, s, base, bitSize);
  if (err) {
    const NumError* ne = err.As<NumError>();
    // A range error goes on with the largest unsigned value, which the signed limits below turn
    // into the right end of the range. Other errors are rebuilt around s0, so that the message
    // shows the sign.
    if (ne == nullptr || !(ne->err() == ErrRange())) {
      return {
          0, NumError(std::string(kFunc), std::string(s0), ne ? ne->err() : err)};
    }
  }
  if (bitSize == 0) bitSize = 64;
  // ParseUintAs has already refused widths outside 0 to 64, so the shift is at most 63. At 8 bits
  // cutoff is 128: a positive value must stay below it, a negative one may reach it.
  const std::uint64_t cutoff = std::uint64_t{1} << (bitSize - 1);
  if (!neg && un >= cutoff) {
    return {static_cast<std::int64_t>(cutoff - 1), RangeError(kFunc, s0)};
  }
  if (neg && un > cutoff) {
    // The minimum is reached by way of cutoff - 1, since at 64 bits cutoff itself does not fit in
    // a signed value.
    return {
        static_cast<std::int64_t>(-static_cast<std::int64_t>(cutoff - 1) - 1),
        RangeError(kFunc, s0)};
  }
  std::int64_t n = static_cast<std::int64_t>(un);
  // Negating while still unsigned also covers the minimum, whose magnitude has no signed
  // counterpart.
  if (neg) n = static_cast<std::int64_t>(0 - un);
  return n;
}

Result<double> ParseFloat(std::string_view s, int bitSize) {
  constexpr std::string_view kFunc = "ParseFloat";
  const std::string_view s0 = s;
  const double kInf = std::numeric_limits<double>::infinity();
  if (s.empty()) return {0, SyntaxError(kFunc, s0)};
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  // Folds only `a`, so `b` must be given in lower case.
  auto equal_fold = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (Lower(a[i]) != b[i]) return false;
    }
    return true;
  };
  if (equal_fold(s, "inf") || equal_fold(s, "infinity"))
    return neg ? -kInf : kInf;
  if (equal_fold(s, "nan")) return std::numeric_limits<double>::quiet_NaN();

  // Check the syntax and build a clean text without sign, prefix and
  // underscores for std::from_chars.
  bool hex = false;
  std::size_t i = 0;
  if (s.size() > 2 && s[0] == '0' && Lower(s[1]) == 'x') {
    hex = true;
    i = 2;
  }
  std::string mant;
  bool saw_dot = false, saw_digits = false, underscores = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '_') {
      underscores = true;
      continue;
    }
    if (c == '.') {
      // A second point ends the scan, and the length check further down then refuses the text.
      if (saw_dot) break;
      saw_dot = true;
      mant.push_back('.');
      continue;
    }
    if (IsDigit(c) || (hex && Lower(c) >= 'a' && Lower(c) <= 'f')) {
      saw_digits = true;
      mant.push_back(c);
      continue;
    }
    break;
  }
  if (!saw_digits) return {0, SyntaxError(kFunc, s0)};
  long exp = 0;
  const char exp_char = hex ? 'p' : 'e';
  if (i < s.size() && Lower(s[i]) == exp_char) {
    ++i;
    int esign = 1;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      if (s[i] == '-') esign = -1;
      ++i;
    }
    if (i >= s.size() || !IsDigit(s[i])) return {0, SyntaxError(kFunc, s0)};
    for (; i < s.size() && (IsDigit(s[i]) || s[i] == '_'); ++i) {
      if (s[i] == '_') {
        underscores = true;
        continue;
      }
      // Once exp has six digits, further ones are read but dropped, so it stays at or below 999999
      // and cannot overflow.
      if (exp < 100000) exp = exp * 10 + (s[i] - '0');
    }
    exp *= esign;
  } else if (hex) {
    return {
        0, SyntaxError(kFunc, s0)};  // a hexadecimal mantissa needs an exponent
  }
  // Catches whatever the scans above stopped at, such as a stray letter.
  if (i != s.size()) return {0, SyntaxError(kFunc, s0)};
  if (underscores && !UnderscoreOk(s.substr(0, i)))
    return {0, SyntaxError(kFunc, s0)};

  // std::from_chars takes no 0x prefix and no underscores, so it gets the rebuilt text: `1_0.5e2`
  // is passed as `10.5e2`.
  std::string text = mant;
  text.push_back(exp_char);
  text += std::to_string(exp);
  const auto format = hex ? std::chars_format::hex : std::chars_format::general;
  double value = 0;
  std::errc ec;
  const char* end;
  // Reads straight into a float; going through a double would round twice.
  if (bitSize == 32) {
    float f = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), f, format);
    ec = r.ec;
    end = r.ptr;
    value = f;
  } else {
    auto r =
        std::from_chars(text.data(), text.data() + text.size(), value, format);
    ec = r.ec;
    end = r.ptr;
  }
  if (ec == std::errc::result_out_of_range) {
    // std::from_chars reports one code for both directions and leaves the value unset. Too large
    // gives a signed infinity with a range error, too small gives a signed zero and no error.
    if (MagnitudeOf(mant, exp, hex) > 0) {
      return {neg ? -kInf : kInf, RangeError(kFunc, s0)};
    }
    return neg ? -0.0 : 0.0;
  }
  if (ec != std::errc() || end != text.data() + text.size()) {
    return {0, SyntaxError(kFunc, s0)};
  }
  return neg ? -value : value;
}

namespace {

using ascii::IsHexDigit;
using ascii::IsOctalDigit;

// True when `body` (without sign) is digits of the base its prefix names.
bool PrefixedDigitsOk(std::string_view body) {
  if (body.empty()) return false;
  bool (*digit_ok)(char) = IsDigit;
  if (body.size() >= 2 && body[0] == '0' && Lower(body[1]) == 'x') {
    body.remove_prefix(2);
    if (body.empty()) return false;
    digit_ok = IsHexDigit;
  } else if (body[0] == '0') {
    // `0b1` and `0o7` end up here and fail on their letter, although ParseInt with base 0 would
    // take them. Underscores fail in all three digit tests.
    digit_ok = IsOctalDigit;
  }
  for (char c : body) {
    if (!digit_ok(c)) return false;
  }
  return true;
}

}  // namespace

Result<std::int64_t> ParsePrefixedInt(std::string_view s, int bitSize) {
  std::string_view body = s;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    body.remove_prefix(1);
  }
  if (!PrefixedDigitsOk(body)) return {0, SyntaxError("ParseInt", s)};
  // Receives the signed text, so the sign is applied and shown in errors.
  return ParseInt(s, 0, bitSize);
}

Result<std::uint64_t> ParsePrefixedUint(std::string_view s, int bitSize) {
  // No sign is stripped here, so `+1` and `-1` both fail the digit check.
  if (!PrefixedDigitsOk(s)) return {0, SyntaxError("ParseUint", s)};
  return ParseUint(s, 0, bitSize);
}

// Accepts less than ParseFloat: hexadecimal forms, underscores and a signed nan are refused before
// the text is passed on.
Result<double> ParseDecimalFloat(std::string_view s, int bitSize) {
  std::string_view body = s;
  const bool signed_text = !body.empty() && (body[0] == '+' || body[0] == '-');
  if (signed_text) body.remove_prefix(1);
  auto equal_fold = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (Lower(a[i]) != b[i]) return false;
    }
    return true;
  };
  bool ok;
  if (equal_fold(body, "nan")) {
    ok = !signed_text;
  } else if (equal_fold(body, "inf") || equal_fold(body, "infinity")) {
    ok = true;
  } else {
    std::size_t i = 0;
    auto skip_digits = [&] {
      const std::size_t start = i;
      while (i < body.size() && IsDigit(body[i])) ++i;
      return i - start;
    };
    std::size_t digits = skip_digits();
    if (i < body.size() && body[i] == '.') {
      ++i;
      digits += skip_digits();
    }
    // One digit on either side of the point is enough: `.5` and `5.` pass, `.` does not.
    ok = digits > 0;
    if (ok && i < body.size() && Lower(body[i]) == 'e') {
      ++i;
      if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
      ok = skip_digits() > 0;
    }
    ok = ok && i == body.size();
  }
  if (!ok) return {0, SyntaxError("ParseFloat", s)};
  return ParseFloat(s, bitSize);
}

void AppendFloat(std::string& out, double v, char fmt, int prec, int bitSize) {
  if (AppendSpecial(out, v)) return;
  if (bitSize == 32) v = static_cast<float>(v);
  const bool shortest = prec < 0;
  switch (fmt) {
    case 'e':
    case 'E': {
      // `prec` counts the digits after the point, and one more stands before it.
      Digits d =
          shortest ? Shortest(v, bitSize) : WithPrecision(v, prec + 1, bitSize);
      if (shortest) prec = d.d.empty() ? 0 : static_cast<int>(d.d.size()) - 1;
      AppendE(out, d, prec, fmt);
      return;
    }
    case 'f':
    case 'F': {
      if (shortest) {
        Digits d = Shortest(v, bitSize);
        // 1234.5 has five digits and dp 4, so one decimal is written. 1000 has the single digit 1
        // and dp 4, so it gets none, and DigitAt supplies the zeros.
        AppendF(out, d, std::max(static_cast<int>(d.d.size()) - d.dp, 0));
        return;
      }
      // Fixed notation with an explicit precision is exact in to_chars.
      std::size_t size = 330 + static_cast<std::size_t>(prec);
      // The whole part of a double has at most 309 digits, so 330 also leaves room for the sign
      // and the point.
      std::string buf(size, '\0');
      std::to_chars_result r;
      if (bitSize == 32) {
        r = std::to_chars(buf.data(), buf.data() + size, static_cast<float>(v),
                          std::chars_format::fixed, prec);
      } else {
        r = std::to_chars(buf.data(), buf.data() + size, v,
                          std::chars_format::fixed, prec);
      }
      out.append(buf.data(), r.ptr);
      return;
    }
    case 'g':
    case 'G':
    // Any other format letter is laid out like 'g'.
    default: {
      Digits d;
      int eprec = prec;
      if (shortest) {
        d = Shortest(v, bitSize);
        eprec = 6;
      } else {
        // `prec` counts significant digits in this form, and PrecisionDigits needs at least one.
        if (prec == 0) prec = 1;
        d = WithPrecision(v, prec, bitSize);
        TrimZeros(d);
        eprec = prec;
        if (eprec > static_cast<int>(d.d.size()) &&
            static_cast<int>(d.d.size()) >= d.dp) {
          eprec = static_cast<int>(d.d.size());
        }
      }
      int nd = static_cast<int>(d.d.size());
      int exp = d.dp - 1;
      if (shortest) prec = nd;
      if (nd == 0) exp = 0;
      // Very small and large values take the exponent form: 0.0001 stays fixed and 0.00001 becomes
      // 1e-05. In shortest mode the upper bound is 6, so 123456 stays fixed and 1000000 becomes
      // 1e+06.
      if (exp < -4 || exp >= eprec) {
        if (prec > nd) prec = nd;
        AppendE(out, d, std::max(prec - 1, 0), fmt == 'G' ? 'E' : 'e');
        return;
      }
      if (prec > d.dp) prec = nd;
      AppendF(out, d, std::max(prec - d.dp, 0));
      return;
    }
  }
}

std::string FormatFloat(double v, char fmt, int prec, int bitSize) {
  std::string out;
  AppendFloat(out, v, fmt, prec, bitSize);
  return out;
}

void AppendFloatValueText(std::string& out, double v, int bitSize) {
  AppendFloat(out, v, 'g', -1, bitSize);
}

// ---- durations ----

namespace {

constexpr std::uint64_t kNanosecond = 1;
constexpr std::uint64_t kMicrosecond = 1000 * kNanosecond;
constexpr std::uint64_t kMillisecond = 1000 * kMicrosecond;
constexpr std::uint64_t kSecond = 1000 * kMillisecond;
constexpr std::uint64_t kMinute = 60 * kSecond;
constexpr std::uint64_t kHour = 60 * kMinute;
// The magnitude of the smallest int64, one more than the largest positive value.
constexpr std::uint64_t kTwo63 = std::uint64_t{1} << 63;

// The duration's text in double quotes; bytes outside printable ASCII are
// written as \xNN so the message stays readable whatever the input.
std::string QuoteDurationText(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x80 || c < 0x20 || c == 0x7F) {
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    } else {
      if (c == '"' || c == '\\') out.push_back('\\');
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
  return out;
}

Error InvalidDuration(std::string_view orig) {
  return Error("time: invalid duration " + QuoteDurationText(orig));
}

std::uint64_t UnitOf(std::string_view u) {
  if (u == "ns") return kNanosecond;
  // Two spellings of the micro sign are accepted; AppendDuration writes the first.
  if (u == "us" || u == "\xC2\xB5s" || u == "\xCE\xBCs") return kMicrosecond;
  if (u == "ms") return kMillisecond;
  if (u == "s") return kSecond;
  if (u == "m") return kMinute;
  if (u == "h") return kHour;
  // No unit has the value 0, so it can stand for "unknown".
  return 0;
}

}  // namespace

// Adds up pairs of number and unit, such as `1h30m`. Each pass of the loop reads a whole part, an
// optional fraction and a unit, and one sign in front applies to the total.
Result<std::int64_t> ParseDuration(std::string_view s) {
  const std::string_view orig = s;
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  // Zero is the one value accepted without a unit, with or without a sign.
  if (s == "0") return std::int64_t{0};
  if (s.empty()) return {0, InvalidDuration(orig)};
  std::uint64_t total = 0;
  while (!s.empty()) {
    if (!(s[0] == '.' || IsDigit(s[0]))) return {0, InvalidDuration(orig)};
    // Integer part.
    std::uint64_t v = 0;
    std::size_t i = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
      // Tested before multiplying, so the next step cannot wrap and the test after it sees the
      // true value.
      if (v > kTwo63 / 10) return {0, InvalidDuration(orig)};
      v = v * 10 + static_cast<std::uint64_t>(s[i] - '0');
      if (v > kTwo63) return {0, InvalidDuration(orig)};
    }
    const bool pre = i > 0;
    s.remove_prefix(i);
    // Fraction: digits beyond what fits are read but dropped.
    std::uint64_t f = 0;
    double scale = 1;
    bool post = false;
    if (!s.empty() && s[0] == '.') {
      s.remove_prefix(1);
      bool overflow = false;
      std::size_t j = 0;
      for (; j < s.size() && IsDigit(s[j]); ++j) {
        // The remaining digits still have to be consumed, but f and scale both stay as they are,
        // so the fraction is cut short and not distorted.
        if (overflow) continue;
        if (f > (kTwo63 - 1) / 10) {
          overflow = true;
          continue;
        }
        std::uint64_t y = f * 10 + static_cast<std::uint64_t>(s[j] - '0');
        if (y > kTwo63) {
          overflow = true;
          continue;
        }
        f = y;
        scale *= 10;
      }
      post = j > 0;
      s.remove_prefix(j);
    }
    // Refuses a point with no digit on either side, as in `.s`.
    if (!pre && !post) return {0, InvalidDuration(orig)};
    // Unit.
    std::size_t u = 0;
    while (u < s.size() && s[u] != '.' && !IsDigit(s[u])) ++u;
    // The unit runs up to the next digit or point, which is how `1h30m` splits after the `h`.
    if (u == 0) {
      return {0, Error("time: missing unit in duration " +
                       QuoteDurationText(orig))};
    }
    std::string_view unit_text = s.substr(0, u);
    s.remove_prefix(u);
    std::uint64_t unit = UnitOf(unit_text);
    if (unit == 0) {
      return {0, Error("time: unknown unit " + QuoteDurationText(unit_text) +
                       " in duration " + QuoteDurationText(orig))};
    }
    // Dividing the limit avoids an overflow in v * unit.
    if (v > kTwo63 / unit) return {0, InvalidDuration(orig)};
    v *= unit;
    if (f > 0) {
      // For `1.5h` f is 5 and scale is 10, which adds 5 * 360000000000 nanoseconds, or half an
      // hour. Anything below a nanosecond is cut off.
      v += static_cast<std::uint64_t>(static_cast<double>(f) *
                                      (static_cast<double>(unit) / scale));
      if (v > kTwo63) return {0, InvalidDuration(orig)};
    }
    total += v;
    if (total > kTwo63) return {0, InvalidDuration(orig)};
  }
  // A total of exactly 2^63 is valid only here, where it becomes the smallest int64; the next line
  // refuses it without the minus sign.
  if (neg) return static_cast<std::int64_t>(0 - total);
  if (total > kTwo63 - 1) return {0, InvalidDuration(orig)};
  return static_cast<std::int64_t>(total);
}

namespace {

// Writes v / 10^prec's fraction (".12345", trailing zeros and a zero
// fraction omitted) to the front of buf[0, w); returns the new start and
// v / 10^prec.
std::size_t FormatFrac(char* buf, std::size_t w, std::uint64_t& v, int prec) {
  bool print = false;
  for (int i = 0; i < prec; ++i) {
    int digit = static_cast<int>(v % 10);
    // Digits come from the right, so nothing is written until the first non-zero one. With v at
    // 1500 and prec at 3 the two zeros are skipped, `.5` is written and v is left at 1.
    print = print || digit != 0;
    if (print) buf[--w] = static_cast<char>('0' + digit);
    v /= 10;
  }
  if (print) buf[--w] = '.';
  return w;
}

std::size_t FormatUint(char* buf, std::size_t w, std::uint64_t v) {
  // The loop below would write nothing for zero, and `1m0s` needs its 0.
  if (v == 0) {
    buf[--w] = '0';
    return w;
  }
  while (v > 0) {
    buf[--w] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return w;
}

}  // namespace

void AppendDuration(std::string& out, std::int64_t nanos) {
  // Filled from the end backwards, as the lowest digits are known first. The longest text,
  // -2562047h47m16.854775808s, takes 25 characters.
  char buf[40];
  std::size_t w = sizeof buf;
  std::uint64_t u = static_cast<std::uint64_t>(nanos);
  const bool neg = nanos < 0;
  // Unsigned negation is defined for the smallest int64 too.
  if (neg) u = 0 - u;
  if (u < kSecond) {
    int prec = 0;
    buf[--w] = 's';
    if (u == 0) {
      // Returns without using the buffer, so the `s` already placed there is dropped.
      out += "0s";
      return;
    } else if (u < kMicrosecond) {
      prec = 0;
      buf[--w] = 'n';
    } else if (u < kMillisecond) {
      prec = 3;
      // The two bytes of the micro sign go in last byte first, because the buffer grows towards
      // its front.
      buf[--w] = '\xB5';
      buf[--w] = '\xC2';
    } else {
      prec = 6;
      buf[--w] = 'm';
    }
    w = FormatFrac(buf, w, u, prec);
    w = FormatUint(buf, w, u);
  } else {
    buf[--w] = 's';
    // Takes the nine fractional digits off, which leaves whole seconds in u.
    w = FormatFrac(buf, w, u, 9);
    w = FormatUint(buf, w, u % 60);
    u /= 60;
    // Larger units appear only when they are reached, but the smaller ones are then kept even at
    // zero: one hour prints as 1h0m0s.
    if (u > 0) {
      buf[--w] = 'm';
      w = FormatUint(buf, w, u % 60);
      u /= 60;
      if (u > 0) {
        buf[--w] = 'h';
        w = FormatUint(buf, w, u);
      }
    }
  }
  if (neg) buf[--w] = '-';
  out.append(buf + w, sizeof buf - w);
}

std::string FormatDuration(std::int64_t nanos) {
  std::string out;
  AppendDuration(out, nanos);
  return out;
}

}  // namespace tavrik
