#include "tavrik/formats/yaml_codec.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/parser.h>

#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <streambuf>
#include <string>
#include <vector>

#include "tavrik/base/unicode.h"
#include "tavrik/formats/internal/containers.h"
#include "tavrik/formats/internal/text_forms.h"

namespace tavrik::formats {
namespace {

using convert::AnyMap;
using convert::AnyValue;
using convert::Kind;
using convert::StringMap;
using convert::ValueList;

constexpr int kMaxDepth = 1000;

// An input stream over bytes that it does not own.
class ViewBuf : public std::streambuf {
 public:
  explicit ViewBuf(std::string_view text) {
    char* p = const_cast<char*>(text.data());
    setg(p, p, p + text.size());
  }
};

bool IsOneOf(std::string_view s,
             std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (s == w) return true;
  }
  return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?
bool LooksLikeFloat(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++int_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++frac_digits;
    if (int_digits == 0 && frac_digits == 0) return false;
  } else if (int_digits == 0) {
    return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}

// An integer with an optional sign and base prefix; false when `s` is not one.
bool ParseInteger(std::string_view s, AnyValue& out) {
  bool negative = false;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string_view body = s.substr(i);
  int base = 10;
  if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
    base = 16, body.remove_prefix(2);
  } else if (body.size() > 2 && body[0] == '0' &&
             (body[1] == 'o' || body[1] == 'O')) {
    base = 8, body.remove_prefix(2);
  } else if (body.size() > 2 && body[0] == '0' &&
             (body[1] == 'b' || body[1] == 'B')) {
    base = 2, body.remove_prefix(2);
  } else if (body.size() > 1 && body[0] == '0') {
    base = 8, body.remove_prefix(1);
  }
  if (body.empty()) return false;
  std::uint64_t magnitude = 0;
  auto [end, ec] =
      std::from_chars(body.data(), body.data() + body.size(), magnitude, base);
  if (end != body.data() + body.size()) return false;
  if (ec == std::errc::result_out_of_range) return false;
  constexpr std::uint64_t kMaxPositive =
      std::numeric_limits<std::int64_t>::max();
  if (!negative) {
    out = magnitude <= kMaxPositive
              ? AnyValue::Int(static_cast<std::int64_t>(magnitude))
              : AnyValue::Uint64(magnitude);
    return true;
  }
  if (magnitude > kMaxPositive + 1) return false;
  out = AnyValue::Int(magnitude == kMaxPositive + 1
                          ? std::numeric_limits<std::int64_t>::min()
                          : -static_cast<std::int64_t>(magnitude));
  return true;
}

std::string ScalarKeyText(const AnyValue& key) {
  if (key.is_text()) return key.as_text();
  if (key.kind() == Kind::kBool) return key.as_bool() ? "true" : "false";
  if (key.is_signed()) return std::to_string(key.as_int());
  if (key.is_unsigned()) return std::to_string(key.as_uint());
  if (key.is_float()) return internal::FormatFloatShortest(key.as_float());
  return "";
}

[[noreturn]] void Fail(const YAML::Mark& mark, const std::string& reason) {
  throw YAML::ParserException(mark, reason);
}

// Builds the settings straight from the parser's events.
class Builder final : public YAML::EventHandler {
 public:
  Builder(StringMap& into, std::size_t budget) : into_(into), budget_(budget) {}

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}

  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    raw_ = "";
    Add(mark, AnyValue(), anchor, true);
  }

  void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    if (anchor == 0 || anchor > anchors_.size() ||
        !anchors_[anchor - 1].complete) {
      Fail(mark, "recursive or unknown alias");
    }
    const Anchor& a = anchors_[anchor - 1];
    raw_ = a.raw;
    Count(mark, a.nodes);
    Add(mark, Copy(a.value, 0), 0, a.is_scalar);
  }

  void OnScalar(const YAML::Mark& mark, const std::string& tag,
                YAML::anchor_t anchor, const std::string& value) override {
    raw_ = value;
    Add(mark, Typed(mark, tag, value), anchor, true);
  }

  void OnSequenceStart(const YAML::Mark& mark, const std::string&,
                       YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    Open(mark, Frame::kSeq, anchor);
  }
  void OnSequenceEnd() override { Close(); }

  void OnMapStart(const YAML::Mark& mark, const std::string&,
                  YAML::anchor_t anchor, YAML::EmitterStyle::value) override {
    Open(mark, frames_.empty() && !done_ ? Frame::kTop : Frame::kMap, anchor);
  }
  void OnMapEnd() override { Close(); }

  bool done() const { return done_; }

 private:
  struct Frame {
    enum Type { kTop, kMap, kSeq } type;
    AnyMap map;
    ValueList list;
    YAML::Mark mark;
    YAML::anchor_t anchor = 0;
    std::size_t nodes_at_start = 0;
    bool has_key = false;
    bool key_is_merge = false;
    AnyValue key;
    std::string key_text;
    std::vector<AnyValue> merges;
  };
  struct Anchor {
    AnyValue value;
    std::string raw;
    std::size_t nodes = 0;
    bool is_scalar = false;
    bool complete = false;
  };

  void Count(const YAML::Mark& mark, std::size_t n) {
    nodes_ += n;
    if (nodes_ > budget_) {
      Fail(mark,
           "the document expands to too many values (aliases nested too "
           "deeply?)");
    }
  }

  AnyValue Typed(const YAML::Mark& mark, const std::string& tag,
                 const std::string& value) {
    if (tag == "!" || tag == "tag:yaml.org,2002:str" ||
        tag == "tag:yaml.org,2002:binary" ||
        tag == "tag:yaml.org,2002:timestamp") {
      return AnyValue::String(value);
    }
    if (tag == "tag:yaml.org,2002:null") return AnyValue();
    AnyValue v = ResolveYamlScalar(value);
    auto expect = [&](bool ok, const char* name) {
      if (!ok)
        Fail(mark, "cannot decode !!" + std::string(name) + " `" + value + "`");
    };
    if (tag == "tag:yaml.org,2002:int")
      expect(v.is_signed() || v.is_unsigned(), "int");
    if (tag == "tag:yaml.org,2002:bool")
      expect(v.kind() == Kind::kBool, "bool");
    if (tag == "tag:yaml.org,2002:float") {
      if (v.is_signed()) v = AnyValue::Float64(static_cast<double>(v.as_int()));
      if (v.is_unsigned())
        v = AnyValue::Float64(static_cast<double>(v.as_uint()));
      expect(v.is_float(), "float");
    }
    return v;
  }

  AnyValue Copy(const AnyValue& v, int depth) {
    if (depth > kMaxDepth) Fail(YAML::Mark(), "nesting exceeds 1000 levels");
    if (v.kind() == Kind::kAnyMap) {
      AnyMap copy;
      for (const auto& [k, e] : v.as_any_map()) copy.Set(k, Copy(e, depth + 1));
      return copy;
    }
    if (v.kind() == Kind::kList) {
      ValueList copy;
      copy.storage().reserve(v.as_list().size());
      for (const AnyValue& e : v.as_list()) copy.PushBack(Copy(e, depth + 1));
      return copy;
    }
    return v;
  }

  void Open(const YAML::Mark& mark, Frame::Type type, YAML::anchor_t anchor) {
    if (done_) return;
    if (frames_.empty() && type != Frame::kTop) {
      Fail(mark, "the top-level value is a sequence, not a mapping");
    }
    if (static_cast<int>(frames_.size()) >= kMaxDepth) {
      Fail(mark, "nesting exceeds 1000 levels");
    }
    Count(mark, 1);
    Frame f;
    f.type = type;
    f.mark = mark;
    f.anchor = anchor;
    f.nodes_at_start = nodes_;
    if (anchor != 0) Reserve(anchor);
    frames_.push_back(std::move(f));
  }

  void Close() {
    if (frames_.empty()) return;
    Frame f = std::move(frames_.back());
    frames_.pop_back();
    if (f.type == Frame::kSeq) {
      Finish(f, AnyValue(f.list));
      return;
    }
    // Merged mappings fill in the keys the mapping does not set itself.
    for (const AnyValue& source : f.merges) {
      for (const auto& [k, v] : source.as_any_map()) {
        if (f.type == Frame::kTop) {
          std::string text = ScalarKeyText(k);
          if (!into_.Contains(text)) into_.Set(std::move(text), v);
        } else if (!f.map.Contains(k)) {
          f.map.Set(k, v);
        }
      }
    }
    if (f.type == Frame::kTop) {
      done_ = true;
      return;
    }
    Finish(f, AnyValue(f.map));
  }

  void Finish(const Frame& f, AnyValue value) {
    if (f.anchor != 0) {
      Anchor& a = anchors_[f.anchor - 1];
      a.value = value;
      a.nodes = nodes_ - f.nodes_at_start + 1;
      a.complete = true;
    }
    Add(f.mark, std::move(value), 0, false, /*counted=*/true);
  }

  void Reserve(YAML::anchor_t anchor) {
    if (anchors_.size() < anchor) anchors_.resize(anchor);
    anchors_[anchor - 1] = Anchor{};
  }

  void Add(const YAML::Mark& mark, AnyValue value, YAML::anchor_t anchor,
           bool is_scalar, bool counted = false) {
    if (done_) return;
    if (!counted) Count(mark, 1);
    if (anchor != 0) {
      Reserve(anchor);
      anchors_[anchor - 1] = Anchor{value, raw_, 1, is_scalar, true};
    }
    if (frames_.empty()) {
      // A document that is a single scalar: only nothing is accepted.
      if (!value.is_nothing())
        Fail(mark, "the top-level value is not a mapping");
      done_ = true;
      return;
    }
    Frame& top = frames_.back();
    if (top.type == Frame::kSeq) {
      top.list.PushBack(std::move(value));
      return;
    }
    if (!top.has_key) {
      if (!is_scalar) Fail(mark, "a mapping key must be a scalar");
      top.has_key = true;
      top.key_is_merge =
          value.is_text() && raw_ == "<<" && value.as_text() == "<<";
      top.key_text = value.is_nothing() ? std::string() : raw_;
      top.key = std::move(value);
      return;
    }
    top.has_key = false;
    if (top.key_is_merge) {
      AddMerge(mark, top, value);
      return;
    }
    if (top.type == Frame::kTop) {
      into_.Set(std::move(top.key_text), std::move(value));
    } else {
      top.map.Set(std::move(top.key), std::move(value));
    }
  }

  void AddMerge(const YAML::Mark& mark, Frame& frame, const AnyValue& value) {
    if (value.kind() == Kind::kAnyMap) {
      frame.merges.push_back(value);
      return;
    }
    if (value.kind() == Kind::kList) {
      for (const AnyValue& e : value.as_list()) {
        if (e.kind() != Kind::kAnyMap)
          Fail(mark, "a merge key needs a mapping or a list of mappings");
        frame.merges.push_back(e);
      }
      return;
    }
    Fail(mark, "a merge key needs a mapping or a list of mappings");
  }

  StringMap& into_;
  std::size_t budget_;
  std::size_t nodes_ = 0;
  std::vector<Frame> frames_;
  std::vector<Anchor> anchors_;
  std::string raw_;
  bool done_ = false;
};

