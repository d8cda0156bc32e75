#include "tavrik/formats/properties.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdlib>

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
constexpr std::size_t kMaxExpandedSize = std::size_t{16} << 20;
// All expanded values of one document together.
constexpr std::size_t kMaxExpandedTotal = std::size_t{64} << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads logical lines: keys and values with escapes and continuations.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return text_[pos_]; }
  int line() const { return line_; }
  int column() const { return static_cast<int>(pos_ - line_start_) + 1; }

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
  // end of the logical line).
  Error Read(bool key, std::string& out) {
    out.clear();
    while (!AtEnd()) {
      char c = text_[pos_];
      if (IsLineEnd(c)) return {};
      if (key && (c == '=' || c == ':' || IsBlank(c))) return {};
      if (c != '\\') {
        // The run of plain characters up to the next escape, separator or line
        // end.
        std::size_t end = pos_ + 1;
        while (end < text_.size()) {
          char d = text_[end];
          if (d == '\\' || IsLineEnd(d) ||
              (key && (d == '=' || d == ':' || IsBlank(d))))
            break;
          ++end;
        }
        out.append(text_.substr(pos_, end - pos_));
        pos_ = end;
        continue;
      }
      ++pos_;
      if (AtEnd()) return {};
      c = text_[pos_];
      if (IsLineEnd(c)) {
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

  // After a key: blanks, at most one "=" or ":", blanks.
  void Separator() {
    SkipBlanks();
    if (!AtEnd() && (text_[pos_] == '=' || text_[pos_] == ':')) ++pos_;
    SkipBlanks();
  }

 private:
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
  if (v.is_text()) return v.as_text();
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
    PropertiesToSettings(doc, into);
    return {};
  }
  Result<std::string> Encode(const StringMap& settings) const override {
    Properties doc;
    Error error;
    Flatten(AnyValue(settings), "", 0, doc, error);
    if (error) return error;
    return doc.Write("#");
  }
};

}  // namespace

Properties::Properties(std::string prefix, std::string postfix)
    : prefix_(std::move(prefix)), postfix_(std::move(postfix)) {}

void Properties::Put(std::string key, std::string value,
                     std::vector<std::string> comments, int line) {
  auto [it, inserted] = entries_.try_emplace(std::move(key));
  if (inserted) {
    keys_.push_back(it->first);
    it->second = Entry{std::move(value), std::move(comments), line};
    return;
  }
  it->second.value = std::move(value);
  if (!comments.empty()) it->second.comments = std::move(comments);
  it->second.line = line;
}

Error Properties::Load(std::string_view text) {
  Properties saved = *this;
  const std::size_t lines =
      static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  entries_.reserve(entries_.size() + lines / 2 + 1);
  // A document that was empty and gets no reference needs no checking.
  const bool was_empty = keys_.empty();
  bool any_reference = false;
  Scanner scanner(text);
  std::vector<std::string> comments;
  std::string key, value;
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
    int line = scanner.line();
    Error err = scanner.Read(true, key);
    if (!err) {
      scanner.Separator();
      err = scanner.Read(false, value);
    }
    if (err) {
      *this = std::move(saved);
      return err;
    }
    scanner.SkipLineEnd();
    any_reference = any_reference || HasReference(value);
    Put(key, value, std::move(comments), line);
    comments.clear();
  }
  if (was_empty && !any_reference) return {};
  int bad_line = 0;
  if (Error err = CheckAll(&bad_line)) {
    *this = std::move(saved);
    return ParseError("properties", bad_line, 1, err.Message());
  }
  return {};
}

Error Properties::CheckAll(int* bad_line) const {
  Memo memo;
  std::vector<std::string> stack;
  std::string out;
  for (const std::string& key : keys_) {
    const Entry& e = entries_.at(key);
    // A value without references is its own expansion.
    if (!HasReference(e.value)) continue;
    if (memo.values.count(key)) continue;
    stack.assign(1, key);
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
    memo.values.emplace(key, std::move(out));
  }
  return {};
}

