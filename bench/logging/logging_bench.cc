// The cost of a log line that no stream receives (counted only, or counted
// and discarded), next to a bare atomic increment and a line that is
// formatted and written, so the ratios show what suppression saves.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>

#include "tavrik/logging/default_notepad.h"
#include "tavrik/logging/notepad.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Counts every allocation of the process, to show suppressed lines make none.
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tavrik::logging {
namespace {

constexpr int kLines = 1000000;

// Lines per second, and the allocations made by all the timed lines
// together (the logger's first use happens before the timing starts).
void Report(benchmark::State& state, long allocations_before) {
  state.SetItemsProcessed(state.iterations());
  state.counters["allocations"] = benchmark::Counter(
      static_cast<double>(g_allocations.load() - allocations_before));
}

Notepad& StartUpLikeNotepad() {
  static Notepad* const kNotepad = new Notepad(NewNotepad(
      kLevelError, kLevelWarn, &Discard(), &Discard(), "", kStdFlags));
  return *kNotepad;
}

void BM_AtomicIncrementBaseline(benchmark::State& state) {
  static std::atomic<std::uint64_t> counter{0};
  long before = g_allocations.load();
  for (auto _ : state) counter.fetch_add(1, std::memory_order_relaxed);
  benchmark::DoNotOptimize(counter.load());
  Report(state, before);
}
BENCHMARK(BM_AtomicIncrementBaseline)->Iterations(kLines);

void BM_CountedOnlyPrintln(benchmark::State& state) {
  const Logger& info = StartUpLikeNotepad().INFO;
  const std::string path = "/home/user/.tavrik.yaml";
  long before = g_allocations.load();
  for (auto _ : state)
    info.Println("Trying to resolve absolute path to", path, 42);
  Report(state, before);
}
BENCHMARK(BM_CountedOnlyPrintln)->Iterations(kLines);

void BM_CountedOnlyPrintf(benchmark::State& state) {
  const Logger& trace = StartUpLikeNotepad().TRACE;
  long before = g_allocations.load();
  for (auto _ : state) trace.Printf("processing key={}, st={}", "author", 3.5);
  Report(state, before);
}
BENCHMARK(BM_CountedOnlyPrintf)->Iterations(kLines);

void BM_CountedOnlyLazy(benchmark::State& state) {
  const Logger& debug = StartUpLikeNotepad().DEBUG;
  long before = g_allocations.load();
  for (auto _ : state) {
    debug.PrintLazy([] { return std::string(200, 'x'); });
  }
  Report(state, before);
}
BENCHMARK(BM_CountedOnlyLazy)->Iterations(kLines);

// WARN at start-up: counted, then the discard sink.
void BM_CountedAndDiscarded(benchmark::State& state) {
  const Logger& warn = StartUpLikeNotepad().WARN;
  long before = g_allocations.load();
  for (auto _ : state)
    warn.Println("Creating circular reference alias", "a", "b");
  Report(state, before);
}
BENCHMARK(BM_CountedAndDiscarded)->Iterations(kLines);

// The package-level logger, reached through its function-local static.
void BM_PackageLevelInfo(benchmark::State& state) {
  INFO().Println("warm-up");
  long before = g_allocations.load();
  for (auto _ : state)
    INFO().Println("adding", "/etc/app", "to paths to search");
  Report(state, before);
}
BENCHMARK(BM_PackageLevelInfo)->Iterations(kLines);

// Several threads counting into the same level counter.
void BM_CountedOnlyThreads(benchmark::State& state) {
  const Logger& info = StartUpLikeNotepad().INFO;
  for (auto _ : state) info.Println("Checking for", "/etc/app/config.json");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CountedOnlyThreads)->Threads(4)->Iterations(kLines / 4);

// For contrast: a line that is formatted with date and time and written.
void BM_WrittenLine(benchmark::State& state) {
  std::ostringstream sink;
  Notepad n =
      NewNotepad(kLevelTrace, kLevelFatal, &sink, nullptr, "", kStdFlags);
  n.INFO.Println("warm-up");
  sink.str("");
  long before = g_allocations.load();
  int lines = 0;
  for (auto _ : state) {
    n.INFO.Println("Trying to resolve absolute path to", "/home/user/x", 42);
    if (++lines == 10000) {
      state.PauseTiming();
      sink.str("");
      lines = 0;
      state.ResumeTiming();
    }
  }
  Report(state, before);
}
BENCHMARK(BM_WrittenLine)->Iterations(kLines);

}  // namespace
}  // namespace tavrik::logging
