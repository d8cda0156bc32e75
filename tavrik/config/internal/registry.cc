/*
 * Fills the cache that PlanFor reads and swaps whole layers of a registry. PlanFor serves a plan
 * only while its entry's generation and shared-edit count match the registry's, so resolving a key
 * and remembering a Set both stamp the entry they store. The replacing functions go through Edit,
 * which makes earlier plans stale.
 */
#include "tavrik/config/internal/registry.h"

#include "tavrik/config/internal/settings_maps.h"
#include "tavrik/fs/os.h"

namespace tavrik::config::internal {

Registry::Registry() : fs(std::make_shared<fs::OsFs>()) {}

const Plan& Registry::Resolved(std::string_view lcaseKey, std::uint64_t hash,
                               LookupCache::Entry* entry) {
  // Read before resolving: if another registry edits a shared map meanwhile, the entry keeps the
  // older count and the next lookup resolves again.
  const std::uint64_t shared = sharedEdits();
  Plan plan = Resolve(layers, lcaseKey);
  if (entry != nullptr) {
    // The same variables again, most likely: keep their numbers.
    const std::vector<Probe>& old = entry->plan.probes;
    for (std::size_t i = 0; i < plan.probes.size() && i < old.size(); ++i) {
      if (old[i].kind == plan.probes[i].kind &&
          old[i].variable.text == plan.probes[i].variable.text) {
        plan.probes[i].variable.id = old[i].variable.id;
      }
    }
  } else {
    entry = &cache_.Insert(lcaseKey, hash);
  }
  // Only probes still without a number are interned; when one of three names changed, just that
  // one.
  for (Probe& probe : plan.probes) {
    if (probe.kind != Probe::Kind::kChangedFlag &&
        probe.variable.id == VariableName::kNoId) {
      probe.variable.id = InternVariable(probe.variable.text);
    }
  }
  entry->plan = std::move(plan);
  entry->generation = generation_;
  entry->sharedEdits = shared;
  return entry->plan;
}

void Registry::RememberOverride(std::string_view lcaseKey, std::uint64_t hash,
                                const convert::AnyValue& value,
                                convert::StringMap map, std::string_view leaf) {
  LookupCache::Entry* entry = cache_.Find(lcaseKey, hash);
  if (entry == nullptr) entry = &cache_.Insert(lcaseKey, hash);
  Plan& plan = entry->plan;
  if (plan.constant() && !plan.typed && plan.tail == Plan::Tail::kValue &&
      plan.origin == Origin::kOverride) {
    plan.value = value;  // as PlanOfOverride gives it, without a new plan
  } else {
    plan = PlanOfOverride(value);
  }
  // Set after the plan, which PlanOfOverride replaces whole; SetInPlace later writes through this
  // map and leaf.
  plan.leafMap = std::move(map);
  plan.leafKey.assign(leaf);
  entry->generation = generation_;
  entry->sharedEdits = sharedEdits();
}

void ReplaceConfig(Pellan& p, convert::StringMap config) {
  // Folded before the lock is taken, so lookups do not wait for it.
  insensitiviseMap(config);
  Registry& r = Access::Of(p);
  Registry::Edit change(r);
  r.layers.config = std::move(config);
}

convert::StringMap KVStoreMap(const Pellan& p) {
  Registry& r = Access::Of(p);
  Registry::Hold hold(r.lock);
  // The result is constructed before `hold` is destroyed, so still under the lock.
  return r.layers.kvstore;
}

void ReplaceKVStore(Pellan& p, convert::StringMap kvstore) {
  insensitiviseMap(kvstore);
  Registry& r = Access::Of(p);
  Registry::Edit change(r);
  r.layers.kvstore = std::move(kvstore);
}

}  // namespace tavrik::config::internal
