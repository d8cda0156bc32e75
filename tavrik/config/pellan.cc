#include "tavrik/config/pellan.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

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

// True when every byte of `s` is below 0x80.
bool IsAscii(std::string_view s) {
  constexpr std::uint64_t kHigh = ~std::uint64_t{0} / 255 * 0x80;
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    any |= w;
  }
  for (; i < s.size(); ++i) any |= static_cast<unsigned char>(s[i]);
  return (any & kHigh) == 0;
}

unsigned char UpperByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return static_cast<unsigned>(b - 'a') < 26u
             ? static_cast<unsigned char>(b - ('a' - 'A'))
             : b;
}

// Writes `s` upper-cased to `out`, eight bytes at a time; false (with `out`
// partly written) when `s` is not ASCII.
bool UpperAscii(std::string_view s, char* out) {
  constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 255;
  constexpr std::uint64_t kHigh = kOnes * 0x80;
  // Added to an ASCII byte, these set its high bit when the byte is at least
  // 'a', or above 'z' (no carry reaches the next byte).
  constexpr std::uint64_t kFromA = kOnes * (0x80 - 'a');
  constexpr std::uint64_t kAfterZ = kOnes * (0x80 - ('z' + 1));
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if ((w & kHigh) != 0) return false;
    // 0x20, the case bit, in every lower-case letter's byte.
    const std::uint64_t lower = ((w + kFromA) & ~(w + kAfterZ) & kHigh) >> 2;
    w ^= lower;
    std::memcpy(out + i, &w, 8);
  }
  for (; i < s.size(); ++i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b >= 0x80) return false;
    out[i] = static_cast<char>(
        static_cast<unsigned>(b - 'a') < 26u ? b - ('a' - 'A') : b);
  }
  return true;
}

// A name built on the stack when it is short.
class NameBuffer {
 public:
  void append(std::string_view s) {
    if (s.empty()) return;
    if (!large_ && size_ + s.size() > kSmall) {
      heap_.assign(small_, size_);
      large_ = true;
    }
    if (large_) {
      heap_.append(s);
    } else {
      std::memcpy(small_ + size_, s.data(), s.size());
    }
    size_ += s.size();
  }
  // Appends `s` upper-cased; false when `s` is not ASCII (its upper-cased
  // form may then differ in length).
  bool append_upper(std::string_view s) {
    if (!large_ && size_ + s.size() <= kSmall &&
        UpperAscii(s, small_ + size_)) {
      size_ += s.size();
      return true;
    }
    bool ascii = std::all_of(s.begin(), s.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x80;
    });
    append(unicode::ToUpper(s));
    return ascii;
  }
  std::size_t size() const { return size_; }
  std::string_view view() const {
    return large_ ? std::string_view(heap_) : std::string_view(small_, size_);
  }

 private:
  static constexpr std::size_t kSmall = 192;
  char small_[kSmall];
  std::string heap_;
  std::size_t size_ = 0;
  bool large_ = false;
};

// One text view per segment of a key, on the stack for short keys; only
// the views in use are initialised.
class NameViews {
 public:
  explicit NameViews(std::size_t n) : size_(n) {
    if (n > kInline) {
      heap_.resize(n);
    } else {
      for (std::size_t i = 0; i < n; ++i) std::construct_at(&inline_.at[i]);
    }
  }
  std::span<std::string_view> span() {
    return {size_ <= kInline ? inline_.at : heap_.data(), size_};
  }
  std::string_view& operator[](std::size_t i) { return span()[i]; }

 private:
  static constexpr std::size_t kInline = 8;
  union Inline {
    Inline() {}
    std::string_view at[kInline];
  };
  Inline inline_;
  std::vector<std::string_view> heap_;
  std::size_t size_;
};

// A per-thread index of the process environment by variable name. Each use
// first checks that the environment's table of entries is still the one the
// index was built from (setenv, unsetenv and putenv all change the table)
// and rebuilds the index otherwise. Values are read through the entries, so
// a value edited in place is seen as well.
class EnvironmentIndex {
 public:
  // The index of the calling thread, refreshed; null once the thread's
  // objects are being destroyed (a lookup from a destructor at exit).
  static const EnvironmentIndex* ForThisThread();

