// Go-style formatted printing of dynamic values: the printf verbs, the
// default text form ("%v"), the source-like literal ("%#v") and the type name
// ("%T") that messages, templates and logs use.
#ifndef TAVRIK_CONVERT_FORMAT_H_
#define TAVRIK_CONVERT_FORMAT_H_

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "tavrik/base/export.h"
#include "tavrik/convert/any_value.h"

namespace tavrik::convert {

// Go's fmt.Sprintf over dynamic values: verbs %v %+v %s %q %d %t %f %F %g %G
// %e %E %x %X %o %O %b %c %U %T %%, the # flag (%#v source-like literal, %#q
// back-quoted text, %#x with 0x), width and precision (also as * from an
// argument), the flags - + 0 space, and explicit argument indexes (%[2]d).
// Wrong or missing arguments render as Go does: "%!d(string=x)",
// "%!s(MISSING)", "%!(EXTRA string=x)", "%!(NOVERB)".
//
//   Sprintf("%s=%q (%d)", {AnyValue("k"), AnyValue("v"), AnyValue(3)})
//     == "k=\"v\" (3)"
TAVRIK_EXPORT std::string Sprintf(std::string_view format,
                                  std::span<const AnyValue> args);
inline std::string Sprintf(std::string_view format,
                           std::initializer_list<AnyValue> args) {
  return Sprintf(format, std::span<const AnyValue>(args.begin(), args.size()));
}
// Appends the formatted text to `out`.
TAVRIK_EXPORT void AppendSprintf(std::string& out, std::string_view format,
                                 std::span<const AnyValue> args);

// The default text form (%v): nothing "<nil>", true/false, integers in
// decimal, floats with the shortest round-trip digits (exponent form when the
// exponent is < -4 or >= 21), texts as they are, lists "[a b]", maps
// "map[k:v k2:v2]" in key order, durations "1h30m0s", time points
// "2017-11-20 09:30:00 +0000 UTC", records through their error message or
// text form.
TAVRIK_EXPORT std::string FormatValue(const AnyValue& v);
TAVRIK_EXPORT void AppendValue(std::string& out, const AnyValue& v);

// The source-like literal (%#v): "\"text\"", 42, 0x2a for unsigned kinds,
// []interface {}{"a", 1}, map[string]interface {}{"k":1},
// time.Date(2017, time.November, 20, 9, 30, 0, 0, time.UTC).
TAVRIK_EXPORT std::string GoSyntax(const AnyValue& v);

// The kind name (%T): "<nil>", "bool", "int", "int8", ..., "float64",
// "string", "[]uint8", "template.HTML", "time.Duration", "time.Time",
// "[]interface {}", "[]string", "map[string]interface {}",
// "map[interface {}]interface {}", "map[string]string", ...; "*" and the
// target's name for references; a record's own TypeName().
TAVRIK_EXPORT std::string TypeName(const AnyValue& v);

}  // namespace tavrik::convert

#endif  // TAVRIK_CONVERT_FORMAT_H_
