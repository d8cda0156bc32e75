/*
 * Reads and writes documents of keys and values and converts them to and from nested settings.
 * Load scans the text into parallel arrays of keys and entries with a hash index over them. Values
 * are kept as written, and references in them to other keys or environment variables are expanded
 * on reading. Load and Set try the expansion first and refuse circular or malformed references.
 * Decoding loads a document and splits its keys at the dots into nested maps; encoding flattens
 * maps into dotted keys, sets them one by one and writes the document.
 */
#include "tavrik/formats/properties.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tavrik/base/ascii.h"
#include "tavrik/base/quote.h"
#include "tavrik/base/unicode.h"
#include "tavrik/formats/internal/containers.h"
#include "tavrik/formats/internal/text_forms.h"

namespace tavrik::formats {
namespace {

using convert::AnyValue;
using convert::Kind;
using convert::StringMap;

constexpr std::size_t kMaxReferenceDepth = 256;
// As deep as the other readers nest.
constexpr std::size_t kMaxKeySegments = 1000;
// The limit for one expanded value. References multiply: ten keys that each name the previous one
// ten times would turn a single byte into 10^10.
constexpr std::size_t kMaxExpandedSize = std::size_t{16} << 20;
// All expanded values of one document together.
constexpr std::size_t kMaxExpandedTotal = std::size_t{64} << 20;

std::size_t KeyHash(std::string_view key) {
  return std::hash<std::string_view>{}(key);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

using ascii::HexValue;

// The characters that end a plain run of a value (kValueStop) or of a key
// (both bits).
constexpr unsigned char kValueStop = 1;
constexpr unsigned char kKeyStop = 2;
// A backslash or line end sets both bits, so a key scan stops at any nonzero entry, while a value
// scan masks kValueStop and runs on through "=", ":" and blanks.
constexpr std::array<unsigned char, 256> kStops = [] {
  std::array<unsigned char, 256> t{};
  for (unsigned char c : {'\\', '\n', '\r'}) t[c] = kValueStop | kKeyStop;
  for (unsigned char c : {'=', ':', ' ', '\t', '\f'}) t[c] = kKeyStop;
  return t;
}();

// `word` with each byte equal to `c` turned into 0x80 and every other byte
// into 0 (exactly: no byte next to a match is flagged).
std::uint64_t Matches(std::uint64_t word, char c) {
  constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7FULL;
  // A byte of x is 0 exactly where the byte equals `c`. Adding 0x7F to its low seven bits sets the
  // top bit if any of them is set, and cannot carry into the next byte, as the largest sum is
  // 0xFE. A match thus gives 0x7F, inverted 0x80; any other byte gives 0xFF, inverted 0.
  std::uint64_t x =
      word ^ (0x0101010101010101ULL * static_cast<unsigned char>(c));
  return ~(((x & kLow) + kLow) | x | kLow);
}

// The end of the plain run of a value that starts at `pos`: the first
// backslash or line end, or the end of the text.
std::size_t ValueRunEnd(std::string_view text, std::size_t pos) {
  const char* data = text.data();
  while (pos + 8 <= text.size()) {
    std::uint64_t word;
    std::memcpy(&word, data + pos, 8);
    std::uint64_t hits =
        Matches(word, '\\') | Matches(word, '\n') | Matches(word, '\r');
    if (hits != 0) {
      // The first byte of the text is the lowest byte of the word on a little-endian machine and
      // the highest on a big-endian one. A hit in the fourth byte gives 31 trailing or 24 leading
      // zeros, and either divided by 8 is offset 3.
      if constexpr (std::endian::native == std::endian::little) {
        return pos + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
      } else {
        return pos + static_cast<std::size_t>(std::countl_zero(hits)) / 8;
      }
    }
    pos += 8;
  }
  while (pos < text.size() &&
         (kStops[static_cast<unsigned char>(text[pos])] & kValueStop) == 0)
    ++pos;
  return pos;
}

// Reads logical lines: keys and values with escapes and continuations.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return text_[pos_]; }
  int line() const { return line_; }
  // Counted in bytes, so a multi-byte character advances it by more than one.
  int column() const { return static_cast<int>(pos_ - line_start_) + 1; }

  // Takes "\r\n" as one line end, so that it counts as a single line. Call it only at a line end
  // or at the end of the text, where it does nothing: any other character would be skipped too.
  void SkipLineEnd() {
    if (AtEnd()) return;
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() &&
        text_[pos_ + 1] == '\n')
      ++pos_;
    ++pos_;
    ++line_;
    line_start_ = pos_;
  }

  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
  }

