// The enum flag value: a text restricted to a list of choices.
#ifndef TAVRIK_FLAGS_INTERNAL_ENUM_H_
#define TAVRIK_FLAGS_INTERNAL_ENUM_H_

#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/flags/flag.h"

namespace tavrik::flags::internal {

// A text value that accepts only one of its choices, writing through to a
// variable: the caller's, or one it owns itself. Any other text fails with
// "must be one of a, b, c" and leaves the value as it was. Its type name is
// "string", so usage text and the registry treat it as a string flag.
class TAVRIK_EXPORT enumValue : public Value {
 public:
  // Stores `val` into *p and writes through to *p, which must outlive this.
  enumValue(std::string_view val, std::vector<std::string> choices,
            std::string* p);
  // Owns its variable, initialised to `val`.
  enumValue(std::string_view val, std::vector<std::string> choices);
  enumValue(const enumValue&) = delete;
  enumValue& operator=(const enumValue&) = delete;

  [[nodiscard]] Error Set(std::string_view text) override;
  std::string String() const override { return *p_; }
  std::string Type() const override { return "string"; }

  // The accepted texts, in the order given.
  const std::vector<std::string>& Choices() const { return choices_; }
  // The variable the value writes to.
  std::string* Target() const { return p_; }

 private:
  std::vector<std::string> choices_;
  std::string owned_;
  std::string* p_;
};

}  // namespace tavrik::flags::internal

#endif  // TAVRIK_FLAGS_INTERNAL_ENUM_H_
