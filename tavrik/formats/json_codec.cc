/*
 * Reads JSON text into dynamic values and writes them back as indented or compact JSON. Decoding
 * tries the fast reader first; a text it refuses goes through ExplainRefusal to ParseJsonDetailed,
 * where nlohmann's SAX parser drives Builder to obtain a message with line and column. Builder
 * keeps a stack of open containers and adds each finished value to the one on top. Encoding is one
 * recursive walk by Writer, which collects the output in a single string and carries a dotted path
 * for errors.
 */
#include "tavrik/formats/json_codec.h"

#include <fmt/core.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tavrik/base/unicode.h"
#include "tavrik/formats/internal/containers.h"
#include "tavrik/formats/internal/json_reader.h"
#include "tavrik/formats/internal/text_forms.h"

namespace tavrik::formats {
namespace {

using convert::AnyValue;
using convert::Kind;
using convert::StringMap;
using convert::ValueList;

// Shared by Builder, which counts open containers, and Writer, which counts its recursion; both
// messages spell the number out.
constexpr int kMaxDepth = 1000;

// Line and column (1-based) of the byte at `offset`.
void LineColumn(std::string_view text, std::size_t offset, int& line,
                int& column) {
  line = 1;
  column = 1;
  if (offset > text.size()) offset = text.size();
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

// Builds AnyValues straight from the parser's events, with no intermediate
// document.
class Builder {
 public:
  using number_integer_t = nlohmann::json::number_integer_t;
  using number_unsigned_t = nlohmann::json::number_unsigned_t;
  using number_float_t = nlohmann::json::number_float_t;
  using string_t = nlohmann::json::string_t;
  using binary_t = nlohmann::json::binary_t;

  explicit Builder(std::string_view text) : text_(text) {}

  bool null() { return Add(AnyValue()); }
  bool boolean(bool v) { return Add(AnyValue(v)); }
  // Every number becomes a double, so 1 and 1.0 give the same value, and integers beyond 2^53 may
  // be rounded: 9007199254740993 turns into 9007199254740992.
  bool number_integer(number_integer_t v) {
    return Add(AnyValue::Float64(static_cast<double>(v)));
  }
  bool number_unsigned(number_unsigned_t v) {
    return Add(AnyValue::Float64(static_cast<double>(v)));
  }
  bool number_float(number_float_t v, const string_t&) {
    return Add(AnyValue::Float64(v));
  }
  bool string(string_t& v) { return Add(AnyValue::String(std::move(v))); }
  bool binary(binary_t&) { return Add(AnyValue()); }
  bool start_object(std::size_t) {
    if (!Enter()) return false;
    frames_.push_back(Frame{AnyValue(StringMap()), {}, true});
    return true;
  }
  // The key waits in its own frame until the value is complete, so objects nested in that value
  // cannot overwrite it.
  bool key(string_t& k) {
    frames_.back().key = std::move(k);
    return true;
  }
  bool end_object() { return Leave(); }
  bool start_array(std::size_t) {
    if (!Enter()) return false;
    frames_.push_back(Frame{AnyValue(ValueList()), {}, false});
    return true;
  }
  bool end_array() { return Leave(); }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& ex) {
    // The library's text: "[json.exception.parse_error.101] parse error at
    // line 1, column 5: syntax error while parsing ..."; keep the reason.
    std::string what = ex.what();
    // Cuts after the first ": ", which in the library's text ends the position; a text without one
    // is kept whole.
    std::size_t colon = what.find(": ");
    std::string reason =
        colon == std::string::npos ? what : what.substr(colon + 2);
    int line, column;
    // The parser's position counts the bytes read, including the offending one, so the offset is
    // one less: position 5 on a single line gives column 5.
    LineColumn(text_, position == 0 ? 0 : position - 1, line, column);
    error_ = ParseError("json", line, column, std::move(reason));
    return false;
  }

  Error error() const { return error_; }
  AnyValue& result() { return result_; }

 private:
  // An object (a StringMap) or an array (a ValueList) being read.
  struct Frame {
    AnyValue container;
    std::string key;
    bool is_object;
  };

  bool Enter() {
    if (static_cast<int>(frames_.size()) >= kMaxDepth) {
      // Returning false stops sax_parse without a call to parse_error, so the error has to be
      // recorded here.
      error_ = ParseError("json", 0, 0, "nesting exceeds 1000 levels");
      return false;
    }
    return true;
  }

  // The frame must be off the stack before Add, which then reaches the parent, or sets result_
  // when the outermost container closes.
  bool Leave() {
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    return Add(std::move(frame.container));
  }

  bool Add(AnyValue value) {
    if (frames_.empty()) {
      result_ = std::move(value);
    } else if (Frame& top = frames_.back(); top.is_object) {
      // A repeated key keeps its last value.
      top.container.as_string_map().storage().insert_or_assign(
          std::move(top.key), std::move(value));
    } else {
      top.container.as_list().storage().push_back(std::move(value));
    }
    return true;
  }

  std::string_view text_;
  std::vector<Frame> frames_;
  AnyValue result_;
  Error error_;
};

// Writer state: output, indentation and the dotted path for error messages.
class Writer {
 public:
  Writer(std::string_view prefix, std::string_view indent, bool pretty)
      : prefix_(prefix), indent_(indent), pretty_(pretty) {}

