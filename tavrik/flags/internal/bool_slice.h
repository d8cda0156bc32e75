// The list-of-booleans flag value.
#ifndef TAVRIK_FLAGS_INTERNAL_BOOL_SLICE_H_
#define TAVRIK_FLAGS_INTERNAL_BOOL_SLICE_H_

#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/flags/flag.h"

namespace tavrik::flags::internal {

// A list of booleans writing through to a variable: the caller's, or one it
// owns itself. Set drops every double quote, single quote and back quote
// from its argument, reads the rest as comma-separated values and each item,
// trimmed, by the boolean text rule ("true,f,1"); the first successful Set
// replaces the list, later ones append; a bad item changes nothing. String
// is "[true,false]". Its type name is "boolSlice".
class TAVRIK_EXPORT boolSliceValue : public Value {
 public:
  using List = std::vector<bool>;

  // Stores `val` into *p and writes through to *p, which must outlive this.
  boolSliceValue(List val, List* p) : p_(p) { *p_ = std::move(val); }
  // Owns its variable, initialised to `val`.
  explicit boolSliceValue(List val) : owned_(std::move(val)), p_(&owned_) {}
  boolSliceValue(const boolSliceValue&) = delete;
  boolSliceValue& operator=(const boolSliceValue&) = delete;

  [[nodiscard]] Error Set(std::string_view text) override;
  std::string String() const override;
  std::string Type() const override { return "boolSlice"; }

  // The variable the value writes to.
  List* Target() const { return p_; }

 private:
  List owned_;
  List* p_;
  // False until the first successful Set.
  bool changed_ = false;
};

}  // namespace tavrik::flags::internal

#endif  // TAVRIK_FLAGS_INTERNAL_BOOL_SLICE_H_
