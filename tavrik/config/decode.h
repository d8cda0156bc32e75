// Decoding of generic settings (nested StringMaps, lists and scalars) into
// typed records.
//
// A record lists its fields once, in a static Fields() function naming each
// member and its settings key; records nest, and fields may be lists
// (std::vector), maps with string keys (std::map), std::optional, scalars
// (bool, integers, floats, std::string, convert::Duration, convert::Time),
// convert::AnyValue and convert::StringMap. Keys match exactly, else
// case-insensitively.
//
//   struct Server {
//     std::string host;
//     int port = 0;
//     std::vector<std::string> tags;
//     static constexpr auto Fields() {
//       return std::make_tuple(config::Field("host", &Server::host),
//                              config::Field("port", &Server::port),
//                              config::Field("tags", &Server::tags));
//     }
//   };
//   Server s;
//   Error err = config::Decode(settings, s, config::defaultDecoderConfig());
//
// Errors name the key path and the expected type ("'server.port' expected
// type 'int32', got unconvertible type 'string', value: 'x'"); all such
// errors of one decode are reported together. A decode hook's error ends
// the decoding at once.
#ifndef TAVRIK_CONFIG_DECODE_H_
#define TAVRIK_CONFIG_DECODE_H_

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/base/result.h"
#include "tavrik/convert/any_value.h"

namespace tavrik::config {

// What a decode hook is told about the place being filled.
enum class TargetKind {
  kValue,  // convert::AnyValue: anything
  kBool,
  kInt,
  kUint,
  kFloat,
  kString,
  kDuration,
  kTime,
  kList,
  kMap,
  kRecord,
};

// Turns an input value into another before it is decoded into a place of
// the given kind; an error ends the decoding.
using DecodeHookFunc = std::function<Result<convert::AnyValue>(
    TargetKind target, const convert::AnyValue& input)>;

struct TAVRIK_EXPORT DecoderConfig {
  // Convert between texts, numbers and booleans where the target asks for
  // it, and take a single value (or an empty map) for a list.
  bool WeaklyTypedInput = false;
  // Fail for input keys that no field of a record takes.
  bool ErrorUnused = false;
  // Applied in order, each to the output of the one before.
  std::vector<DecodeHookFunc> DecodeHook;
};

// For a duration place and a text input: the text read as a duration text
// ("1m30s"; a bare number other than "0" is an error).
TAVRIK_EXPORT DecodeHookFunc StringToTimeDurationHookFunc();
// For a list place and a text input: "" gives an empty list, any other text
// is split at every `separator` (pieces not trimmed).
TAVRIK_EXPORT DecodeHookFunc StringToSliceHookFunc(std::string separator);

// Weakly typed input and the two hooks above (duration, then ",").
TAVRIK_EXPORT DecoderConfig defaultDecoderConfig();

// All errors of one decode, besides hook errors. The message is
// "N error(s) decoding:\n\n* first\n* second", the errors sorted.
class TAVRIK_EXPORT DecodeError : public ErrorKind {
 public:
  explicit DecodeError(std::vector<std::string> errors)
      : errors_(std::move(errors)) {}
  std::string Message() const override;
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  std::vector<std::string> errors_;
};

// One field of a record: its settings key and the member it fills.
template <typename Record, typename T>
struct FieldSpec {
  std::string_view key;
  T Record::*member;
};

template <typename Record, typename T>
constexpr FieldSpec<Record, T> Field(std::string_view key, T Record::*member) {
  return {key, member};
}

// A record: a class with a static Fields() returning a tuple of FieldSpecs.
// An optional `static constexpr std::string_view kTypeName` names it in
// messages.
template <typename T>
concept DecodableRecord = requires { T::Fields(); };

template <typename T>
[[nodiscard]] Error Decode(const convert::AnyValue& input, T& target,
                           const DecoderConfig& config);

namespace internal {

// State of one decode, and the non-template conversions.
class TAVRIK_EXPORT Decoder {
 public:
  explicit Decoder(const DecoderConfig& config) : config_(config) {}

  const DecoderConfig& config() const { return config_; }
  bool stopped() const { return static_cast<bool>(fatal_); }

  // Runs the hooks over `value`; false (and the decoding stops) on error.
  bool ApplyHooks(TargetKind kind, std::string_view path,
                  convert::AnyValue& value);