// ---- Writer ----

bool NeedsQuotes(std::string_view s) {
  if (s.empty()) return true;
  if (!ResolveYamlScalar(s).is_text()) return true;
  constexpr std::string_view kIndicators = "-?:,[]{}#&*!|>'\"%@`";
  if (kIndicators.find(s.front()) != std::string_view::npos) return true;
  if (s.front() == ' ' || s.back() == ' ' || s.back() == ':') return true;
  if (s.find(": ") != std::string_view::npos ||
      s.find(" #") != std::string_view::npos) {
    return true;
  }
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return !unicode::ValidUtf8(s);
}

void AppendQuoted(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '"';
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      unicode::DecodedRune r = unicode::DecodeRune(s.substr(i));
      if (r.valid) {
        out.append(s.substr(i, r.width));
      } else {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
      i += r.width;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

class Writer {
 public:
  Error Top(const StringMap& settings) {
    if (settings.empty()) {
      out_ = "{}\n";
      return {};
    }
    internal::Entries entries;
    std::string bad;
    (void)internal::StringKeyedEntries(AnyValue(settings), false, entries, bad);
    return MapEntries(entries, 0, false, "", 0);
  }
  std::string& out() { return out_; }

 private:
  static Error Fail(const std::string& path, std::string reason) {
    return EncodeError("yaml", path, std::move(reason));
  }

  static std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
  }

  // The scalar text of `v`; false when `v` is a container.
  bool Scalar(const AnyValue& v, std::string& text, std::string& reason) {
    text.clear();
    switch (v.kind()) {
      case Kind::kNothing:
        text = "null";
        return true;
      case Kind::kBool:
        text = v.as_bool() ? "true" : "false";
        return true;
      case Kind::kDuration:
        text = std::to_string(v.as_duration().nanos);
        return true;
      case Kind::kTime:
        text = internal::FormatRfc3339(v.as_time());
        return true;
      case Kind::kObject:
        if (v.as_object() == nullptr) {
          text = "null";
          return true;
        }
        if (auto t = v.as_object()->Text()) {
          AppendString(text, *t);
          return true;
        }
        reason = "unsupported type: " + v.as_object()->TypeName();
        return true;
      default:
        break;
    }
    if (v.is_signed()) {
      text = std::to_string(v.as_int());
    } else if (v.is_unsigned()) {
      text = std::to_string(v.as_uint());
    } else if (v.is_float()) {
      double f = v.as_float();
      if (std::isnan(f)) {
        text = ".nan";
      } else if (std::isinf(f)) {
        text = f > 0 ? ".inf" : "-.inf";
      } else {
        text = internal::FormatFloatMarked(f);
      }
    } else if (v.is_text()) {
      AppendString(text, v.as_text());
    } else {
      return false;
    }
    return true;
  }

  static void AppendString(std::string& out, std::string_view s) {
    if (NeedsQuotes(s)) {
      AppendQuoted(out, s);
    } else {
      out.append(s);
    }
  }

  void Indent(int n) { out_.append(static_cast<std::size_t>(n), ' '); }

  Error MapEntries(const internal::Entries& entries, int indent,
                   bool inline_first, const std::string& path, int depth) {
    bool first = true;
    for (const auto& [key, value] : entries) {
      if (!(first && inline_first)) Indent(indent);
      first = false;
      std::string text;
      AppendString(text, key);
      Key(text, indent);
      if (Error err = AfterKey(value, indent, Join(path, key), depth + 1))
        return err;
    }
    return {};
  }

  Error AnyMapEntries(const AnyMap& map, int indent, bool inline_first,
                      const std::string& path, int depth) {
    bool first = true;
    for (const auto& [key, value] : map) {
      std::string text, reason;
      if (!Scalar(internal::Deref(key), text, reason) || !reason.empty()) {
        return Fail(path, "a map key must be a scalar");
      }
      if (!(first && inline_first)) Indent(indent);
      first = false;
      Key(text, indent);
      if (Error err = AfterKey(value, indent, Join(path, ScalarKeyText(key)),
                               depth + 1)) {
        return err;
      }
    }
    return {};
  }

  Error ListItems(const std::vector<AnyValue>& items, int indent,
                  bool inline_first, const std::string& path, int depth) {
    bool first = true;
    for (const AnyValue& item : items) {
      if (!(first && inline_first)) Indent(indent);
      first = false;
      out_ += '-';
      if (Error err = Nested(item, indent + 2, path, depth + 1, true))
        return err;
    }
    return {};
  }

  // "key:", or for keys longer than an implicit key may be, "? key" and
  // ":" on the next line at the same column.
  void Key(const std::string& text, int indent) {
    constexpr std::size_t kMaxImplicitKey = 1000;
    if (text.size() > kMaxImplicitKey) {
      out_ += "? ";
      out_ += text;
      out_ += '\n';
      Indent(indent);
    } else {
      out_ += text;
    }
    out_ += ':';
  }

  Error AfterKey(const AnyValue& value, int indent, const std::string& path,
                 int depth) {
    return Nested(value, indent, path, depth, false);
  }

  // Writes `in` after "key:" (`after_dash` false; nested maps go two spaces
  // deeper and lists stay at the key's column) or after "-" (`indent` is
  // the column of the item's content).
  Error Nested(const AnyValue& in, int indent, const std::string& path,
               int depth, bool after_dash) {
    const AnyValue& v = internal::Deref(in);
    if (depth > kMaxDepth) return Fail(path, "nesting exceeds 1000 levels");
    std::string text, reason;
    if (Scalar(v, text, reason)) {
      if (!reason.empty()) return Fail(path, reason);
      out_ += ' ';
      out_ += text;
      out_ += '\n';
      return {};
    }
    if (v.ContainerSize() == 0) {
      out_ += internal::IsList(v) ? " []\n" : " {}\n";
      return {};
    }
    if (internal::IsList(v)) {
      if (after_dash) {
        out_ += ' ';
        return ListItems(internal::ListItems(v), indent, true, path, depth);
      }
      out_ += '\n';
      return ListItems(internal::ListItems(v), indent, false, path, depth);
    }
    int inner = after_dash ? indent : indent + 2;
    if (after_dash) {
      out_ += ' ';
    } else {
      out_ += '\n';
    }
    if (v.kind() == Kind::kAnyMap) {
      return AnyMapEntries(v.as_any_map(), inner, after_dash, path, depth);
    }
    internal::Entries entries;
    std::string bad;
    if (!internal::StringKeyedEntries(v, false, entries, bad)) {
      return Fail(path, "unsupported map key: " + bad);
    }
    return MapEntries(entries, inner, after_dash, path, depth);
  }

  std::string out_;
};

class YamlCodecImpl final : public Codec {
 public:
  std::string_view Name() const override { return "yaml"; }
  Error Decode(std::string_view bytes, StringMap& into) const override {
    return DecodeYaml(bytes, into);
  }
  Result<std::string> Encode(const StringMap& settings) const override {
    return EncodeYaml(settings);
  }
};

}  // namespace

