// The list-of-integers flag values: "intSlice" and "uintSlice".
#ifndef TAVRIK_FLAGS_INTERNAL_INT_SLICE_H_
#define TAVRIK_FLAGS_INTERNAL_INT_SLICE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/result.h"
#include "tavrik/flags/flag.h"

namespace tavrik::flags::internal {

// The items of `text` split at every comma (no quoting, no trimming; the
// empty text is one empty item), each read as a decimal integer of 64 bits:
// signed with an optional sign, or unsigned without one. Fails with the
// first bad item's error.
template <typename T>
[[nodiscard]] Result<std::vector<T>> ParseIntegerList(std::string_view text);

// A list of 64-bit integers writing through to a variable: the caller's, or
// one it owns itself. Set reads its argument with ParseIntegerList; the
// first successful Set replaces the list, later ones append; a bad item
// changes nothing. String is the decimal numbers joined with commas in
// brackets ("[1,2,3]"). Its type name is kTypeName.
template <typename T, const char* kTypeName>
class integerSliceValue : public Value {
  static_assert(std::is_same_v<T, std::int64_t> ||
                std::is_same_v<T, std::uint64_t>);

 public:
  using List = std::vector<T>;

  // Stores `val` into *p and writes through to *p, which must outlive this.
  integerSliceValue(List val, List* p) : p_(p) { *p_ = std::move(val); }
  // Owns its variable, initialised to `val`.
  explicit integerSliceValue(List val) : owned_(std::move(val)), p_(&owned_) {}
  integerSliceValue(const integerSliceValue&) = delete;
  integerSliceValue& operator=(const integerSliceValue&) = delete;

  [[nodiscard]] Error Set(std::string_view text) override {
    Result<List> items = ParseIntegerList<T>(text);
    if (items.error) return items.error;
    if (!changed_) {
      *p_ = std::move(items.value);
      changed_ = true;
    } else {
      p_->insert(p_->end(), items.value.begin(), items.value.end());
    }
    return Error();
  }
  std::string String() const override {
    std::string out = "[";
    for (std::size_t i = 0; i < p_->size(); ++i) {
      if (i > 0) out.push_back(',');
      out += std::to_string((*p_)[i]);
    }
    out.push_back(']');
    return out;
  }
  std::string Type() const override { return kTypeName; }

  // The variable the value writes to.
  List* Target() const { return p_; }

 private:
  List owned_;
  List* p_;
  // False until the first successful Set.
  bool changed_ = false;
};

inline constexpr char kIntSliceName[] = "intSlice";
inline constexpr char kUintSliceName[] = "uintSlice";

using intSliceValue = integerSliceValue<std::int64_t, kIntSliceName>;
using uintSliceValue =
    integerSliceValue<std::uint64_t, kUintSliceName>;

}  // namespace tavrik::flags::internal

#endif  // TAVRIK_FLAGS_INTERNAL_INT_SLICE_H_
