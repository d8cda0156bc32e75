// The counter flag value: every occurrence without a value counts one up.
#ifndef TAVRIK_FLAGS_INTERNAL_COUNT_H_
#define TAVRIK_FLAGS_INTERNAL_COUNT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/flags/flag.h"

namespace tavrik::flags::internal {

// A signed 64-bit counter writing through to a variable: the caller's, or
// one it owns itself. Set("+1") adds one (staying at the largest value once
// it is reached); any other text is an integer that replaces the count, as
// for "int" (0 or the nearest bound beside an error). Its type name is
// "count"; its definers set the flag's NoOptDefVal to "+1".
class TAVRIK_EXPORT countValue : public Value {
 public:
  // Stores `val` into *p and writes through to *p, which must outlive this.
  countValue(std::int64_t val, std::int64_t* p) : p_(p) { *p_ = val; }
  // Owns its variable, initialised to `val`.
  explicit countValue(std::int64_t val) : owned_(val), p_(&owned_) {}
  countValue(const countValue&) = delete;
  countValue& operator=(const countValue&) = delete;

  [[nodiscard]] Error Set(std::string_view text) override;
  std::string String() const override { return std::to_string(*p_); }
  std::string Type() const override { return "count"; }

  // The variable the value writes to.
  std::int64_t* Target() const { return p_; }

 private:
  std::int64_t owned_ = 0;
  std::int64_t* p_;
};

}  // namespace tavrik::flags::internal

#endif  // TAVRIK_FLAGS_INTERNAL_COUNT_H_
