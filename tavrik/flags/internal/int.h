// The integer flag values: signed and unsigned, of 8 to 64 bits.
#ifndef TAVRIK_FLAGS_INTERNAL_INT_H_
#define TAVRIK_FLAGS_INTERNAL_INT_H_

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "tavrik/base/error.h"
#include "tavrik/base/strconv.h"
#include "tavrik/flags/flag.h"

namespace tavrik::flags::internal {

// An integer of type T writing through to a variable: the caller's, or one
// it owns itself. Set reads an optional sign (signed types only) and a
// C-style base prefix ("0x1F", "010", "42") and stores the result even when
// it fails: 0 after a syntax error, the nearest bound of T after a range
// error. String writes decimal. Its type name is kTypeName.
template <typename T, const char* kTypeName>
class integerValue : public Value {
  static_assert(std::is_integral_v<T>);

 public:
  // Stores `val` into *p and writes through to *p, which must outlive this.
  integerValue(T val, T* p) : p_(p) { *p_ = val; }
  // Owns its variable, initialised to `val`.
  explicit integerValue(T val) : owned_(val), p_(&owned_) {}
  integerValue(const integerValue&) = delete;
  integerValue& operator=(const integerValue&) = delete;

  [[nodiscard]] Error Set(std::string_view text) override {
    constexpr int kBits = std::numeric_limits<T>::digits +
                          (std::numeric_limits<T>::is_signed ? 1 : 0);
    if constexpr (std::numeric_limits<T>::is_signed) {
      Result<std::int64_t> parsed = ParsePrefixedInt(text, kBits);
      *p_ = static_cast<T>(parsed.value);
      return parsed.error;
    } else {
      Result<std::uint64_t> parsed = ParsePrefixedUint(text, kBits);
      *p_ = static_cast<T>(parsed.value);
      return parsed.error;
    }
  }
  std::string String() const override { return std::to_string(*p_); }
  std::string Type() const override { return kTypeName; }
  static constexpr std::string_view TypeName() { return kTypeName; }

  // The variable the value writes to.
  T* Target() const { return p_; }

 private:
  T owned_{};
  T* p_;
};

inline constexpr char kIntName[] = "int";
inline constexpr char kInt8Name[] = "int8";
inline constexpr char kInt16Name[] = "int16";
inline constexpr char kInt32Name[] = "int32";
inline constexpr char kInt64Name[] = "int64";
inline constexpr char kUintName[] = "uint";
inline constexpr char kUint8Name[] = "uint8";
inline constexpr char kUint16Name[] = "uint16";
inline constexpr char kUint32Name[] = "uint32";
inline constexpr char kUint64Name[] = "uint64";

using intValue = integerValue<std::int64_t, kIntName>;
using int8Value = integerValue<std::int8_t, kInt8Name>;
using int16Value = integerValue<std::int16_t, kInt16Name>;
using int32Value = integerValue<std::int32_t, kInt32Name>;
using int64Value = integerValue<std::int64_t, kInt64Name>;
using uintValue = integerValue<std::uint64_t, kUintName>;
using uint8Value = integerValue<std::uint8_t, kUint8Name>;
using uint16Value = integerValue<std::uint16_t, kUint16Name>;
using uint32Value = integerValue<std::uint32_t, kUint32Name>;
using uint64Value = integerValue<std::uint64_t, kUint64Name>;

}  // namespace tavrik::flags::internal

#endif  // TAVRIK_FLAGS_INTERNAL_INT_H_
