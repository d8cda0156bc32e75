/*
 * Implements a configuration registry: lookups, writes, bindings and listings over layers of
 * settings, with free functions that forward to one global registry. A typed getter asks WithPlan
 * how its key resolves, finds the value and converts it, through Lenient when failures are to pass
 * silently or through Strict when they are to be returned. Keys are brought to lower case before a
 * value or binding is stored under them. Set has a fast path around the general store; the other
 * changes are made within a Registry::Edit. Maps are handles that can share their contents, which
 * AllSettings and Sub have to allow for.
 */
#include "tavrik/config/pellan.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "tavrik/base/quote.h"
#include "tavrik/base/standard_streams.h"
#include "tavrik/base/unicode.h"
#include "tavrik/config/internal/conversions.h"
#include "tavrik/config/internal/flag_values.h"
#include "tavrik/config/internal/map_layer.h"
#include "tavrik/config/internal/registry.h"
#include "tavrik/config/internal/settings_maps.h"
#include "tavrik/config/internal/sizes.h"
#include "tavrik/config/watch.h"
#include "tavrik/convert/convert.h"
#include "tavrik/logging/default_notepad.h"

namespace tavrik::config {

using convert::AnyValue;
using convert::Kind;
using convert::StringMap;
using internal::Access;
using internal::FoldKey;
using internal::FoldKeyInto;
using internal::Found;
using internal::insensitiviseMap;
using internal::KeyPath;
using internal::parseSizeInBytes;
using internal::ParseSizeStrictly;
using internal::Plan;
using internal::Registry;
using internal::toCaseInsensitiveValue;

namespace {

// A range test: it holds as long as the map kinds stand together in Kind, from kStringMap to
// kAnyValueListMap. A map kind declared outside that range would be stored without its keys being
// lower-cased and would be refused by Sub.
bool IsMapKind(Kind kind) {
  return kind >= Kind::kStringMap && kind <= Kind::kAnyValueListMap;
}

// A source-like literal of the flag bindings for Debug.
std::string FlagBindingsLiteral(const internal::FlagBindings::Map& m) {
  std::string out = "map[string]config.FlagValue{";
  bool first = true;
  for (const auto& [key, flag] : m) {
    if (!first) out += ", ";
    first = false;
    out += Quote(key) + ":config.FlagValue{Name:" + Quote(flag->Name()) +
           ", Type:" + Quote(flag->ValueType()) +
           ", Value:" + Quote(flag->ValueString()) +
           ", Changed:" + (flag->HasChanged() ? "true" : "false") + "}";
  }
  out += "}";
  return out;
}

// deepSearch for assembling AllSettings. A map value taken over from the
// registry (the value of a key whose keys below it have values too) is
// copied, one level at a time, before anything is stored in it, so that
// assembling the settings never writes into the registry's own maps.
// `owned` holds the identities of the maps made here.
StringMap OwnedDeepSearch(StringMap m, std::span<const std::string_view> path,
                          std::unordered_set<const void*>& owned) {
  // `m` is a handle: assigning to it moves the walk one map down and leaves the maps' contents
  // alone. For the path a, b the result is the map under a.b, and an empty path gives back the map
  // passed in.
  for (std::string_view segment : path) {
    AnyValue* value = m.Find(segment);
    if (value != nullptr && value->kind() == Kind::kStringMap) {
      StringMap inner = value->as_string_map();
      // A map not in `owned` came from the registry. Its copy takes its place in the parent, which
      // was made for this result, so later walks find the copy and do not copy again.
      if (!owned.contains(inner.identity())) {
        StringMap copy;
        copy.storage() = inner.storage();
        owned.insert(copy.identity());
        *value = copy;
        inner = copy;
      }
      m = inner;
      continue;
    }
    // Reached when the segment is absent or holds something other than a string map. Such a value
    // is replaced: with a = 5 and a.b = 1, a ends up as a map with b = 1 in it.
    StringMap fresh;
    owned.insert(fresh.identity());
    m.Set(std::string(segment), fresh);
    m = fresh;
  }
  return m;
}

// The kind of a value as conversion errors name it.
std::string_view KindName(Kind kind) {
  switch (kind) {
    case Kind::kNothing:
      return "nothing";
    case Kind::kBool:
      return "bool";
    case Kind::kInt:
      return "int";
    case Kind::kInt8:
      return "int8";
    case Kind::kInt16:
      return "int16";
    case Kind::kInt32:
      return "int32";
    case Kind::kInt64:
      return "int64";
    case Kind::kUint:
      return "uint";
    case Kind::kUint8:
      return "uint8";
    case Kind::kUint16:
      return "uint16";
    case Kind::kUint32:
      return "uint32";
    case Kind::kUint64:
      return "uint64";
    case Kind::kFloat32:
      return "float32";
    case Kind::kFloat64:
      return "float64";
    case Kind::kString:
    case Kind::kHTML:
    case Kind::kHTMLAttr:
    case Kind::kURL:
    case Kind::kJS:
    case Kind::kCSS:
      return "string";
    case Kind::kBytes:
      return "bytes";
    case Kind::kDuration:
      return "duration";
    case Kind::kTime:
      return "time";
    case Kind::kList:
    case Kind::kStringList:
      return "list";
    case Kind::kReference:
      return "reference";
    case Kind::kObject:
      return "record";
    default:
      return "map";
  }
}

// The word a conversion error gives for the kind of a default, when the
// registry converts to it (SetTypeByDefaultValue).
std::string_view ModelWord(Kind model) {
  // CheckedToModel turns the signed integer widths into one int and both float widths into
  // float64, so the error names that target and not the default's own width. Other kinds go by
  // their usual name.
  switch (model) {
    case Kind::kInt:
    case Kind::kInt8:
    case Kind::kInt16:
    case Kind::kInt32:
    case Kind::kInt64:
      return "int";
    case Kind::kFloat32:
    case Kind::kFloat64:
      return "float64";
    case Kind::kStringList:
      return "list of strings";
    default:
      return KindName(model);
  }
}

// ConvertToModel with the conversion's error: false when the kind asks for
// no conversion.
bool CheckedToModel(const AnyValue& value, Kind model, AnyValue& out,
                    Error& err) {
  // Without a model the value's own kind decides, so a string is checked as a string. With model
  // kInt the text "8080" comes out as the int 8080. `out` is filled even when `err` is set, so the
  // caller has to look at `err` first.
  switch (model == Kind::kNothing ? value.kind() : model) {
    case Kind::kBool: {
      auto [v, e] = convert::ToBoolE(value);
      out = AnyValue(v);
      err = e;
      return true;
    }
    case Kind::kString: {
      auto [v, e] = convert::ToStringE(value);
      out = AnyValue(std::move(v));
      err = e;
      return true;
    }
    case Kind::kInt:
    case Kind::kInt8:
    case Kind::kInt16:
    case Kind::kInt32:
    case Kind::kInt64: {
      auto [v, e] = convert::ToIntE(value);
      out = AnyValue::Int(v);
      err = e;
      return true;
    }
    case Kind::kFloat32:
    case Kind::kFloat64: {
      auto [v, e] = convert::ToFloat64E(value);
      out = AnyValue::Float64(v);
      err = e;
      return true;
    }
    case Kind::kTime: {
      auto [v, e] = convert::ToTimeE(value);
      out = AnyValue(std::move(v));
      err = e;
      return true;
    }
    case Kind::kDuration: {
      auto [v, e] = convert::ToDurationE(value);
      out = AnyValue(v);
      err = e;
      return true;
    }
    case Kind::kStringList: {
      auto [v, e] = convert::ToStringSliceE(value);
      out = AnyValue(std::move(v));
      err = e;
      return true;
    }
    default:
      // `out` and `err` are left untouched here, so the caller goes on with the unconverted value.
      // Maps, plain lists and unsigned integers end up here.
      return false;
  }
}

// The value of `key` converted by `convert`, the zero value for nothing.
template <typename F>
auto Lenient(const Pellan& p, std::string_view key, F&& convert) {
  return internal::WithPlan(p, key, [&](const Plan& plan) {
    if (const AnyValue* stored = internal::StoredAnswer(plan)) [[likely]] {
      return convert(*stored);
    }
    // `made` gives Get a place for a value it has to build, and the returned pointer may lead into
    // it. The conversion therefore runs inside this callback, while `made` is alive, and its
    // result is what leaves.
    AnyValue made;
    const AnyValue* value = internal::Get(plan, made);
    static const AnyValue kNothing;
    return convert(value == nullptr ? kNothing : *value);
  });
}

// The value of `key` converted by `convert` (a ToXE), with the errors of the
// strict getters; `type` names the result type in them.
template <typename T, typename F>
Result<T> Strict(const Pellan& p, std::string_view key, std::string_view type,
                 F&& convert) {
  const Registry& r = Access::Of(p);
  return internal::WithPlan(p, key, [&](const Plan& plan) -> Result<T> {
    AnyValue made;
    // Find reports the source along with the value, which the errors need. The conversion to the
    // default's kind is done separately further down, so that its error can be kept.
    const Found found = internal::Find(plan, made);
    if (found.value == nullptr) return Error(KeyNotSetError(std::string(key)));
    auto failure = [&](const AnyValue& value, std::string_view word,
                       Error cause) {
      std::string name;
      if (found.flag != nullptr) {
        name = found.flag->Name();
      } else if (found.variable != nullptr) {
        name = found.variable->text;
      } else if (found.origin == internal::Origin::kFile) {
        name = r.layers.configOrigin;
      }
      return Result<T>(ConversionError(
          std::string(key), convert::FormatValue(value),
          std::string(KindName(value.kind())), std::string(word),
          std::string(internal::OriginName(found.origin)), std::move(name),
          std::move(cause)));
    };
    const AnyValue* value = found.value;
    AnyValue typed;
    // With conversion by default on, a value has to pass two conversions: to the default's kind,
    // then to the type asked for. If the default is an int and the file says "ten", GetStringE
    // fails with "to int", although the value itself is a string.
    if (plan.typed) {
      Error err;
      if (CheckedToModel(*value, plan.model, typed, err)) {
        if (err) {
          const Kind model =
              plan.model == Kind::kNothing ? value->kind() : plan.model;
          return failure(*value, ModelWord(model), err);
        }
        // From here on `value` is the converted value, so an error from the second conversion
        // shows that one and its kind, not what the source gave.
        value = &typed;
      }
    }
    Result<T> converted = convert(*value);
    if (converted.error) return failure(*value, type, converted.error);
    return converted;
  });
}

}  // namespace

Pellan::Pellan() : registry_(std::make_unique<Registry>()) {}

Pellan::~Pellan() {
  // The watchers use the registry until they are joined.
  background_.reset();
}

std::unique_ptr<Pellan> New() { return std::make_unique<Pellan>(); }

Pellan& Global() {
  // Never destroyed: watcher threads may outlive static destruction.
  static Pellan& instance = *new Pellan();
  return instance;
}

// A map comes out as a handle on the registry's own map, not as a copy; Sub relies on this to
// share it.
AnyValue Pellan::Get(std::string_view key) const {
  return Lenient(*this, key, [](const AnyValue& v) { return v; });
}

std::string Pellan::GetString(std::string_view key) const {
  return Lenient(*this, key, [](const AnyValue& v) {
    return v.kind() == Kind::kString ? std::string(v.as_text())
                                     : internal::ToString(v);
  });
}
// Like the getters below, this one only picks the converter for Lenient. A missing key and a value
// that does not convert both end in that converter's answer, so a caller who must tell them apart
// needs the E forms.
bool Pellan::GetBool(std::string_view key) const {
  return Lenient(*this, key,
                 [](const AnyValue& v) { return internal::ToBool(v); });
}
std::int64_t Pellan::GetInt(std::string_view key) const {
  return Lenient(*this, key,
                 [](const AnyValue& v) { return internal::ToInt(v); });
}
std::int64_t Pellan::GetInt64(std::string_view key) const {
  return Lenient(*this, key,
                 [](const AnyValue& v) { return internal::ToInt64(v); });
}
double Pellan::GetFloat64(std::string_view key) const {
  return Lenient(*this, key,
                 [](const AnyValue& v) { return internal::ToFloat64(v); });
}
convert::Time Pellan::GetTime(std::string_view key) const {
  return Lenient(*this, key,
                 [](const AnyValue& v) { return internal::ToTime(v); });
}
convert::Duration Pellan::GetDuration(std::string_view key) const {
  return Lenient(*this, key,
                 [](const AnyValue& v) { return internal::ToDuration(v); });
}
convert::StringList Pellan::GetStringSlice(std::string_view key) const {
  return Lenient(*this, key,
                 [](const AnyValue& v) { return internal::ToStringSlice(v); });
}
StringMap Pellan::GetStringMap(std::string_view key) const {
  return Lenient(*this, key,
                 [](const AnyValue& v) { return internal::ToStringMap(v); });
}
convert::StringStringMap Pellan::GetStringMapString(
    std::string_view key) const {
  return Lenient(*this, key, [](const AnyValue& v) {
    return internal::ToStringMapString(v);
  });
}
convert::StringStringListMap Pellan::GetStringMapStringSlice(
    std::string_view key) const {
  return Lenient(*this, key, [](const AnyValue& v) {
    return internal::ToStringMapStringSlice(v);
  });
}
std::uint64_t Pellan::GetSizeInBytes(std::string_view key) const {
  return Lenient(*this, key, [](const AnyValue& v) {
    return parseSizeInBytes(internal::ToString(v));
  });
}

// The word passed here is what ConversionError::Type returns, unless the conversion to the
// default's kind fails first; then ModelWord supplies it.
Result<std::string> Pellan::GetStringE(std::string_view key) const {
  return Strict<std::string>(*this, key, "string", convert::ToStringE);
}
Result<bool> Pellan::GetBoolE(std::string_view key) const {
  return Strict<bool>(*this, key, "bool", convert::ToBoolE);
}
Result<std::int64_t> Pellan::GetIntE(std::string_view key) const {
  return Strict<std::int64_t>(*this, key, "int", convert::ToIntE);
}
Result<std::int64_t> Pellan::GetInt64E(std::string_view key) const {
  return Strict<std::int64_t>(*this, key, "int64", convert::ToInt64E);
}
Result<double> Pellan::GetFloat64E(std::string_view key) const {
  return Strict<double>(*this, key, "float64", convert::ToFloat64E);
}
Result<convert::Time> Pellan::GetTimeE(std::string_view key) const {
  return Strict<convert::Time>(*this, key, "time", convert::ToTimeE);
}
Result<convert::Duration> Pellan::GetDurationE(std::string_view key) const {
  return Strict<convert::Duration>(*this, key, "duration",
                                   convert::ToDurationE);
}
Result<convert::StringList> Pellan::GetStringSliceE(
    std::string_view key) const {
  return Strict<convert::StringList>(*this, key, "list of strings",
                                     convert::ToStringSliceE);
}
Result<StringMap> Pellan::GetStringMapE(std::string_view key) const {
  return Strict<StringMap>(*this, key, "map", convert::ToStringMapE);
}
Result<convert::StringStringMap> Pellan::GetStringMapStringE(
    std::string_view key) const {
  return Strict<convert::StringStringMap>(*this, key, "map of strings",
                                          convert::ToStringMapStringE);
}
Result<convert::StringStringListMap> Pellan::GetStringMapStringSliceE(
    std::string_view key) const {
  return Strict<convert::StringStringListMap>(*this, key, "map of string lists",
                                              convert::ToStringMapStringSliceE);
}
Result<std::uint64_t> Pellan::GetSizeInBytesE(std::string_view key) const {
  return Strict<std::uint64_t>(*this, key, "size",
                               [](const AnyValue& v) -> Result<std::uint64_t> {
                                 // Either step can fail, the conversion to text or the reading of
                                 // the size; Strict wraps both errors alike, as the cause of a
                                 // ConversionError to "size".
                                 auto [text, err] = convert::ToStringE(v);
                                 if (err) return err;
                                 return ParseSizeStrictly(text);
                               });
}

bool Pellan::IsSet(std::string_view key) const {
  // Stops at Find and converts nothing, so a value that would fail in GetIntE still counts as set,
  // and so does a default.
  return internal::WithPlan(*this, key, [](const Plan& plan) {
    AnyValue made;
    return internal::Find(plan, made).value != nullptr;
  });
}

bool Pellan::InConfig(std::string_view key) const {
  Registry& r = *registry_;
  Registry::Hold hold(r.lock);
  // Looks in the config layer alone, so an override, a variable or a default does not count. The
  // resolved key is looked up as one name, with no walk along its dots.
  return r.layers.config.Contains(r.layers.aliases.Resolve(key));
}

void Pellan::SetTypeByDefaultValue(bool enable) {
  Registry::Edit change(*registry_);
  registry_->layers.typeByDefValue = enable;
}

namespace {

// Set and SetDefault: the key lower-cased and resolved, the value stored in
// `target` as a map with lower-case keys or as it is. The stored value, and
// the map it is stored in when `parent` is given.
const AnyValue& StoreSetting(const internal::Layers& layers,
                             const StringMap& target, std::string_view lcaseKey,
                             AnyValue&& value, StringMap* parent = nullptr) {
  // Declared out here because `lcaseKey` becomes a view of it after an alias is followed and is
  // still needed by StoreAt.
  std::string real;
  if (!layers.aliases.empty()) {
    real = layers.aliases.Resolve(lcaseKey);
    lcaseKey = real;
  }
  // Lookups use lower-case keys, so a map stored with "Port" in it would not be found under "port"
  // without this step.
  if (IsMapKind(value.kind())) value = toCaseInsensitiveValue(value);
  return internal::StoreAt(target, lcaseKey, std::move(value), parent);
}

// Set of a lower-case key with its HashKey, under the lock, when SetInPlace
// does not apply.
[[gnu::noinline]] void SetStored(Registry& r, std::string_view lcaseKey,
                                 std::uint64_t hash, AnyValue&& value) {
  r.Changed();
  StringMap parent;
  const AnyValue& stored = StoreSetting(r.layers, r.layers.override, lcaseKey,
                                        std::move(value), &parent);
  // Without aliases and conversions by default, an override answers its
  // own key as it is: the lookup that follows a Set need not resolve it.
  if (r.layers.aliases.empty() && !r.layers.typeByDefValue &&
      !stored.is_nothing()) {
    // The name within `parent` is what follows the last dot: "server.port" gives "port", and a key
    // without dots is its own name.
    const std::size_t dot = lcaseKey.rfind('.');
    r.RememberOverride(
        lcaseKey, hash, stored, std::move(parent),
        dot == std::string_view::npos ? lcaseKey : lcaseKey.substr(dot + 1));
  }
}

// Set of a key that lower-casing changes.
[[gnu::noinline]] void SetFoldable(Registry& r, std::string_view key,
                                   AnyValue&& value) {
  const internal::FoldedKey folded(key, true);
  const std::uint64_t hash = internal::HashKey(folded.view());
  Registry::Hold hold(r.lock);
  if (r.SetInPlace(folded.view(), hash, value)) return;
  SetStored(r, folded.view(), hash, std::move(value));
}

}  // namespace

void Pellan::Set(std::string_view key, AnyValue value) {
  Registry& r = *registry_;
  bool foldable = false;
  // One call gives both the hash and whether the key needs folding. "port" goes on with this hash,
  // while "Port" goes to SetFoldable, which hashes the folded text instead.
  const std::uint64_t hash = internal::HashKey(key, foldable);
  if (foldable) [[unlikely]] {
    SetFoldable(r, key, std::move(value));
    return;
  }
  Registry::Hold hold(r.lock);
  // SetInPlace may take `value` only if it returns true; after false the value is moved into
  // SetStored and must still be whole.
  if (r.SetInPlace(key, hash, value)) [[likely]] {
    return;
  }
  SetStored(r, key, hash, std::move(value));
}

void Pellan::SetDefault(std::string_view key, AnyValue value) {
  const internal::FoldedKey folded(key);
  Registry& r = *registry_;
  Registry::Edit change(r);
  // No shortcut as in Set: a default goes through the general store. Set under an alias, it lands
  // at the key the alias stands for, so both names find it.
  StoreSetting(r.layers, r.layers.defaults, folded.view(), std::move(value));
}

void Pellan::RegisterAlias(std::string_view alias, std::string_view key) {
  std::string lcaseAlias = FoldKey(alias);
  std::string lcaseKey = FoldKey(key);
  Registry& r = *registry_;
  Registry::Edit change(r);
  internal::Layers& layers = r.layers;
  // The key may be an alias itself, so the circle test needs its target too. With x already
  // standing for y, making y an alias of x is refused, since resolving would go from x to y and
  // back.
  std::string real = layers.aliases.Resolve(lcaseKey);
  if (lcaseAlias == lcaseKey || lcaseAlias == real) {
    logging::WARN().Println("Creating circular reference alias", lcaseAlias,
                            lcaseKey, real);
    return;
  }
  // The first registration wins; a second one for the same alias is dropped without a warning,
  // even if it names another key.
  if (layers.aliases.contains(lcaseAlias)) return;
  // A value under the alias name could never be read again: move it to the
  // key.
  for (StringMap* m :
       {&layers.config, &layers.kvstore, &layers.defaults, &layers.override}) {
    if (AnyValue* value = m->Find(lcaseAlias)) {
      // Taken out before Erase, which ends the life of what `value` points to. Each layer is moved
      // within itself, so precedence stays as it was, but a value the layer already had under the
      // key is replaced.
      AnyValue moved = std::move(*value);
      m->Erase(lcaseAlias);
      m->Set(lcaseKey, std::move(moved));
    }
  }
  layers.aliases.Add(std::move(lcaseAlias), std::move(lcaseKey));
}

std::vector<std::string> Pellan::AllKeys() const {
  Registry::Hold hold(registry_->lock);
  return internal::AllKeys(registry_->layers);
}

StringMap Pellan::AllSettings() const {
  Registry& r = *registry_;
  Registry::Hold hold(r.lock);
  std::vector<std::string> keys = internal::AllKeys(r.layers);
  // Sorted, so that when a plain key and a key below it both have values
  // (a flat binding of "a.b" beside a plain "a" in the file) the result does
  // not depend on hashing: the nested one, stored last, wins.
  std::sort(keys.begin(), keys.end());
  StringMap settings;
  std::unordered_set<const void*> owned;
  std::string buffer;
  for (const std::string& key : keys) {
    // Resolved without the cache: a listing of every key would crowd out
    // the keys a program looks up.
    const Plan plan = internal::Resolve(r.layers, key);
    AnyValue made;
    const AnyValue* value = internal::Get(plan, made);
    if (value == nullptr) continue;
    KeyPath path(key);
    std::span<const std::string_view> segments = path.segments();
    // For "server.port" the walk covers "server" and the value is set under "port" in the map
    // found there; a key without dots leaves the path empty and is set in `settings` itself. A map
    // value goes in uncopied, and is copied only when a later key leads below it.
    OwnedDeepSearch(settings, segments.first(segments.size() - 1), owned)
        .Set(FoldKeyInto(segments.back(), buffer), *value);
  }
  return settings;
}

std::unique_ptr<Pellan> Pellan::Sub(std::string_view key) const {
  AnyValue data = Get(key);
  // Null for a missing key as well as for a value that is no map, so the caller has to test the
  // result.
  if (data.is_nothing() || !IsMapKind(data.kind())) return nullptr;
  auto sub = New();
  Registry& child = *sub->registry_;
  if (data.kind() == Kind::kStringMap) {
    child.layers.config = data.as_string_map();
    // Both see the same map from now on.
    child.ShareMaps();
    // The parent is told too: a write through either registry may change what the other one reads,
    // so neither can count on being the only writer of the map.
    Registry::Edit change(*registry_);
    registry_->ShareMaps();
  } else if (data.kind() == Kind::kAnyMap) {
    child.layers.config = internal::ToStringMap(data);
  }
  return sub;
}

void Pellan::insensitiviseMaps() {
  // Covers the layers that are maps of settings. Flags, variables and aliases are not in the list,
  // because their keys are lower-cased when they are bound or registered.
  Registry::Edit change(*registry_);
  internal::Layers& layers = registry_->layers;
  insensitiviseMap(layers.config);
  insensitiviseMap(layers.defaults);
  insensitiviseMap(layers.override);
  insensitiviseMap(layers.kvstore);
}

void Pellan::Debug() const { Debug(StandardOutput()); }

void Pellan::Debug(std::ostream& out) const {
  // The lock is held while writing to `out`, so a slow stream keeps other callers of this registry
  // waiting.
  Registry::Hold hold(registry_->lock);
  const internal::Layers& layers = registry_->layers;
  auto flat = [](const std::map<std::string, std::string, std::less<>>& m) {
    convert::StringStringMap copy;
    for (const auto& [key, value] : m) copy.Set(key, value);
    return AnyValue(copy);
  };
  out << "Aliases:\n" << internal::GoSyntax(flat(layers.aliases.map())) << "\n";
  out << "Override:\n" << internal::GoSyntax(layers.override) << "\n";
  out << "Quillets:\n" << FlagBindingsLiteral(layers.flags.map()) << "\n";
  out << "Env:\n" << internal::GoSyntax(flat(layers.env.map())) << "\n";
  out << "Key/Value Store:\n" << internal::GoSyntax(layers.kvstore) << "\n";
  out << "Config:\n" << internal::GoSyntax(layers.config) << "\n";
  out << "Defaults:\n" << internal::GoSyntax(layers.defaults) << "\n";
}

Error Pellan::BindEnv(const std::vector<std::string>& input) {
  if (input.empty()) return Error("BindEnv missing key to bind to");
  std::string key = FoldKey(input[0]);
  Registry::Edit change(*registry_);
  internal::EnvBindings& env = registry_->layers.env;
  // Built before Bind takes `key` away. BindEnv with only "port" derives the variable's name from
  // the key and the prefix set at this moment; a second element is passed on as it stands, without
  // the prefix, and further ones are ignored.
  std::string name = input.size() == 1 ? env.mergeWithEnvPrefix(key) : input[1];
  env.Bind(std::move(key), std::move(name));
  return Error();
}

void Pellan::SetEnvPrefix(std::string_view prefix) {
  // An empty prefix changes nothing, so this call cannot take back a prefix set earlier.
  if (prefix.empty()) return;
  Registry::Edit change(*registry_);
  registry_->layers.env.SetPrefix(std::string(prefix));
}

void Pellan::SetEnvKeyReplacer(std::optional<Replacer> replacer) {
  Registry::Edit change(*registry_);
  registry_->layers.env.SetReplacer(std::move(replacer));
}

void Pellan::AutomaticEnv() {
  Registry::Edit change(*registry_);
  registry_->layers.env.SetAutomatic();
}

Error Pellan::BindFlagValue(std::string_view key,
                            std::shared_ptr<FlagValue> flag) {
  if (flag == nullptr) {
    return Error("flag for " + Quote(key) + " is nil");
  }
  Registry::Edit change(*registry_);
  registry_->layers.flags.Bind(FoldKey(key), std::move(flag));
  return Error();
}

Error Pellan::BindFlagValues(FlagValueSet& flags) {
  flags.VisitAll([this](std::shared_ptr<FlagValue> flag) {
    // Copied first, because the next call moves `flag` away. That call fails only for a null flag,
    // and this line has already used the flag, so its result can be dropped.
    std::string name = flag->Name();
    (void)BindFlagValue(name, std::move(flag));
  });
  return Error();
}

Error Pellan::BindQuillet(std::string_view key, flags::Flag* flag) {
  // A null flag has to be caught before wrapping: the quilletValue around it would be a pointer
  // that is not null and would pass BindFlagValue's test.
  if (flag == nullptr) return BindFlagValue(key, nullptr);
  return BindFlagValue(key, std::make_shared<internal::quilletValue>(flag));
}

Error Pellan::BindQuillets(flags::FlagSet* flags) {
  // A missing set binds nothing and is no error, unlike a missing flag in BindQuillet.
  if (flags == nullptr) return Error();
  internal::quilletValueSet set(*flags);
  return BindFlagValues(set);
}

std::shared_ptr<fs::Fs> Pellan::FileSystem() const {
  Registry::Hold hold(registry_->lock);
  return registry_->fs;
}

StringMap Pellan::ConfigMap() const {
  Registry::Hold hold(registry_->lock);
  // The lock covers only the copying of the handle; the caller then reads the registry's own
  // config map, without the lock.
  return registry_->layers.config;
}

// The global registry.

void Set(std::string_view key, AnyValue value) {
  // These functions hold no state of their own; each forwards to the method of the same name, so
  // its rules apply unchanged.
  Global().Set(key, std::move(value));
}
void SetDefault(std::string_view key, AnyValue value) {
  Global().SetDefault(key, std::move(value));
}
AnyValue Get(std::string_view key) { return Global().Get(key); }
std::string GetString(std::string_view key) { return Global().GetString(key); }
bool GetBool(std::string_view key) { return Global().GetBool(key); }
std::int64_t GetInt(std::string_view key) { return Global().GetInt(key); }
std::int64_t GetInt64(std::string_view key) { return Global().GetInt64(key); }
double GetFloat64(std::string_view key) { return Global().GetFloat64(key); }
convert::Time GetTime(std::string_view key) { return Global().GetTime(key); }
convert::Duration GetDuration(std::string_view key) {
  return Global().GetDuration(key);
}
convert::StringList GetStringSlice(std::string_view key) {
  return Global().GetStringSlice(key);
}
StringMap GetStringMap(std::string_view key) {
  return Global().GetStringMap(key);
}
convert::StringStringMap GetStringMapString(std::string_view key) {
  return Global().GetStringMapString(key);
}
convert::StringStringListMap GetStringMapStringSlice(std::string_view key) {
  return Global().GetStringMapStringSlice(key);
}
std::uint64_t GetSizeInBytes(std::string_view key) {
  return Global().GetSizeInBytes(key);
}
Result<std::string> GetStringE(std::string_view key) {
  return Global().GetStringE(key);
}
Result<bool> GetBoolE(std::string_view key) { return Global().GetBoolE(key); }
Result<std::int64_t> GetIntE(std::string_view key) {
  return Global().GetIntE(key);
}
Result<std::int64_t> GetInt64E(std::string_view key) {
  return Global().GetInt64E(key);
}
Result<double> GetFloat64E(std::string_view key) {
  return Global().GetFloat64E(key);
}
Result<convert::Time> GetTimeE(std::string_view key) {
  return Global().GetTimeE(key);
}
Result<convert::Duration> GetDurationE(std::string_view key) {
  return Global().GetDurationE(key);
}
Result<convert::StringList> GetStringSliceE(std::string_view key) {
  return Global().GetStringSliceE(key);
}
Result<StringMap> GetStringMapE(std::string_view key) {
  return Global().GetStringMapE(key);
}
Result<convert::StringStringMap> GetStringMapStringE(std::string_view key) {
  return Global().GetStringMapStringE(key);
}
Result<convert::StringStringListMap> GetStringMapStringSliceE(
    std::string_view key) {
  return Global().GetStringMapStringSliceE(key);
}
Result<std::uint64_t> GetSizeInBytesE(std::string_view key) {
  return Global().GetSizeInBytesE(key);
}
bool IsSet(std::string_view key) { return Global().IsSet(key); }
bool InConfig(std::string_view key) { return Global().InConfig(key); }
void SetTypeByDefaultValue(bool enable) {
  Global().SetTypeByDefaultValue(enable);
}
void RegisterAlias(std::string_view alias, std::string_view key) {
  Global().RegisterAlias(alias, key);
}
std::vector<std::string> AllKeys() { return Global().AllKeys(); }
StringMap AllSettings() { return Global().AllSettings(); }
// When the value is a string map the result shares it with the global registry, so a later Set
// there can show in the result.
std::unique_ptr<Pellan> Sub(std::string_view key) { return Global().Sub(key); }
void Debug() { Global().Debug(); }
void Debug(std::ostream& out) { Global().Debug(out); }
Error BindEnv(const std::vector<std::string>& input) {
  return Global().BindEnv(input);
}
void SetEnvPrefix(std::string_view prefix) { Global().SetEnvPrefix(prefix); }
void SetEnvKeyReplacer(std::optional<Replacer> replacer) {
  Global().SetEnvKeyReplacer(std::move(replacer));
}
void AutomaticEnv() { Global().AutomaticEnv(); }
Error BindFlagValue(std::string_view key, std::shared_ptr<FlagValue> flag) {
  return Global().BindFlagValue(key, std::move(flag));
}
Error BindFlagValues(FlagValueSet& flags) {
  return Global().BindFlagValues(flags);
}
Error BindQuillet(std::string_view key, flags::Flag* flag) {
  return Global().BindQuillet(key, flag);
}
Error BindQuillets(flags::FlagSet* flags) {
  return Global().BindQuillets(flags);
}

}  // namespace tavrik::config