  // False when no variable is set whose name has this length and these
  // first and last bytes; Lookup of such a name gives "" then.
  bool MayHold(std::size_t size, unsigned char front,
               unsigned char back) const {
    return filter_.test(FilterBit(size, front, back));
  }

  // The value of the variable, "" when it is not set.
  std::string_view Lookup(std::string_view name) const {
    if (name.empty() || !filter_.test(FilterBit(name))) return {};
    auto it = by_name_.find(name);
    if (it == by_name_.end()) return {};
    // The entry may have been edited in place since the index was built.
    const char* entry = it->second;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (entry[i] != name[i]) return {};
    }
    if (entry[name.size()] != '=') return {};
    return std::string_view(entry + name.size() + 1);
  }

 private:
  static constexpr std::size_t kFilterBits = 1024;

  // A cheap pre-test: most names looked up are not set.
  static std::size_t FilterBit(std::size_t size, unsigned char front,
                               unsigned char back) {
    return (size * 131 + front * 31 + back) % kFilterBits;
  }
  static std::size_t FilterBit(std::string_view name) {
    return FilterBit(name.size(), static_cast<unsigned char>(name.front()),
                     static_cast<unsigned char>(name.back()));
  }

  void Refresh() {
    char** table = environ;
    if (table == table_ && Unchanged(table)) return;
    table_ = table;
    entries_.clear();
    by_name_.clear();
    filter_.reset();
    for (char** entry = table; entry != nullptr && *entry != nullptr; ++entry) {
      entries_.push_back(*entry);
      const char* eq = std::strchr(*entry, '=');
      if (eq == nullptr || eq == *entry) continue;
      std::string_view name(*entry, static_cast<std::size_t>(eq - *entry));
      by_name_.emplace(name, *entry);  // the first entry wins, as for getenv
      filter_.set(FilterBit(name));
    }
  }

  // Compared entry by entry: the table ends at the first null, which no
  // remembered entry is.
  // Unrolled by four, each entry still read only after the one before it
  // matched, so nothing past the table's end is read.
  bool Unchanged(char** table) const {
    if (table == nullptr) return entries_.empty();
    const char* const* known = entries_.data();
    const std::size_t n = entries_.size();
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      if (table[i] != known[i]) return false;
      if (table[i + 1] != known[i + 1]) return false;
      if (table[i + 2] != known[i + 2]) return false;
      if (table[i + 3] != known[i + 3]) return false;
    }
    for (; i < n; ++i) {
      if (table[i] != known[i]) return false;
    }
    return table[n] == nullptr;
  }

  char** table_ = nullptr;
  std::vector<const char*> entries_;
  std::unordered_map<std::string_view, const char*> by_name_;
  std::bitset<kFilterBits> filter_;
};

// Set when the calling thread's index has been destroyed; trivially
// destructible, so it can still be read then.
thread_local bool tls_index_destroyed = false;

struct IndexOfThread {
  EnvironmentIndex index;
  ~IndexOfThread() { tls_index_destroyed = true; }
};

const EnvironmentIndex* EnvironmentIndex::ForThisThread() {
  if (tls_index_destroyed) return nullptr;
  thread_local IndexOfThread holder;
  holder.index.Refresh();
  return &holder.index;
}

// The value of the named variable through `index` (from ForThisThread, and
// read with getenv when that is null); "" for an unset variable. The view
// points into the environment.
std::string_view ReadVariable(const EnvironmentIndex* index,
                              std::string_view name) {
  if (index != nullptr) [[likely]] {
    return index->Lookup(name);
  }
  const char* value = std::getenv(std::string(name).c_str());
  return value == nullptr ? std::string_view() : value;
}

// The values of the named variables in the process environment; "" for an
// unset variable. The views point into the environment.
void ReadEnvironment(std::span<const std::string_view> names,
                     std::span<std::string_view> values) {
  const EnvironmentIndex* index = EnvironmentIndex::ForThisThread();
  for (std::size_t i = 0; i < names.size(); ++i) {
    values[i] = ReadVariable(index, names[i]);
  }
}

// True when a key of the sorted map `m` may be the key whose first segment
// is `first` or one of its parent paths: all of them begin with `first`,
// and the keys that do are neighbours in the map's order.
template <typename Map>
bool MayHoldPath(const Map& m, std::string_view first) {
  if (m.empty()) return false;
  auto it = m.lower_bound(MapKey{first});
  return it != m.end() && std::string_view(it->first).starts_with(first);
}

