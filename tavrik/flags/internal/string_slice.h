// The list-of-texts flag values: "stringSlice" (comma-separated values per
// argument) and "stringArray" (one item per argument).
#ifndef TAVRIK_FLAGS_INTERNAL_STRING_SLICE_H_
#define TAVRIK_FLAGS_INTERNAL_STRING_SLICE_H_

#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/base/result.h"
#include "tavrik/flags/flag.h"

namespace tavrik::flags::internal {

// The items of one argument of a comma-separated list: the empty text gives
// no items, anything else is read as one CSV record (a text holding no
// record fails with ErrNoRecord()).
[[nodiscard]] TAVRIK_EXPORT Result<std::vector<std::string>> readAsCSV(
    std::string_view val);
// The items as one CSV record, quoted where needed, without a line end.
TAVRIK_EXPORT std::string writeAsCSV(const std::vector<std::string>& vals);

// A list of texts writing through to a variable: the caller's, or one it
// owns itself. Set reads its argument with readAsCSV; the first successful
// Set replaces the list, later ones append; a malformed argument changes
// nothing. String is "[" + writeAsCSV(items) + "]". Its type name is
// "stringSlice".
class TAVRIK_EXPORT stringSliceValue : public Value {
 public:
  using List = std::vector<std::string>;

  // Stores `val` into *p and writes through to *p, which must outlive this.
  stringSliceValue(List val, List* p) : p_(p) { *p_ = std::move(val); }
  // Owns its variable, initialised to `val`.
  explicit stringSliceValue(List val) : owned_(std::move(val)), p_(&owned_) {}
  stringSliceValue(const stringSliceValue&) = delete;
  stringSliceValue& operator=(const stringSliceValue&) = delete;

  [[nodiscard]] Error Set(std::string_view text) override;
  std::string String() const override;
  std::string Type() const override { return "stringSlice"; }

  // The variable the value writes to.
  List* Target() const { return p_; }

 private:
  List owned_;
  List* p_;
  // False until the first successful Set.
  bool changed_ = false;
};

// As stringSliceValue, but every argument is one item as it is, commas
// included; Set never fails. Its type name is "stringArray".
class TAVRIK_EXPORT stringArrayValue : public Value {
 public:
  using List = std::vector<std::string>;

  // Stores `val` into *p and writes through to *p, which must outlive this.
  stringArrayValue(List val, List* p) : p_(p) { *p_ = std::move(val); }
  // Owns its variable, initialised to `val`.
  explicit stringArrayValue(List val) : owned_(std::move(val)), p_(&owned_) {}
  stringArrayValue(const stringArrayValue&) = delete;
  stringArrayValue& operator=(const stringArrayValue&) = delete;

  [[nodiscard]] Error Set(std::string_view text) override;
  std::string String() const override;
  std::string Type() const override { return "stringArray"; }

  // The variable the value writes to.
  List* Target() const { return p_; }

 private:
  List owned_;
  List* p_;
  // False until the first Set.
  bool changed_ = false;
};

}  // namespace tavrik::flags::internal

#endif  // TAVRIK_FLAGS_INTERNAL_STRING_SLICE_H_
