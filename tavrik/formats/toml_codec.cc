/*
 * Converts between TOML text and settings maps with the toml++ library. For decoding, DecodeTable
 * has StandIns rewrite troublesome characters, parses the result, and lets Converter move the
 * parsed values into a StringMap, restoring the characters on the way. For encoding, Builder
 * recursively turns settings into a toml::table, which EncodeToml prints. Key folding is tried
 * during conversion and abandoned when two keys collide, in which case the text is decoded again
 * with its keys as written. Library exceptions from parsing and converting become ParseErrors, and
 * values TOML cannot hold become EncodeErrors that carry their dotted path.
 */
#include "tavrik/formats/toml_codec.h"

#include <fmt/core.h>
#include <toml++/toml.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <variant>

#include "tavrik/base/unicode.h"
#include "tavrik/formats/internal/containers.h"
#include "tavrik/formats/internal/fold_key.h"
#include "tavrik/formats/internal/text_forms.h"

namespace tavrik::formats {
namespace {

using convert::AnyValue;
using convert::Kind;
using convert::StringMap;
using convert::Time;
using convert::ValueList;

// Limits the recursion of Builder::Convert. The root table has depth 0 and its values depth 1, so
// a value at depth 1001 is refused.
constexpr int kMaxDepth = 1000;

// Turns a wall-clock reading into seconds since the epoch by subtracting the offset: 12:00 at
// +02:00 is 43200 - 7200 = 36000 seconds into the day, or 10:00 UTC. A location is attached for a
// nonzero offset alone, so a reading without an offset is treated as UTC.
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
    // Padding to nine digits keeps the leading zeros: 1000000 ns becomes "001000000" and then
    // "001". Because the value is not zero, the trimming loop stops at a nonzero digit and cannot
    // empty the string.
    std::string frac = fmt::format("{:09}", t.nanosecond);
    while (frac.back() == '0') frac.pop_back();
    text += '.' + frac;
  }
  return text;
}

// toml++ 3.3 reaches an unreachable point (undefined behaviour) when it asks
// whether a code point of U+00A1..U+0499, U+2C5E..U+3057 (but U+3000) or
// U+FB26..U+FEFE is white space, which it does wherever white space may
// follow. None of them is white space, so before parsing each is replaced by
// a stand-in from the private-use plane 15 (one code point for one, so the
// library's columns stay right) and the strings and keys read are restored.
class StandIns {
 public:
  static constexpr char32_t kBase = 0xF0000;
  // The sizes of the three ranges, 3020 in all, so the replacements run from U+F0000 to U+F0BCB.
  // The second size includes the slot of U+3000, which stays unused.
  static constexpr int kCount = 1017 + 1018 + 985;

  // The text to parse: `text` itself when it holds none of the characters.
  Error Prepare(std::string_view text) {
    // Until a replacement is needed this views the caller's bytes, which must therefore outlive
    // the parse.
    text_ = text;
    std::size_t first = Find(text, [](char32_t c) { return Index(c) >= 0; });
    if (first == std::string_view::npos) return {};
    // A private-use character already in the text could not be told from a replacement when
    // restoring, so the two cannot be mixed. Without characters to replace this check is not
    // reached, and such text passes through unchanged.
    std::size_t clash =
        Find(text, [](char32_t c) { return c >= kBase && c < kBase + kCount; });
    if (clash != std::string_view::npos) {
      int line = 1, column = 1;
      for (std::size_t i = 0; i < clash; ++i) {
        // UTF-8 continuation bytes (10xxxxxx) are not counted, so the column is in code points
        // rather than bytes.
        if (text[i] == '\n') {
          line++, column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
          ++column;
        }
      }
      return ParseError("toml", line, column,
                        "private-use characters U+F0000..U+F0BCB cannot be "
                        "read together with "
                        "U+00A1..U+0499, U+2C5E..U+3057 or U+FB26..U+FEFE");
    }
    used_ = true;
    // The replaced characters take two or three bytes and their replacements four, so the copy can
    // outgrow this reservation; it only saves early reallocations.
    copy_.reserve(text.size() + 64);
    copy_.append(text.substr(0, first));
    Map(text.substr(first), copy_, [](char32_t c) {
      int k = Index(c);
      return k >= 0 ? kBase + static_cast<char32_t>(k) : c;
    });
    // The view now points into copy_, so a copy of this object would still refer to the first
    // object's buffer. Keep it in place while it is in use.
    text_ = copy_;
    return {};
  }