// The value under `key` in `m`, or null. One ordered search and a test for
// equality of the entry found, where the map's own find would compare the
// key with that entry's once more in order.
template <typename Key = MapKey>
inline const AnyValue* FindEntry(const StringMap& m, std::string_view key) {
  const auto& storage = m.storage();
  auto it = storage.lower_bound(Key{key});
  if (it == storage.end()) return nullptr;
  return KeyEqual(it->first, key) ? &it->second : nullptr;
}

// A MapKey whose comparison is inlined into the search (lower_bound compares
// only entries against the key).
struct InlineMapKey {
  std::string_view text;
};
[[gnu::always_inline]] inline bool operator<(const std::string& a,
                                             InlineMapKey b) {
  return KeyLessInline(a, b.text);
}

enum class Deep { kAbsent, kFound, kShadowed };

// SearchDeep of the key in `m`, splitting the key while walking: a key found
// early needs no split path. kUnknown when an AnyMap lies on the way, which
// SearchDeep handles.
enum class Quick { kAbsent, kFound, kShadowed, kUnknown };
Quick SearchDeepQuick(const StringMap& m, std::string_view key,
                      const AnyValue*& found) {
  found = nullptr;
  if (m.empty()) return Quick::kAbsent;
  const StringMap* current = &m;
  for (;;) {
    const std::size_t end = FindDelim(key);
    const AnyValue* value =
        FindEntry<InlineMapKey>(*current, key.substr(0, end));
    if (value == nullptr || value->is_nothing()) return Quick::kAbsent;
    if (end == key.size()) {
      found = value;
      return Quick::kFound;
    }
    if (value->kind() == Kind::kStringMap) {
      current = &value->as_string_map();
    } else if (value->kind() == Kind::kAnyMap) {
      return Quick::kUnknown;
    } else {
      return Quick::kShadowed;
    }
    key.remove_prefix(end + 1);
  }
}

// searchMap of the key in `m` and, when that finds nothing, the shadow check
// isPathShadowedInDeepMap, in one walk down the segments: kFound with
// `found` set, kShadowed (found null) when a parent path holds a plain
// value, else kAbsent. A stored nothing counts as absent and shadows
// nothing. `holder` keeps a map converted from an AnyMap.
Deep SearchDeep(const StringMap& m, const KeyPath& path, AnyValue& holder,
                const AnyValue*& found) {
  found = nullptr;
  if (m.empty()) return Deep::kAbsent;
  const StringMap* current = &m;
  const std::size_t last = path.size() - 1;
  for (std::size_t i = 0;; ++i) {
    const AnyValue* value = FindEntry(*current, path[i]);
    if (value == nullptr || value->is_nothing()) return Deep::kAbsent;
    if (i == last) {
      found = value;
      return Deep::kFound;
    }
    if (value->kind() == Kind::kStringMap) {
      current = &value->as_string_map();
    } else if (value->kind() == Kind::kAnyMap) {
      StringMap converted = internal::ToStringMap(*value);
      holder = std::move(converted);
      current = &holder.as_string_map();
    } else {
      return Deep::kShadowed;
    }
  }
}

// deepSearch for assembling AllSettings. A map value taken over from the
// registry (the value of a key whose keys below it have values too) is
// copied, one level at a time, before anything is stored in it, so that
// assembling the settings never writes into the registry's own maps.
// `owned` holds the identities of the maps made here.
StringMap OwnedDeepSearch(StringMap m, std::span<const std::string_view> path,
                          std::unordered_set<const void*>& owned) {
  for (std::string_view segment : path) {
    AnyValue* value = m.Find(segment);
    if (value != nullptr && value->kind() == Kind::kStringMap) {
      StringMap inner = value->as_string_map();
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
    StringMap fresh;
    owned.insert(fresh.identity());
    m.Set(std::string(segment), fresh);
    m = fresh;
  }
  return m;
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
  AnyValue holder;
  const StringMap* current = &m;
  for (std::size_t i = 1; i < path.size(); ++i) {
    const AnyValue* value = current->Find(MapKey{path[i - 1]});
    if (value == nullptr || value->is_nothing()) return {};
    if (value->kind() == Kind::kStringMap) {
      current = &value->as_string_map();
    } else if (value->kind() == Kind::kAnyMap) {
      StringMap converted = internal::ToStringMap(*value);
      holder = std::move(converted);
      current = &holder.as_string_map();
    } else {
      return path.Prefix(i);
    }
  }
  return {};
}

template <typename Flat>
std::string_view Pellan::isPathShadowedInFlatMap(const KeyPath& path,
                                                 const Flat& m) const {
  if (m.empty()) return {};
  for (std::size_t i = 1; i < path.size(); ++i) {
    std::string_view parent = path.Prefix(i);
    if (m.find(MapKey{parent}) != m.end()) return parent;
  }
  return {};
}

std::string_view Pellan::isPathShadowedInAutoEnv(
    const KeyPath& path, std::span<const std::string_view> values) const {
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (!values[i].empty()) return path.Prefix(i);
  }
  return {};
}

