// Deep comparison of decoded settings for the differential fuzz targets:
// containers compare by content (AnyValue's own == compares them by
// identity), kinds must match, and NaN equals NaN.
#ifndef TAVRIK_FUZZ_FORMATS_SAME_VALUE_H_
#define TAVRIK_FUZZ_FORMATS_SAME_VALUE_H_

#include <cmath>
#include <iterator>

#include "tavrik/convert/any_value.h"

namespace tavrik::formats::fuzzing {

template <typename Map>
bool SameMap(const Map& a, const Map& b);

inline bool SameValue(const convert::AnyValue& a, const convert::AnyValue& b) {
  using convert::Kind;
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::kList: {
      const auto& x = a.as_list().storage();
      const auto& y = b.as_list().storage();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!SameValue(x[i], y[i])) return false;
      }
      return true;
    }
    case Kind::kStringMap:
      return SameMap(a.as_string_map(), b.as_string_map());
    case Kind::kAnyMap:
      return SameMap(a.as_any_map(), b.as_any_map());
    default:
      break;
  }
  if (a.is_float() && std::isnan(a.as_float())) {
    return std::isnan(b.as_float());
  }
  if (a.is_float()) {
    // Zero's sign counts.
    return a.as_float() == b.as_float() &&
           std::signbit(a.as_float()) == std::signbit(b.as_float());
  }
  return a == b;
}

template <typename Map>
bool SameMap(const Map& a, const Map& b) {
  if (a.size() != b.size()) return false;
  auto i = a.begin();
  for (auto j = b.begin(); j != b.end(); ++i, ++j) {
    if (!(i->first == j->first) || !SameValue(i->second, j->second)) {
      return false;
    }
  }
  return true;
}

}  // namespace tavrik::formats::fuzzing

#endif  // TAVRIK_FUZZ_FORMATS_SAME_VALUE_H_
