// The integer value types' definers and read-back.
#include "tavrik/flags/internal/int.h"

#include "tavrik/flags/flag_set.h"
#include "tavrik/flags/internal/define.h"

namespace tavrik::flags {
namespace {

using internal::int16Value;
using internal::int32Value;
using internal::int64Value;
using internal::int8Value;
using internal::intValue;
using internal::uint16Value;
using internal::uint32Value;
using internal::uint64Value;
using internal::uint8Value;
using internal::uintValue;

// Read-back of the fixed-width types: the same texts as Set, at T's width.
template <typename T>
Result<T> ReadPrefixed(std::string_view text) {
  // digits leaves out the sign bit, so it is added back for signed types: int8_t has 7 + 1 = 8
  // bits and uint8_t 8 + 0 = 8.
  constexpr int kBits = std::numeric_limits<T>::digits +
                        (std::numeric_limits<T>::is_signed ? 1 : 0);
  if constexpr (std::numeric_limits<T>::is_signed) {
    Result<std::int64_t> parsed = ParsePrefixedInt(text, kBits);
    // The cast checks nothing itself: 200 would turn into -56 as an int8_t. The width handed to
    // the parser is what has to keep the number in T's range, so kBits and T must stay in step. An
    // error goes back together with its number, not instead of it.
    return {static_cast<T>(parsed.value), parsed.error};
  } else {
    // Unsigned types go through their own 64-bit parse, since a uint64_t above 2^63 - 1 has no
    // int64_t to pass through.
    Result<std::uint64_t> parsed = ParsePrefixedUint(text, kBits);
    return {static_cast<T>(parsed.value), parsed.error};
  }
}

// "int" (like the counter) reads back plain decimal; the other widths read
// back what Set accepts.
Result<std::int64_t> ReadDecimalInt(std::string_view text) {
  // The base is fixed at 10 here, while ReadPrefixed passes none and leaves it to its parser.
  return ParseInt(text, 10, 64);
}

}  // namespace

// Every integer type has the same five members; V is its value type, T its
// variable's type, NAME the definers' stem and READ its read-back.
#define TAVRIK_INTEGER_DEFINERS(NAME, V, T, READ)                            \
  T* FlagSet::NAME(std::string_view name, T value, std::string_view usage) { \
    return internal::DefineOwned<V>(*this, name, "", value, usage);          \
  }                                                                          \
  T* FlagSet::NAME##P(std::string_view name, std::string_view shorthand,     \
                      T value, std::string_view usage) {                     \
    return internal::DefineOwned<V>(*this, name, shorthand, value, usage);   \
  }                                                                          \
  void FlagSet::NAME##Var(T* p, std::string_view name, T value,              \
                          std::string_view usage) {                          \
    internal::DefineOver<V>(*this, p, name, "", value, usage);               \
  }                                                                          \
  void FlagSet::NAME##VarP(T* p, std::string_view name,                      \
                           std::string_view shorthand, T value,              \
                           std::string_view usage) {                         \
    internal::DefineOver<V>(*this, p, name, shorthand, value, usage);        \
  }                                                                          \
  Result<T> FlagSet::Get##NAME(std::string_view name) const {                \
    return getFlagType<T>(name, V::TypeName(), READ);                        \
  }

// Each use expands to whole function definitions, hence no semicolon: Int gives Int, IntP, IntVar,
// IntVarP and GetInt. Int and Int64 share std::int64_t but differ in value type and read-back, and
// Uint, unlike Int, reads back through ReadPrefixed. A further type needs a V with TypeName(),
// Target() and constructors from the default alone and from the default and a pointer, along with
// matching declarations in FlagSet.
TAVRIK_INTEGER_DEFINERS(Int, intValue, std::int64_t, ReadDecimalInt)
TAVRIK_INTEGER_DEFINERS(Int8, int8Value, std::int8_t, ReadPrefixed<std::int8_t>)
TAVRIK_INTEGER_DEFINERS(Int16, int16Value, std::int16_t,
                        ReadPrefixed<std::int16_t>)
TAVRIK_INTEGER_DEFINERS(Int32, int32Value, std::int32_t,
                        ReadPrefixed<std::int32_t>)
TAVRIK_INTEGER_DEFINERS(Int64, int64Value, std::int64_t,
                        ReadPrefixed<std::int64_t>)
TAVRIK_INTEGER_DEFINERS(Uint, uintValue, std::uint64_t,
                        ReadPrefixed<std::uint64_t>)
TAVRIK_INTEGER_DEFINERS(Uint8, uint8Value, std::uint8_t,
                        ReadPrefixed<std::uint8_t>)
TAVRIK_INTEGER_DEFINERS(Uint16, uint16Value, std::uint16_t,
                        ReadPrefixed<std::uint16_t>)
TAVRIK_INTEGER_DEFINERS(Uint32, uint32Value, std::uint32_t,
                        ReadPrefixed<std::uint32_t>)
TAVRIK_INTEGER_DEFINERS(Uint64, uint64Value, std::uint64_t,
                        ReadPrefixed<std::uint64_t>)

#undef TAVRIK_INTEGER_DEFINERS

}  // namespace tavrik::flags
