// Parsing and executing templates of 100, 1,000 and 10,000 lines, each line
// a field, a condition and a range: both should grow linearly.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "tavrik/tmpl/template.h"

namespace {

using tavrik::convert::AnyValue;
using tavrik::convert::StringMap;

// Builds a template of the given number of lines and times parsing it and executing it separately.
// BM_Parse parses the text anew in each pass, while BM_Execute parses once outside the timing and
// renders with the shared Data. Both report the line count as N, from which Complexity fits the
// growth across the three sizes.
std::string Text(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += "line " + std::to_string(i) +
            ": {{.name}} {{if .on}}on{{else}}off{{end}}"
            "{{range .items}} {{.}}{{end}}\n";
  }
  return text;
}

const AnyValue& Data() {
  static const AnyValue data(StringMap{
      {"name", AnyValue("tavrik")},
      {"on", AnyValue(true)},
      {"items", AnyValue(tavrik::convert::StringList{"a", "b", "c"})}});
  return data;
}

void BM_Parse(benchmark::State& state) {
  const std::string text = Text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto [t, err] = tavrik::tmpl::Template::Parse("bench", text);
    if (err) {
      state.SkipWithError(err.Message().c_str());
      break;
    }
    benchmark::DoNotOptimize(t);
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Parse)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

void BM_Execute(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  auto [t, err] = tavrik::tmpl::Template::Parse("bench", Text(lines));
  if (err) {
    state.SkipWithError(err.Message().c_str());
    return;
  }
  std::ostringstream out;
  for (auto _ : state) {
    // Emptying the stream stops output from piling up over the passes and leaves only the last
    // rendering for the check below.
    out.str({});
    if (t->Execute(out, Data())) {
      state.SkipWithError("execution failed");
      break;
    }
  }
  // Requires the match at position 0, so missing text (npos) fails too.
  if (out.str().find("line 0: tavrik on a b c\n") != 0) {
    state.SkipWithError("unexpected output");
  }
  state.SetComplexityN(lines);
}
BENCHMARK(BM_Execute)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

}  // namespace

BENCHMARK_MAIN();