  // The rest of a comment line, without the marker and the blanks after it.
  std::string Comment() {
    ++pos_;
    SkipBlanks();
    std::size_t start = pos_;
    while (!AtEnd() && !IsLineEnd(text_[pos_])) ++pos_;
    std::string comment(text_.substr(start, pos_ - start));
    SkipLineEnd();
    return comment;
  }

  // Reads a key (stopping before an unescaped separator) or a value (to the
  // end of the logical line) into `out`: a view of the text when it holds no
  // escape, else of `buffer`, which receives the unescaped text.
  Error Read(bool key, std::string& buffer, std::string_view& out) {
    const std::size_t start = pos_;
    pos_ = RunEnd(key, pos_);
    if (AtEnd() || text_[pos_] != '\\') {
      out = text_.substr(start, pos_ - start);
      return {};
    }
    buffer.assign(text_.substr(start, pos_ - start));
    Error err = ReadEscaped(key, buffer);
    out = buffer;
    return err;
  }

  // After a key: blanks, at most one "=" or ":", blanks.
  void Separator() {
    // A second "=" or ":" belongs to the value: "a == b" gives the value "= b".
    SkipBlanks();
    if (!AtEnd() && (text_[pos_] == '=' || text_[pos_] == ':')) ++pos_;
    SkipBlanks();
  }

 private:
  // The end of the run of characters without escape, separator (for a key)
  // or line end from `pos`.
  std::size_t RunEnd(bool key, std::size_t pos) const {
    if (!key) return ValueRunEnd(text_, pos);
    while (pos < text_.size() &&
           kStops[static_cast<unsigned char>(text_[pos])] == 0)
      ++pos;
    return pos;
  }

  // Appends the rest of a key or value to `out`, from an escape or the end of
  // a plain run.
  Error ReadEscaped(bool key, std::string& out) {
    while (!AtEnd()) {
      char c = text_[pos_];
      if (IsLineEnd(c)) return {};
      if (key && (c == '=' || c == ':' || IsBlank(c))) return {};
      if (c != '\\') {
        std::size_t end = RunEnd(key, pos_);
        out.append(text_.substr(pos_, end - pos_));
        pos_ = end;
        continue;
      }
      ++pos_;
      if (AtEnd()) return {};
      c = text_[pos_];
      if (IsLineEnd(c)) {
        // A continuation: the backslash, the line end and the blanks that indent the next line all
        // vanish. A "#" at the start of the continued line is ordinary text.
        SkipLineEnd();
        SkipBlanks();
        continue;
      }
      ++pos_;
      switch (c) {
        case 't':
          out += '\t';
          break;
        case 'n':
          out += '\n';
          break;
        case 'f':
          out += '\f';
          break;
        case 'r':
          out += '\r';
          break;
        case 'u': {
          char32_t rune;
          if (Error err = Unicode(rune)) return err;
          if (rune >= 0xD800 && rune <= 0xDBFF && pos_ + 1 < text_.size() &&
              text_[pos_] == '\\' && text_[pos_ + 1] == 'u') {
            std::size_t save = pos_;
            pos_ += 2;
            char32_t low;
            if (Error err = Unicode(low)) return err;
            if (low >= 0xDC00 && low <= 0xDFFF) {
              rune = 0x10000 + ((rune - 0xD800) << 10) + (low - 0xDC00);
            } else {
              pos_ = save;
            }
          }
          if (rune >= 0xD800 && rune <= 0xDFFF)
            rune = unicode::kReplacementChar;
          unicode::AppendRune(out, rune);
          break;
        }
        default:
          out += c;
      }
    }
    return {};
  }

  // Reads exactly four hex digits. On failure pos_ stays at the bad character or the end of the
  // text, so the error's column points there.
  Error Unicode(char32_t& rune) {
    rune = 0;
    for (int i = 0; i < 4; ++i) {
      int h = pos_ < text_.size() ? HexValue(text_[pos_]) : -1;
      if (h < 0) {
        return ParseError("properties", line_, column(),
                          "malformed \\uxxxx encoding");
      }
      rune = rune * 16 + static_cast<char32_t>(h);
      ++pos_;
    }
    return {};
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_start_ = 0;
  int line_ = 1;
};

// Reverses the scanner's unescaping. In a key a space, "=" or ":" would end the key, and "#" or
// "!" in first place would start a comment. In a value only a leading space needs the backslash,
// since Separator() would skip it; leading tabs and form feeds are already written as \t and \f.
void AppendEscaped(std::string& out, std::string_view s, bool key) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    switch (c) {
      case '\t':
        out += "\\t";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      default:
        break;
    }
    bool escape = key ? (c == ' ' || c == ':' || c == '=' ||
                         (i == 0 && (c == '#' || c == '!')))
                      : (i == 0 && c == ' ');
    if (escape) out += '\\';
    out += c;
  }
}

