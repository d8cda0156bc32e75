#include "tavrik/formats/internal/json_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "tavrik/base/ascii.h"
#include "tavrik/formats/internal/fold_key.h"

namespace tavrik::formats::internal {
namespace {

using convert::AnyValue;
using convert::StringMap;
using convert::ValueList;

constexpr int kMaxDepth = 1000;

// Recursive descent over [p_, end_). Every member returns false at the
// first byte that does not fit the grammar.
class Reader {
 public:
  explicit Reader(std::string_view text)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {
    // A byte-order mark before the value is skipped.
    if (text.size() >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
  }

  // The value, then nothing but white space.
  bool Document(AnyValue& out) {
    SkipSpace();
    if (!Value(out, 0)) return false;
    SkipSpace();
    return p_ == end_;
  }

  bool ObjectDocument(StringMap::Storage& into, bool fold_keys) {
    SkipSpace();
    if (p_ == end_ || *p_ != '{') return false;
    ++p_;
    if (!Members(into, 1, fold_keys)) return false;
    SkipSpace();
    return p_ == end_;
  }

  std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }
  bool collided() const { return collided_; }

 private:
  void SkipSpace() {
    while (p_ != end_ &&
           (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
      ++p_;
    }
  }

  // `depth` counts the containers open around the value; `fold_keys` says
  // whether an object's keys are lower-cased.
  bool Value(AnyValue& out, int depth, bool fold_keys = false) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': {
        if (depth >= kMaxDepth) return false;
        ++p_;
        StringMap map;
        if (!Members(map.storage(), depth + 1, fold_keys)) return false;
        out = AnyValue(std::move(map));
        return true;
      }
      case '[': {
        if (depth >= kMaxDepth) return false;
        ++p_;
        ValueList list;
        if (!Elements(list.storage(), depth + 1)) return false;
        out = AnyValue(std::move(list));
        return true;
      }
      case '"': {
        ++p_;
        std::string s;
        if (!String(s)) return false;
        out = AnyValue::String(std::move(s));
        return true;
      }
      case 't':
        return Literal("true", AnyValue(true), out);
      case 'f':
        return Literal("false", AnyValue(false), out);
      case 'n':
        return Literal("null", AnyValue(), out);
      default:
        return Number(out);
    }
  }

