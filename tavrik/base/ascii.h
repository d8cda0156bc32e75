// Character tests and digit values on single bytes of ASCII text, for the
// readers of numbers, escapes and file formats. Bytes of 0x80 and above are
// neither digits nor letters here.
#ifndef TAVRIK_BASE_ASCII_H_
#define TAVRIK_BASE_ASCII_H_

namespace tavrik::ascii {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

constexpr bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The value of a hexadecimal digit (either case), or -1 for any other byte.
constexpr int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace tavrik::ascii

#endif  // TAVRIK_BASE_ASCII_H_
