// The conversions the configuration registry makes on every lookup, with the
// allocations each one makes: ToString of a text should allocate at most its
// result, ToStringMap of a StringMap should share the map, not copy it.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "tavrik/convert/convert.h"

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

namespace tavrik::convert {
namespace {

// Allocations per conversion, averaged over the timed loop.
template <typename F>
void Run(benchmark::State& state, F&& convert) {
  long before = g_allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(convert());
  state.counters["allocs/op"] = benchmark::Counter(
      static_cast<double>(g_allocations.load() - before) /
      static_cast<double>(state.iterations()));
}

void BM_ToString_String(benchmark::State& state) {
  // Longer than the small-string buffer, so the result must allocate once.
  const AnyValue v(std::string("a configuration value that is long enough"));
  Run(state, [&] { return ToString(v); });
}
BENCHMARK(BM_ToString_String);

void BM_ToString_ShortString(benchmark::State& state) {
  const AnyValue v(std::string("8080"));
  Run(state, [&] { return ToString(v); });
}
BENCHMARK(BM_ToString_ShortString);

void BM_ToBool_String(benchmark::State& state) {
  const AnyValue v(std::string("true"));
  Run(state, [&] { return ToBool(v); });
}
BENCHMARK(BM_ToBool_String);

void BM_ToInt_String(benchmark::State& state) {
  const AnyValue v(std::string("123456"));
  Run(state, [&] { return ToInt(v); });
}
BENCHMARK(BM_ToInt_String);

void BM_ToStringMap_StringMap(benchmark::State& state) {
  StringMap m;
  for (int i = 0; i < 1000; ++i) m.Set("key" + std::to_string(i), AnyValue(i));
  const AnyValue v(m);
  Run(state, [&] { return ToStringMap(v); });
}
BENCHMARK(BM_ToStringMap_StringMap);

// A plain copy of the same text, the floor for ToString of a string.
void BM_Baseline_StringCopy(benchmark::State& state) {
  const std::string s("a configuration value that is long enough");
  Run(state, [&] { return std::string(s); });
}
BENCHMARK(BM_Baseline_StringCopy);

}  // namespace
}  // namespace tavrik::convert