std::string TextForm(const AnyValue& in) {
  const AnyValue& v = internal::Deref(in);
  if (v.is_text()) return std::string(v.as_text());
  if (v.kind() == Kind::kBool) return v.as_bool() ? "true" : "false";
  if (v.is_signed()) return std::to_string(v.as_int());
  if (v.is_unsigned()) return std::to_string(v.as_uint());
  if (v.is_float()) {
    double f = v.as_float();
    if (f != f) return "NaN";
    if (f == f + 1 && f != 0) return f > 0 ? "+Inf" : "-Inf";
    return internal::FormatFloatShortest(f);
  }
  if (v.kind() == Kind::kDuration) return std::to_string(v.as_duration().nanos);
  if (v.kind() == Kind::kTime) return internal::FormatRfc3339(v.as_time());
  if (v.kind() == Kind::kObject && v.as_object() != nullptr) {
    if (auto t = v.as_object()->Text()) return *t;
  }
  return "";
}

// Sets one key for each leaf, joining map keys with dots: {a: {b: 1}} becomes a.b. A list is
// stored as an empty value, and an empty map leaves no trace. The first failing Set ends the walk,
// for instance on a text with a malformed reference, and its joined key goes into the error.
void Flatten(const AnyValue& in, const std::string& prefix, int depth,
             Properties& doc, Error& error) {
  const AnyValue& v = internal::Deref(in);
  if (internal::IsMap(v) && depth < 1000) {
    internal::Entries entries;
    std::string bad;
    (void)internal::StringKeyedEntries(v, true, entries, bad);
    for (const auto& [k, e] : entries) {
      Flatten(e, prefix.empty() ? k : prefix + "." + k, depth + 1, doc, error);
      if (error) return;
    }
    return;
  }
  if (Error err =
          doc.Set(prefix, internal::IsList(v) ? std::string() : TextForm(v))) {
    error = EncodeError("properties", prefix, err.Message());
  }
}

class PropertiesCodecImpl final : public Codec {
 public:
  std::string_view Name() const override { return "properties"; }
  Error Decode(std::string_view bytes, StringMap& into) const override {
    Properties doc;
    if (Error err = doc.Load(bytes)) return err;
    PropertiesToSettings(std::move(doc), into);
    return {};
  }
  Result<std::string> Encode(const StringMap& settings) const override {
    Properties doc;
    Error error;
    // Set checks a value against the keys stored so far, so a circle is found when its last key is
    // set.
    Flatten(AnyValue(settings), "", 0, doc, error);
    if (error) return error;
    return doc.Write("#");
  }
};

}  // namespace

Properties::Properties(std::string prefix, std::string postfix)
    : prefix_(std::move(prefix)), postfix_(std::move(postfix)) {}

// Linear probing: returns the slot that holds `key`, or the free one where it belongs. The size of
// slots_ must be a power of two, for the mask, and one slot must be free, or the loop would not
// end; Reserve sees to both. A slot holds the index into keys_ and entries_ plus one, so that 0
// can mean free.
std::size_t Properties::Slot(std::string_view key, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::size_t held = slots_[i];
    if (held == 0) return i;
    if (entries_[held - 1].hash == hash && keys_[held - 1] == key) return i;
  }
}

std::size_t Properties::Find(std::string_view key) const {
  if (slots_.empty()) return kAbsent;
  const std::size_t held = slots_[Slot(key, KeyHash(key))];
  return held == 0 ? kAbsent : held - 1;
}

// Keeps the table at most half full: for 9 keys, 18 exceeds 16 slots and it grows to 32.
// Rebuilding relies on the stored hashes and needs no key comparison, as the keys are distinct.
void Properties::Reserve(std::size_t more) {
  const std::size_t want = keys_.size() + more;
  if (2 * want <= slots_.size()) return;
  std::size_t size = 16;
  while (size < 2 * want) size *= 2;
  slots_.assign(size, 0);
  const std::size_t mask = size - 1;
  for (std::size_t k = 0; k < entries_.size(); ++k) {
    std::size_t i = entries_[k].hash & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = k + 1;
  }
}