  std::string_view text() const { return text_; }
  // Whether the text held any of the characters, so that texts read from it
  // need restoring.
  bool used() const { return used_; }

  std::string Restore(std::string_view s) const {
    // When nothing was replaced, private-use characters here are the document's own and must be
    // kept.
    if (!used_) return std::string(s);
    std::string out;
    out.reserve(s.size());
    Map(s, out, [](char32_t c) {
      return c >= kBase && c < kBase + kCount
                 ? Original(static_cast<int>(c - kBase))
                 : c;
    });
    return out;
  }

 private:
  // Numbers the characters consecutively across the ranges, or gives -1 for others: U+00E9 is 0xE9
  // - 0xA1 = 72 and is parsed as U+F0048, while U+2C5E starts the second range at 1017. Original
  // is the inverse and needs a number from 0 to kCount - 1.
  static int Index(char32_t c) {
    if (c >= 0xA1 && c <= 0x499) return static_cast<int>(c - 0xA1);
    if (c >= 0x2C5E && c <= 0x3057 && c != 0x3000)
      return 1017 + static_cast<int>(c - 0x2C5E);
    if (c >= 0xFB26 && c <= 0xFEFE)
      return 1017 + 1018 + static_cast<int>(c - 0xFB26);
    return -1;
  }
  static char32_t Original(int k) {
    if (k < 1017) return 0xA1 + static_cast<char32_t>(k);
    if (k < 1017 + 1018) return 0x2C5E + static_cast<char32_t>(k - 1017);
    return 0xFB26 + static_cast<char32_t>(k - 1017 - 1018);
  }

  template <typename Pred>
  static std::size_t Find(std::string_view s, Pred pred) {
    // Dividing all ones by 255 gives 0x01 in each byte, and the product sets the top bit of each
    // byte. A word with none of these bits is eight ASCII bytes, whatever the machine's byte
    // order.
    constexpr std::uint64_t kHigh = ~std::uint64_t{0} / 255 * 0x80;
    for (std::size_t i = 0; i < s.size();) {
      // ASCII text, the common case, eight bytes at a time.
      std::uint64_t word;
      // memcpy allows the read at an unaligned position, and the length test before it keeps the
      // read inside the text.
      if (i + 8 <= s.size() &&
          (std::memcpy(&word, s.data() + i, 8), (word & kHigh) == 0)) {
        i += 8;
        continue;
      }
      if (static_cast<unsigned char>(s[i]) < 0x80) {
        ++i;
        continue;
      }
      unicode::DecodedRune r = unicode::DecodeRune(s.substr(i));
      // Invalid sequences cannot match; they are stepped over by the width the decoder reports.
      if (r.valid && pred(r.rune)) return i;
      i += r.width;
    }
    return std::string_view::npos;
  }

  template <typename Fn>
  static void Map(std::string_view s, std::string& out, Fn fn) {
    for (std::size_t i = 0; i < s.size();) {
      if (static_cast<unsigned char>(s[i]) < 0x80) {
        out += s[i++];
        continue;
      }
      unicode::DecodedRune r = unicode::DecodeRune(s.substr(i));
      if (r.valid) {
        unicode::AppendRune(out, fn(r.rune));
      } else {
        // Malformed bytes are copied as they are, so replacing characters does not hide them from
        // the parser.
        out.append(s.substr(i, r.width));
      }
      i += r.width;
    }
  }

  std::string_view text_;
  std::string copy_;
  bool used_ = false;
};

// Converts documents into settings. The documents' strings are moved out,
// as they are dropped afterwards. With `fold_keys`, the keys of tables
// reached through tables (not through arrays) are lower-cased; two keys of
// one table that may be the same only once lower-cased set `collided` and
// stop the conversion.
class Converter {
 public:
  Converter(const StandIns& stand_ins, bool fold_keys)
      : stand_ins_(stand_ins), fold_keys_(fold_keys) {}

  bool collided() const { return collided_; }

  // Stores the entries of `table` into `into`, dropping each from the table
  // once converted, so the memory it frees serves the next conversions.
  void Top(toml::table& table, StringMap& into) {
    auto& entries = into.storage();
    bool folded_any = false;
    // A collision ends the loop with `into` only partly filled and the converted entries gone from
    // the table, so a caller that wants to retry must clear the map and parse again.
    for (auto it = table.begin(); it != table.end() && !collided_;
         it = table.erase(it)) {
      Insert(entries, it->first.str(), it->second, fold_keys_, folded_any);
    }
  }

