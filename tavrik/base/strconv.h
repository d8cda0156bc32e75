// Text readers and writers for booleans, integers, floats and durations, with
// the syntax, the rounding and the error texts of Go's strconv and time
// packages. The flag library and the value conversions share them.
#ifndef TAVRIK_BASE_STRCONV_H_
#define TAVRIK_BASE_STRCONV_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/base/result.h"

namespace tavrik {

// The reason of a NumError for a text that is not a number of the asked form.
TAVRIK_EXPORT const Error& ErrSyntax();  // "invalid syntax"
// The reason of a NumError for a number that does not fit the asked size.
TAVRIK_EXPORT const Error& ErrRange();  // "value out of range"

// The error of a number reader: which reader failed (func(), such as
// "ParseInt"), on which text (num()), and why (err(): ErrSyntax(), ErrRange()
// or an invalid base or bit size; also its Cause()). Its message reads
// `strconv.ParseInt: parsing "x": invalid syntax`.
class TAVRIK_EXPORT NumError : public ErrorKind {
 public:
  NumError(std::string func, std::string num, Error err)
      : func_(std::move(func)), num_(std::move(num)), err_(std::move(err)) {}
  std::string Message() const override;
  Error Cause() const override { return err_; }

  const std::string& func() const { return func_; }
  const std::string& num() const { return num_; }
  const Error& err() const { return err_; }

 private:
  std::string func_;
  std::string num_;
  Error err_;
};

// Accepts "1", "t", "T", "TRUE", "true", "True" and "0", "f", "F", "FALSE",
// "false", "False"; any other text is a syntax error (value false).
[[nodiscard]] TAVRIK_EXPORT Result<bool> ParseBool(std::string_view s);

// Reads an integer in `base` (2 to 36, or 0) that fits in `bitSize` bits (0
// means 64). Base 0 takes the base from a prefix: "0x"/"0X" hexadecimal,
// "0o"/"0O" and a bare leading "0" octal, "0b"/"0B" binary, otherwise decimal;
// only then may underscores separate digits. A range error returns the
// nearest bound beside the error; a syntax error returns 0.
[[nodiscard]] TAVRIK_EXPORT Result<std::int64_t> ParseInt(std::string_view s,
                                                          int base,
                                                          int bitSize);
// The same for unsigned integers (no sign accepted); a range error returns the
// largest value of `bitSize` bits.
[[nodiscard]] TAVRIK_EXPORT Result<std::uint64_t> ParseUint(std::string_view s,
                                                            int base,
                                                            int bitSize);

// Reads an integer whose base comes from a C-style prefix, as command-line
// flags take them: "0x"/"0X" hexadecimal, a leading "0" followed by more
// digits octal, otherwise decimal; no underscores, no "0b"/"0o" prefixes.
// Signed texts may carry one "+" or "-", unsigned ones no sign. Errors,
// bounds and `bitSize` as for ParseInt and ParseUint ("08" and "0x" are
// syntax errors, "300" at 8 bits returns 127 with a range error).
[[nodiscard]] TAVRIK_EXPORT Result<std::int64_t> ParsePrefixedInt(
    std::string_view s, int bitSize);
[[nodiscard]] TAVRIK_EXPORT Result<std::uint64_t> ParsePrefixedUint(
    std::string_view s, int bitSize);

// Reads a decimal or hexadecimal ("0x1.8p3") floating-point text, or "inf",
// "infinity", "nan" in any letter case, optionally signed. With bitSize 32 the
// value is rounded to the nearest float32. A text beyond the range returns
// +Inf or -Inf with a range error; a tiny value becomes 0 (or a subnormal)
// without error.
[[nodiscard]] TAVRIK_EXPORT Result<double> ParseFloat(std::string_view s,
                                                      int bitSize);

// ParseFloat restricted to decimal texts: an optional sign, digits with an
// optional point (at least one digit), an optional exponent "e"/"E" with an
// optional sign and digits; or "inf"/"infinity" in any letter case with an
// optional sign, or "nan" in any letter case without one. Hexadecimal
// mantissas and underscores are syntax errors.
[[nodiscard]] TAVRIK_EXPORT Result<double> ParseDecimalFloat(std::string_view s,
                                                             int bitSize);

// Formats `v` as Go's strconv.FormatFloat does: fmt 'e' (d.ddde+dd), 'f'
// (ddd.ddd) or 'g' (%e for large or small exponents, %f otherwise); prec is
// the number of digits after the point ('e', 'f') or of significant digits
// ('g'), and -1 asks for the fewest digits that read back as the same value at
// `bitSize` (32 or 64) bits. Infinities are "+Inf" and "-Inf", NaN is "NaN".
TAVRIK_EXPORT std::string FormatFloat(double v, char fmt, int prec,
                                      int bitSize);
TAVRIK_EXPORT void AppendFloat(std::string& out, double v, char fmt, int prec,
                               int bitSize);

// The shortest round-trip digits of `v` in the form a value's default text
// uses, the same as FormatFloat(v, 'g', -1): exponent notation when the
// decimal exponent is < -4 or >= 6, plain notation otherwise ("1.5", "3",
// "100000", "1e+06", "1e-05").
TAVRIK_EXPORT void AppendFloatValueText(std::string& out, double v,
                                        int bitSize);

// Reads a duration text: an optional sign and one or more decimal numbers,
// each with an optional fraction and a unit "ns", "us", "µs", "μs", "ms", "s",
// "m" or "h" ("300ms", "-1.5h", "2h45m"); "0" alone is zero. Returns
// nanoseconds, or 0 with `time: invalid duration "x"`,
// `time: missing unit in duration "5"` or `time: unknown unit "d" in duration
// "1d"`.
[[nodiscard]] TAVRIK_EXPORT Result<std::int64_t> ParseDuration(
    std::string_view s);

// A duration in nanoseconds as Go's Duration.String() writes it: "1h30m0s",
// "1.5s", "100ms", "1µs", "0s".
TAVRIK_EXPORT std::string FormatDuration(std::int64_t nanos);
TAVRIK_EXPORT void AppendDuration(std::string& out, std::int64_t nanos);

}  // namespace tavrik

#endif  // TAVRIK_BASE_STRCONV_H_