// A repeated key keeps its place in the order, and its old comments unless new ones come with it.
// Reserve has to run before Slot, since growing the table moves the slots.
void Properties::Put(std::string_view key, std::string_view value,
                     std::vector<std::string>&& comments, int line) {
  Reserve(1);
  const std::size_t hash = KeyHash(key);
  const std::size_t slot = Slot(key, hash);
  if (slots_[slot] == 0) {
    slots_[slot] = keys_.size() + 1;
    keys_.emplace_back(key);
    entries_.push_back(
        Entry{std::string(value), std::move(comments), line, hash});
    return;
  }
  Entry& e = entries_[slots_[slot] - 1];
  e.value.assign(value);
  if (!comments.empty()) e.comments = std::move(comments);
  e.line = line;
}

// On an error the document is put back as it was before the call. Loading adds to existing
// entries, and later keys override earlier ones. Comment lines are gathered for the next key, even
// across blank lines; those after the last key are dropped.
Error Properties::Load(std::string_view text) {
  // A document that was empty is restored by clearing it.
  const bool was_empty = keys_.empty();
  std::optional<Properties> saved;
  if (!was_empty) saved = *this;
  auto restore = [&] {
    if (saved) {
      *this = std::move(*saved);
    } else {
      keys_.clear();
      entries_.clear();
      slots_.clear();
    }
  };
  // Every other line a key, as a guess that wastes little either way.
  Reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) /
              2 +
          1);
  // A document that was empty and gets no reference needs no checking.
  bool any_reference = false;
  Scanner scanner(text);
  std::vector<std::string> comments;
  std::string key_buffer, value_buffer;
  std::string_view key, value;
  while (!scanner.AtEnd()) {
    scanner.SkipBlanks();
    if (scanner.AtEnd()) break;
    char c = scanner.Peek();
    if (IsLineEnd(c)) {
      scanner.SkipLineEnd();
      continue;
    }
    if (c == '#' || c == '!') {
      comments.push_back(scanner.Comment());
      continue;
    }
    // Taken before reading, as a continued key or value moves the scanner on to later lines.
    int line = scanner.line();
    Error err = scanner.Read(true, key_buffer, key);
    if (!err) {
      scanner.Separator();
      err = scanner.Read(false, value_buffer, value);
    }
    if (err) {
      restore();
      return err;
    }
    scanner.SkipLineEnd();
    // Each dotted segment of a key is a level of nesting in the settings.
    if (static_cast<std::size_t>(std::count(key.begin(), key.end(), '.')) >=
        kMaxKeySegments) {
      restore();
      return ParseError(
          "properties", line, 1,
          fmt::format("nesting exceeds {} levels", kMaxKeySegments));
    }
    any_reference = any_reference || HasReference(value);
    Put(key, value, std::move(comments), line);
    comments.clear();
  }
  // Otherwise the old values are checked too: a new key can close a circle through a reference
  // that was harmless before.
  if (was_empty && !any_reference) return {};
  int bad_line = 0;
  if (Error err = CheckAll(&bad_line)) {
    restore();
    return ParseError("properties", bad_line, 1, err.Message());
  }
  return {};
}

// The memo is shared by all keys, so a value that many others use is expanded once, and its byte
// count makes the limit hold for the document as a whole.
Error Properties::CheckAll(int* bad_line) const {
  Memo memo;
  std::vector<std::string_view> stack;
  std::string out;
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    const Entry& e = entries_[k];
    // A value without references is its own expansion.
    if (!HasReference(e.value)) continue;
    if (memo.values.count(k)) continue;
    // With the key itself on the stack, a reference back to it counts as circular.
    stack.assign(1, keys_[k]);
    out.clear();
    if (Error err = ExpandInto(e.value, stack, &memo, out)) {
      *bad_line = e.line;
      return err;
    }
    memo.bytes += out.size();
    if (memo.bytes > kMaxExpandedTotal) {
      *bad_line = e.line;
      return Errorf("expanded values exceed {} bytes", kMaxExpandedTotal);
    }
    memo.values.emplace(k, std::move(out));
  }
  return {};
}

