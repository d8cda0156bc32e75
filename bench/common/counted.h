// Instruction counts for benchmark programs: `PROGRAM --instructions=NAME`
// runs the operation NAME once inside tavrik_bench_counted and exits, so
// that `valgrind --tool=callgrind --toggle-collect=tavrik_bench_counted`
// counts the instructions of that one run and nothing else (scripts/bench
// does this for every name that `--instructions=list` prints).
#ifndef TAVRIK_BENCH_COMMON_COUNTED_H_
#define TAVRIK_BENCH_COMMON_COUNTED_H_

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

using CountedOperation = std::pair<const char*, std::function<void()>>;

// The one function whose instructions are counted.
extern "C" [[gnu::noinline]] inline void tavrik_bench_counted(
    const std::function<void()>& fn) {
  fn();
  asm volatile("" ::: "memory");
}

// Handles --instructions=NAME (or =list) in argv[1]: returns an exit status
// when it did, or -1 when the program should run its benchmarks.
inline int RunCountedOperation(int argc, char** argv,
                               const std::vector<CountedOperation>& ops) {
  constexpr std::string_view kOption = "--instructions=";
  if (argc < 2 || !std::string_view(argv[1]).starts_with(kOption)) return -1;
  const std::string_view name =
      std::string_view(argv[1]).substr(kOption.size());
  if (name == "list") {
    for (const auto& op : ops) std::printf("%s\n", op.first);
    return 0;
  }
  for (const auto& op : ops) {
    if (name == op.first) {
      // The heap's first use is not part of any operation.
      std::free(std::malloc(16));
      tavrik_bench_counted(op.second);
      return 0;
    }
  }
  std::fprintf(stderr, "unknown operation %.*s\n",
               static_cast<int>(name.size()), name.data());
  return 2;
}

#endif  // TAVRIK_BENCH_COMMON_COUNTED_H_
