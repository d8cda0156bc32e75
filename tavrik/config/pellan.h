// Pellan: the configuration registry. It holds named settings and answers,
// for any case-insensitive dotted key ("license.header"), the value of the
// first source that has one, in this order: overrides (Set), bound flags the
// user changed, the environment, the configuration file, the key/value
// store, defaults (SetDefault), and the defaults of bound flags. A plain
// value at a parent path of a key in a higher source hides the key in every
// lower source.
//
// One global instance sits behind the free functions at the end of this
// header, for programs that want a single registry:
//
//   tavrik::config::SetDefault("license", "apache");
//   tavrik::config::BindQuillet("author", flags.Lookup("author"));
//   tavrik::config::AutomaticEnv();
//   std::string license = tavrik::config::GetString("license");
#ifndef TAVRIK_CONFIG_PELLAN_H_
#define TAVRIK_CONFIG_PELLAN_H_

#include <concepts>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/base/result.h"
#include "tavrik/config/decode.h"
#include "tavrik/config/files.h"
#include "tavrik/config/flags.h"
#include "tavrik/config/lookup_errors.h"
#include "tavrik/config/util.h"
#include "tavrik/convert/any_value.h"
#include "tavrik/flags/flag.h"
#include "tavrik/flags/flag_set.h"
#include "tavrik/fs/fs.h"

namespace tavrik::config {

class BackgroundThreads;
namespace internal {
class Registry;
struct Access;
}  // namespace internal

// A place in a remote key/value store that holds a configuration text.
class TAVRIK_EXPORT RemoteProvider {
 public:
  virtual ~RemoteProvider() = default;
  virtual std::string Endpoint() const = 0;
  virtual std::string Path() const = 0;
  virtual std::string Provider() const = 0;
  virtual std::string SecretKeyring() const = 0;
};

// A change of a watched file: its path and the operations (bit set).
struct TAVRIK_EXPORT FileEvent {
  static constexpr std::uint32_t kCreate = 1;
  static constexpr std::uint32_t kWrite = 2;
  static constexpr std::uint32_t kRemove = 4;
  static constexpr std::uint32_t kRename = 8;
  static constexpr std::uint32_t kChmod = 16;
  std::string Name;
  std::uint32_t Op = 0;
};

// The registry. Keys are lower-cased on every write and read. Lookups never
// fail: a missing key gives nothing, and the typed getters then give the zero
// value of their type, as they do for a value that does not convert. The
// strict getters (GetIntE, ...) report both instead.
//
// Lookups are cached until the registry changes; bound flags and the
// process environment are read at each lookup, so a flag parsed or a
// variable set since the last one is seen.
//
// Thread safety: every operation holds the registry's lock, so threads that
// replace or write the configuration and key/value maps (file and remote
// watchers) may run while others look keys up. Maps returned by lookups are
// shared with the registry, not copied: change settings through the
// registry, not through such a map (a key already looked up would not see
// the change), and do not read a returned map while a watcher writes it.
class TAVRIK_EXPORT Pellan {
 public:
  using StringMap = convert::StringMap;
  using AnyValue = convert::AnyValue;

  // An empty registry over the operating-system file system, as New makes.
  Pellan();
  Pellan(const Pellan&) = delete;
  Pellan& operator=(const Pellan&) = delete;
  ~Pellan();

  // Stores an override (highest precedence) or a default. The key is
  // lower-cased and alias-resolved; map values are copied with lower-cased
  // keys; parents of a nested key become maps, replacing plain values.
  void Set(std::string_view key, AnyValue value);
  void SetDefault(std::string_view key, AnyValue value);

  // The value of `key` from the first source that holds one, or nothing.
  // With SetTypeByDefaultValue(true) it is converted to the kind of the
  // key's default.
  AnyValue Get(std::string_view key) const;