  bool Literal(std::string_view word, AnyValue value, AnyValue& out) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::memcmp(p_, word.data(), word.size()) != 0) {
      return false;
    }
    p_ += word.size();
    out = std::move(value);
    return true;
  }

  // After '{': members up to and including '}'.
  bool Members(StringMap::Storage& map, int depth, bool fold_keys) {
    SkipSpace();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    bool folded_any = false;
    while (true) {
      if (p_ == end_ || *p_ != '"') return false;
      ++p_;
      std::string key;
      if (!String(key)) return false;
      SkipSpace();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      SkipSpace();
      bool folded = fold_keys && FoldKeyInPlace(key);
      folded_any = folded_any || folded;
      // Files written by programs usually list keys in order: the hint makes
      // each insertion constant time then. A repeated key keeps its last
      // value.
      std::size_t size = map.size();
      auto it = map.try_emplace(map.end(), std::move(key));
      if (folded_any && map.size() == size) {
        collided_ = true;
        return false;
      }
      if (!Value(it->second, depth, fold_keys)) return false;
      SkipSpace();
      if (p_ == end_) return false;
      if (*p_ == ',') {
        ++p_;
        SkipSpace();
        continue;
      }
      if (*p_ != '}') return false;
      ++p_;
      return true;
    }
  }

  // After '[': elements up to and including ']'.
  bool Elements(ValueList::Storage& list, int depth) {
    SkipSpace();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    while (true) {
      if (!Value(list.emplace_back(), depth)) return false;
      SkipSpace();
      if (p_ == end_) return false;
      if (*p_ == ',') {
        ++p_;
        SkipSpace();
        continue;
      }
      if (*p_ != ']') return false;
      ++p_;
      return true;
    }
  }

  // The length of the run of bytes from `p` that need no attention inside a
  // string: printable ASCII other than '"' and '\\'.
  static std::size_t PlainRun(const char* p, const char* end) {
    constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 255;
    constexpr std::uint64_t kHigh = kOnes * 0x80;
    const char* start = p;
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      // A byte is special when its high bit is set, when it is below 0x20,
      // or when it equals '"' or '\\' (the zero-byte test on w ^ c).
      std::uint64_t below = (w & (kOnes * 0x7f)) + kOnes * (0x80 - 0x20);
      std::uint64_t quote = w ^ (kOnes * '"');
      std::uint64_t slash = w ^ (kOnes * '\\');
      std::uint64_t special = (w | ~below | ((quote - kOnes) & ~quote) |
                               ((slash - kOnes) & ~slash)) &
                              kHigh;
      if (special != 0) break;
      p += 8;
    }
    while (p != end) {
      unsigned char c = static_cast<unsigned char>(*p);
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
      ++p;
    }
    return static_cast<std::size_t>(p - start);
  }

  // After the opening '"': the string up to and including its closing '"'.
  bool String(std::string& out) {
    std::size_t run = PlainRun(p_, end_);
    if (p_ + run != end_ && p_[run] == '"') {
      out.assign(p_, run);
      p_ += run + 1;
      return true;
    }
    while (true) {
      out.append(p_, run);
      p_ += run;
      if (p_ == end_) return false;
      unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c == '\\') {
        if (!Escape(out)) return false;
      } else if (c >= 0x80) {
        if (!Utf8Sequence(out)) return false;
      } else {
        return false;  // a control character
      }
      run = PlainRun(p_, end_);
    }
  }

  // One well-formed UTF-8 sequence of two to four bytes (no overlong forms,
  // no surrogates, nothing above U+10FFFF), copied to `out`.
  bool Utf8Sequence(std::string& out) {
    auto byte = [&](std::ptrdiff_t i) {
      return static_cast<unsigned char>(p_[i]);
    };
    auto in = [](unsigned char b, unsigned char lo, unsigned char hi) {
      return b >= lo && b <= hi;
    };
    const std::ptrdiff_t left = end_ - p_;
    unsigned char b0 = byte(0);
    std::ptrdiff_t width = 0;
    if (in(b0, 0xC2, 0xDF)) {
      width = left >= 2 && in(byte(1), 0x80, 0xBF) ? 2 : 0;
    } else if (in(b0, 0xE0, 0xEF)) {
      unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
      unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
      width =
          left >= 3 && in(byte(1), lo, hi) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
    } else if (in(b0, 0xF0, 0xF4)) {
      unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
      unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
      width = left >= 4 && in(byte(1), lo, hi) && in(byte(2), 0x80, 0xBF) &&
                      in(byte(3), 0x80, 0xBF)
                  ? 4
                  : 0;
    }
    if (width == 0) return false;
    out.append(p_, static_cast<std::size_t>(width));
    p_ += width;
    return true;
  }

  // Four hexadecimal digits at p_.
  bool Hex4(std::uint32_t& out) {
    if (end_ - p_ < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = ascii::HexValue(*p_++);
      if (d < 0) return false;
      out = out << 4 | static_cast<std::uint32_t>(d);
    }
    return true;
  }

  static void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // At '\\': one escape. A \u escape of a high surrogate must be followed by
  // one of a low surrogate; a lone surrogate is refused.
  bool Escape(std::string& out) {
    ++p_;
    if (p_ == end_) return false;
    char c = *p_++;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    std::uint32_t cp;
    if (!Hex4(cp)) return false;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      std::uint32_t low;
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
      p_ += 2;
      if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, cp);
    return true;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)? as a float64. An integer
  // is exact up to 2^53 and rounded to the nearest float64 beyond, as the
  // decimal text would be; "-0" is zero.
  bool Number(AnyValue& out) {
    const char* start = p_;
    bool negative = false;
    if (p_ != end_ && *p_ == '-') {
      negative = true;
      ++p_;
    }
    if (p_ == end_ || !ascii::IsDigit(*p_)) return false;
    const char* digits = p_;
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && ascii::IsDigit(*p_)) ++p_;
    }
    const char* int_end = p_;
    bool integer = true;
    if (p_ != end_ && *p_ == '.') {
      integer = false;
      ++p_;
      if (p_ == end_ || !ascii::IsDigit(*p_)) return false;
      while (p_ != end_ && ascii::IsDigit(*p_)) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      integer = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !ascii::IsDigit(*p_)) return false;
      while (p_ != end_ && ascii::IsDigit(*p_)) ++p_;
    }
    if (integer && int_end - digits <= 18) {
      std::int64_t n = 0;
      for (const char* d = digits; d != int_end; ++d) n = n * 10 + (*d - '0');
      double f = static_cast<double>(n);
      out = AnyValue::Float64(negative && n != 0 ? -f : f);
      return true;
    }
    double f = 0;
    auto [end, ec] = std::from_chars(start, p_, f);
    if (end != p_) return false;
    if (ec == std::errc::result_out_of_range) {
      // Too small for a float64 reads as the nearest one (zero or a
      // subnormal); too large is refused.
      std::string copy(start, p_);
      f = std::strtod(copy.c_str(), nullptr);
      if (!std::isfinite(f)) return false;
    } else if (ec != std::errc()) {
      return false;
    }
    out = AnyValue::Float64(f);
    return true;
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  bool collided_ = false;
};

}  // namespace

bool ReadJsonValue(std::string_view text, AnyValue& out, std::size_t* stop) {
  Reader reader(text);
  if (reader.Document(out)) return true;
  if (stop != nullptr) *stop = reader.offset();
  return false;
}

bool ReadJsonObject(std::string_view text, StringMap& into, std::size_t* stop) {
  Reader reader(text);
  if (reader.ObjectDocument(into.storage(), false)) return true;
  if (stop != nullptr) *stop = reader.offset();
  return false;
}

bool ReadJsonObjectFoldingKeys(std::string_view text, StringMap& into,
                               bool& collided) {
  Reader reader(text);
  bool ok = reader.ObjectDocument(into.storage(), true);
  collided = reader.collided();
  return ok;
}

}  // namespace tavrik::formats::internal