void Pellan::autoEnvValues(const KeyPath& path,
                           std::span<std::string_view> values) const {
  const std::size_t n = path.size();
  if (envKeyReplacer_.has_value()) {
    // A replacer may rewrite across the delimiters: every name on its own.
    std::vector<std::string> names;
    names.reserve(n);
    names.push_back(envKeyReplacer_->Replace(mergeWithEnvPrefix(path.key())));
    for (std::size_t i = 1; i < n; ++i) {
      names.push_back(
          envKeyReplacer_->Replace(mergeWithEnvPrefix(path.Prefix(i))));
    }
    std::vector<std::string_view> views(names.begin(), names.end());
    ReadEnvironment(views, values);
    return;
  }
  const EnvironmentIndex* index = EnvironmentIndex::ForThisThread();
  const std::string_view key = path.key();
  if (index != nullptr && IsAscii(key) && IsAscii(envPrefix_)) {
    // Upper-casing ASCII keeps every length, so each name's length and first
    // and last bytes are known without building it: when the index rules
    // every name out, none is built.
    const std::size_t base = envPrefix_.empty() ? 0 : envPrefix_.size() + 1;
    bool any = false;
    for (std::size_t i = 0; i < n && !any; ++i) {
      const std::size_t len = i == 0 ? key.size() : path.Prefix(i).size();
      if (base + len == 0) continue;  // "" is never set
      any = index->MayHold(base + len,
                           UpperByte(base > 0 ? envPrefix_[0] : key[0]),
                           UpperByte(len > 0 ? key[len - 1] : '_'));
    }
    if (!any) {
      for (std::string_view& value : values) value = {};
      return;
    }
  }
  // Upper-casing maps each character on its own, so the names of the parent
  // paths are prefixes of the key's name, each ending before a delimiter;
  // for an ASCII key they end where the parent paths do.
  NameBuffer full;
  if (!envPrefix_.empty()) {
    full.append_upper(envPrefix_);
    full.append("_");
  }
  const std::size_t start = full.size();
  const bool ascii = full.append_upper(path.key());
  const std::string_view name = full.view();
  values[0] = ReadVariable(index, name);
  if (ascii) {
    for (std::size_t i = 1; i < n; ++i) {
      values[i] =
          ReadVariable(index, name.substr(0, start + path.Prefix(i).size()));
    }
    return;
  }
  std::size_t at = start;
  for (std::size_t i = 1; i < n; ++i) {
    at = name.find(kKeyDelim, at);
    values[i] = ReadVariable(index, name.substr(0, at));
    at += kKeyDelim.size();
  }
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
  std::string_view value;
  if (envKeyReplacer_.has_value()) {
    std::string name = envKeyReplacer_->Replace(key);
    std::string_view view = name;
    ReadEnvironment(std::span(&view, 1), std::span(&value, 1));
  } else {
    ReadEnvironment(std::span(&key, 1), std::span(&value, 1));
  }
  return std::string(value);
}