AnyValue ResolveYamlScalar(std::string_view s) {
  if (s.empty() || IsOneOf(s, {"~", "null", "Null", "NULL"})) return AnyValue();
  if (IsOneOf(
          s, {"true", "True", "TRUE", "yes", "Yes", "YES", "on", "On", "ON"})) {
    return AnyValue(true);
  }
  if (IsOneOf(s, {"false", "False", "FALSE", "no", "No", "NO", "off", "Off",
                  "OFF"})) {
    return AnyValue(false);
  }
  if (IsOneOf(s, {".inf", ".Inf", ".INF", "+.inf", "+.Inf", "+.INF"})) {
    return AnyValue::Float64(std::numeric_limits<double>::infinity());
  }
  if (IsOneOf(s, {"-.inf", "-.Inf", "-.INF"})) {
    return AnyValue::Float64(-std::numeric_limits<double>::infinity());
  }
  if (IsOneOf(s, {".nan", ".NaN", ".NAN"})) {
    return AnyValue::Float64(std::numeric_limits<double>::quiet_NaN());
  }
  char c = s.front();
  if (!(IsDigit(c) || c == '+' || c == '-' || c == '.'))
    return AnyValue::String(std::string(s));
  std::string plain;
  plain.reserve(s.size());
  bool digit = false;
  for (char ch : s) {
    if (ch != '_') plain += ch;
    digit = digit || IsDigit(ch);
  }
  if (!digit) return AnyValue::String(std::string(s));
  AnyValue number;
  if (ParseInteger(plain, number)) return number;
  if (LooksLikeFloat(plain)) {
    double f = 0;
    const char* begin = plain.data();
    if (*begin == '+') ++begin;
    auto [end, ec] = std::from_chars(begin, plain.data() + plain.size(), f);
    if (end == plain.data() + plain.size() &&
        (ec == std::errc() || ec == std::errc::result_out_of_range)) {
      if (ec == std::errc::result_out_of_range) {
        f = std::strtod(plain.c_str(), nullptr);
      }
      return AnyValue::Float64(f);
    }
  }
  return AnyValue::String(std::string(s));
}

Error DecodeYaml(std::string_view text, StringMap& into) {
  ViewBuf buf(text);
  std::istream stream(&buf);
  Builder builder(into,
                  std::max<std::size_t>(std::size_t{1} << 16, 8 * text.size()));
  try {
    YAML::Parser parser(stream);
    parser.HandleNextDocument(builder);
  } catch (const YAML::Exception& e) {
    return ParseError("yaml", e.mark.line < 0 ? 0 : e.mark.line + 1,
                      e.mark.column < 0 ? 0 : e.mark.column + 1, e.msg);
  } catch (const std::exception& e) {
    return ParseError("yaml", 0, 0, e.what());
  }
  return {};
}

Result<std::string> EncodeYaml(const StringMap& settings) {
  Writer writer;
  if (Error err = writer.Top(settings)) return err;
  return std::move(writer.out());
}

const Codec& YamlCodec() {
  static const YamlCodecImpl codec;
  return codec;
}

}  // namespace tavrik::formats
