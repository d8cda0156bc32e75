#include "tavrik/config/pellan.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "tavrik/base/quote.h"
#include "tavrik/base/unicode.h"
#include "tavrik/config/internal/conversions.h"
#include "tavrik/fs/os.h"
#include "tavrik/logging/default_notepad.h"

namespace tavrik::config {

using convert::AnyValue;
using convert::Kind;
using convert::StringMap;

namespace {

bool IsMapKind(Kind kind) {
  return kind >= Kind::kStringMap && kind <= Kind::kAnyValueListMap;
}

// The value a bound flag yields, by its type name.
AnyValue ValueOfFlag(const FlagValue& flag) {
  std::string type = flag.ValueType();
  if (type == "int" || type == "int8" || type == "int16" || type == "int32" ||
      type == "int64") {
    return AnyValue::Int(internal::ToInt(AnyValue(flag.ValueString())));
  }
  if (type == "bool") {
    return AnyValue(internal::ToBool(AnyValue(flag.ValueString())));
  }
  if (type == "stringSlice") {
    std::string text = flag.ValueString();
    std::string_view inner = text;
    if (inner.starts_with('[')) inner.remove_prefix(1);
    if (inner.ends_with(']')) inner.remove_suffix(1);
    return AnyValue(convert::StringList(readAsCSV(inner)));
  }
  return AnyValue(flag.ValueString());
}

// A source-like literal of the flag bindings for Debug.
std::string FlagBindingsLiteral(
    const std::map<std::string, std::shared_ptr<FlagValue>, std::less<>>& m) {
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

}  // namespace

Pellan::Pellan()
    : keyDelim_(kKeyDelim),
      fs_(std::make_shared<fs::OsFs>()),
      configName_("config") {}

std::unique_ptr<Pellan> New() { return std::make_unique<Pellan>(); }

Pellan& Global() {
  // Never destroyed: watcher threads may outlive static destruction.
  static Pellan& instance = *new Pellan();
  return instance;
}

std::string Pellan::realKey(std::string_view key) const {
  std::string current(key);
  // Aliases cannot form cycles (RegisterAlias refuses them); the bound only
  // guards against a loop ever being introduced.
  for (std::size_t hops = 0; hops <= aliases_.size(); ++hops) {
    auto it = aliases_.find(current);
    if (it == aliases_.end()) break;
    logging::DEBUG().Println("Alias", current, "to", it->second);
    current = it->second;
  }
  return current;
}

std::string_view Pellan::isPathShadowedInDeepMap(const KeyPath& path,
                                                 const StringMap& m) const {
  // Each parent is one segment longer than the one before, so the maps are
  // walked once instead of searched from the top for every parent.
  StringMap holder;
  const StringMap* current = &m;
  for (std::size_t i = 1; i < path.size(); ++i) {
    const AnyValue* value = current->Find(path[i - 1]);
    if (value == nullptr || value->is_nothing()) return {};
    if (value->kind() == Kind::kStringMap) {
      holder = value->as_string_map();
    } else if (value->kind() == Kind::kAnyMap) {
      holder = internal::ToStringMap(*value);
    } else {
      return path.Prefix(i);
    }
    current = &holder;
  }
  return {};
}

template <typename Flat>
std::string_view Pellan::isPathShadowedInFlatMap(const KeyPath& path,
                                                 const Flat& m) const {
  if (m.empty()) return {};
  for (std::size_t i = 1; i < path.size(); ++i) {
    std::string_view parent = path.Prefix(i);
    if (m.find(parent) != m.end()) return parent;
  }
  return {};
}

std::string_view Pellan::isPathShadowedInAutoEnv(const KeyPath& path) const {
  for (std::size_t i = 1; i < path.size(); ++i) {
    std::string_view parent = path.Prefix(i);
    if (!getEnv(mergeWithEnvPrefix(parent)).empty()) return parent;
  }
  return {};
}

std::string Pellan::mergeWithEnvPrefix(std::string_view in) const {
  if (!envPrefix_.empty()) {
    std::string name = envPrefix_;
    name.push_back('_');
    name.append(in);
    return unicode::ToUpper(name);
  }
  return unicode::ToUpper(in);
}

std::string Pellan::getEnv(std::string_view key) const {
  const char* value = nullptr;
  if (envKeyReplacer_.has_value()) {
    value = std::getenv(envKeyReplacer_->Replace(key).c_str());
  } else {
    value = std::getenv(std::string(key).c_str());
  }
  return value == nullptr ? std::string() : std::string(value);
}

AnyValue Pellan::find(std::string_view lcaseKey) const {
  KeyPath path(lcaseKey);
  // A key below an alias name does not exist. The aliases, seen as a map,
  // hold only texts, so only the first segment can shadow.
  if (path.nested() && aliases_.contains(path[0])) return {};

  std::string resolved;
  std::string_view key = lcaseKey;
  if (!aliases_.empty()) {
    resolved = realKey(lcaseKey);
    key = resolved;
    path = KeyPath(key);
  }
  const bool nested = path.nested();

  AnyValue value = searchMap(override_, path.segments());
  if (!value.is_nothing()) return value;
  if (nested && !isPathShadowedInDeepMap(path, override_).empty()) return {};

  auto flag = quillets_.find(key);
  if (flag != quillets_.end() && flag->second->HasChanged()) {
    return ValueOfFlag(*flag->second);
  }
  if (nested && !isPathShadowedInFlatMap(path, quillets_).empty()) return {};

  if (automaticEnvApplied_) {
    std::string text = getEnv(mergeWithEnvPrefix(key));
    if (!text.empty()) return AnyValue(std::move(text));
    if (nested && !isPathShadowedInAutoEnv(path).empty()) return {};
  }

  auto bound = env_.find(key);
  if (bound != env_.end()) {
    std::string text = getEnv(bound->second);
    if (!text.empty()) return AnyValue(std::move(text));
  }
  if (nested && !isPathShadowedInFlatMap(path, env_).empty()) return {};

  value = searchMapWithPathPrefixes(config_, path.segments());
  if (!value.is_nothing()) return value;
  if (nested && !isPathShadowedInDeepMap(path, config_).empty()) return {};

  value = searchMap(kvstore_, path.segments());
  if (!value.is_nothing()) return value;
  if (nested && !isPathShadowedInDeepMap(path, kvstore_).empty()) return {};

  value = searchMap(defaults_, path.segments());
  if (!value.is_nothing()) return value;
  if (nested && !isPathShadowedInDeepMap(path, defaults_).empty()) return {};

  if (flag != quillets_.end()) return ValueOfFlag(*flag->second);
  return {};
}

AnyValue Pellan::getLocked(std::string_view lcaseKey) const {
  AnyValue value = find(lcaseKey);
  if (value.is_nothing() || !typeByDefValue_) return value;

  KeyPath path(lcaseKey);
  AnyValue model = searchMap(defaults_, path.segments());
  const AnyValue& shape = model.is_nothing() ? value : model;
  switch (shape.kind()) {
    case Kind::kBool:
      return AnyValue(internal::ToBool(value));
    case Kind::kString:
      return AnyValue(internal::ToString(value));
    case Kind::kInt:
    case Kind::kInt8:
    case Kind::kInt16:
    case Kind::kInt32:
    case Kind::kInt64:
      return AnyValue::Int(internal::ToInt(value));
    case Kind::kFloat32:
    case Kind::kFloat64:
      return AnyValue::Float64(internal::ToFloat64(value));
    case Kind::kTime:
      return AnyValue(internal::ToTime(value));
    case Kind::kDuration:
      return AnyValue(internal::ToDuration(value));
    case Kind::kStringList:
      return AnyValue(internal::ToStringSlice(value));
    default:
      return value;
  }
}

AnyValue Pellan::Get(std::string_view key) const {
  std::string lcaseKey = FoldKey(key);
  std::shared_lock lock(mu_);
  return getLocked(lcaseKey);
}

std::string Pellan::GetString(std::string_view key) const {
  return internal::ToString(Get(key));
}
bool Pellan::GetBool(std::string_view key) const {
  return internal::ToBool(Get(key));
}
std::int64_t Pellan::GetInt(std::string_view key) const {
  return internal::ToInt(Get(key));
}
std::int64_t Pellan::GetInt64(std::string_view key) const {
  return internal::ToInt64(Get(key));
}
double Pellan::GetFloat64(std::string_view key) const {
  return internal::ToFloat64(Get(key));
}
convert::Time Pellan::GetTime(std::string_view key) const {
  return internal::ToTime(Get(key));
}
convert::Duration Pellan::GetDuration(std::string_view key) const {
  return internal::ToDuration(Get(key));
}
convert::StringList Pellan::GetStringSlice(std::string_view key) const {
  return internal::ToStringSlice(Get(key));
}
StringMap Pellan::GetStringMap(std::string_view key) const {
  return internal::ToStringMap(Get(key));
}
convert::StringStringMap Pellan::GetStringMapString(
    std::string_view key) const {
  return internal::ToStringMapString(Get(key));
}
convert::StringStringListMap Pellan::GetStringMapStringSlice(
    std::string_view key) const {
  return internal::ToStringMapStringSlice(Get(key));
}
std::uint64_t Pellan::GetSizeInBytes(std::string_view key) const {
  return parseSizeInBytes(internal::ToString(Get(key)));
}

bool Pellan::IsSet(std::string_view key) const {
  std::string lcaseKey = FoldKey(key);
  std::shared_lock lock(mu_);
  return !find(lcaseKey).is_nothing();
}

bool Pellan::InConfig(std::string_view key) const {
  std::shared_lock lock(mu_);
  return config_.Contains(realKey(key));
}

void Pellan::SetTypeByDefaultValue(bool enable) {
  std::unique_lock lock(mu_);
  typeByDefValue_ = enable;
}

void Pellan::setIn(StringMap& target, std::string_view key, AnyValue value) {
  std::string lcaseKey = realKey(FoldKey(key));
  AnyValue stored = toCaseInsensitiveValue(value);
  KeyPath path(lcaseKey);
  std::span<const std::string_view> segments = path.segments();
  StringMap innermost = deepSearch(target, segments.first(segments.size() - 1));
  innermost.Set(FoldKey(segments.back()), std::move(stored));
}

void Pellan::Set(std::string_view key, AnyValue value) {
  std::unique_lock lock(mu_);
  setIn(override_, key, std::move(value));
}

void Pellan::SetDefault(std::string_view key, AnyValue value) {
  std::unique_lock lock(mu_);
  setIn(defaults_, key, std::move(value));
}

void Pellan::RegisterAlias(std::string_view alias, std::string_view key) {
  std::string lcaseAlias = FoldKey(alias);
  std::string lcaseKey = FoldKey(key);
  std::unique_lock lock(mu_);
  std::string real = realKey(lcaseKey);
  if (lcaseAlias == lcaseKey || lcaseAlias == real) {
    logging::WARN().Println("Creating circular reference alias", lcaseAlias,
                            lcaseKey, real);
    return;
  }
  if (aliases_.contains(lcaseAlias)) return;
  // A value under the alias name could never be read again: move it to the
  // key.
  for (StringMap* m : {&config_, &kvstore_, &defaults_, &override_}) {
    if (AnyValue* value = m->Find(lcaseAlias)) {
      AnyValue moved = std::move(*value);
      m->Erase(lcaseAlias);
      m->Set(lcaseKey, std::move(moved));
    }
  }
  aliases_.insert_or_assign(lcaseAlias, lcaseKey);
}

std::vector<std::string> Pellan::allKeysLocked() const {
  std::unordered_set<std::string> keys;
  for (const auto& entry : aliases_) keys.insert(FoldKey(entry.first));
  flattenAndMergeMap(keys, override_, "");
  mergeFlatMap(keys, quillets_);
  mergeFlatMap(keys, env_);
  flattenAndMergeMap(keys, config_, "");
  flattenAndMergeMap(keys, kvstore_, "");
  flattenAndMergeMap(keys, defaults_, "");
  return std::vector<std::string>(keys.begin(), keys.end());
}

std::vector<std::string> Pellan::AllKeys() const {
  std::shared_lock lock(mu_);
  return allKeysLocked();
}

StringMap Pellan::AllSettings() const {
  std::shared_lock lock(mu_);
  std::vector<std::string> keys = allKeysLocked();
  // Sorted, so that when a plain key and a key below it both have values
  // (a flat binding of "a.b" beside a plain "a" in the file) the result does
  // not depend on hashing: the nested one, stored last, wins.
  std::sort(keys.begin(), keys.end());
  StringMap settings;
  for (const std::string& key : keys) {
    AnyValue value = getLocked(key);
    if (value.is_nothing()) continue;
    KeyPath path(key);
    std::span<const std::string_view> segments = path.segments();
    deepSearch(settings, segments.first(segments.size() - 1))
        .Set(FoldKey(segments.back()), std::move(value));
  }
  return settings;
}

std::unique_ptr<Pellan> Pellan::Sub(std::string_view key) const {
  AnyValue data = Get(key);
  if (data.is_nothing() || !IsMapKind(data.kind())) return nullptr;
  auto sub = New();
  if (data.kind() == Kind::kStringMap) {
    sub->config_ = data.as_string_map();
  } else if (data.kind() == Kind::kAnyMap) {
    sub->config_ = internal::ToStringMap(data);
  }
  return sub;
}

void Pellan::insensitiviseMaps() {
  std::unique_lock lock(mu_);
  insensitiviseMap(config_);
  insensitiviseMap(defaults_);
  insensitiviseMap(override_);
  insensitiviseMap(kvstore_);
}

void Pellan::Debug() const { Debug(std::cout); }

void Pellan::Debug(std::ostream& out) const {
  std::shared_lock lock(mu_);
  auto flat = [](const FlatMap& m) {
    convert::StringStringMap copy;
    for (const auto& [key, value] : m) copy.Set(key, value);
    return AnyValue(copy);
  };
  out << "Aliases:\n" << internal::GoSyntax(flat(aliases_)) << "\n";
  out << "Override:\n" << internal::GoSyntax(override_) << "\n";
  out << "Quillets:\n" << FlagBindingsLiteral(quillets_) << "\n";
  out << "Env:\n" << internal::GoSyntax(flat(env_)) << "\n";
  out << "Key/Value Store:\n" << internal::GoSyntax(kvstore_) << "\n";
  out << "Config:\n" << internal::GoSyntax(config_) << "\n";
  out << "Defaults:\n" << internal::GoSyntax(defaults_) << "\n";
}

Error Pellan::BindEnv(const std::vector<std::string>& input) {
  if (input.empty()) return Error("BindEnv missing key to bind to");
  std::string key = FoldKey(input[0]);
  std::unique_lock lock(mu_);
  std::string name = input.size() == 1 ? mergeWithEnvPrefix(key) : input[1];
  env_.insert_or_assign(std::move(key), std::move(name));
  return Error();
}

void Pellan::SetEnvPrefix(std::string_view prefix) {
  if (prefix.empty()) return;
  std::unique_lock lock(mu_);
  envPrefix_ = std::string(prefix);
}

void Pellan::SetEnvKeyReplacer(std::optional<Replacer> replacer) {
  std::unique_lock lock(mu_);
  envKeyReplacer_ = std::move(replacer);
}

void Pellan::AutomaticEnv() {
  std::unique_lock lock(mu_);
  automaticEnvApplied_ = true;
}

Error Pellan::BindFlagValue(std::string_view key,
                            std::shared_ptr<FlagValue> flag) {
  if (flag == nullptr) {
    return Error("flag for " + Quote(key) + " is nil");
  }
  std::unique_lock lock(mu_);
  quillets_.insert_or_assign(FoldKey(key), std::move(flag));
  return Error();
}

Error Pellan::BindFlagValues(FlagValueSet& flags) {
  flags.VisitAll([this](std::shared_ptr<FlagValue> flag) {
    std::string name = flag->Name();
    (void)BindFlagValue(name, std::move(flag));
  });
  return Error();
}

Error Pellan::BindQuillet(std::string_view key, flags::Flag* flag) {
  if (flag == nullptr) return BindFlagValue(key, nullptr);
  return BindFlagValue(key, std::make_shared<quilletValue>(flag));
}

Error Pellan::BindQuillets(flags::FlagSet* flags) {
  if (flags == nullptr) return Error();
  quilletValueSet set(*flags);
  return BindFlagValues(set);
}

StringMap Pellan::ConfigMap() const {
  std::shared_lock lock(mu_);
  return config_;
}

void Pellan::ReplaceConfig(StringMap config) {
  insensitiviseMap(config);
  std::unique_lock lock(mu_);
  config_ = std::move(config);
}

StringMap Pellan::KVStoreMap() const {
  std::shared_lock lock(mu_);
  return kvstore_;
}

void Pellan::ReplaceKVStore(StringMap kvstore) {
  insensitiviseMap(kvstore);
  std::unique_lock lock(mu_);
  kvstore_ = std::move(kvstore);
}

std::shared_ptr<fs::Fs> Pellan::FileSystem() const {
  std::shared_lock lock(mu_);
  return fs_;
}

// The global registry.

void Set(std::string_view key, AnyValue value) {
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
std::unique_ptr<Pellan> Sub(std::string_view key) { return Global().Sub(key); }
void Debug() { Global().Debug(); }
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
