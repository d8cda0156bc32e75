// How flag definition and parsing grow with the number of flags: sets of 10,
// 100 and 1,000 flags (a third each booleans, strings and integers).
//
// Define: defining all n flags. ParseFew: the same 12-word command line
// against sets of growing size (the cost should hardly grow). ParseAll: a
// command line that sets every one of the n flags (linear at best), parsed
// again and again; ColdAll: defining the n flags and parsing that line once.
// Help: the usage text of the n flags. Each beside the hand-written floor
// of floor.h.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/counted.h"
#include "bench/flags/floor.h"
#include "tavrik/flags/flag_set.h"

namespace {

using tavrik::flags::FlagSet;

// Names have no padding, so 10 flags run from "option-0" to "option-9". Defining and setting both
// go through this function, which is how the command-line words match the flags.
std::string Name(int i) { return "option-" + std::to_string(i); }

// The kind follows from i % 3, so 10 flags are 4 booleans (0, 3, 6, 9), 3 strings and 3 integers.
// HandleByReturn makes a failed parse come back as Parse's result, which the benchmarks test.
std::unique_ptr<FlagSet> Define(int n) {
  auto set = std::make_unique<FlagSet>("prog", tavrik::flags::HandleByReturn);
  for (int i = 0; i < n; ++i) {
    switch (i % 3) {
      case 0:
        set->Bool(Name(i), false, "turns the option on");
        break;
      case 1:
        set->String(Name(i), "", "sets a text");
        break;
      default:
        set->Int(Name(i), 0, "sets a number");
        break;
    }
  }
  return set;
}

// The words that set flag i.
void AppendSetting(std::vector<std::string>& args, int i) {
  // The cases must stay in step with Define and FloorSet: a changed order there would hand "=text"
  // to an integer flag.
  switch (i % 3) {
    case 0:
      args.push_back("--" + Name(i));
      break;
    case 1:
      args.push_back("--" + Name(i) + "=text");
      break;
    default:
      // The value is a word of its own here, while strings use "=", so a full command line
      // exercises both forms.
      args.push_back("--" + Name(i));
      args.push_back("42");
      break;
  }
}

// The floor's flags over variables of their own.
struct FloorSet {
  floor_flags::Set set;
  // A deque keeps its elements in place as it grows at the end, so the addresses passed to Define
  // stay valid. A vector could move them, and a vector<bool> has no bool to point at.
  std::deque<bool> bools;
  std::deque<std::string> strings;
  std::deque<std::int64_t> ints;
  explicit FloorSet(int n) {
    using floor_flags::Kind;
    for (int i = 0; i < n; ++i) {
      switch (i % 3) {
        case 0:
          // The names, help texts and order repeat those of Define above, because BM_Help_Floor
          // compares the two usage texts for equality.
          set.Define(Name(i), 0, "turns the option on", Kind::kBool,
                     &bools.emplace_back());
          break;
        case 1:
          set.Define(Name(i), 0, "sets a text", Kind::kString,
                     &strings.emplace_back());
          break;
        default:
          set.Define(Name(i), 0, "sets a number", Kind::kInt,
                     &ints.emplace_back());
          break;
      }
    }
  }
};

// Integer flags take two words, so n = 10 gives 13 words and n = 1000 gives 1333.
std::vector<std::string> SettingAll(int n) {
  std::vector<std::string> args;
  for (int i = 0; i < n; ++i) AppendSetting(args, i);
  return args;
}

void BM_DefineFlags(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // The returned set is a temporary, so each iteration also times its destruction.
  for (auto _ : state) benchmark::DoNotOptimize(Define(n));
  state.SetComplexityN(n);
}
BENCHMARK(BM_DefineFlags)->Arg(10)->Arg(100)->Arg(1000)->Complexity();

void BM_ParseFew(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto set = Define(n);
  // Flags 0 to 8 (the first three of each kind) and three positionals.
  std::vector<std::string> args = {"first"};
  // This needs n to be at least 9; the smallest registered size is 10. Flag 8 is an integer that
  // takes "42" as its value, so "second" after it is still a positional.
  for (int i = 0; i < 9; ++i) AppendSetting(args, i);
  args.push_back("second");
  args.push_back("third");
  for (auto _ : state) {
    // A true result means an error here, the reverse of the floor's Parse.
    if (set->Parse(args)) {
      state.SkipWithError("parse failed");
      break;
    }
  }
  // Checked after many parses of one set: positionals carried over from one parse to the next
  // would make the count exceed 3.
  if (set->NArg() != 3) state.SkipWithError("wrong positionals");
  state.SetComplexityN(n);
}
BENCHMARK(BM_ParseFew)->Arg(10)->Arg(100)->Arg(1000)->Complexity();

void BM_ParseAll(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto set = Define(n);
  std::vector<std::string> args;
  for (int i = 0; i < n; ++i) AppendSetting(args, i);
  for (auto _ : state) {
    if (set->Parse(args)) {
      state.SkipWithError("parse failed");
      break;
    }
  }
  // Repeated parses must still count each flag once.
  if (set->NFlag() != n) state.SkipWithError("not every flag was set");
  state.SetComplexityN(n);
  // Items are flags, not words, so the reported rate is flags per second.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ParseAll)->Arg(10)->Arg(100)->Arg(1000)->Complexity();

void BM_ColdAll(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> args = SettingAll(n);
  for (auto _ : state) {
    auto set = Define(n);
    // The new set starts with nothing parsed, so NFlag reflects this one parse. The check is
    // inside the timed loop.
    if (set->Parse(args) || set->NFlag() != n) {
      state.SkipWithError("parse failed");
      break;
    }
    benchmark::DoNotOptimize(set);
  }
}
// No Complexity() here, as the function sets no N for the fit.
BENCHMARK(BM_ColdAll)->Arg(10)->Arg(100)->Arg(1000);

void BM_Help(benchmark::State& state) {
  auto set = Define(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string text = set->FlagUsages();
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_Help)->Arg(10)->Arg(100)->Arg(1000);

// ---- the floor ----

void BM_DefineFlags_Floor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // The time covers the variables the flags write to as well as the set, and the destruction of
    // both.
    FloorSet set(n);
    benchmark::DoNotOptimize(set);
  }
}
BENCHMARK(BM_DefineFlags_Floor)->Arg(10)->Arg(100)->Arg(1000);

void BM_ParseFew_Floor(benchmark::State& state) {
  FloorSet set(static_cast<int>(state.range(0)));
  std::vector<std::string> args = {"first"};
  for (int i = 0; i < 9; ++i) AppendSetting(args, i);
  args.push_back("second");
  args.push_back("third");
  for (auto _ : state) {
    if (!set.set.Parse(args)) {
      state.SkipWithError("parse failed");
      break;
    }
  }
  if (set.set.Positionals().size() != 3)
    state.SkipWithError("wrong positionals");
}
BENCHMARK(BM_ParseFew_Floor)->Arg(10)->Arg(100)->Arg(1000);

void BM_ParseAll_Floor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  FloorSet set(n);
  const std::vector<std::string> args = SettingAll(n);
  for (auto _ : state) {
    if (!set.set.Parse(args)) {
      state.SkipWithError("parse failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ParseAll_Floor)->Arg(10)->Arg(100)->Arg(1000);

void BM_ColdAll_Floor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> args = SettingAll(n);
  for (auto _ : state) {
    FloorSet set(n);
    if (!set.set.Parse(args)) {
      state.SkipWithError("parse failed");
      break;
    }
    benchmark::DoNotOptimize(set);
  }
}
BENCHMARK(BM_ColdAll_Floor)->Arg(10)->Arg(100)->Arg(1000);

void BM_Help_Floor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  FloorSet set(n);
  // Compared once, before timing. After SkipWithError the loop below runs no iterations, so no
  // return is needed.
  if (set.set.Usage() != Define(n)->FlagUsages()) {
    state.SkipWithError("the floor's usage text differs from ours");
  }
  for (auto _ : state) {
    std::string text = set.set.Usage();
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_Help_Floor)->Arg(10)->Arg(100)->Arg(1000);

// One definition of n flags, for the instruction counts.
template <int N>
void DefineOnce() {
  // The size is a template parameter because the table in main takes functions without arguments.
  benchmark::DoNotOptimize(Define(N));
}
template <int N>
void DefineOnceFloor() {
  FloorSet set(N);
  benchmark::DoNotOptimize(set);
}

}  // namespace

int main(int argc, char** argv) {
  // This comes before benchmark::Initialize, so it sees the arguments untouched. A result of 0 or
  // more is the exit code; a negative one lets the timed benchmarks run.
  const int counted =
      RunCountedOperation(argc, argv,
                          {{"define_10_ours", DefineOnce<10>},
                           {"define_10_floor", DefineOnceFloor<10>},
                           {"define_100_ours", DefineOnce<100>},
                           {"define_100_floor", DefineOnceFloor<100>},
                           {"define_1000_ours", DefineOnce<1000>},
                           {"define_1000_floor", DefineOnceFloor<1000>}});
  if (counted >= 0) return counted;
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows from argv, so whatever is left is reported as
  // unrecognized.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