  // Get converted by the conversions of tavrik/convert; zero values when
  // the key is missing or does not convert.
  std::string GetString(std::string_view key) const;
  bool GetBool(std::string_view key) const;
  std::int64_t GetInt(std::string_view key) const;
  std::int64_t GetInt64(std::string_view key) const;
  double GetFloat64(std::string_view key) const;
  convert::Time GetTime(std::string_view key) const;
  convert::Duration GetDuration(std::string_view key) const;
  convert::StringList GetStringSlice(std::string_view key) const;
  StringMap GetStringMap(std::string_view key) const;
  convert::StringStringMap GetStringMapString(std::string_view key) const;
  convert::StringStringListMap GetStringMapStringSlice(
      std::string_view key) const;
  // "1KB", "5 mb", "10b": see parseSizeInBytes.
  std::uint64_t GetSizeInBytes(std::string_view key) const;

  // Strict forms of the typed getters: the same value when the key has one
  // that converts; otherwise the zero value with a KeyNotSetError (no
  // source gives the key a value) or a ConversionError (the value does not
  // convert; it tells where the value came from). With
  // SetTypeByDefaultValue(true) the conversion to the default's kind is
  // checked too. Never throws.
  Result<std::string> GetStringE(std::string_view key) const;
  Result<bool> GetBoolE(std::string_view key) const;
  Result<std::int64_t> GetIntE(std::string_view key) const;
  Result<std::int64_t> GetInt64E(std::string_view key) const;
  Result<double> GetFloat64E(std::string_view key) const;
  Result<convert::Time> GetTimeE(std::string_view key) const;
  Result<convert::Duration> GetDurationE(std::string_view key) const;
  Result<convert::StringList> GetStringSliceE(std::string_view key) const;
  Result<StringMap> GetStringMapE(std::string_view key) const;
  Result<convert::StringStringMap> GetStringMapStringE(
      std::string_view key) const;
  Result<convert::StringStringListMap> GetStringMapStringSliceE(
      std::string_view key) const;
  // Also fails for a number that does not read, a negative one, and a size
  // beyond 64 bits.
  Result<std::uint64_t> GetSizeInBytesE(std::string_view key) const;

  // True when any source, a default or a bound flag in any state included,
  // gives the key a value.
  bool IsSet(std::string_view key) const;
  // True when the configuration file has a top-level entry named
  // realKey(key); the key is not lower-cased and paths are not followed.
  bool InConfig(std::string_view key) const;

  void SetTypeByDefaultValue(bool enable);

  // Makes `alias` another name of `key` (both lower-cased). Top-level
  // entries under the alias name move to the key. An alias that is the key
  // or resolves to it is refused with a warning; re-registering an alias is
  // ignored.
  void RegisterAlias(std::string_view alias, std::string_view key);

  // Every key that has a value in some source, lower-cased, in no
  // particular order; subtrees hidden by a higher source's plain value are
  // left out.
  std::vector<std::string> AllKeys() const;
  // A new nested map holding Get(key) for every key of AllKeys.
  StringMap AllSettings() const;

  // A new registry whose configuration is the map stored under `key`
  // (shared, not copied), or null when the key holds no map.
  std::unique_ptr<Pellan> Sub(std::string_view key) const;

  // Decode AllSettings() (Unmarshal, UnmarshalExact) or Get(key) into a
  // record that describes its fields (see decode.h), with weakly typed input
  // and the duration and comma-list hooks. UnmarshalExact also fails for
  // settings no field takes. The decoder's error is returned unchanged.
  template <typename T>
  [[nodiscard]] Error Unmarshal(T& target);
  template <typename T>
  [[nodiscard]] Error UnmarshalKey(std::string_view key, T& target);
  template <typename T>
  [[nodiscard]] Error UnmarshalExact(T& target);

  // Prints the aliases, overrides, flag bindings, environment bindings,
  // key/value store, configuration and defaults (standard output by default).
  void Debug() const;
  void Debug(std::ostream& out) const;

  // Environment and flag bindings.