  // Appends the value to out_ and returns at the first error, leaving a partial output that
  // callers must not use. depth is 0 at the root and grows by one per container.
  Error Write(const AnyValue& in, int depth, const std::string& path) {
    const AnyValue& v = internal::Deref(in);
    if (depth > kMaxDepth) return Fail(path, "nesting exceeds 1000 levels");
    switch (v.kind()) {
      case Kind::kNothing:
        out_ += "null";
        return {};
      case Kind::kBool:
        out_ += v.as_bool() ? "true" : "false";
        return {};
      case Kind::kDuration:
        // A duration is written as its whole count of nanoseconds, 1.5 s as 1500000000.
        out_ += std::to_string(v.as_duration().nanos);
        return {};
      case Kind::kTime:
        AppendString(internal::FormatRfc3339(v.as_time()));
        return {};
      case Kind::kObject: {
        // An object can be written only through its own text form; a null pointer becomes null.
        if (v.as_object() != nullptr) {
          if (auto text = v.as_object()->Text()) {
            AppendString(*text);
            return {};
          }
          return Fail(path, "unsupported type: " + v.as_object()->TypeName());
        }
        out_ += "null";
        return {};
      }
      default:
        break;
    }
    if (v.is_signed()) {
      out_ += std::to_string(v.as_int());
      return {};
    }
    if (v.is_unsigned()) {
      out_ += std::to_string(v.as_uint());
      return {};
    }
    if (v.is_float()) {
      double f = v.as_float();
      // JSON has no spelling for NaN or the infinities, and FormatFloatShortest is not meant for
      // them.
      if (std::isnan(f)) return Fail(path, "unsupported value: NaN");
      if (std::isinf(f))
        return Fail(path, f > 0 ? "unsupported value: +Inf"
                                : "unsupported value: -Inf");
      out_ += internal::FormatFloatShortest(f);
      return {};
    }
    if (v.is_text()) {
      AppendString(v.as_text());
      return {};
    }
    if (internal::IsList(v)) {
      std::vector<AnyValue> items = internal::ListItems(v);
      if (items.empty()) {
        out_ += "[]";
        return {};
      }
      out_ += '[';
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out_ += ',';
        NewLine(depth + 1);
        // List items keep the list's path without an index: a NaN inside the list at db.ports is
        // reported as db.ports.
        if (Error err = Write(items[i], depth + 1, path)) return err;
      }
      NewLine(depth);
      out_ += ']';
      return {};
    }
    if (internal::IsMap(v)) {
      internal::Entries entries;
      std::string bad;
      // JSON keys are strings; when a key has no such form the whole map is refused, and bad
      // describes the key for the message.
      if (!internal::StringKeyedEntries(v, true, entries, bad)) {
        return Fail(path, "unsupported map key: " + bad);
      }
      if (entries.empty()) {
        out_ += "{}";
        return {};
      }
      out_ += '{';
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out_ += ',';
        NewLine(depth + 1);
        AppendString(entries[i].first);
        out_ += pretty_ ? ": " : ":";
        // The root's keys get no leading dot: db at the root, then db.port inside it.
        std::string sub =
            path.empty() ? entries[i].first : path + "." + entries[i].first;
        if (Error err = Write(entries[i].second, depth + 1, sub)) return err;
      }
      NewLine(depth);
      out_ += '}';
      return {};
    }
    return Fail(path, "unsupported value");
  }

  std::string& out() { return out_; }

 private:
  static Error Fail(const std::string& path, std::string reason) {
    return EncodeError("json", path, std::move(reason));
  }

  // Every line but the first begins with the prefix; with an indent of two spaces, depth 2 adds
  // four. Does nothing in compact form.
  void NewLine(int depth) {
    if (!pretty_) return;
    out_ += '\n';
    out_ += prefix_;
    for (int i = 0; i < depth; ++i) out_ += indent_;
  }

