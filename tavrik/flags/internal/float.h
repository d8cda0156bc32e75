// The floating-point flag values, of 32 and 64 bits.
#ifndef TAVRIK_FLAGS_INTERNAL_FLOAT_H_
#define TAVRIK_FLAGS_INTERNAL_FLOAT_H_

#include <string>
#include <string_view>
#include <type_traits>

#include "tavrik/base/error.h"
#include "tavrik/base/strconv.h"
#include "tavrik/flags/flag.h"

namespace tavrik::flags::internal {

// A float or double writing through to a variable: the caller's, or one it
// owns itself. Set reads decimal texts ("1.5", "-2e-3", "inf", "nan"),
// rounded to T; a text out of T's range stores an infinity, a malformed one
// 0, both beside the error. String writes the shortest text that reads back
// as the same T, in exponent form only for exponents below -4 or above 5
// ("0.0001", "100000", "1e+06", "1e-05").
template <typename T, const char* kTypeName>
class floatValue : public Value {
  static_assert(std::is_floating_point_v<T>);
  static constexpr int kBits = sizeof(T) == 4 ? 32 : 64;

 public:
  // Stores `val` into *p and writes through to *p, which must outlive this.
  floatValue(T val, T* p) : p_(p) { *p_ = val; }
  // Owns its variable, initialised to `val`.
  explicit floatValue(T val) : owned_(val), p_(&owned_) {}
  floatValue(const floatValue&) = delete;
  floatValue& operator=(const floatValue&) = delete;

  [[nodiscard]] Error Set(std::string_view text) override {
    Result<double> parsed = ParseDecimalFloat(text, kBits);
    *p_ = static_cast<T>(parsed.value);
    return parsed.error;
  }
  std::string String() const override {
    return FormatFloat(*p_, 'g', -1, kBits);
  }
  std::string Type() const override { return kTypeName; }
  static constexpr std::string_view TypeName() { return kTypeName; }

  // The variable the value writes to.
  T* Target() const { return p_; }

 private:
  T owned_{};
  T* p_;
};

inline constexpr char kFloat32Name[] = "float32";
inline constexpr char kFloat64Name[] = "float64";

using float32Value = floatValue<float, kFloat32Name>;
using float64Value = floatValue<double, kFloat64Name>;

}  // namespace tavrik::flags::internal

#endif  // TAVRIK_FLAGS_INTERNAL_FLOAT_H_
