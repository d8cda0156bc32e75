#include "tavrik/formats/toml_codec.h"

#include <fmt/core.h>
#include <toml++/toml.h>

#include <limits>
#include <sstream>
#include <variant>

#include "tavrik/base/unicode.h"
#include "tavrik/formats/internal/containers.h"
#include "tavrik/formats/internal/text_forms.h"

namespace tavrik::formats {
namespace {

using convert::AnyValue;
using convert::Kind;
using convert::StringMap;
using convert::Time;
using convert::ValueList;

constexpr int kMaxDepth = 1000;

Time ToTime(const toml::date& d, const toml::time& t, int offset_minutes,
            bool has_offset) {
  std::int64_t days = internal::DaysFromCivil(d.year, d.month, d.day);
  std::int64_t local = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
  std::shared_ptr<const convert::Location> location;
  if (has_offset && offset_minutes != 0) {
    location = std::make_shared<const convert::Location>(
        convert::Location{"", offset_minutes * 60, false});
  }
  return Time(local - std::int64_t{offset_minutes} * 60,
              static_cast<std::int32_t>(t.nanosecond), std::move(location));
}

std::string TimeText(const toml::time& t) {
  std::string text =
      fmt::format("{:02}:{:02}:{:02}", t.hour, t.minute, t.second);
  if (t.nanosecond != 0) {
    std::string frac = fmt::format("{:09}", t.nanosecond);
    while (frac.back() == '0') frac.pop_back();
    text += '.' + frac;
  }
  return text;
}

AnyValue FromNode(const toml::node& node) {
  if (const toml::table* table = node.as_table()) {
    StringMap map;
    for (auto&& [key, value] : *table)
      map.Set(std::string(key.str()), FromNode(value));
    return map;
  }
  if (const toml::array* array = node.as_array()) {
    ValueList list;
    list.storage().reserve(array->size());
    for (const toml::node& e : *array) list.PushBack(FromNode(e));
    return list;
  }
  if (auto* s = node.as_string()) return AnyValue::String(s->get());
  if (auto* i = node.as_integer()) return AnyValue::Int64(i->get());
  if (auto* f = node.as_floating_point()) return AnyValue::Float64(f->get());
  if (auto* b = node.as_boolean()) return AnyValue(b->get());
  if (auto* d = node.as_date())
    return AnyValue(ToTime(d->get(), toml::time{}, 0, false));
  if (auto* t = node.as_time()) return AnyValue::String(TimeText(t->get()));
  if (auto* dt = node.as_date_time()) {
    const toml::date_time& v = dt->get();
    return AnyValue(ToTime(v.date, v.time, v.offset ? v.offset->minutes : 0,
                           v.offset.has_value()));
  }
  return AnyValue();
}

toml::date_time ToDateTime(const Time& time) {
  const int offset = internal::OffsetSeconds(time);
  std::int64_t local = time.unix_seconds() + offset;
  std::int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
  std::int64_t secs = local - days * 86400;
  std::int64_t year;
  unsigned month, day;
  internal::CivilFromDays(days, year, month, day);
  toml::date date{static_cast<int>(year), month, day};
  toml::time tod{
      static_cast<unsigned>(secs / 3600), static_cast<unsigned>(secs / 60 % 60),
      static_cast<unsigned>(secs % 60), static_cast<unsigned>(time.nanos())};
  return toml::date_time{date, tod, toml::time_offset{0, offset / 60}};
}

using TomlValue = std::variant<bool, std::int64_t, double, std::string,
                               toml::date_time, toml::array, toml::table>;

class Builder {
 public:
  Error Fail(const std::string& path, std::string reason) {
    return EncodeError("toml", path, std::move(reason));
  }

  static std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
  }

  // Converts `in` into the TOML value `sink`.
  Error Convert(const AnyValue& in, const std::string& path, int depth,
                TomlValue& sink) {
    const AnyValue& v = internal::Deref(in);
    if (depth > kMaxDepth) return Fail(path, "nesting exceeds 1000 levels");
    switch (v.kind()) {
      case Kind::kNothing:
        return Fail(path, "TOML cannot represent nothing");
      case Kind::kBool:
        sink = v.as_bool();
        return {};
      case Kind::kDuration:
        sink = v.as_duration().nanos;
        return {};
      case Kind::kTime:
        sink = ToDateTime(v.as_time());
        return {};
      case Kind::kObject:
        if (v.as_object() != nullptr) {
          if (auto text = v.as_object()->Text())
            return String(*text, path, sink);
          return Fail(path, "unsupported type: " + v.as_object()->TypeName());
        }
        return Fail(path, "TOML cannot represent nothing");
      default:
        break;
    }
    if (v.is_signed()) {
      sink = v.as_int();
      return {};
    }
    if (v.is_unsigned()) {
      if (v.as_uint() > static_cast<std::uint64_t>(
                            std::numeric_limits<std::int64_t>::max())) {
        return Fail(path, "integer " + std::to_string(v.as_uint()) +
                              " exceeds the TOML range");
      }
      sink = static_cast<std::int64_t>(v.as_uint());
      return {};
    }
    if (v.is_float()) {
      sink = v.as_float();
      return {};
    }
    if (v.is_text()) return String(v.as_text(), path, sink);
    if (internal::IsList(v)) {
      toml::array array;
      for (const AnyValue& item : internal::ListItems(v)) {
        TomlValue element;
        if (Error err = Convert(item, path, depth + 1, element)) return err;
        std::visit([&](auto&& x) { array.push_back(std::move(x)); },
                   std::move(element));
      }
      sink = std::move(array);
      return {};
    }
    if (internal::IsMap(v)) {
      toml::table table;
      if (Error err = Table(v, path, depth, table)) return err;
      sink = std::move(table);
      return {};
    }
    return Fail(path, "unsupported value");
  }