  // A JSON string; invalid UTF-8 bytes become U+FFFD so the output is valid.
  void AppendString(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    std::size_t i = 0;
    while (i < s.size()) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      if (c >= 0x80) {
        // The loop advances by the decoded width, so that must be at least 1 even for an invalid
        // sequence or the loop would not end.
        unicode::DecodedRune r = unicode::DecodeRune(s.substr(i));
        if (!r.valid) {
          out_ += "\\ufffd";
        } else if (r.rune == 0x2028 || r.rune == 0x2029) {
          // Both are legal in JSON strings, but older JavaScript treats them as line terminators
          // and rejects them raw in a string literal.
          out_ += r.rune == 0x2028 ? "\\u2028" : "\\u2029";
        } else {
          out_.append(s.substr(i, r.width));
        }
        i += r.width;
        continue;
      }
      switch (c) {
        case '"':
          out_ += "\\\"";
          break;
        case '\\':
          out_ += "\\\\";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\r':
          out_ += "\\r";
          break;
        case '\t':
          out_ += "\\t";
          break;
        default:
          if (c < 0x20) {
            out_ += "\\u00";
            out_ += kHex[c >> 4];
            out_ += kHex[c & 15];
          } else {
            out_ += static_cast<char>(c);
          }
      }
      ++i;
    }
    out_ += '"';
  }

  std::string_view prefix_;
  std::string_view indent_;
  bool pretty_;
  std::string out_;
};

// The error for a text that the fast reader refused at offset `stop`, from
// the detailed reader. The detailed reader takes a NUL byte for the end of
// the text; what it accepts is refused at the byte where the fast reader
// stopped.
Result<AnyValue> ExplainRefusal(std::string_view text, std::size_t stop) {
  auto [value, err] = internal::ParseJsonDetailed(text);
  if (err) return err;
  int line, column;
  LineColumn(text, stop, line, column);
  unsigned char c =
      stop < text.size() ? static_cast<unsigned char>(text[stop]) : 0;
  std::string reason =
      c == 0 ? std::string("syntax error: unexpected NUL byte")
             : fmt::format("syntax error: unexpected byte 0x{:02x}", c);
  return Error(ParseError("json", line, column, std::move(reason)));
}

class JsonCodecImpl final : public Codec {
 public:
  std::string_view Name() const override { return "json"; }
  Error Decode(std::string_view bytes, StringMap& into) const override {
    return DecodeJson(bytes, into);
  }
  // Folding happens only on the fast path into an empty map. folded stays false on every other
  // path, where the caller still has to fold the keys.
  Error DecodeFoldingKeys(std::string_view bytes, StringMap& into,
                          bool& folded) const override {
    folded = false;
    if (into.empty()) {
      bool collided = false;
      if (internal::ReadJsonObjectFoldingKeys(bytes, into, collided)) {
        folded = true;
        return {};
      }
      into.Clear();
    }
    return DecodeJson(bytes, into);
  }
  Result<std::string> Encode(const StringMap& settings) const override {
    return EncodeJsonIndent(AnyValue(settings), "", "  ");
  }
};

}  // namespace

Result<AnyValue> ParseJson(std::string_view text) {
  AnyValue value;
  std::size_t stop = 0;
  if (internal::ReadJsonValue(text, value, &stop)) return value;
  return ExplainRefusal(text, stop);
}

Error DecodeJson(std::string_view text, StringMap& into) {
  // The fast reader fills an empty map in place; a refused text is read
  // again by the detailed reader, which finds and explains the error (and
  // leaves `into` as it found it).
  if (into.empty()) {
    if (internal::ReadJsonObject(text, into)) return {};
    into.Clear();
  }
  AnyValue value;
  std::size_t stop = 0;
  if (!internal::ReadJsonValue(text, value, &stop)) {
    auto [detailed, err] = ExplainRefusal(text, stop);
    if (err) return err;
    value = std::move(detailed);
  }
  if (value.kind() != Kind::kStringMap) {
    return ParseError("json", 1, 1, "the top-level value is not an object");
  }
  // Merges at the top level only: a nested object replaces the existing value whole, and keys not
  // in the text stay.
  for (const auto& [k, v] : value.as_string_map()) into.Set(k, v);
  return {};
}

Result<std::string> EncodeJsonIndent(const AnyValue& value,
                                     std::string_view prefix,
                                     std::string_view indent) {
  Writer writer(prefix, indent, true);
  if (Error err = writer.Write(value, 0, "")) return err;
  // out() returns a reference, so the move is what saves copying the text; the writer is not used
  // again.
  return std::move(writer.out());
}

Result<std::string> EncodeJsonCompact(const AnyValue& value) {
  Writer writer("", "", false);
  if (Error err = writer.Write(value, 0, "")) return err;
  return std::move(writer.out());
}

const Codec& JsonCodec() {
  // Built once, on the first call, even with concurrent callers; every call returns the same
  // codec.
  static const JsonCodecImpl codec;
  return codec;
}

namespace internal {

Result<AnyValue> ParseJsonDetailed(std::string_view text) {
  Builder builder(text);
  // The last argument makes the parser strict, so text after the value is an error.
  bool ok =
      nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                nlohmann::json::input_format_t::json, true);
  if (!ok || builder.error()) {
    Error err = builder.error();
    // Covers a refusal that recorded no error, so that a failure is not returned as an empty
    // Error.
    if (!err) err = ParseError("json", 0, 0, "malformed input");
    return err;
  }
  return std::move(builder.result());
}

}  // namespace internal
}  // namespace tavrik::formats