// Appends `text` to `out` with its references replaced; after an error `out` may hold partial
// text. `stack` lists the keys under expansion, outermost first, and is unchanged on return. A
// name that is a key of the document is expanded recursively, and any other name is looked up in
// the environment.
Error Properties::ExpandInto(std::string_view text,
                             std::vector<std::string_view>& stack, Memo* memo,
                             std::string& out) const {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = text.find(prefix_, i);
    if (start == std::string_view::npos || prefix_.empty()) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, start - i));
    std::size_t name_start = start + prefix_.size();
    std::size_t end = postfix_.empty() ? std::string_view::npos
                                       : text.find(postfix_, name_start);
    if (end == std::string_view::npos) {
      return Errorf("malformed expression in {}: no {} after {}", Quote(text),
                    Quote(postfix_), Quote(prefix_));
    }
    std::string_view name = text.substr(name_start, end - name_start);
    if (name.empty() || name.find(prefix_) != std::string_view::npos) {
      return Errorf("malformed expression in {}", Quote(text));
    }
    // Compared before the lookup, so this also finds the key that Set is about to add and that is
    // not in the document yet.
    if (std::find(stack.begin(), stack.end(), name) != stack.end()) {
      return Errorf("circular reference to {}", Quote(name));
    }
    const std::size_t k = Find(name);
    const std::string* known = nullptr;
    if (k != kAbsent && memo != nullptr) {
      auto m = memo->values.find(k);
      if (m != memo->values.end()) known = &m->second;
    }
    if (k == kAbsent) {
      // getenv needs a terminated string, which the view is not. The variable's value goes in
      // without expansion of its own, and an unset variable adds nothing.
      const char* env = std::getenv(std::string(name).c_str());
      if (env != nullptr) out.append(env);
    } else if (known != nullptr) {
      out.append(*known);
    } else {
      if (stack.size() >= kMaxReferenceDepth) {
        return Errorf("references nested deeper than {} levels",
                      kMaxReferenceDepth);
      }
      stack.push_back(keys_[k]);
      std::string inner;
      Error err = ExpandInto(entries_[k].value, stack, memo, inner);
      stack.pop_back();
      if (err) return err;
      out.append(inner);
      if (memo != nullptr) {
        memo->bytes += inner.size();
        if (memo->bytes > kMaxExpandedTotal) {
          return Errorf("expanded values exceed {} bytes", kMaxExpandedTotal);
        }
        memo->values.emplace(k, std::move(inner));
      }
    }
    if (out.size() > kMaxExpandedSize) {
      return Errorf("expanded value exceeds {} bytes", kMaxExpandedSize);
    }
    i = end + postfix_.size();
  }
  return {};
}

// References are expanded anew on each call, so a change in the environment shows. If the
// expansion fails, the value comes back as written and the caller gets no error.
std::optional<std::string> Properties::Get(std::string_view key) const {
  const std::size_t k = Find(key);
  if (k == kAbsent) return std::nullopt;
  const std::string& value = entries_[k].value;
  if (!HasReference(value)) return value;
  std::vector<std::string_view> stack{keys_[k]};
  std::string out;
  Memo memo;
  if (ExpandInto(value, stack, &memo, out)) return value;
  return out;
}

std::optional<std::string> Properties::GetRaw(std::string_view key) const {
  const std::size_t k = Find(key);
  if (k == kAbsent) return std::nullopt;
  return entries_[k].value;
}

const std::vector<std::string>& Properties::Comments(
    std::string_view key) const {
  // Lets an absent key return a reference too. A reference to an entry's comments lasts only until
  // the document changes.
  static const std::vector<std::string> kNone;
  const std::size_t k = Find(key);
  return k == kAbsent ? kNone : entries_[k].comments;
}

Result<std::string> Properties::Expand(std::string_view text) const {
  std::vector<std::string_view> stack;
  std::string out;
  Memo memo;
  if (Error err = ExpandInto(text, stack, &memo, out)) return err;
  return out;
}

// Checks `value` by expanding it, but stores it unexpanded. An empty key is ignored without an
// error. An existing key keeps its comments, because Put gets none.
Error Properties::Set(std::string_view key, std::string_view value) {
  if (key.empty()) return {};
  // Every reference back to `key` is circular, so the check needs neither
  // the old nor the new value of `key` in the document.
  std::vector<std::string_view> stack{key};
  std::string out;
  Memo memo;
  if (Error err = ExpandInto(value, stack, &memo, out)) return err;
  Put(key, value, {}, 0);
  return {};
}