const AnyValue* Pellan::find(std::string_view lcaseKey, AnyValue& made) const {
  // Overrides come first: without aliases the key is its own real key, and a
  // key set there (or shadowed there) is answered before the key is split.
  bool overrideSearched = false;
  if (aliases_.empty()) {
    const AnyValue* value = nullptr;
    switch (SearchDeepQuick(override_, lcaseKey, value)) {
      case Quick::kFound:
      case Quick::kShadowed:
        return value;
      case Quick::kAbsent:
        overrideSearched = true;
        break;
      case Quick::kUnknown:
        break;
    }
  }

  KeyPath path(lcaseKey);
  // A key below an alias name does not exist. The aliases, seen as a map,
  // hold only texts, so only the first segment can shadow.
  if (path.nested() && aliases_.contains(MapKey{path[0]})) return nullptr;

  std::string resolved;
  std::string_view key = lcaseKey;
  if (!aliases_.empty()) {
    resolved = realKey(lcaseKey);
    key = resolved;
    path = KeyPath(key);
  }
  const bool nested = path.nested();
  // One test per map tells whether any of its keys can be the key or one of
  // its parent paths; most maps then need no further search. `made` also
  // keeps alive a map converted from an AnyMap on the way, which the value
  // found may lie inside.
  const AnyValue* value = nullptr;

  if (!overrideSearched &&
      SearchDeep(override_, path, made, value) != Deep::kAbsent) {
    return value;
  }

  const bool flagsNear = MayHoldPath(quillets_, path[0]);
  auto flag = flagsNear ? quillets_.find(MapKey{key}) : quillets_.end();
  if (flag != quillets_.end() && flag->second->HasChanged()) {
    made = ValueOfFlag(*flag->second);
    return &made;
  }
  if (nested && flagsNear &&
      !isPathShadowedInFlatMap(path, quillets_).empty()) {
    return nullptr;
  }

  if (automaticEnvApplied_) {
    NameViews values(path.size());
    autoEnvValues(path, values.span());
    if (!values[0].empty()) {
      made = AnyValue(values[0]);
      return &made;
    }
    if (nested && !isPathShadowedInAutoEnv(path, values.span()).empty()) {
      return nullptr;
    }
  }

  if (MayHoldPath(env_, path[0])) {
    auto bound = env_.find(MapKey{key});
    if (bound != env_.end()) {
      std::string text = getEnv(bound->second);
      if (!text.empty()) {
        made = AnyValue(std::move(text));
        return &made;
      }
    }
    if (nested && !isPathShadowedInFlatMap(path, env_).empty()) {
      return nullptr;
    }
  }

  // Every joined prefix that searchMapWithPathPrefixes tries begins with the
  // first segment, and so does every parent path.
  if (MayHoldPath(config_.storage(), path[0])) {
    value = searchMapWithPathPrefixesIn(config_, path.segments(), made);
    if (value != nullptr && !value->is_nothing()) return value;
    if (nested && !isPathShadowedInDeepMap(path, config_).empty()) {
      return nullptr;
    }
  }

  if (SearchDeep(kvstore_, path, made, value) != Deep::kAbsent) return value;
  if (SearchDeep(defaults_, path, made, value) != Deep::kAbsent) return value;

  if (flag != quillets_.end()) {
    made = ValueOfFlag(*flag->second);
    return &made;
  }
  return nullptr;
}

const AnyValue* Pellan::getLocked(std::string_view lcaseKey,
                                  AnyValue& made) const {
  const AnyValue* value = find(lcaseKey, made);
  if (value == nullptr || !typeByDefValue_) return value;

  KeyPath path(lcaseKey);
  AnyValue holder;
  const AnyValue* model = searchMapIn(defaults_, path.segments(), holder);
  const Kind shape =
      model == nullptr || model->is_nothing() ? value->kind() : model->kind();
  // `value` may lie inside `made`: the result is complete before `made` is
  // written.
  AnyValue converted;
  switch (shape) {
    case Kind::kBool:
      converted = AnyValue(internal::ToBool(*value));
      break;
    case Kind::kString:
      converted = AnyValue(internal::ToString(*value));
      break;
    case Kind::kInt:
    case Kind::kInt8:
    case Kind::kInt16:
    case Kind::kInt32:
    case Kind::kInt64:
      converted = AnyValue::Int(internal::ToInt(*value));
      break;
    case Kind::kFloat32:
    case Kind::kFloat64:
      converted = AnyValue::Float64(internal::ToFloat64(*value));
      break;
    case Kind::kTime:
      converted = AnyValue(internal::ToTime(*value));
      break;
    case Kind::kDuration:
      converted = AnyValue(internal::ToDuration(*value));
      break;
    case Kind::kStringList:
      converted = AnyValue(internal::ToStringSlice(*value));
      break;
    default:
      return value;
  }
  made = std::move(converted);
  return &made;
}