 private:
  // folded_any belongs to one table and records whether folding has changed a key there so far.
  // Only then does an insertion that adds nothing count as a collision: "A" goes in as "a", and
  // the later "a" leaves the size unchanged. Without folding the flag stays false, so a key that
  // `into` already held is not mistaken for a collision.
  void Insert(StringMap::Storage& entries, std::string_view key_text,
              toml::node& node, bool fold, bool& folded_any) {
    std::string key = stand_ins_.Restore(key_text);
    bool folded = fold && internal::FoldKeyInPlace(key);
    folded_any = folded_any || folded;
    std::size_t size = entries.size();
    // The end is just a hint. Folding can break the order ("B" comes before "a", but "b" after
    // it), and so can restoring; the entry then still lands in its proper place, with a slower
    // search.
    entries.emplace_hint(entries.end(), std::move(key), Value(node, fold));
    if (folded_any && entries.size() == size) collided_ = true;
  }

  AnyValue Value(toml::node& node, bool fold) {
    switch (node.type()) {
      case toml::node_type::table: {
        StringMap map;
        auto& storage = map.storage();
        bool folded_any = false;
        // The table iterates in key order, so each entry goes at the end.
        for (auto&& [key, value] : *node.as_table()) {
          Insert(storage, key.str(), value, fold, folded_any);
          // A collision deeper down also stops the tables around it, as the partial result will be
          // dropped.
          if (collided_) break;
        }
        return map;
      }
      case toml::node_type::array: {
        toml::array& array = *node.as_array();
        ValueList list;
        list.storage().reserve(array.size());
        // Folding is switched off here for everything below, so tables inside arrays keep their
        // keys as written.
        for (toml::node& e : array) list.PushBack(Value(e, false));
        return list;
      }
      case toml::node_type::string: {
        // The text can be moved out when nothing was replaced; otherwise Restore builds a new
        // string.
        std::string& text = node.as_string()->get();
        return AnyValue::String(stand_ins_.used() ? stand_ins_.Restore(text)
                                                  : std::move(text));
      }
      case toml::node_type::integer:
        return AnyValue::Int64(node.as_integer()->get());
      case toml::node_type::floating_point:
        return AnyValue::Float64(node.as_floating_point()->get());
      case toml::node_type::boolean:
        return AnyValue(node.as_boolean()->get());
      case toml::node_type::date:
        // A date alone becomes midnight UTC of that day.
        return AnyValue(ToTime(node.as_date()->get(), toml::time{}, 0, false));
      case toml::node_type::time:
        // A time of day has no date to make a point in time from, so it is kept as text such as
        // "07:32:00.5".
        return AnyValue::String(TimeText(node.as_time()->get()));
      case toml::node_type::date_time: {
        const toml::date_time& v = node.as_date_time()->get();
        return AnyValue(ToTime(v.date, v.time, v.offset ? v.offset->minutes : 0,
                               v.offset.has_value()));
      }
      default:
        return AnyValue();
    }
  }

  const StandIns& stand_ins_;
  bool fold_keys_;
  bool collided_ = false;
};

// Shifts the time to its own offset before splitting it into date and time of day. The result
// always carries an offset, so a date or local date-time that was decoded is written back as a
// full date-time with one.
toml::date_time ToDateTime(const Time& time) {
  const int offset = internal::OffsetSeconds(time);
  std::int64_t local = time.unix_seconds() + offset;
  // Rounds down, where plain division would round toward zero. For local = -1 this gives day -1
  // and 86399 seconds, or 23:59:59 of the day before the epoch, instead of a negative time of day.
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

// Builds the TOML tree depth first and stops at the first error. Values travel in a TomlValue so
// that std::visit can hand the library the concrete type it stores. The path serves error messages
// alone.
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
        // Written as a plain integer of nanoseconds, so it reads back as an integer and not as a
        // duration.
        sink = v.as_duration().nanos;
        return {};
      case Kind::kTime:
        sink = ToDateTime(v.as_time());
        return {};
      case Kind::kObject:
        // An object is written by its text form if it has one. A null object is reported like
        // nothing.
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
      // The largest TOML integer here is 9223372036854775807. One more would turn negative in the
      // cast below, so it is refused.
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
        // Items share the path of their list, so an error names the list and not the position in
        // it.
        if (Error err = Convert(item, path, depth + 1, element)) return err;
        std::visit([&](auto&& x) { array.push_back(std::move(x)); },
                   std::move(element));
      }
      sink = std::move(array);
      return {};
    }
    if (internal::IsMap(v)) {
      toml::table table;
      // The depth is passed on unchanged because Table adds one for its entries.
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
      // Checked before the value is converted, so a bad key is reported ahead of any error beneath
      // it.
      if (!unicode::ValidUtf8(key))
        return Fail(Join(path, key), "key is not valid UTF-8");
      // The library writes a key holding a tab without quotes, which does
      // not read back.
      if (key.find('\t') != std::string::npos) {
        return Fail(Join(path, key), "a key holding a tab cannot be written");
      }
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
  Error String(std::string_view s, const std::string& path, TomlValue& sink) {
    if (!unicode::ValidUtf8(s)) return Fail(path, "string is not valid UTF-8");
    sink = std::string(s);
    return {};
  }
};

