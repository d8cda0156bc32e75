// The string flag value.
#ifndef TAVRIK_FLAGS_INTERNAL_STRING_H_
#define TAVRIK_FLAGS_INTERNAL_STRING_H_

#include <string>
#include <string_view>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/flags/flag.h"

namespace tavrik::flags::internal {

// A text value writing through to a variable: the caller's, or one it owns
// itself. Setting stores the text as it is and never fails. Its type name is
// "string".
class TAVRIK_EXPORT stringValue : public Value {
 public:
  // Stores `val` into *p and writes through to *p, which must outlive this.
  stringValue(std::string_view val, std::string* p) : p_(p) { p_->assign(val); }
  // Owns its variable, initialised to `val`.
  explicit stringValue(std::string_view val) : owned_(val), p_(&owned_) {}
  stringValue(const stringValue&) = delete;
  stringValue& operator=(const stringValue&) = delete;

  [[nodiscard]] Error Set(std::string_view text) override {
    p_->assign(text);
    return Error();
  }
  std::string String() const override { return *p_; }
  std::string Type() const override { return "string"; }

  // The variable the value writes to.
  std::string* Target() const { return p_; }

 private:
  std::string owned_;
  std::string* p_;
};

}  // namespace tavrik::flags::internal

#endif  // TAVRIK_FLAGS_INTERNAL_STRING_H_