// Writes unexpanded values, in the order in which their keys were first added. A key with at least
// one non-empty comment gets all its comment lines, after a blank line unless the output is still
// empty.
std::string Properties::Write(std::string_view comment_prefix) const {
  std::string out;
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    const Entry& e = entries_[k];
    bool has_comment =
        std::any_of(e.comments.begin(), e.comments.end(),
                    [](const std::string& c) { return !c.empty(); });
    if (has_comment) {
      if (!out.empty()) out += '\n';
      for (const std::string& c : e.comments) {
        out.append(comment_prefix);
        out += c;
        out += '\n';
      }
    }
    AppendEscaped(out, keys_[k], true);
    out += " = ";
    AppendEscaped(out, e.value, false);
    out += '\n';
  }
  return out;
}

namespace {

// Stores value_of(k) under each key keys[k], in order. Keys usually come
// sorted or grouped, so the maps named by the previous key's segments are
// kept and reused while the segments agree.
template <typename ValueOf>
void StoreSettings(const std::vector<std::string>& keys, StringMap& into,
                   ValueOf value_of) {
  struct Level {
    std::string_view segment;
    StringMap::Storage* map;  // the map the segment names
  };
  // After "a.b.c" this holds the maps a and a.b; for "a.b.d" both are reused without a lookup. The
  // segments are views into `keys`, which must not change meanwhile.
  std::vector<Level> path;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    // The map that receives the last segment; intermediate maps are made
    // (replacing any other value) as the key's segments require.
    StringMap::Storage* map = &into.storage();
    std::string_view rest = keys[k];
    std::size_t depth = 0;
    bool reuse = true;
    for (std::size_t dot = rest.find('.'); dot != std::string_view::npos;
         dot = rest.find('.'), ++depth) {
      std::string_view segment = rest.substr(0, dot);
      rest.remove_prefix(dot + 1);
      if (reuse && depth < path.size() && path[depth].segment == segment) {
        map = path[depth].map;
        continue;
      }
      // Once a segment differs, the deeper maps in the path belong to another branch, even if
      // their names agree.
      reuse = false;
      auto it = map->lower_bound(segment);
      if (it == map->end() || it->first != segment) {
        it = map->emplace_hint(it, std::string(segment), AnyValue(StringMap()));
      } else if (it->second.kind() != Kind::kStringMap) {
        it->second = AnyValue(StringMap());
      }
      map = &it->second.as_string_map().storage();
      path.resize(depth);
      path.push_back(Level{segment, map});
    }
    // Only this key's maps stay: the value stored below may replace a map
    // that a longer previous key went through.
    path.resize(depth);
    // Only the last segment is lower-cased; those before it keep their case, so "A.B" is stored as
    // b in the map A. Plain ASCII without capitals skips the conversion.
    bool lower = std::none_of(rest.begin(), rest.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
    });
    std::string last = lower ? std::string(rest) : unicode::ToLower(rest);
    map->insert_or_assign(map->end(), std::move(last),
                          AnyValue::String(value_of(k)));
  }
}

}  // namespace

// Leaves the document as it is. Get cannot return nullopt here, since each key comes from the
// document itself.
void PropertiesToSettings(const Properties& document, StringMap& into) {
  StoreSettings(document.keys_, into, [&](std::size_t k) {
    const std::string& value = document.entries_[k].value;
    if (!document.HasReference(value)) return value;
    return *document.Get(document.keys_[k]);
  });
}

void PropertiesToSettings(Properties&& document, StringMap& into) {
  // Expanding a value reads the others as written: expand them all first.
  std::vector<std::pair<std::size_t, std::string>> expanded;
  for (std::size_t k = 0; k < document.keys_.size(); ++k) {
    if (document.HasReference(document.entries_[k].value))
      expanded.emplace_back(k, *document.Get(document.keys_[k]));
  }
  // Written back only now: an expanded value may contain the prefix, from an environment variable
  // for instance, and an expansion that read it would take it for a reference.
  for (auto& [k, value] : expanded)
    document.entries_[k].value = std::move(value);
  StoreSettings(document.keys_, into, [&](std::size_t k) {
    return std::move(document.entries_[k].value);
  });
  document.keys_.clear();
  document.entries_.clear();
  document.slots_.clear();
}

// Created at the first call and shared from then on.
const Codec& PropertiesCodec() {
  static const PropertiesCodecImpl codec;
  return codec;
}

}  // namespace tavrik::formats
