// What a Pellan holds: its sources, its lookup cache, the settings of its
// files, watchers and remote providers, and the lock over all of them.
// Library code and tests reach a registry's internals through this header.
#ifndef TAVRIK_CONFIG_INTERNAL_REGISTRY_H_
#define TAVRIK_CONFIG_INTERNAL_REGISTRY_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/config/internal/folded_key.h"
#include "tavrik/config/internal/layers.h"
#include "tavrik/config/internal/lookup_cache.h"
#include "tavrik/config/internal/registry_lock.h"
#include "tavrik/config/internal/resolver.h"
#include "tavrik/config/pellan.h"
#include "tavrik/fs/fs.h"

namespace tavrik::config::internal {

// Counts the changes of registries that share nested maps with another
// (a registry made by Sub, and the one it was made from): a change through
// one may change what the other's lookups find.
inline std::atomic<std::uint64_t> g_shared_map_edits{0};

class Registry {
 public:
  // Holds the lock: for reading, or for changes lookups do not see.
  // (Inline, as the owner's path of the lock is.)
  class Hold {
   public:
    [[gnu::always_inline]] explicit Hold(RegistryLock& lock) : lock_(lock) {
      lock_.lock();
    }
    [[gnu::always_inline]] ~Hold() { lock_.unlock(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    RegistryLock& lock_;
  };

  // Holds the lock for a change of what lookups see: every plan resolved
  // before it is stale from the start of the change.
  class Edit {
   public:
    explicit Edit(Registry& r) : hold_(r.lock) { r.Changed(); }

   private:
    Hold hold_;
  };

  Registry();

  RegistryLock lock;
  Layers layers;

  // Configuration files.
  std::vector<std::string> configPaths;
  std::shared_ptr<fs::Fs> fs;
  std::string configName = "config";
  std::string configFile;
  std::string configType;
  // The properties document last read; held by the properties format.
  std::shared_ptr<void> properties;

  // Watching and remote providers.
  std::vector<std::shared_ptr<RemoteProvider>> remoteProviders;
  std::function<void(const FileEvent&)> onConfigChange;

  // Makes every plan resolved so far stale; the lock must be held.
  void Changed() {
    ++generation_;
    if (sharesMaps_) {
      g_shared_map_edits.fetch_add(1, std::memory_order_relaxed);
    }
  }

  // The plan of a lower-case key (with its HashKey), from the cache when it
  // is current. Valid until the next call; the lock must be held.
  [[gnu::always_inline]] const Plan& PlanFor(std::string_view lcaseKey,
                                             std::uint64_t hash) {
    LookupCache::Entry* entry = cache_.Find(lcaseKey, hash);
    if (entry != nullptr && entry->generation == generation_ &&
        entry->sharedEdits == sharedEdits()) [[likely]] {
      return entry->plan;
    }
    return Resolved(lcaseKey, hash, entry);
  }
  const Plan& PlanFor(std::string_view lcaseKey) {
    return PlanFor(lcaseKey, HashKey(lcaseKey));
  }

  // Set of a plain value, when an earlier Set of the key left its plan and
  // nothing has changed since: the value replaces the plain value stored
  // there, which changes no other key's plan. False (and `value` untouched)
  // when this does not apply; the lock must be held.
  [[gnu::always_inline]] bool SetInPlace(std::string_view lcaseKey,
                                         std::uint64_t hash,
                                         convert::AnyValue& value) {
    if (!layers.aliases.empty() || layers.typeByDefValue || sharesMaps_ ||
        !IsPlain(value)) {
      return false;
    }
    LookupCache::Entry* entry = cache_.Find(lcaseKey, hash);
    if (entry == nullptr || entry->generation != generation_ ||
        !entry->plan.leafMap.has_value()) {
      return false;
    }
    Plan& plan = entry->plan;
    auto& storage = plan.leafMap->storage();
    auto it = storage.lower_bound(MapKey{plan.leafKey});
    if (it == storage.end() || !KeyEqual(it->first, plan.leafKey) ||
        !IsPlain(it->second)) {
      return false;
    }
    it->second = value;
    plan.value = std::move(value);
    return true;
  }
  // Keeps the plan of a key that Set has just decided, an override stored
  // under `leaf` in `map` that answers as it is: the next lookup need not
  // resolve it. After Changed.
  void RememberOverride(std::string_view lcaseKey, std::uint64_t hash,
                        const convert::AnyValue& value, convert::StringMap map,
                        std::string_view leaf);

  // A value that is neither nothing nor a map.
  static bool IsPlain(const convert::AnyValue& v) {
    return !v.is_nothing() && (v.kind() < convert::Kind::kStringMap ||
                               v.kind() > convert::Kind::kAnyValueListMap);
  }

  // From now on changes of this registry count as changes of shared maps,
  // and its lookups check for such changes.
  void ShareMaps() { sharesMaps_ = true; }

 private:
  // PlanFor when the cache has no current plan: `entry` is the key's stale
  // entry, or null.
  const Plan& Resolved(std::string_view lcaseKey, std::uint64_t hash,
                       LookupCache::Entry* entry);

  std::uint64_t sharedEdits() const {
    return sharesMaps_ ? g_shared_map_edits.load(std::memory_order_relaxed) : 0;
  }

  LookupCache cache_;
  std::uint64_t generation_ = 1;
  bool sharesMaps_ = false;
};

// The registry behind a Pellan.
struct Access {
  static Registry& Of(const Pellan& p) { return *p.registry_; }
};

// `key` lower-cased, the registry locked, and `fn` called with the key's
// plan.
template <typename F>
auto WithPlan(const Pellan& p, std::string_view key, F&& fn) {
  Registry& r = Access::Of(p);
  bool foldable = false;
  const std::uint64_t hash = HashKey(key, foldable);
  if (foldable) [[unlikely]] {
    const FoldedKey folded(key, true);
    Registry::Hold hold(r.lock);
    return fn(r.PlanFor(folded.view()));
  }
  Registry::Hold hold(r.lock);
  return fn(r.PlanFor(key, hash));
}

// Whole-map access for the file and remote code and for tests. Replace*
// folds the keys of the new map first.
inline convert::StringMap ConfigMap(const Pellan& p) { return p.ConfigMap(); }
void ReplaceConfig(Pellan& p, convert::StringMap config);
convert::StringMap KVStoreMap(const Pellan& p);
void ReplaceKVStore(Pellan& p, convert::StringMap kvstore);
template <typename F>
void UpdateConfig(Pellan& p, F&& edit) {
  Registry& r = Access::Of(p);
  Registry::Edit change(r);
  edit(r.layers.config);
}
template <typename F>
void UpdateKVStore(Pellan& p, F&& edit) {
  Registry& r = Access::Of(p);
  Registry::Edit change(r);
  edit(r.layers.kvstore);
}

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_REGISTRY_H_