  // Binds the lower-cased first argument to an environment variable: the
  // second argument unchanged, or with one argument mergeWithEnvPrefix of
  // the key as of now. No arguments: "BindEnv missing key to bind to".
  [[nodiscard]] Error BindEnv(const std::vector<std::string>& input);
  template <typename... Args>
  requires(std::convertible_to<const Args&, std::string_view>&&...)
      [[nodiscard]] Error BindEnv(const Args&... input) {
    return BindEnv(
        std::vector<std::string>{std::string(std::string_view(input))...});
  }
  // Prefix of automatic variable names ("APP" gives APP_PORT); an empty
  // prefix is ignored.
  void SetEnvPrefix(std::string_view prefix);
  // Applied to every variable name before it is read; nullopt removes it.
  void SetEnvKeyReplacer(std::optional<Replacer> replacer);
  // From now on every lookup also reads the variable named after the key.
  void AutomaticEnv();

  // Binds the lower-cased key to a flag (replacing an earlier binding);
  // null: "flag for \"key\" is nil".
  [[nodiscard]] Error BindFlagValue(std::string_view key,
                                    std::shared_ptr<FlagValue> flag);
  // Binds every flag of the group under its own name; always succeeds.
  [[nodiscard]] Error BindFlagValues(FlagValueSet& flags);
  // BindFlagValue over a flag of the flag library, read when looked up.
  [[nodiscard]] Error BindQuillet(std::string_view key, flags::Flag* flag);
  // Binds every flag of the set under its own name, lower-cased; a null set
  // binds nothing. Always succeeds.
  [[nodiscard]] Error BindQuillets(flags::FlagSet* flags);

  // Configuration files (files.cc).

  // Adds a directory to search for the configuration file, made absolute
  // with absPathify; an empty argument is ignored, a duplicate is kept once.
  void AddConfigPath(std::string_view in);
  // The base name searched for (initially "config"); clears the file found
  // so that the next read searches again. Empty names are ignored.
  void SetConfigName(std::string_view in);
  // Names the file to read, unchanged (not made absolute); no search is
  // done then. An empty path is ignored.
  void SetConfigFile(std::string_view in);
  // The file's type, when its name has no (or another) extension; empty is
  // ignored.
  void SetConfigType(std::string_view in);
  // The file system files are read and written through.
  void SetFs(std::shared_ptr<fs::Fs> fs);
  // The file named or found by the last search; "" before any.
  std::string ConfigFileUsed() const;

  // Reads the configuration file (searching for it when none is named) and
  // replaces the configuration with its settings. On any error the
  // configuration stays as it was.
  [[nodiscard]] Error ReadInConfig();
  // Reads the configuration file and merges its settings into the
  // configuration (see mergeMaps).
  [[nodiscard]] Error MergeInConfig();
  // Replaces the configuration with the settings read from `in`, parsed as
  // the configured type; after a parse error it holds what was read before
  // the error. An unknown type reads nothing and succeeds.
  [[nodiscard]] Error ReadConfig(fs::Reader& in);
  [[nodiscard]] Error ReadConfig(std::istream& in);
  // Merges the settings read from `in` into the configuration; on a parse
  // error the configuration is unchanged.
  [[nodiscard]] Error MergeConfig(fs::Reader& in);
  [[nodiscard]] Error MergeConfig(std::istream& in);

  // Write AllSettings() to the configuration file (WriteConfig,
  // SafeWriteConfig) or to `filename` (WriteConfigAs, SafeWriteConfigAs),
  // in the format its extension names, with permissions 0644. The Safe
  // forms refuse a file that exists.
  [[nodiscard]] Error WriteConfig();
  [[nodiscard]] Error SafeWriteConfig();
  [[nodiscard]] Error WriteConfigAs(std::string_view filename);
  [[nodiscard]] Error SafeWriteConfigAs(std::string_view filename);

  // The file system configuration files are reached through.
  std::shared_ptr<fs::Fs> FileSystem() const;
  // The settings read from the configuration file, as the file gives them
  // whatever the other sources hold: the registry's own map, shared, not
  // copied (read it, do not change it).
  StringMap ConfigMap() const;

  // Watching and remote providers (watch.cc, remote_provider.cc).

