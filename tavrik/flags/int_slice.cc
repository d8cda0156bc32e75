// The list-of-integers value types' definers and read-back.
#include "tavrik/flags/internal/int_slice.h"

#include <utility>

#include "tavrik/base/strconv.h"
#include "tavrik/flags/flag_set.h"
#include "tavrik/flags/internal/define.h"
#include "tavrik/flags/internal/lists.h"

namespace tavrik::flags {

using internal::ParseIntegerList;
using internal::intSliceValue;
using internal::uintSliceValue;

// Parses comma-separated decimal integers into a vector and defines and reads back the flags that
// hold such lists. The definers take the default list by value and move it on into the flag's
// value, which owns its vector or writes through to the caller's. The getters go the other way:
// they strip the brackets from the flag's text and pass the rest to the same parser, which gives
// either the whole list or an error.
template <typename T>
Result<std::vector<T>> internal::ParseIntegerList(std::string_view text) {
  std::vector<T> out;
  for (std::string_view item : internal::SplitAtCommas(text)) {
    Result<T> parsed;
    // Only the branch that fits T is compiled. Both parse at 64 bits, so a narrower T would need
    // its own width here.
    if constexpr (std::is_signed_v<T>) {
      parsed = ParseInt(item, 10, 64);
    } else {
      parsed = ParseUint(item, 10, 64);
    }
    // One bad item discards the items read before it: "1,2,x" gives an empty list and the error,
    // not {1, 2}.
    if (parsed.error) return {std::vector<T>(), parsed.error};
    out.push_back(parsed.value);
  }
  return out;
}

// The template's body is visible only here, so code that sees just its declaration links against
// these two instantiations. Another element type needs a line of its own.
template Result<std::vector<std::int64_t>> internal::ParseIntegerList(
    std::string_view);
template Result<std::vector<std::uint64_t>> internal::ParseIntegerList(
    std::string_view);

namespace {

// Read-back: the text form without its brackets, split at commas.
template <typename T>
Result<std::vector<T>> ReadIntegerList(std::string_view text) {
  text = internal::TrimBrackets(text);
  // "[]" is an empty list and ends here, so that no empty item reaches the number parser. "[1,2]"
  // goes on as "1,2" and gives {1, 2}.
  if (text.empty()) return std::vector<T>();
  return ParseIntegerList<T>(text);
}

}  // namespace

using Ints = std::vector<std::int64_t>;
using Uints = std::vector<std::uint64_t>;

Ints* FlagSet::IntSlice(std::string_view name, Ints value,
                        std::string_view usage) {
  return internal::DefineOwned<intSliceValue>(*this, name, "", std::move(value),
                                              usage);
}

Ints* FlagSet::IntSliceP(std::string_view name, std::string_view shorthand,
                         Ints value, std::string_view usage) {
  return internal::DefineOwned<intSliceValue>(*this, name, shorthand,
                                              std::move(value), usage);
}

void FlagSet::IntSliceVar(Ints* p, std::string_view name, Ints value,
                          std::string_view usage) {
  // The default replaces the contents of *p at once, even when it is empty.
  internal::DefineOver<intSliceValue>(*this, p, name, "", std::move(value),
                                      usage);
}

void FlagSet::IntSliceVarP(Ints* p, std::string_view name,
                           std::string_view shorthand, Ints value,
                           std::string_view usage) {
  internal::DefineOver<intSliceValue>(*this, p, name, shorthand,
                                      std::move(value), usage);
}

Result<Ints> FlagSet::GetIntSlice(std::string_view name) const {
  // The type name is spelled out instead of taken from the value type, as the scalar getters do,
  // so renaming the type means changing it here too.
  return getFlagType<Ints>(name, "intSlice", ReadIntegerList<std::int64_t>);
}

Uints* FlagSet::UintSlice(std::string_view name, Uints value,
                          std::string_view usage) {
  return internal::DefineOwned<uintSliceValue>(*this, name, "",
                                               std::move(value), usage);
}

Uints* FlagSet::UintSliceP(std::string_view name, std::string_view shorthand,
                           Uints value, std::string_view usage) {
  return internal::DefineOwned<uintSliceValue>(*this, name, shorthand,
                                               std::move(value), usage);
}

void FlagSet::UintSliceVar(Uints* p, std::string_view name, Uints value,
                           std::string_view usage) {
  internal::DefineOver<uintSliceValue>(*this, p, name, "", std::move(value),
                                       usage);
}

void FlagSet::UintSliceVarP(Uints* p, std::string_view name,
                            std::string_view shorthand, Uints value,
                            std::string_view usage) {
  internal::DefineOver<uintSliceValue>(*this, p, name, shorthand,
                                       std::move(value), usage);
}

Result<Uints> FlagSet::GetUintSlice(std::string_view name) const {
  return getFlagType<Uints>(name, "uintSlice", ReadIntegerList<std::uint64_t>);
}

}  // namespace tavrik::flags
