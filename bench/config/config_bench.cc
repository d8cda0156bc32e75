// Registry lookups measured beside a plain std::unordered_map lookup of the
// same key in the same run, and AllKeys/AllSettings at growing sizes.
//
// The lookup registry looks like a small program's: about a hundred
// defaults in a few groups, a configuration map, automatic environment on
// and five bound flags that the command line did not change. The key has
// three segments. Each benchmark also reports the allocations per lookup:
// a lookup copies no map; it allocates only for a result text, or a key
// with capitals, too long to be held inline.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "tavrik/config/pellan.h"
#include "tavrik/flags/flag_set.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tavrik::config {
namespace {

const std::string kKey = "server.http.port";
const std::string kValue = "8080";

void ReportAllocations(benchmark::State& state, long before) {
  state.counters["allocs/op"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before) /
                         static_cast<double>(state.iterations()));
}

// `stem` followed by the number. (Built with append: g++ 12 warns wrongly
// about the temporaries of "literal" + std::to_string.)
std::string Numbered(std::string stem, int i) {
  stem.append(std::to_string(i));
  return stem;
}

// The registry of the lookup benchmarks, with the key in its defaults.
struct LookupFixture {
  Pellan p;
  flags::FlagSet flags{"bench", flags::HandleByReturn};

  LookupFixture() {
    for (const char* group : {"server", "client", "log", "db", "cache"}) {
      for (int i = 0; i < 20; ++i) {
        p.SetDefault(Numbered(std::string(group) + ".http.option", i), i);
      }
    }
    p.SetDefault(kKey, kValue);
    p.ReplaceConfig(convert::StringMap{
        {"log", convert::StringMap{{"level", "info"}}}, {"name", "bench"}});
    p.AutomaticEnv();
    for (const char* name :
         {"author", "license", "verbose", "dry-run", "out"}) {
      flags.String(name, "", "");
      (void)p.BindQuillet(name, flags.Lookup(name));
    }
    // Make sure no variable of the key's paths exists.
    unsetenv("SERVER.HTTP.PORT");
    unsetenv("SERVER.HTTP");
    unsetenv("SERVER");
  }
};

// The plain map of the baselines: as many keys as the registry's defaults.
std::unordered_map<std::string, std::string> PlainMap() {
  std::unordered_map<std::string, std::string> m;
  for (int i = 0; i < 100; ++i)
    m.try_emplace(Numbered("server.http.option", i), "x");
  m.try_emplace(kKey, kValue);
  return m;
}

void BM_PlainUnorderedMapLookup(benchmark::State& state) {
  std::unordered_map<std::string, std::string> m = PlainMap();
  long before = g_allocations.load();
  for (auto _ : state) {
    auto it = m.find(kKey);
    benchmark::DoNotOptimize(it->second);
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_PlainUnorderedMapLookup);

// The same lookup with the result copied out, as GetString returns it.
void BM_PlainUnorderedMapLookupAndCopy(benchmark::State& state) {
  std::unordered_map<std::string, std::string> m = PlainMap();
  long before = g_allocations.load();
  for (auto _ : state) {
    std::string value = m.find(kKey)->second;
    benchmark::DoNotOptimize(value);
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_PlainUnorderedMapLookupAndCopy);

// Overrides, changed flags and the environment are consulted (the key and
// its two parent paths as variable names), then the configuration and the
// key/value store, before the defaults answer.
void BM_GetStringFromDefaults(benchmark::State& state) {
  LookupFixture f;
  long before = g_allocations.load();
  for (auto _ : state) {
    std::string value = f.p.GetString(kKey);
    benchmark::DoNotOptimize(value);
  }
  ReportAllocations(state, before);
  if (f.p.GetString(kKey) != kValue) state.SkipWithError("wrong value");
}
BENCHMARK(BM_GetStringFromDefaults);

// The same lookup without automatic environment: what reading the
// environment costs.
void BM_GetStringFromDefaultsNoAutoEnv(benchmark::State& state) {
  LookupFixture f;
  Pellan p;
  for (const std::string& key : f.p.AllKeys()) p.SetDefault(key, f.p.Get(key));
  long before = g_allocations.load();
  for (auto _ : state) {
    std::string value = p.GetString(kKey);
    benchmark::DoNotOptimize(value);
  }
  ReportAllocations(state, before);
  if (p.GetString(kKey) != kValue) state.SkipWithError("wrong value");
}
BENCHMARK(BM_GetStringFromDefaultsNoAutoEnv);

// The same key spelled with capitals: it is folded first.
void BM_GetStringFromDefaultsMixedCase(benchmark::State& state) {
  LookupFixture f;
  const std::string key = "Server.HTTP.Port";
  long before = g_allocations.load();
  for (auto _ : state) {
    std::string value = f.p.GetString(key);
    benchmark::DoNotOptimize(value);
  }
  ReportAllocations(state, before);
  if (f.p.GetString(key) != kValue) state.SkipWithError("wrong value");
}
BENCHMARK(BM_GetStringFromDefaultsMixedCase);

void BM_GetStringFromOverride(benchmark::State& state) {
  LookupFixture f;
  f.p.Set(kKey, kValue);
  long before = g_allocations.load();
  for (auto _ : state) {
    std::string value = f.p.GetString(kKey);
    benchmark::DoNotOptimize(value);
  }
  ReportAllocations(state, before);
  if (f.p.GetString(kKey) != kValue) state.SkipWithError("wrong value");
}
BENCHMARK(BM_GetStringFromOverride);

void BM_IsSetMissingKey(benchmark::State& state) {
  LookupFixture f;
  const std::string key = "server.http.missing";
  long before = g_allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(f.p.IsSet(key));
  ReportAllocations(state, before);
}
BENCHMARK(BM_IsSetMissingKey);

// A whole nested map: shared with the registry, not copied.
void BM_GetMapFromDefaults(benchmark::State& state) {
  LookupFixture f;
  long before = g_allocations.load();
  for (auto _ : state) {
    convert::AnyValue value = f.p.Get("server.http");
    benchmark::DoNotOptimize(value);
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_GetMapFromDefaults);

// A registry of `n` keys: nested defaults in groups of 50, a tenth of them
// also in the configuration and a few overrides.
std::unique_ptr<Pellan> RegistryOfSize(int n) {
  auto p = New();
  convert::StringMap config;
  for (int i = 0; i < n; ++i) {
    std::string group = Numbered("group", i / 50);
    std::string leaf = Numbered("key", i);
    p->SetDefault(group + "." + leaf, i);
    if (i % 10 == 0) {
      convert::AnyValue* g = config.Find(group);
      if (g == nullptr) {
        config.Set(group, convert::StringMap{});
        g = config.Find(group);
      }
      g->as_string_map().Set(leaf, "from file");
    }
    if (i % 100 == 0) p->Set(group + "." + leaf, "override");
  }
  p->ReplaceConfig(config);
  return p;
}

void BM_AllKeys(benchmark::State& state) {
  auto p = RegistryOfSize(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(p->AllKeys());
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AllKeys)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity();

void BM_AllSettings(benchmark::State& state) {
  auto p = RegistryOfSize(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(p->AllSettings());
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AllSettings)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity();

}  // namespace
}  // namespace tavrik::config
