// Test helper: a kind-revealing text form of settings values, so that tables
// of cases can state the expected decoding in one string.
#ifndef TAVRIK_FORMATS_TEST_DUMP_H_
#define TAVRIK_FORMATS_TEST_DUMP_H_

#include <cmath>
#include <string>

#include "tavrik/convert/any_value.h"
#include "tavrik/convert/format.h"
#include "tavrik/formats/internal/text_forms.h"

namespace tavrik::formats::testing {

// nothing, bool(true), int(1), int64(1), uint64(1), float64(1.5), "text",
// time(<the value printer's form>), [a b], {k:v k2:v2} for StringMaps, any{k:v}
// for AnyMaps.
inline void Dump(std::string& out, const convert::AnyValue& v) {
  using convert::Kind;
  switch (v.kind()) {
    case Kind::kNothing:
      out += "nothing";
      return;
    case Kind::kBool:
      out += v.as_bool() ? "bool(true)" : "bool(false)";
      return;
    case Kind::kString:
      out.append(1, '"').append(v.as_text()).append(1, '"');
      return;
    case Kind::kList: {
      out += '[';
      bool first = true;
      for (const auto& e : v.as_list()) {
        if (!first) out += ' ';
        first = false;
        Dump(out, e);
      }
      out += ']';
      return;
    }
    case Kind::kStringMap: {
      out += '{';
      bool first = true;
      for (const auto& [k, e] : v.as_string_map()) {
        if (!first) out += ' ';
        first = false;
        out += k + ':';
        Dump(out, e);
      }
      out += '}';
      return;
    }
    case Kind::kAnyMap: {
      out += "any{";
      bool first = true;
      for (const auto& [k, e] : v.as_any_map()) {
        if (!first) out += ' ';
        first = false;
        Dump(out, k);
        out += ':';
        Dump(out, e);
      }
      out += '}';
      return;
    }
    case Kind::kTime:
      out += "time(" + convert::FormatValue(v) + ")";
      return;
    case Kind::kFloat64:
    case Kind::kFloat32: {
      // Fixed notation below 1e21, whatever the value printer prefers.
      double f = v.as_float();
      out += convert::TypeName(v) + "(";
      if (std::isnan(f)) {
        out += "NaN";
      } else if (std::isinf(f)) {
        out += f > 0 ? "+Inf" : "-Inf";
      } else {
        out += internal::FormatFloatShortest(f);
      }
      out += ')';
      return;
    }
    default:
      out += convert::TypeName(v) + "(" + convert::FormatValue(v) + ")";
      return;
  }
}

inline std::string Dump(const convert::AnyValue& v) {
  std::string out;
  Dump(out, v);
  return out;
}

}  // namespace tavrik::formats::testing

#endif  // TAVRIK_FORMATS_TEST_DUMP_H_