Error Properties::ExpandInto(std::string_view text,
                             std::vector<std::string>& stack, Memo* memo,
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
    std::string name(text.substr(name_start, end - name_start));
    if (name.empty() || name.find(prefix_) != std::string::npos) {
      return Errorf("malformed expression in {}", Quote(text));
    }
    if (std::find(stack.begin(), stack.end(), name) != stack.end()) {
      return Errorf("circular reference to {}", Quote(name));
    }
    auto it = entries_.find(name);
    if (it == entries_.end()) {
      const char* env = std::getenv(name.c_str());
      if (env != nullptr) out.append(env);
    } else if (memo != nullptr && memo->values.count(name)) {
      out.append(memo->values.at(name));
    } else {
      if (stack.size() >= kMaxReferenceDepth) {
        return Errorf("references nested deeper than {} levels",
                      kMaxReferenceDepth);
      }
      stack.push_back(name);
      std::string inner;
      Error err = ExpandInto(it->second.value, stack, memo, inner);
      stack.pop_back();
      if (err) return err;
      out.append(inner);
      if (memo != nullptr) {
        memo->bytes += inner.size();
        if (memo->bytes > kMaxExpandedTotal) {
          return Errorf("expanded values exceed {} bytes", kMaxExpandedTotal);
        }
        memo->values.emplace(name, std::move(inner));
      }
    }
    if (out.size() > kMaxExpandedSize) {
      return Errorf("expanded value exceeds {} bytes", kMaxExpandedSize);
    }
    i = end + postfix_.size();
  }
  return {};
}

std::optional<std::string> Properties::Get(std::string_view key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  if (!HasReference(it->second.value)) return it->second.value;
  std::vector<std::string> stack{std::string(key)};
  std::string out;
  Memo memo;
  if (ExpandInto(it->second.value, stack, &memo, out)) return it->second.value;
  return out;
}

std::optional<std::string> Properties::GetRaw(std::string_view key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second.value;
}

const std::vector<std::string>& Properties::Comments(
    std::string_view key) const {
  static const std::vector<std::string> kNone;
  auto it = entries_.find(key);
  return it == entries_.end() ? kNone : it->second.comments;
}

Result<std::string> Properties::Expand(std::string_view text) const {
  std::vector<std::string> stack;
  std::string out;
  Memo memo;
  if (Error err = ExpandInto(text, stack, &memo, out)) return err;
  return out;
}

Error Properties::Set(std::string_view key, std::string_view value) {
  if (key.empty()) return {};
  std::string k(key);
  auto it = entries_.find(k);
  std::optional<std::string> previous;
  if (it != entries_.end()) previous = it->second.value;
  Put(k, std::string(value), {}, 0);
  std::vector<std::string> stack{k};
  std::string out;
  Memo memo;
  if (Error err = ExpandInto(value, stack, &memo, out)) {
    if (previous) {
      entries_.at(k).value = std::move(*previous);
    } else {
      entries_.erase(k);
      keys_.pop_back();
    }
    return err;
  }
  return {};
}

std::string Properties::Write(std::string_view comment_prefix) const {
  std::string out;
  for (const std::string& key : keys_) {
    const Entry& e = entries_.at(key);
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
    AppendEscaped(out, key, true);
    out += " = ";
    AppendEscaped(out, e.value, false);
    out += '\n';
  }
  return out;
}

void PropertiesToSettings(const Properties& document, StringMap& into) {
  for (const std::string& key : document.Keys()) {
    // The map that receives the last segment; intermediate maps are made
    // (replacing any other value) as the key's segments require.
    StringMap::Storage* map = &into.storage();
    std::string_view rest = key;
    for (std::size_t dot = rest.find('.'); dot != std::string_view::npos;
         dot = rest.find('.')) {
      std::string_view segment = rest.substr(0, dot);
      auto it = map->find(segment);
      if (it == map->end()) {
        it = map->emplace(std::string(segment), AnyValue(StringMap())).first;
      } else if (it->second.kind() != Kind::kStringMap) {
        it->second = AnyValue(StringMap());
      }
      map = &it->second.as_string_map().storage();
      rest.remove_prefix(dot + 1);
    }
    bool lower = std::none_of(rest.begin(), rest.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
    });
    std::string last = lower ? std::string(rest) : unicode::ToLower(rest);
    (*map)[std::move(last)] = AnyValue::String(*document.Get(key));
  }
}

const Codec& PropertiesCodec() {
  static const PropertiesCodecImpl codec;
  return codec;
}

}  // namespace tavrik::formats
