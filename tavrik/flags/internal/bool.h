// The boolean flag value.
#ifndef TAVRIK_FLAGS_INTERNAL_BOOL_H_
#define TAVRIK_FLAGS_INTERNAL_BOOL_H_

#include <string>
#include <string_view>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/flags/flag.h"

namespace tavrik::flags::internal {

// A boolean value writing through to a variable: the caller's, or one it
// owns itself. Its type name is "bool".
class TAVRIK_EXPORT boolValue : public Value, public boolFlag {
 public:
  // Stores `val` into *p and writes through to *p, which must outlive this.
  boolValue(bool val, bool* p) : p_(p) { *p_ = val; }
  // Owns its variable, initialised to `val`.
  explicit boolValue(bool val) : owned_(val), p_(&owned_) {}
  boolValue(const boolValue&) = delete;
  boolValue& operator=(const boolValue&) = delete;

  // Reads the text with tavrik::ParseBool; a rejected text stores false.
  [[nodiscard]] Error Set(std::string_view text) override;
  std::string String() const override { return *p_ ? "true" : "false"; }
  std::string Type() const override { return "bool"; }
  bool IsBoolFlag() const override { return true; }

  // The variable the value writes to.
  bool* Target() const { return p_; }

 private:
  bool owned_ = false;
  bool* p_;
};

}  // namespace tavrik::flags::internal

#endif  // TAVRIK_FLAGS_INTERNAL_BOOL_H_
