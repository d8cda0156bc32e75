/*
 * Implements the part of decoding that does not depend on the target's C++ type: scalar
 * conversions, unpacking of maps and lists, hook calls and error collection. The DecodeValue
 * template runs ApplyHooks on an input, then calls the conversion for its target; for containers,
 * MapEntries or ListElements supplies the children it descends into. Ordinary failures are added
 * to errors_ and decoding goes on, so one run can report many of them. A hook failure sets fatal_
 * instead, which the templates test through stopped(). Finish comes last and turns this state into
 * the result.
 */
#include "tavrik/config/decode.h"

#include <algorithm>
#include <cmath>

#include "tavrik/base/strconv.h"
#include "tavrik/base/unicode.h"
#include "tavrik/config/internal/conversions.h"

namespace tavrik::config {

using convert::AnyValue;
using convert::Kind;

std::string DecodeError::Message() const {
  // Sorts a copy, so errors() keeps the order in which the failures were found.
  std::vector<std::string> sorted = errors_;
  std::sort(sorted.begin(), sorted.end());
  std::string out = std::to_string(sorted.size()) + " error(s) decoding:\n\n";
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out += "* " + sorted[i];
  }
  return out;
}

DecodeHookFunc StringToTimeDurationHookFunc() {
  return [](TargetKind target, const AnyValue& input) -> Result<AnyValue> {
    if (target != TargetKind::kDuration || input.kind() != Kind::kString) {
      return input;
    }
    // A text that fails to parse ends the whole decode, since ApplyHooks treats a hook's error as
    // fatal. Without this hook the text would reach DurationValue, which takes a plain count of
    // nanoseconds.
    auto [nanos, err] = ParseDuration(input.as_text());
    if (err) return err;
    return AnyValue(convert::Duration{nanos});
  };
}

DecodeHookFunc StringToSliceHookFunc(std::string separator) {
  // The separator is moved into the closure, so the hook can outlive the call that made it.
  return [separator = std::move(separator)](
             TargetKind target, const AnyValue& input) -> Result<AnyValue> {
    if (target != TargetKind::kList || input.kind() != Kind::kString) {
      return input;
    }
    convert::StringList pieces;
    const std::string_view text = input.as_text();
    // Without this the loop would give a list holding one empty text instead of an empty list.
    if (text.empty()) return AnyValue(pieces);
    std::size_t start = 0;
    while (true) {
      // With "," the text "a,,b" gives a, an empty piece and b, and "a," gives a and an empty
      // piece. An empty separator is never searched for: it would match at every start without
      // moving on, and the loop would not end. The whole text becomes one piece instead.
      std::size_t at =
          separator.empty() ? std::string::npos : text.find(separator, start);
      if (at == std::string::npos) {
        pieces.PushBack(std::string(text.substr(start)));
        break;
      }
      pieces.PushBack(std::string(text.substr(start, at - start)));
      start = at + separator.size();
    }
    return AnyValue(pieces);
  };
}

// The hooks act on different target kinds, so at most one of them changes a given value. They
// still work together through nesting: "1s,2m" for a list of durations is split first, then each
// piece is read as a duration.
DecoderConfig defaultDecoderConfig() {
  DecoderConfig config;
  config.WeaklyTypedInput = true;
  config.DecodeHook = {StringToTimeDurationHookFunc(),
                       StringToSliceHookFunc(",")};
  return config;
}

