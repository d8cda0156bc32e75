// The JSON dialect of the HCL reader: a JSON object read into the HCL
// syntax tree.
#include <fmt/core.h>

#include <charconv>
#include <cstdint>
#include <string>

#include "tavrik/base/ascii.h"
#include "tavrik/base/quote.h"
#include "tavrik/base/unicode.h"
#include "tavrik/formats/internal/hcl_lexer.h"
#include "tavrik/formats/internal/hcl_reader.h"

namespace tavrik::formats::hcl::internal {
namespace {

using convert::AnyValue;

// JSON text into the HCL tree: members as items with quoted keys, objects
// as blocks, null as the empty string.
class JsonReader {
 public:
  JsonReader(std::string_view text, JsonObjects objects)
      : s_(text), objects_(objects) {}

  // Reads one object at depth 0 and accepts only blank space around it, so `{} x` fails at the "x"
  // instead of losing it.
  Error Top(Node& root) {
    Space();
    if (Error err = Object(root, 0)) return err;
    Space();
    if (p_ < s_.size()) return Here("unexpected text after the JSON object");
    return {};
  }

 private:
  // Places the error at p_, so a caller that has already read past the fault moves p_ back first.
  Error Here(std::string reason) const {
    int line, column;
    LineColumn(s_, p_, line, column);
    return SyntaxError(line, column, std::move(reason));
  }
  // Past the end this gives '\0', which matches none of the characters tested for, so the callers
  // need no bounds check of their own.
  char At(std::size_t i) const { return i < s_.size() ? s_[i] : '\0'; }
  void Space() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' ||
                              s_[p_] == '\r' || s_[p_] == '\n'))
      ++p_;
  }
  // The end is told by p_, not by At, since '\0' could also be a byte of the text. Decoding a
  // whole rune shows a multi-byte character in full.
  Error Expected(std::string_view what) const {
    if (p_ >= s_.size())
      return Here(fmt::format("expected {}, found end of file", what));
    return Here(
        fmt::format("expected {}, found {}", what,
                    QuoteRune(unicode::DecodeRune(s_.substr(p_)).rune)));
  }

  // Recurses through Value, with depth counting the objects and lists around this one; the limit
  // bounds the stack that nested input can use. The opening brace is checked here because Top
  // calls without looking.
  Error Object(Node& node, int depth) {
    node.kind = Node::Kind::kObject;
    if (At(p_) != '{') return Expected("'{'");
    if (depth >= kMaxDepth)
      return Here(fmt::format("nesting exceeds {} levels", kMaxDepth));
    ++p_;
    Space();
    // Only an object empty from the start may close here. After a comma the loop insists on a key,
    // so {"a": 1,} is an error.
    if (At(p_) == '}') {
      ++p_;
      return {};
    }
    while (true) {
      Space();
      ObjectItem item;
      std::string key;
      if (At(p_) != '"') return Expected("a string key");
      if (Error err = String(key)) return err;
      Space();
      if (At(p_) != ':') return Expected("':'");
      ++p_;
      Space();
      if (Error err = Value(item.value, depth + 1)) return err;
      // The empty raw form makes the printer quote the key from its text. Duplicate keys are not
      // merged: each member becomes an item of its own, in text order.
      item.keys.push_back(ObjectKey{std::move(key), ""});
      item.assign = item.value.kind != Node::Kind::kObject;
      Add(node, std::move(item));
      Space();
      if (At(p_) == ',') {
        ++p_;
        continue;
      }
      if (At(p_) == '}') {
        ++p_;
        return {};
      }
      return Expected("',' or '}'");
    }
  }

  // Adds a member to `object`. As labels, a member whose value is a
  // non-empty object of objects gives way to those objects, its key put
  // before theirs; the members' own objects were read the same way, so
  // nesting of any depth ends as one block per innermost object.
  void Add(Node& object, ObjectItem&& item) {
    // For {"a": {"b": {"c": {}}}} the innermost member is added first: "c" stays a block, "b"
    // gives way to an item with keys b c, and "a" to one with keys a b c. With kAsBlocks the three
    // stay nested.
    if (objects_ == JsonObjects::kAsLabels && OfObjects(item.value)) {
      for (ObjectItem& inner : item.value.items) {
        inner.keys.insert(inner.keys.begin(), item.keys.front());
        object.items.push_back(std::move(inner));
      }
      return;
    }
    object.items.push_back(std::move(item));
  }

  // An empty object must not count: it has no inner items to take its place, so {"a": {}} would
  // lose "a" altogether. One member that is not an object also keeps the whole object as a single
  // block.
  static bool OfObjects(const Node& value) {
    if (value.kind != Node::Kind::kObject || value.items.empty()) return false;
    for (const ObjectItem& item : value.items) {
      if (item.value.kind != Node::Kind::kObject) return false;
    }
    return true;
  }

  Error Value(Node& node, int depth) {
    char c = At(p_);
    if (c == '{') return Object(node, depth);
    if (c == '[') return List(node, depth);
    // A new Node starts out as an object, so the kind has to be set for literals.
    node.kind = Node::Kind::kLiteral;
    Literal& lit = node.literal;
    if (c == '"') {
      std::string text;
      if (Error err = String(text)) return err;
      lit.type = Literal::Type::kString;
      lit.value = AnyValue::String(std::move(text));
      return {};
    }
    // Only the prefix is compared. In "truex" the word is taken and the caller then fails on the
    // "x", where it expects a comma or a closing bracket.
    for (std::string_view word : {"true", "false", "null"}) {
      if (s_.substr(p_, word.size()) == word) {
        p_ += word.size();
        // The literal's text stays empty for null, so the printer writes "" and the value reads
        // back as a string.
        if (word == "null") {
          lit.type = Literal::Type::kString;
          lit.value = AnyValue::String("");
        } else {
          lit.type = Literal::Type::kBool;
          lit.text = std::string(word);
          lit.value = AnyValue(word == "true");
        }
        return {};
      }
    }
    if (c == '-' || ascii::IsDigit(c)) return Number(lit);
    return Expected("a value");
  }

  // Value has already seen the '[', so it is skipped unchecked. As in objects, a comma must be
  // followed by another value.
  Error List(Node& node, int depth) {
    node.kind = Node::Kind::kList;
    if (depth >= kMaxDepth)
      return Here(fmt::format("nesting exceeds {} levels", kMaxDepth));
    ++p_;
    Space();
    if (At(p_) == ']') {
      ++p_;
      return {};
    }
    while (true) {
      Space();
      Node element;
      if (Error err = Value(element, depth + 1)) return err;
      node.list.push_back(std::move(element));
      Space();
      if (At(p_) == ',') {
        ++p_;
        continue;
      }
      if (At(p_) == ']') {
        ++p_;
        return {};
      }
      return Expected("',' or ']'");
    }
  }

  // Scans by the JSON grammar first, then converts exactly the scanned text. That text is kept in
  // the literal, so the printer writes 1e3 as 1e3.
  Error Number(Literal& lit) {
    std::size_t start = p_;
    if (At(p_) == '-') ++p_;
    // A leading zero ends the integer part: in 012 the number is 0 and the caller rejects the "1".
    // HCL text would read such a form as octal.
    if (At(p_) == '0') {
      ++p_;
    } else if (ascii::IsDigit(At(p_))) {
      while (ascii::IsDigit(At(p_))) ++p_;
    } else {
      return Expected("a digit");
    }
    bool is_float = false;
    if (At(p_) == '.') {
      ++p_;
      if (!ascii::IsDigit(At(p_))) return Expected("a digit");
      while (ascii::IsDigit(At(p_))) ++p_;
      is_float = true;
    }
    if (At(p_) == 'e' || At(p_) == 'E') {
      ++p_;
      if (At(p_) == '+' || At(p_) == '-') ++p_;
      if (!ascii::IsDigit(At(p_))) return Expected("a digit");
      while (ascii::IsDigit(At(p_))) ++p_;
      is_float = true;
    }
    lit.text = std::string(s_.substr(start, p_ - start));
    const char* first = lit.text.data();
    const char* last = first + lit.text.size();
    // A fraction or exponent alone makes a float, so 1.0 is a float and 1 an integer.
    if (is_float) {
      double v = 0;
      auto [end, ec] = std::from_chars(first, last, v);
      if (ec != std::errc() || end != last) {
        // Back to the first character, so that the error points at the number and not behind it.
        // 1e400 ends up here.
        p_ = start;
        return Here("float out of range: " + lit.text);
      }
      lit.type = Literal::Type::kFloat;
      lit.value = AnyValue::Float64(v);
      return {};
    }
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(first, last, v);
    // Integers must fit 64 signed bits: 9223372036854775807 passes, one more is an error and does
    // not turn into a float.
    if (ec != std::errc() || end != last) {
      p_ = start;
      return Here("integer out of range: " + lit.text);
    }
    lit.type = Literal::Type::kNumber;
    lit.value = AnyValue::Int(v);
    return {};
  }

  // Expects p_ on the opening quote, which both callers have checked, and appends the unescaped
  // text to `out`. Bytes from 0x80 up are copied without checking their encoding.
  Error String(std::string& out) {
    ++p_;
    while (true) {
      if (p_ >= s_.size()) return Here("string not terminated");
      unsigned char c = static_cast<unsigned char>(s_[p_]);
      if (c == '"') {
        ++p_;
        return {};
      }
      if (c < 0x20) return Here("control character in a string");
      if (c != '\\') {
        out += static_cast<char>(c);
        ++p_;
        continue;
      }
      char e = At(p_ + 1);
      // Errors are reported at the backslash, and p_ must return there anyway: for a backslash at
      // the very end, p_ + 2 lies beyond the text.
      std::size_t esc = p_;
      p_ += 2;
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::uint32_t code = 0;
          if (!Hex4(code)) {
            p_ = esc;
            return Here("invalid \\u escape");
          }
          if (code >= 0xD800 && code <= 0xDBFF && At(p_) == '\\' &&
              At(p_ + 1) == 'u') {
            std::size_t save = p_;
            p_ += 2;
            std::uint32_t low = 0;
            if (Hex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
              code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else {
              p_ = save;
            }
          }
          // A surrogate left without its partner has no UTF-8 form, so U+FFFD takes its place.
          if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
          unicode::AppendRune(out, static_cast<char32_t>(code));
          break;
        }
        default:
          p_ = esc;
          return Here("invalid escape sequence");
      }
    }
  }

  // Adds four digits to `code`, which must start at 0. On failure p_ is left at the bad character,
  // and both callers reset it.
  bool Hex4(std::uint32_t& code) {
    for (int i = 0; i < 4; ++i, ++p_) {
      if (!ascii::IsHexDigit(At(p_))) return false;
      code = code * 16 + static_cast<std::uint32_t>(ascii::HexValue(s_[p_]));
    }
    return true;
  }

  std::string_view s_;
  std::size_t p_ = 0;
  JsonObjects objects_;
};

}  // namespace

// Items are appended to whatever `root` holds, so it should come in empty. After an error it may
// hold the members read so far; Parse returns a fresh File in that case.
Error ReadJson(std::string_view text, JsonObjects objects, Node& root) {
  root.kind = Node::Kind::kObject;
  return JsonReader(text, objects).Top(root);
}

}  // namespace tavrik::formats::hcl::internal