  void Bool(std::string_view path, const convert::AnyValue& in, bool& out);
  // Range-checked against [min, max]; `type` names the place in messages.
  void Signed(std::string_view path, const convert::AnyValue& in,
              std::int64_t& out, std::int64_t min, std::int64_t max,
              std::string_view type);
  void Unsigned(std::string_view path, const convert::AnyValue& in,
                std::uint64_t& out, std::uint64_t max, std::string_view type);
  void Float(std::string_view path, const convert::AnyValue& in, double& out,
             int bits, std::string_view type);
  void String(std::string_view path, const convert::AnyValue& in,
              std::string& out);
  void DurationValue(std::string_view path, const convert::AnyValue& in,
                     convert::Duration& out);
  void TimeValue(std::string_view path, const convert::AnyValue& in,
                 convert::Time& out);

  // The entries of a map input, keys as texts; false (with an error) for an
  // input that is not a map. With weak input a list of maps is merged.
  bool MapEntries(std::string_view path, const convert::AnyValue& in,
                  std::string_view type,
                  std::vector<std::pair<std::string, convert::AnyValue>>& out);
  // The elements of a list input; with weak input a single value (or an
  // empty map) stands for a list.
  bool ListElements(std::string_view path, const convert::AnyValue& in,
                    std::vector<convert::AnyValue>& out);
  // The index of the entry named `key`: exact match first, else
  // case-insensitive; -1 when none.
  static int FindKey(
      const std::vector<std::pair<std::string, convert::AnyValue>>& entries,
      std::string_view key);
  void ReportUnused(
      std::string_view path,
      const std::vector<std::pair<std::string, convert::AnyValue>>& entries,
      const std::vector<bool>& used);

  void Unconvertible(std::string_view path, std::string_view expected,
                     const convert::AnyValue& in);
  void AddError(std::string message) { errors_.push_back(std::move(message)); }
  Error Finish();

