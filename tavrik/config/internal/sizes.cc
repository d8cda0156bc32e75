/*
 * Turns size texts such as "1KB" into byte counts, once leniently, with 0 for what fails, and once
 * with an error that says why. Both functions trim the text, cut off the unit, read what is left
 * as an integer and multiply it by a power of 1024. Each spells these steps out for itself, so a
 * change to the accepted units belongs in both.
 */
#include "tavrik/config/internal/sizes.h"

#include <limits>

#include "tavrik/base/unicode.h"
#include "tavrik/config/internal/conversions.h"

namespace tavrik::config::internal {

using convert::AnyValue;

std::uint64_t parseSizeInBytes(std::string_view size) {
  std::string_view text = unicode::TrimSpace(size);
  std::uint64_t multiplier = 1;
  if (text.size() >= 3 && (text.back() == 'b' || text.back() == 'B')) {
    char unit = text[text.size() - 2];
    if (unit >= 'A' && unit <= 'Z') unit = static_cast<char>(unit - 'A' + 'a');
    switch (unit) {
      case 'k':
        multiplier = std::uint64_t{1} << 10;
        break;
      case 'm':
        multiplier = std::uint64_t{1} << 20;
        break;
      case 'g':
        multiplier = std::uint64_t{1} << 30;
        break;
      default:
        break;
    }
    // In "10b" the character before the "b" is a digit of the number, so one character goes; in "5
    // mb" two go, and the trim below drops the space left after the 5.
    text.remove_suffix(multiplier == 1 ? 1 : 2);
    text = unicode::TrimSpace(text);
  }
  std::int64_t number = internal::ToInt(AnyValue(text));
  if (number < 0) number = 0;
  auto count = static_cast<std::uint64_t>(number);
  if (count > 1 && multiplier > 1 &&
      count > std::numeric_limits<std::uint64_t>::max() / multiplier) {
    return 0;
  }
  return count * multiplier;
}

Result<std::uint64_t> ParseSizeStrictly(std::string_view size) {
  std::string_view text = unicode::TrimSpace(size);
  std::uint64_t multiplier = 1;
  if (text.size() >= 3 && (text.back() == 'b' || text.back() == 'B')) {
    char unit = text[text.size() - 2];
    if (unit >= 'A' && unit <= 'Z') unit = static_cast<char>(unit - 'A' + 'a');
    if (unit == 'k') multiplier = std::uint64_t{1} << 10;
    if (unit == 'm') multiplier = std::uint64_t{1} << 20;
    if (unit == 'g') multiplier = std::uint64_t{1} << 30;
    text.remove_suffix(multiplier == 1 ? 1 : 2);
    text = unicode::TrimSpace(text);
  }
  auto [number, err] = convert::ToIntE(AnyValue(text));
  if (err) return err;
  if (number < 0) return Error("a size cannot be negative");
  const auto count = static_cast<std::uint64_t>(number);
  // With "gb" the first count to fail is 17179869184 (2^34).
  if (count > std::numeric_limits<std::uint64_t>::max() / multiplier) {
    return Error("the size does not fit in 64 bits");
  }
  return count * multiplier;
}

}  // namespace tavrik::config::internal
