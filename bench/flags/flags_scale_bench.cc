// How flag definition and parsing grow with the number of flags: sets of 10,
// 100 and 1,000 flags (a third each booleans, strings and integers).
//
// Define: defining all n flags. ParseFew: the same 12-word command line
// against sets of growing size (the cost should hardly grow). ParseAll: a
// command line that sets every one of the n flags (linear at best).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "tavrik/flags/flag_set.h"

namespace {

using tavrik::flags::FlagSet;

std::string Name(int i) { return "option-" + std::to_string(i); }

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
  switch (i % 3) {
    case 0:
      args.push_back("--" + Name(i));
      break;
    case 1:
      args.push_back("--" + Name(i) + "=text");
      break;
    default:
      args.push_back("--" + Name(i));
      args.push_back("42");
      break;
  }
}

void BM_DefineFlags(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(Define(n));
  state.SetComplexityN(n);
}
BENCHMARK(BM_DefineFlags)->Arg(10)->Arg(100)->Arg(1000)->Complexity();

void BM_ParseFew(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto set = Define(n);
  // Flags 0 to 8 (the first three of each kind) and three positionals.
  std::vector<std::string> args = {"first"};
  for (int i = 0; i < 9; ++i) AppendSetting(args, i);
  args.push_back("second");
  args.push_back("third");
  for (auto _ : state) {
    if (set->Parse(args)) {
      state.SkipWithError("parse failed");
      break;
    }
  }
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
  if (set->NFlag() != n) state.SkipWithError("not every flag was set");
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ParseAll)->Arg(10)->Arg(100)->Arg(1000)->Complexity();

}  // namespace

BENCHMARK_MAIN();