  // Replaces the callback the file watcher calls after each change.
  void OnConfigChange(std::function<void(const FileEvent&)> run);
  // Starts watching the configuration file and returns at once (watch.h).
  void WatchConfig();
  // Adds a provider ("etcd" or "consul") unless an equal one is there; an
  // empty endpoint adds nothing. Other names: UnsupportedRemoteProviderError.
  [[nodiscard]] Error AddRemoteProvider(std::string_view provider,
                                        std::string_view endpoint,
                                        std::string_view path);
  [[nodiscard]] Error AddSecureRemoteProvider(std::string_view provider,
                                              std::string_view endpoint,
                                              std::string_view path,
                                              std::string_view secretkeyring);
  // Reads the key/value store from the first provider that gives a
  // configuration text that parses (WatchRemoteConfig: once it changes),
  // adding its settings to the store. RemoteConfigError otherwise.
  [[nodiscard]] Error ReadRemoteConfig();
  [[nodiscard]] Error WatchRemoteConfig();
  // Follows the first provider's changes on a background thread.
  [[nodiscard]] Error WatchRemoteConfigOnChannel();
  // The providers added so far, in order.
  std::vector<std::shared_ptr<RemoteProvider>> RemoteProviders() const;

 private:
  friend struct internal::Access;

  // Lower-cases the keys of the configuration, defaults, overrides and
  // key/value store in place.
  void insensitiviseMaps();

  // Configuration files (files.cc).
  Result<std::string> getConfigFile();
  Result<std::string> findConfigFile();
  std::string getConfigType();
  // `file` names the source in parse errors ("" for a reader).
  [[nodiscard]] Error unmarshalReader(std::string_view bytes, StringMap& c,
                                      std::string_view file = {});
  [[nodiscard]] Error mergeConfigBytes(std::string_view bytes,
                                       std::string_view file = {});
  [[nodiscard]] Error writeConfig(std::string_view filename, bool force);
  // The settings as the text of a file of `configType`; no text for a type
  // whose writer is not part of this build.
  [[nodiscard]] Result<std::optional<std::string>> marshalWriter(
      std::string_view configType);

  std::unique_ptr<internal::Registry> registry_;