  Error Table(const AnyValue& map, const std::string& path, int depth,
              toml::table& table) {
    internal::Entries entries;
    std::string bad;
    if (!internal::StringKeyedEntries(map, false, entries, bad)) {
      return Fail(path, "TOML cannot represent a map with " + bad + " as key");
    }
    for (const auto& [key, value] : entries) {
      if (!unicode::ValidUtf8(key))
        return Fail(Join(path, key), "key is not valid UTF-8");
      TomlValue element;
      if (Error err = Convert(value, Join(path, key), depth + 1, element))
        return err;
      // Structured bindings cannot be captured by clang 14's lambdas.
      const std::string& name = key;
      std::visit([&](auto&& x) { table.insert_or_assign(name, std::move(x)); },
                 std::move(element));
    }
    return {};
  }

 private:
  Error String(const std::string& s, const std::string& path, TomlValue& sink) {
    if (!unicode::ValidUtf8(s)) return Fail(path, "string is not valid UTF-8");
    sink = s;
    return {};
  }
};

// toml++ 3.3 reaches an unreachable point (undefined behaviour) when it asks
// whether a code point in U+FB26..U+FEFE is white space, which it does for
// characters outside strings and comments and after a backslash in a basic
// string. Such a character there is a syntax error anyway, so it is reported
// here before the library sees it.
std::uint32_t TroublesomeRune(std::string_view s, std::size_t i) {
  if (i + 2 >= s.size() || static_cast<unsigned char>(s[i]) != 0xEF) return 0;
  unsigned char b1 = static_cast<unsigned char>(s[i + 1]);
  unsigned char b2 = static_cast<unsigned char>(s[i + 2]);
  if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return 0;
  std::uint32_t rune = 0xF000u | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
  return rune >= 0xFB26 && rune <= 0xFEFE ? rune : 0;
}

Error RefuseTroublesomeRunes(std::string_view s) {
  auto fail = [&](std::size_t at, std::uint32_t rune) {
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < at; ++i) {
      if (s[i] == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
        ++column;
      }
    }
    return Error(
        ParseError("toml", line, column,
                   fmt::format("unexpected character U+{:04X}", rune)));
  };
  std::size_t i = 0;
  const std::size_t n = s.size();
  // After a backslash in a basic string: blanks, then the character checked.
  auto after_backslash = [&](std::size_t j) -> std::size_t {
    while (j < n && (s[j] == ' ' || s[j] == '\t')) ++j;
    return j;
  };
  while (i < n) {
    char c = s[i];
    if (c == '#') {
      while (i < n && s[i] != '\n') ++i;
    } else if (s.substr(i, 3) == "\"\"\"" || s.substr(i, 3) == "'''") {
      const char q = c;
      const std::string_view close = s.substr(i, 3);
      std::size_t j = i + 3;
      while (j < n && s.substr(j, 3) != close) {
        if (q == '"' && s[j] == '\\') {
          std::size_t k = after_backslash(j + 1);
          if (std::uint32_t r = TroublesomeRune(s, k)) return fail(k, r);
          j = k + 1;
          continue;
        }
        ++j;
      }
      // Up to two more quotes still belong to the string.
      i = j + 3;
      for (int extra = 0; extra < 2 && i < n && s[i] == q; ++extra) ++i;
    } else if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      while (j < n && s[j] != c && s[j] != '\n') {
        if (c == '"' && s[j] == '\\') {
          std::size_t k = after_backslash(j + 1);
          if (std::uint32_t r = TroublesomeRune(s, k)) return fail(k, r);
          j = k + 1;
          continue;
        }
        ++j;
      }
      i = j + 1;
    } else if (std::uint32_t r = TroublesomeRune(s, i)) {
      return fail(i, r);
    } else {
      ++i;
    }
  }
  return {};
}

class TomlCodecImpl final : public Codec {
 public:
  std::string_view Name() const override { return "toml"; }
  Error Decode(std::string_view bytes, StringMap& into) const override {
    return DecodeToml(bytes, into);
  }
  Result<std::string> Encode(const StringMap& settings) const override {
    return EncodeToml(settings);
  }
};

}  // namespace

Error DecodeToml(std::string_view text, StringMap& into) {
  if (Error err = RefuseTroublesomeRunes(text)) return err;
  try {
    toml::table table = toml::parse(text);
    for (auto&& [key, value] : table)
      into.Set(std::string(key.str()), FromNode(value));
  } catch (const toml::parse_error& e) {
    return ParseError("toml", static_cast<int>(e.source().begin.line),
                      static_cast<int>(e.source().begin.column),
                      std::string(e.description()));
  } catch (const std::exception& e) {
    return ParseError("toml", 0, 0, e.what());
  }
  return {};
}

Result<std::string> EncodeToml(const StringMap& settings) {
  Builder builder;
  toml::table table;
  if (Error err = builder.Table(AnyValue(settings), "", 0, table)) return err;
  std::ostringstream out;
  out << toml::toml_formatter(table);
  std::string text = std::move(out).str();
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

const Codec& TomlCodec() {
  static const TomlCodecImpl codec;
  return codec;
}

}  // namespace tavrik::formats