namespace internal {

namespace {

// A path for messages: the top-level value has the empty name.
std::string Quoted(std::string_view path) {
  return "'" + std::string(path) + "'";
}

// Bytes are kept apart from text: the boolean and number conversions refuse them, and String takes
// them only with weak input.
bool IsPlainText(const AnyValue& v) {
  return v.is_text() && v.kind() != Kind::kBytes;
}

}  // namespace

// An empty path stands for the top level and gets no dot: "" and "host" give "host", while
// "server" and "port" give "server.port".
std::string JoinKey(std::string_view path, std::string_view key) {
  if (path.empty()) return std::string(key);
  std::string out(path);
  out.push_back('.');
  out.append(key);
  return out;
}

// Used for list positions and for keys of string maps alike: "tags" and "0" give "tags[0]".
std::string IndexKey(std::string_view path, std::string_view index) {
  std::string out(path);
  out.push_back('[');
  out.append(index);
  out.push_back(']');
  return out;
}

bool Decoder::ApplyHooks(TargetKind kind, std::string_view path,
                         AnyValue& value) {
  for (const DecodeHookFunc& hook : config_.DecodeHook) {
    // Calling an empty std::function would throw, so unset entries are skipped.
    if (!hook) continue;
    Result<AnyValue> result = hook(kind, value);
    if (result.error) {
      // Setting fatal_ makes stopped() true, which keeps DecodeValue and DecodeField from starting
      // on further values.
      fatal_ = Error("error decoding " + Quoted(path) + ": " +
                     result.error.Message());
      return false;
    }
    value = std::move(result.value);
  }
  return true;
}

// For inputs of a kind the target cannot take. A text that is allowed but does not parse gets a
// "cannot parse" message from its conversion instead.
void Decoder::Unconvertible(std::string_view path, std::string_view expected,
                            const AnyValue& in) {
  AddError(Quoted(path) + " expected type '" + std::string(expected) +
           "', got unconvertible type '" + internal::TypeName(in) +
           "', value: '" + internal::FormatValue(in) + "'");
}

// Only a boolean is taken without weak input. On an error out is not written, so the target keeps
// what it held before.
void Decoder::Bool(std::string_view path, const AnyValue& in, bool& out) {
  const bool weak = config_.WeaklyTypedInput;
  if (in.kind() == Kind::kBool) {
    out = in.as_bool();
  } else if (weak && in.is_signed()) {
    out = in.as_int() != 0;
  } else if (weak && in.is_unsigned()) {
    out = in.as_uint() != 0;
  } else if (weak && in.is_float()) {
    out = in.as_float() != 0;
  } else if (weak && IsPlainText(in)) {
    if (in.as_text().empty()) {
      // Empty text counts as false and is not handed to ParseBool. The number conversions likewise
      // turn it into 0.
      out = false;
      return;
    }
    auto [value, err] = ParseBool(in.as_text());
    if (err) {
      AddError("cannot parse " + Quoted(path) + " as bool: " + err.Message());
      return;
    }
    out = value;
  } else {
    Unconvertible(path, "bool", in);
  }
}

// Brings every source to 64 bits first and checks the target's range afterwards. Numbers and
// durations are taken even without weak input; booleans and texts need it. On an error out is not
// written.
void Decoder::Signed(std::string_view path, const AnyValue& in,
                     std::int64_t& out, std::int64_t min, std::int64_t max,
                     std::string_view type) {
  const bool weak = config_.WeaklyTypedInput;
  std::int64_t value = 0;
  if (in.is_signed()) {
    value = in.as_int();
  } else if (in.is_unsigned()) {
    // Compared while still unsigned: 2^63 or more would turn negative in the cast and could slip
    // past the upper limit.
    if (in.as_uint() > static_cast<std::uint64_t>(max)) {
      AddError("cannot parse " + Quoted(path) + ", " +
               std::to_string(in.as_uint()) + " overflows " +
               std::string(type));
      return;
    }
    value = static_cast<std::int64_t>(in.as_uint());
  } else if (in.is_float()) {
    // For a signed type max + 1 == -min, a power of two that doubles hold.
    double t = std::trunc(in.as_float());
    // For an int8 the bounds are -128 and 128, so 127.9 is cut to 127 and passes, while 128 fails.
    // The upper bound is not taken from max, because the largest int64 rounds up to 2^63 as a
    // double, and casting that is undefined. The negated form also rejects NaN, for which both
    // comparisons are false.
    if (!(t >= static_cast<double>(min) && t < -static_cast<double>(min))) {
      AddError("cannot parse " + Quoted(path) + ", " +
               internal::FormatValue(in) + " overflows " + std::string(type));
      return;
    }
    value = static_cast<std::int64_t>(t);
  } else if (in.kind() == Kind::kDuration) {
    value = in.as_duration().nanos;
  } else if (weak && in.kind() == Kind::kBool) {
    value = in.as_bool() ? 1 : 0;
  } else if (weak && IsPlainText(in)) {
    if (in.as_text().empty()) {
      out = 0;
      return;
    }
    // Parsed at 64 bits whatever the target, so "300" for an int8 passes here and is then reported
    // as an overflow by the range check below.
    auto [parsed, err] = ParseInt(in.as_text(), 0, 64);
    if (err) {
      AddError("cannot parse " + Quoted(path) + " as " + std::string(type) +
               ": " + err.Message());
      return;
    }
    value = parsed;
  } else {
    Unconvertible(path, type, in);
    return;
  }
  // Narrows signed, duration, boolean and text sources to the target. DurationValue passes the
  // full int64 range, so nothing fails here for it.
  if (value < min || value > max) {
    AddError("cannot parse " + Quoted(path) + ", " + std::to_string(value) +
             " overflows " + std::string(type));
    return;
  }
  out = value;
}

void Decoder::Unsigned(std::string_view path, const AnyValue& in,
                       std::uint64_t& out, std::uint64_t max,
                       std::string_view type) {
  const bool weak = config_.WeaklyTypedInput;
  std::uint64_t value = 0;
  // Returns nothing, so "return overflow(...)" both reports the error and leaves the method before
  // out is written.
  auto overflow = [&](const std::string& shown) {
    AddError("cannot parse " + Quoted(path) + ", " + shown + " overflows " +
             std::string(type));
  };
  if (in.is_unsigned()) {
    value = in.as_uint();
  } else if (in.is_signed() || in.kind() == Kind::kDuration) {
    std::int64_t v =
        in.is_signed() ? in.as_int() : in.as_duration().nanos;
    // Has to come before the cast, which would turn -1 into 2^64 - 1.
    if (v < 0) return overflow(std::to_string(v));
    value = static_cast<std::uint64_t>(v);
  } else if (in.is_float()) {
    double f = in.as_float();
    // 2^64 is the first value that does not fit.
    if (!(f > -1.0 && f < 18446744073709551616.0)) {
      return overflow(internal::FormatValue(in));
    }
    // The cast cuts toward zero: 3.9 gives 3 and -0.5 gives 0, which is why the check above lets
    // in values greater than -1. NaN fails that check and does not get here.
    value = static_cast<std::uint64_t>(f);
  } else if (weak && in.kind() == Kind::kBool) {
    value = in.as_bool() ? 1 : 0;
  } else if (weak && IsPlainText(in)) {
    if (in.as_text().empty()) {
      out = 0;
      return;
    }
    auto [parsed, err] = ParseUint(in.as_text(), 0, 64);
    if (err) {
      AddError("cannot parse " + Quoted(path) + " as " + std::string(type) +
               ": " + err.Message());
      return;
    }
    value = parsed;
  } else {
    Unconvertible(path, type, in);
    return;
  }
  // Applies the target's own width: 256 fits in 64 bits but is reported here for a uint8.
  if (value > max) return overflow(std::to_string(value));
  out = value;
}

void Decoder::Float(std::string_view path, const AnyValue& in, double& out,
                    int bits, std::string_view type) {
  const bool weak = config_.WeaklyTypedInput;
  if (in.is_float()) {
    out = in.as_float();
  } else if (in.is_signed()) {
    // Integers are taken without weak input and without a range check. Beyond 2^53 a double cannot
    // hold each integer, so large values may be rounded.
    out = static_cast<double>(in.as_int());
  } else if (in.is_unsigned()) {
    out = static_cast<double>(in.as_uint());
  } else if (weak && in.kind() == Kind::kBool) {
    out = in.as_bool() ? 1 : 0;
  } else if (weak && IsPlainText(in)) {
    if (in.as_text().empty()) {
      out = 0;
      return;
    }
    // The bit width is 32 for a float target and 64 otherwise. The result stays a double here and
    // is narrowed by DecodeValue.
    auto [parsed, err] = ParseFloat(in.as_text(), bits);
    if (err) {
      AddError("cannot parse " + Quoted(path) + " as " + std::string(type) +
               ": " + err.Message());
      return;
    }
    out = parsed;
  } else {
    Unconvertible(path, type, in);
  }
}

void Decoder::String(std::string_view path, const AnyValue& in,
                     std::string& out) {
  const bool weak = config_.WeaklyTypedInput;
  if (IsPlainText(in)) {
    out = in.as_text();
  } else if (weak && in.kind() == Kind::kBool) {
    // Booleans become "1" and "0", not "true" and "false".
    out = in.as_bool() ? "1" : "0";
  } else if (weak && in.is_signed()) {
    out = std::to_string(in.as_int());
  } else if (weak && in.is_unsigned()) {
    out = std::to_string(in.as_uint());
  } else if (weak && in.is_float()) {
    // The width of the source is passed along, so a float32 holding 0.1 is not written with the
    // extra digits it has as a double.
    out = FormatFloat(in.as_float(), 'f', -1,
                      in.kind() == Kind::kFloat32 ? 32 : 64);
  } else if (weak && in.kind() == Kind::kBytes) {
    out = in.as_text();
  } else {
    Unconvertible(path, "string", in);
  }
}

void Decoder::DurationValue(std::string_view path, const AnyValue& in,
                            convert::Duration& out) {
  if (in.kind() == Kind::kDuration) {
    out = in.as_duration();
    return;
  }
  std::int64_t nanos = 0;
  // Signed returns nothing, so an unchanged error count is the sign of success. After a failure
  // out keeps its old value.
  std::size_t before = errors_.size();
  Signed(path, in, nanos, std::numeric_limits<std::int64_t>::min(),
         std::numeric_limits<std::int64_t>::max(), "time.Duration");
  if (errors_.size() == before) out = convert::Duration{nanos};
}

// Weak input makes no difference: texts and numbers are refused, so turning them into a time takes
// a decode hook.
void Decoder::TimeValue(std::string_view path, const AnyValue& in,
                        convert::Time& out) {
  if (in.kind() == Kind::kTime) {
    out = in.as_time();
  } else {
    Unconvertible(path, "time.Time", in);
  }
}

bool Decoder::MapEntries(std::string_view path, const AnyValue& in,
                         std::string_view type,
                         std::vector<std::pair<std::string, AnyValue>>& out) {
  // Shared by all map kinds, which differ in how a key becomes text and in the type of their
  // values; each value is wrapped in an AnyValue.
  auto add_all = [&out](const auto& m, auto&& key_text) {
    for (const auto& [key, value] : m) {
      out.emplace_back(key_text(key), AnyValue(value));
    }
  };
  auto same = [](const std::string& key) { return key; };
  auto text = [](const AnyValue& key) { return internal::ToString(key); };
  switch (in.kind()) {
    case Kind::kStringMap:
      add_all(in.as_string_map(), same);
      return true;
    case Kind::kAnyMap:
      add_all(in.as_any_map(), text);
      return true;
    case Kind::kStringStringMap:
      add_all(in.as_string_string_map(), same);
      return true;
    case Kind::kAnyStringMap:
      add_all(in.as_any_string_map(), text);
      return true;
    case Kind::kStringStringListMap:
      add_all(in.as_string_string_list_map(), same);
      return true;
    case Kind::kStringValueListMap:
      add_all(in.as_string_value_list_map(), same);
      return true;
    case Kind::kAnyStringListMap:
      add_all(in.as_any_string_list_map(), text);
      return true;
    case Kind::kAnyValueListMap:
      add_all(in.as_any_value_list_map(), text);
      return true;
    case Kind::kList:
      if (config_.WeaklyTypedInput) {
        // A list of maps is merged, later entries replacing earlier ones.
        std::vector<std::pair<std::string, AnyValue>> merged;
        // For {a: 1} followed by {b: 2, a: 3} the result is a: 3, b: 2, with a in its first
        // position. An empty list gives an empty map.
        for (std::size_t i = 0; i < in.as_list().size(); ++i) {
          std::vector<std::pair<std::string, AnyValue>> part;
          // One element that is not a map fails the whole list. The nested call has already added
          // the error under the element's own path, such as 'servers[1]', and out is left alone.
          if (!MapEntries(IndexKey(path, std::to_string(i)), in.as_list()[i],
                          type, part)) {
            return false;
          }
          for (auto& entry : part) {
            // Keys are compared exactly, so "Port" and "port" both stay in the merged entries.
            auto it = std::find_if(
                merged.begin(), merged.end(),
                [&](const auto& e) { return e.first == entry.first; });
            if (it != merged.end()) {
              it->second = std::move(entry.second);
            } else {
              merged.push_back(std::move(entry));
            }
          }
        }
        out = std::move(merged);
        return true;
      }
      break;
    default:
      break;
  }
  AddError(Quoted(path) + " expected a map, got '" + internal::TypeName(in) +
           "'");
  return false;
}

bool Decoder::ListElements(std::string_view path, const AnyValue& in,
                           std::vector<AnyValue>& out) {
  if (in.kind() == Kind::kList) {
    out.assign(in.as_list().begin(), in.as_list().end());
    return true;
  }
  if (in.kind() == Kind::kStringList) {
    for (const std::string& s : in.as_string_list()) out.emplace_back(s);
    return true;
  }
  if (config_.WeaklyTypedInput) {
    // Relies on the map kinds standing together in the Kind enum, from kStringMap to
    // kAnyValueListMap. A map kind placed outside that range would be wrapped as a single value.
    bool is_map = in.kind() >= Kind::kStringMap &&
                  in.kind() <= Kind::kAnyValueListMap;
    if (is_map && in.ContainerSize() == 0) return true;
    if (!is_map) {
      // The number 5 becomes a list with the one element 5. A map with entries is not wrapped and
      // ends in the error below.
      out.push_back(in);
      return true;
    }
  }
  AddError(Quoted(path) + ": source data must be an array or slice, got " +
           internal::TypeName(in));
  return false;
}

// Two passes, so an exact match wins wherever it stands: with entries PORT and port, the key
// "port" gives index 1. If no spelling is exact, the first match without regard to case is taken.
int Decoder::FindKey(
    const std::vector<std::pair<std::string, AnyValue>>& entries,
    std::string_view key) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].first == key) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (unicode::EqualFold(entries[i].first, key)) return static_cast<int>(i);
  }
  return -1;
}

void Decoder::ReportUnused(
    std::string_view path,
    const std::vector<std::pair<std::string, AnyValue>>& entries,
    const std::vector<bool>& used) {
  std::vector<std::string> unused;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The flags in used run parallel to entries and are set by DecodeField. An entry that lost to
    // another spelling of the same key in FindKey counts as unused too.
    if (!used[i]) unused.push_back(entries[i].first);
  }
  if (unused.empty()) return;
  // Sorting keeps the message independent of the order in which the map gave its entries.
  std::sort(unused.begin(), unused.end());
  std::string message = Quoted(path) + " has invalid keys: ";
  for (std::size_t i = 0; i < unused.size(); ++i) {
    if (i > 0) message += ", ";
    message += unused[i];
  }
  AddError(std::move(message));
}

Error Decoder::Finish() {
  // A hook's error is returned alone, and errors collected before it are dropped.
  if (fatal_) return fatal_;
  if (errors_.empty()) return Error();
  // Moves the collected errors out, so the decoder has nothing left to report after this call.
  return DecodeError(std::move(errors_));
}

}  // namespace internal

}  // namespace tavrik::config