  // Watching and remote providers (watch.cc, remote_provider.cc).
  BackgroundThreads& background();
  Error getKeyValueConfig(bool watch);
  Error mergeRemoteText(std::string_view text);
  // Threads started by WatchConfig and WatchRemoteConfigOnChannel. Declared
  // last, so they are stopped and joined before any other member goes.
  std::shared_ptr<BackgroundThreads> background_;
};

// A new registry.
TAVRIK_EXPORT std::unique_ptr<Pellan> New();

// The process-wide registry, created on first use.
TAVRIK_EXPORT Pellan& Global();

template <typename T>
Error Pellan::Unmarshal(T& target) {
  AnyValue input = AllSettings();
  Error err = Decode(input, target, defaultDecoderConfig());
  if (!err) insensitiviseMaps();
  return err;
}

template <typename T>
Error Pellan::UnmarshalKey(std::string_view key, T& target) {
  AnyValue input = Get(key);
  Error err = Decode(input, target, defaultDecoderConfig());
  if (!err) insensitiviseMaps();
  return err;
}

template <typename T>
Error Pellan::UnmarshalExact(T& target) {
  AnyValue input = AllSettings();
  DecoderConfig config = defaultDecoderConfig();
  config.ErrorUnused = true;
  Error err = Decode(input, target, config);
  if (!err) insensitiviseMaps();
  return err;
}

// Free functions on the global registry.
TAVRIK_EXPORT void Set(std::string_view key, convert::AnyValue value);
TAVRIK_EXPORT void SetDefault(std::string_view key, convert::AnyValue value);
TAVRIK_EXPORT convert::AnyValue Get(std::string_view key);
TAVRIK_EXPORT std::string GetString(std::string_view key);
TAVRIK_EXPORT bool GetBool(std::string_view key);
TAVRIK_EXPORT std::int64_t GetInt(std::string_view key);
TAVRIK_EXPORT std::int64_t GetInt64(std::string_view key);
TAVRIK_EXPORT double GetFloat64(std::string_view key);
TAVRIK_EXPORT convert::Time GetTime(std::string_view key);
TAVRIK_EXPORT convert::Duration GetDuration(std::string_view key);
TAVRIK_EXPORT convert::StringList GetStringSlice(std::string_view key);
TAVRIK_EXPORT convert::StringMap GetStringMap(std::string_view key);
TAVRIK_EXPORT convert::StringStringMap GetStringMapString(std::string_view key);
TAVRIK_EXPORT convert::StringStringListMap GetStringMapStringSlice(
    std::string_view key);
TAVRIK_EXPORT std::uint64_t GetSizeInBytes(std::string_view key);
TAVRIK_EXPORT Result<std::string> GetStringE(std::string_view key);
TAVRIK_EXPORT Result<bool> GetBoolE(std::string_view key);
TAVRIK_EXPORT Result<std::int64_t> GetIntE(std::string_view key);
TAVRIK_EXPORT Result<std::int64_t> GetInt64E(std::string_view key);
TAVRIK_EXPORT Result<double> GetFloat64E(std::string_view key);
TAVRIK_EXPORT Result<convert::Time> GetTimeE(std::string_view key);
TAVRIK_EXPORT Result<convert::Duration> GetDurationE(std::string_view key);
TAVRIK_EXPORT Result<convert::StringList> GetStringSliceE(std::string_view key);
TAVRIK_EXPORT Result<convert::StringMap> GetStringMapE(std::string_view key);
TAVRIK_EXPORT Result<convert::StringStringMap> GetStringMapStringE(
    std::string_view key);
TAVRIK_EXPORT Result<convert::StringStringListMap> GetStringMapStringSliceE(
    std::string_view key);
TAVRIK_EXPORT Result<std::uint64_t> GetSizeInBytesE(std::string_view key);
TAVRIK_EXPORT bool IsSet(std::string_view key);
TAVRIK_EXPORT bool InConfig(std::string_view key);
TAVRIK_EXPORT void SetTypeByDefaultValue(bool enable);
TAVRIK_EXPORT void RegisterAlias(std::string_view alias, std::string_view key);
TAVRIK_EXPORT std::vector<std::string> AllKeys();
TAVRIK_EXPORT convert::StringMap AllSettings();
TAVRIK_EXPORT std::unique_ptr<Pellan> Sub(std::string_view key);
template <typename T>
[[nodiscard]] Error Unmarshal(T& target) {
  return Global().Unmarshal(target);
}
template <typename T>
[[nodiscard]] Error UnmarshalKey(std::string_view key, T& target) {
  return Global().UnmarshalKey(key, target);
}
template <typename T>
[[nodiscard]] Error UnmarshalExact(T& target) {
  return Global().UnmarshalExact(target);
}
TAVRIK_EXPORT void Debug();
TAVRIK_EXPORT void Debug(std::ostream& out);
[[nodiscard]] TAVRIK_EXPORT Error
BindEnv(const std::vector<std::string>& input);
template <typename... Args>
requires(std::convertible_to<const Args&, std::string_view>&&...)
    [[nodiscard]] Error BindEnv(const Args&... input) {
  return Global().BindEnv(input...);
}
TAVRIK_EXPORT void SetEnvPrefix(std::string_view prefix);
TAVRIK_EXPORT void SetEnvKeyReplacer(std::optional<Replacer> replacer);
TAVRIK_EXPORT void AutomaticEnv();
[[nodiscard]] TAVRIK_EXPORT Error
BindFlagValue(std::string_view key, std::shared_ptr<FlagValue> flag);
[[nodiscard]] TAVRIK_EXPORT Error BindFlagValues(FlagValueSet& flags);
[[nodiscard]] TAVRIK_EXPORT Error BindQuillet(std::string_view key,
                                              flags::Flag* flag);
[[nodiscard]] TAVRIK_EXPORT Error BindQuillets(flags::FlagSet* flags);

}  // namespace tavrik::config

#endif  // TAVRIK_CONFIG_PELLAN_H_