 private:
  const DecoderConfig& config_;
  std::vector<std::string> errors_;
  Error fatal_;
};

TAVRIK_EXPORT std::string JoinKey(std::string_view path, std::string_view key);
TAVRIK_EXPORT std::string IndexKey(std::string_view path,
                                   std::string_view index);

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsStringMap : std::false_type {};
template <typename T, typename C, typename A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
concept Integer = std::integral<T> && !std::same_as<T, bool>;

template <typename T>
std::string TypeNameOf() {
  if constexpr (std::same_as<T, bool>) {
    return "bool";
  } else if constexpr (Integer<T>) {
    std::string bits = std::to_string(sizeof(T) * 8);
    return (std::is_signed_v<T> ? "int" : "uint") + bits;
  } else if constexpr (std::same_as<T, float>) {
    return "float32";
  } else if constexpr (std::floating_point<T>) {
    return "float64";
  } else if constexpr (std::same_as<T, std::string>) {
    return "string";
  } else if constexpr (std::same_as<T, convert::Duration>) {
    return "time.Duration";
  } else if constexpr (std::same_as<T, convert::Time>) {
    return "time.Time";
  } else if constexpr (std::same_as<T, convert::AnyValue>) {
    return "interface {}";
  } else if constexpr (std::same_as<T, convert::StringMap>) {
    return "map[string]interface {}";
  } else if constexpr (IsVector<T>::value) {
    return "[]" + TypeNameOf<typename T::value_type>();
  } else if constexpr (IsStringMap<T>::value) {
    return "map[string]" + TypeNameOf<typename T::mapped_type>();
  } else if constexpr (IsOptional<T>::value) {
    return "*" + TypeNameOf<typename T::value_type>();
  } else if constexpr (requires { T::kTypeName; }) {
    return std::string(T::kTypeName);
  } else {
    return "struct";
  }
}

template <typename T>
constexpr TargetKind KindOf() {
  if constexpr (std::same_as<T, bool>) return TargetKind::kBool;
  else if constexpr (Integer<T> && std::is_signed_v<T>) return TargetKind::kInt;
  else if constexpr (Integer<T>) return TargetKind::kUint;
  else if constexpr (std::floating_point<T>) return TargetKind::kFloat;
  else if constexpr (std::same_as<T, std::string>) return TargetKind::kString;
  else if constexpr (std::same_as<T, convert::Duration>) return TargetKind::kDuration;
  else if constexpr (std::same_as<T, convert::Time>) return TargetKind::kTime;
  else if constexpr (std::same_as<T, convert::AnyValue>) return TargetKind::kValue;
  else if constexpr (IsVector<T>::value) return TargetKind::kList;
  else if constexpr (IsOptional<T>::value) return KindOf<typename T::value_type>();
  else if constexpr (DecodableRecord<T>) return TargetKind::kRecord;
  else return TargetKind::kMap;
}

template <typename T>
void DecodeValue(Decoder& d, std::string_view path,
                 const convert::AnyValue& input, T& out);

template <typename Record, typename T>
void DecodeField(
    Decoder& d, std::string_view path,
    const std::vector<std::pair<std::string, convert::AnyValue>>& entries,
    std::vector<bool>& used, Record& out, const FieldSpec<Record, T>& field) {
  if (d.stopped()) return;
  int index = Decoder::FindKey(entries, field.key);
  if (index < 0) return;
  used[static_cast<std::size_t>(index)] = true;
  DecodeValue(d, JoinKey(path, field.key),
              entries[static_cast<std::size_t>(index)].second,
              out.*(field.member));
}

template <typename T>
void DecodeValue(Decoder& d, std::string_view path,
                 const convert::AnyValue& input, T& out) {
  if (d.stopped() || input.is_nothing()) return;
  convert::AnyValue in = input;
  if (!d.ApplyHooks(KindOf<T>(), path, in)) return;
  if (in.is_nothing()) return;

  if constexpr (std::same_as<T, bool>) {
    d.Bool(path, in, out);
  } else if constexpr (Integer<T> && std::is_signed_v<T>) {
    std::int64_t v = 0;
    d.Signed(path, in, v, std::numeric_limits<T>::min(),
             std::numeric_limits<T>::max(), TypeNameOf<T>());
    out = static_cast<T>(v);
  } else if constexpr (Integer<T>) {
    std::uint64_t v = 0;
    d.Unsigned(path, in, v, std::numeric_limits<T>::max(), TypeNameOf<T>());
    out = static_cast<T>(v);
  } else if constexpr (std::floating_point<T>) {
    double v = 0;
    d.Float(path, in, v, std::same_as<T, float> ? 32 : 64, TypeNameOf<T>());
    out = static_cast<T>(v);
  } else if constexpr (std::same_as<T, std::string>) {
    d.String(path, in, out);
  } else if constexpr (std::same_as<T, convert::Duration>) {
    d.DurationValue(path, in, out);
  } else if constexpr (std::same_as<T, convert::Time>) {
    d.TimeValue(path, in, out);
  } else if constexpr (std::same_as<T, convert::AnyValue>) {
    out = in;
  } else if constexpr (std::same_as<T, convert::StringMap>) {
    std::vector<std::pair<std::string, convert::AnyValue>> entries;
    if (!d.MapEntries(path, in, TypeNameOf<T>(), entries)) return;
    convert::StringMap m;
    for (auto& [key, value] : entries) m.Set(std::move(key), std::move(value));
    out = m;
  } else if constexpr (IsOptional<T>::value) {
    typename T::value_type value = out.has_value() ? *out : typename T::value_type{};
    DecodeValue(d, path, in, value);
    out = std::move(value);
  } else if constexpr (IsVector<T>::value) {
    std::vector<convert::AnyValue> elements;
    if (!d.ListElements(path, in, elements)) return;
    T result;
    result.resize(elements.size());
    for (std::size_t i = 0; i < elements.size() && !d.stopped(); ++i) {
      DecodeValue(d, IndexKey(path, std::to_string(i)), elements[i], result[i]);
    }
    out = std::move(result);
  } else if constexpr (IsStringMap<T>::value) {
    std::vector<std::pair<std::string, convert::AnyValue>> entries;
    if (!d.MapEntries(path, in, TypeNameOf<T>(), entries)) return;
    for (const auto& [key, value] : entries) {
      if (d.stopped()) return;
      typename T::mapped_type element{};
      DecodeValue(d, IndexKey(path, key), value, element);
      out.insert_or_assign(key, std::move(element));
    }
  } else if constexpr (DecodableRecord<T>) {
    std::vector<std::pair<std::string, convert::AnyValue>> entries;
    if (!d.MapEntries(path, in, TypeNameOf<T>(), entries)) return;
    std::vector<bool> used(entries.size(), false);
    std::apply(
        [&](const auto&... field) {
          (DecodeField(d, path, entries, used, out, field), ...);
        },
        T::Fields());
    if (d.config().ErrorUnused && !d.stopped()) {
      d.ReportUnused(path, entries, used);
    }
  } else {
    static_assert(DecodableRecord<T>,
                  "decode target: a scalar, std::string, std::vector, "
                  "std::map<std::string, T>, std::optional or a record with "
                  "a static Fields()");
  }
}

}  // namespace internal

template <typename T>
Error Decode(const convert::AnyValue& input, T& target,
             const DecoderConfig& config) {
  internal::Decoder decoder(config);
  internal::DecodeValue(decoder, "", input, target);
  return decoder.Finish();
}

}  // namespace tavrik::config

#endif  // TAVRIK_CONFIG_DECODE_H_