// DecodeToml, with keys lower-cased as Converter describes when
// `fold_keys`.
Error DecodeTable(std::string_view text, StringMap& into, bool fold_keys,
                  bool& collided) {
  StandIns stand_ins;
  // Must come before the parse, which reads the rewritten text. stand_ins also has to outlive the
  // converter, which refers to it.
  if (Error err = stand_ins.Prepare(text)) return err;
  try {
    toml::table table = toml::parse(stand_ins.text());
    Converter converter(stand_ins, fold_keys);
    converter.Top(table, into);
    collided = converter.collided();
  } catch (const toml::parse_error& e) {
    // The library's position fits the original text because one code point was replaced by one.
    return ParseError("toml", static_cast<int>(e.source().begin.line),
                      static_cast<int>(e.source().begin.column),
                      std::string(e.description()));
  } catch (const std::exception& e) {
    // Other exceptions, such as a failed allocation, carry no position, hence the zeros.
    return ParseError("toml", 0, 0, e.what());
  }
  return {};
}

class TomlCodecImpl final : public Codec {
 public:
  std::string_view Name() const override { return "toml"; }
  Error Decode(std::string_view bytes, StringMap& into) const override {
    return DecodeToml(bytes, into);
  }
  // `folded` tells the caller whether the keys in `into` are already lower-cased; it is true only
  // after a complete conversion without a collision.
  Error DecodeFoldingKeys(std::string_view bytes, StringMap& into,
                          bool& folded) const override {
    folded = false;
    // A retry clears `into`, which would lose entries it already held, so folding is tried on an
    // empty map only.
    if (!into.empty()) return DecodeToml(bytes, into);
    bool collided = false;
    Error err = DecodeTable(bytes, into, true, collided);
    if (err || !collided) {
      folded = !err;
      return err;
    }
    // Reached for input such as "A = 1" followed by "a = 2". The partial result is dropped and the
    // text parsed afresh, since converting used up the first table; `folded` stays false and both
    // keys survive.
    into.Clear();
    return DecodeToml(bytes, into);
  }
  Result<std::string> Encode(const StringMap& settings) const override {
    return EncodeToml(settings);
  }
};

}  // namespace

Error DecodeToml(std::string_view text, StringMap& into) {
  // Needed for the call only: without folding no collision can be reported.
  bool collided = false;
  return DecodeTable(text, into, false, collided);
}

Result<std::string> EncodeToml(const StringMap& settings) {
  Builder builder;
  toml::table table;
  if (Error err = builder.Table(AnyValue(settings), "", 0, table)) return err;
  std::ostringstream out;
  // Strings as basic quoted strings only: the library writes a literal
  // string even when the text holds three single quotes, which then does not
  // read back.
  constexpr toml::format_flags kFlags =
      toml::toml_formatter::default_flags &
      ~toml::format_flags::allow_literal_strings &
      ~toml::format_flags::allow_multi_line_strings;
  out << toml::toml_formatter(table, kFlags);
  std::string text = std::move(out).str();
  // Ends nonempty text with a newline; empty text stays empty.
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

const Codec& TomlCodec() {
  // Created on the first call and shared afterwards. The codec has no fields, so callers share no
  // changing state through it.
  static const TomlCodecImpl codec;
  return codec;
}

}  // namespace tavrik::formats