template <typename F>
auto Pellan::withValue(std::string_view key, F&& fn) const {
  std::string buffer;
  std::string_view lcaseKey = FoldKeyInto(key, buffer);
  std::shared_lock lock(mu_);
  AnyValue made;
  const AnyValue* value = getLocked(lcaseKey, made);
  if (value == nullptr) return fn(AnyValue());
  return fn(*value);
}

AnyValue Pellan::Get(std::string_view key) const {
  return withValue(key, [](const AnyValue& v) { return v; });
}

std::string Pellan::GetString(std::string_view key) const {
  return withValue(key, [](const AnyValue& v) {
    return v.kind() == Kind::kString ? v.as_text() : internal::ToString(v);
  });
}
bool Pellan::GetBool(std::string_view key) const {
  return withValue(key, [](const AnyValue& v) { return internal::ToBool(v); });
}
std::int64_t Pellan::GetInt(std::string_view key) const {
  return withValue(key, [](const AnyValue& v) { return internal::ToInt(v); });
}
std::int64_t Pellan::GetInt64(std::string_view key) const {
  return withValue(key, [](const AnyValue& v) { return internal::ToInt64(v); });
}
double Pellan::GetFloat64(std::string_view key) const {
  return withValue(key,
                   [](const AnyValue& v) { return internal::ToFloat64(v); });
}
convert::Time Pellan::GetTime(std::string_view key) const {
  return withValue(key, [](const AnyValue& v) { return internal::ToTime(v); });
}
convert::Duration Pellan::GetDuration(std::string_view key) const {
  return withValue(key,
                   [](const AnyValue& v) { return internal::ToDuration(v); });
}
convert::StringList Pellan::GetStringSlice(std::string_view key) const {
  return withValue(
      key, [](const AnyValue& v) { return internal::ToStringSlice(v); });
}
StringMap Pellan::GetStringMap(std::string_view key) const {
  return withValue(key,
                   [](const AnyValue& v) { return internal::ToStringMap(v); });
}
convert::StringStringMap Pellan::GetStringMapString(
    std::string_view key) const {
  return withValue(
      key, [](const AnyValue& v) { return internal::ToStringMapString(v); });
}
convert::StringStringListMap Pellan::GetStringMapStringSlice(
    std::string_view key) const {
  return withValue(key, [](const AnyValue& v) {
    return internal::ToStringMapStringSlice(v);
  });
}
std::uint64_t Pellan::GetSizeInBytes(std::string_view key) const {
  return withValue(key, [](const AnyValue& v) {
    return parseSizeInBytes(internal::ToString(v));
  });
}

bool Pellan::IsSet(std::string_view key) const {
  std::string buffer;
  std::string_view lcaseKey = FoldKeyInto(key, buffer);
  std::shared_lock lock(mu_);
  AnyValue made;
  return find(lcaseKey, made) != nullptr;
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
  // Sized once, with room to spare: at most one bucket in two in use keeps
  // the chains short, which matters once the set no longer fits a cache.
  const std::size_t most = aliases_.size() + CountLeaves(override_) +
                           quillets_.size() + env_.size() +
                           CountLeaves(config_) + CountLeaves(kvstore_) +
                           CountLeaves(defaults_);
  keys.max_load_factor(0.5);
  keys.reserve(most);
  for (const auto& entry : aliases_) keys.insert(FoldKey(entry.first));
  flattenAndMergeMap(keys, override_, "");
  mergeFlatMap(keys, quillets_);
  mergeFlatMap(keys, env_);
  flattenAndMergeMap(keys, config_, "");
  flattenAndMergeMap(keys, kvstore_, "");
  flattenAndMergeMap(keys, defaults_, "");
  std::vector<std::string> out;
  out.reserve(keys.size());
  while (!keys.empty())
    out.push_back(std::move(keys.extract(keys.begin()).value()));
  return out;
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
  std::unordered_set<const void*> owned;
  for (const std::string& key : keys) {
    AnyValue made;
    const AnyValue* value = getLocked(key, made);
    if (value == nullptr) continue;
    KeyPath path(key);
    std::span<const std::string_view> segments = path.segments();
    std::string buffer;
    OwnedDeepSearch(settings, segments.first(segments.size() - 1), owned)
        .Set(FoldKeyInto(segments.back(), buffer), *value);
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
