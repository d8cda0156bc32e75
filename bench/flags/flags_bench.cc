// Defining 45 flags, parsing a 66-word command line against them and
// rendering their help text, with our FlagSet, CLI11, cxxopts and the
// hand-written floor of floor.h.
//
// Parse is the repeated (warm) parse of one set; Cold defines the flags and
// parses once, which is what a program pays at start-up: our set does
// first-change bookkeeping on the first parse only, and the peers do about
// the same work every time.
//
// The 45 flags: 10 booleans with shorthands, 10 strings, 10 integers, 5
// floats, 5 string lists and 5 durations, each read into a variable of its
// type. The other two libraries have no duration type of their own ("1m30s"),
// so they read those flags as texts that are then converted with the same
// duration reader our type uses, inside the timed parse.
#include <benchmark/benchmark.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cxxopts.hpp>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/counted.h"
#include "bench/flags/floor.h"
#include "tavrik/base/strconv.h"
#include "tavrik/flags/flag_set.h"

namespace {

constexpr int kBools = 10, kStrings = 10, kInts = 10, kFloats = 5, kLists = 5,
              kDurations = 5;

// The program name and 66 words: long flags with "=" and with a separate
// value, single and grouped shorthands, and 10 positionals among them.
const char* const kArgv[] = {
    "prog",         "--str0=alpha", "--int0=10", "pos0",
    "--float0=1.5", "-a",           "--str1",    "beta",
    "--int1",       "11",           "-bcd",      "--list0=x",
    "pos1",         "--str2=gamma", "--int2=12", "--float1",
    "2.5",          "-e",           "--list1",   "y",
    "--str3",       "delta",        "--int3=13", "pos2",
    "--float2=3.5", "-fgh",         "--list2=z", "--str4=epsilon",
    "--int4",       "14",           "--float3",  "4.5",
    "pos3",         "--list3",      "w",         "--str5",
    "zeta",         "--int5=15",    "-i",        "--float4=5.5",
    "--str6=eta",   "--int6",       "16",        "--list4=v",
    "pos4",         "--str7",       "theta",     "--int7=17",
    "-j",           "--str8=iota",  "--int8",    "18",
    "--str9",       "kappa",        "--int9=19", "pos5",
    "pos6",         "pos7",         "pos8",      "pos9",
    "--dur0=1s",    "--dur1",       "1m30s",     "--dur2=1.5s",
    "--dur3",       "250ms",        "--dur4=2h",
};
constexpr int kArgc = sizeof(kArgv) / sizeof(kArgv[0]);
static_assert(kArgc == 67, "program name and 66 words");

std::string Name(const char* stem, int i) { return stem + std::to_string(i); }
std::string Short(int i) { return std::string(1, static_cast<char>('a' + i)); }
std::string Help(const char* what, int i) {
  return "sets the " + std::string(what) + " option number " +
         std::to_string(i);
}

// The flag names and help texts, built once so that no benchmark pays for
// making them.
struct Names {
  std::vector<std::string> bools, bool_shorts, bool_specs, strings, ints,
      floats, lists, durations, long_opts, help;
  Names() {
    for (int i = 0; i < kBools; ++i) {
      bools.push_back(Name("bool", i));
      bool_shorts.push_back(Short(i));
      bool_specs.push_back("-" + Short(i) + ",--" + bools.back());
      help.push_back(Help("boolean", i));
    }
    for (int i = 0; i < kStrings; ++i) strings.push_back(Name("str", i));
    for (int i = 0; i < kInts; ++i) ints.push_back(Name("int", i));
    for (int i = 0; i < kFloats; ++i) floats.push_back(Name("float", i));
    for (int i = 0; i < kLists; ++i) lists.push_back(Name("list", i));
    for (int i = 0; i < kDurations; ++i) durations.push_back(Name("dur", i));
    for (const auto* group : {&strings, &ints, &floats, &lists, &durations}) {
      for (const std::string& n : *group) long_opts.push_back("--" + n);
    }
  }
};
const Names& N() {
  static const Names names;
  return names;
}

// What a parse leaves, for every library alike.
struct Results {
  bool bools[kBools] = {};
  std::string strings[kStrings];
  std::int64_t ints[kInts] = {};
  double floats[kFloats] = {};
  std::vector<std::string> lists[kLists];
  std::chrono::nanoseconds durations[kDurations] = {};
  std::vector<std::string> positionals;
};

// For the libraries without a duration type: the texts, converted after the
// parse.
struct DurationTexts {
  std::string texts[kDurations];
  bool Convert(Results& r) const {
    for (int i = 0; i < kDurations; ++i) {
      auto [nanos, err] = tavrik::ParseDuration(texts[i]);
      if (err) return false;
      r.durations[i] = std::chrono::nanoseconds(nanos);
    }
    return true;
  }
};

// ---- ours ----

struct Ours {
  tavrik::flags::FlagSet set{"prog", tavrik::flags::HandleByReturn};
  Results r;

  Ours() {
    const Names& n = N();
    for (int i = 0; i < kBools; ++i) {
      set.BoolVarP(&r.bools[i], n.bools[i], n.bool_shorts[i], false, n.help[i]);
    }
    for (int i = 0; i < kStrings; ++i) {
      set.StringVar(&r.strings[i], n.strings[i], "", "sets a string value");
    }
    for (int i = 0; i < kInts; ++i) {
      set.IntVar(&r.ints[i], n.ints[i], 0, "sets an integer value");
    }
    for (int i = 0; i < kFloats; ++i) {
      set.Float64Var(&r.floats[i], n.floats[i], 0, "sets a float value");
    }
    for (int i = 0; i < kLists; ++i) {
      set.StringSliceVar(&r.lists[i], n.lists[i], {}, "adds to a list");
    }
    for (int i = 0; i < kDurations; ++i) {
      set.DurationVar(&r.durations[i], n.durations[i],
                      std::chrono::nanoseconds(0), "sets a duration");
    }
  }
  bool Parse(int argc, const char* const* argv) {
    // A list flag appends to what earlier parses left (only the very first
    // occurrence replaces the default), so empty the lists first, as the
    // cxxopts loop below does.
    for (auto& l : r.lists) l.clear();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return !set.Parse(args);
  }
};

// ---- CLI11 ----

struct Cli11 {
  CLI::App app{"bench", "prog"};
  Results r;
  DurationTexts d;
  Cli11() {
    const Names& n = N();
    // Its own -h/--help would take the shorthand of bool7.
    app.set_help_flag();
    for (int i = 0; i < kBools; ++i) {
      app.add_flag(n.bool_specs[i], r.bools[i], n.help[i]);
    }
    for (int i = 0; i < kStrings; ++i) {
      app.add_option(n.long_opts[i], r.strings[i], "sets a string value");
    }
    for (int i = 0; i < kInts; ++i) {
      app.add_option(n.long_opts[kStrings + i], r.ints[i],
                     "sets an integer value");
    }
    for (int i = 0; i < kFloats; ++i) {
      app.add_option(n.long_opts[kStrings + kInts + i], r.floats[i],
                     "sets a float value");
    }
    for (int i = 0; i < kLists; ++i) {
      app.add_option(n.long_opts[kStrings + kInts + kFloats + i], r.lists[i],
                     "adds to a list")
          ->allow_extra_args(false);
    }
    for (int i = 0; i < kDurations; ++i) {
      app.add_option(n.long_opts[kStrings + kInts + kFloats + kLists + i],
                     d.texts[i], "sets a duration");
    }
    app.add_option("pos", r.positionals, "positional arguments");
  }
  bool Parse(int argc, const char* const* argv) {
    try {
      app.parse(argc, argv);
    } catch (const CLI::ParseError&) {
      return false;
    }
    return d.Convert(r);
  }
};

// ---- cxxopts ----

struct Cxxopts {
  cxxopts::Options options{"prog", "bench"};
  Results r;
  DurationTexts d;
  Cxxopts() {
    const Names& n = N();
    auto add = options.add_options();
    for (int i = 0; i < kBools; ++i) {
      add(n.bool_shorts[i] + "," + n.bools[i], n.help[i],
          cxxopts::value<bool>(r.bools[i]));
    }
    for (int i = 0; i < kStrings; ++i) {
      add(n.strings[i], "sets a string value",
          cxxopts::value<std::string>(r.strings[i]));
    }
    for (int i = 0; i < kInts; ++i) {
      add(n.ints[i], "sets an integer value",
          cxxopts::value<std::int64_t>(r.ints[i]));
    }
    for (int i = 0; i < kFloats; ++i) {
      add(n.floats[i], "sets a float value",
          cxxopts::value<double>(r.floats[i]));
    }
    for (int i = 0; i < kLists; ++i) {
      add(n.lists[i], "adds to a list",
          cxxopts::value<std::vector<std::string>>(r.lists[i]));
    }
    for (int i = 0; i < kDurations; ++i) {
      add(n.durations[i], "sets a duration",
          cxxopts::value<std::string>(d.texts[i]));
    }
    add("pos", "positional arguments",
        cxxopts::value<std::vector<std::string>>(r.positionals));
    options.parse_positional({"pos"});
  }
  bool Parse(int argc, const char* const* argv) {
    try {
      auto result = options.parse(argc, argv);
      benchmark::DoNotOptimize(result);
    } catch (const cxxopts::exceptions::exception&) {
      return false;
    }
    return d.Convert(r);
  }
};

// ---- the floor ----

struct Floor {
  floor_flags::Set set;
  Results r;
  Floor() {
    using floor_flags::Kind;
    const Names& n = N();
    for (int i = 0; i < kBools; ++i) {
      set.Define(n.bools[i], n.bool_shorts[i][0], n.help[i], Kind::kBool,
                 &r.bools[i]);
    }
    for (int i = 0; i < kStrings; ++i) {
      set.Define(n.strings[i], 0, "sets a string value", Kind::kString,
                 &r.strings[i]);
    }
    for (int i = 0; i < kInts; ++i) {
      set.Define(n.ints[i], 0, "sets an integer value", Kind::kInt, &r.ints[i]);
    }
    for (int i = 0; i < kFloats; ++i) {
      set.Define(n.floats[i], 0, "sets a float value", Kind::kFloat,
                 &r.floats[i]);
    }
    for (int i = 0; i < kLists; ++i) {
      set.Define(n.lists[i], 0, "adds to a list", Kind::kStrings, &r.lists[i]);
    }
    for (int i = 0; i < kDurations; ++i) {
      set.Define(n.durations[i], 0, "sets a duration", Kind::kDuration,
                 &r.durations[i]);
    }
  }
  bool Parse(int argc, const char* const* argv) {
    for (auto& l : r.lists) l.clear();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return set.Parse(args);
  }
};

// Checks, before anything is timed, that all three parse the command line
// to the same result, so the comparison is of equal work.
bool Check(const char* who, const Results& r,
           const std::vector<std::string>& positionals) {
  using namespace std::chrono_literals;
  bool ok = true;
  auto fail = [&](const std::string& what) {
    std::fprintf(stderr, "%s: wrong %s\n", who, what.c_str());
    ok = false;
  };
  static const char* const kWantStrings[] = {
      "alpha", "beta", "gamma", "delta", "epsilon",
      "zeta",  "eta",  "theta", "iota",  "kappa"};
  static const char* const kWantLists[] = {"x", "y", "z", "w", "v"};
  static const std::chrono::nanoseconds kWantDurations[] = {1s, 90s, 1500ms,
                                                            250ms, 2h};
  for (int i = 0; i < kBools; ++i) {
    if (!r.bools[i]) fail(Name("bool", i));
  }
  for (int i = 0; i < kStrings; ++i) {
    if (r.strings[i] != kWantStrings[i]) fail(Name("str", i));
  }
  for (int i = 0; i < kInts; ++i) {
    if (r.ints[i] != 10 + i) fail(Name("int", i));
  }
  for (int i = 0; i < kFloats; ++i) {
    if (r.floats[i] != 1.5 + i) fail(Name("float", i));
  }
  for (int i = 0; i < kLists; ++i) {
    if (r.lists[i] != std::vector<std::string>{kWantLists[i]}) {
      fail(Name("list", i));
    }
  }
  for (int i = 0; i < kDurations; ++i) {
    if (r.durations[i] != kWantDurations[i]) fail(Name("dur", i));
  }
  std::vector<std::string> want;
  for (int i = 0; i < 10; ++i) want.push_back(Name("pos", i));
  if (positionals != want) fail("positionals");
  return ok;
}

bool CheckAll() {
  bool ok = true;
  {
    Ours o;
    // Twice: parsing again must give the same result.
    ok &= o.Parse(kArgc, kArgv) && o.Parse(kArgc, kArgv);
    ok &= Check("ours", o.r, o.set.Args());
  }
  {
    Floor f;
    ok &= f.Parse(kArgc, kArgv) && f.Parse(kArgc, kArgv);
    ok &= Check("floor", f.r, f.set.Positionals());
    Ours o;
    if (f.set.Usage() != o.set.FlagUsages()) {
      std::fprintf(stderr, "floor: usage text differs from ours\n");
      ok = false;
    }
  }
  {
    Cli11 c;
    ok &= c.Parse(kArgc, kArgv) && c.Parse(kArgc, kArgv);
    ok &= Check("CLI11", c.r, c.r.positionals);
  }
  {
    Cxxopts x;
    ok &= x.Parse(kArgc, kArgv);
    // cxxopts appends list values across parses; check after the first.
    ok &= Check("cxxopts", x.r, x.r.positionals);
    for (auto& l : x.r.lists) l.clear();
    x.r.positionals.clear();
    ok &= x.Parse(kArgc, kArgv);
    ok &= Check("cxxopts", x.r, x.r.positionals);
  }
  return ok;
}

// ---- benchmarks ----

void BM_Define_Ours(benchmark::State& state) {
  for (auto _ : state) {
    Ours o;
    benchmark::DoNotOptimize(o);
  }
}
void BM_Define_CLI11(benchmark::State& state) {
  for (auto _ : state) {
    Cli11 c;
    benchmark::DoNotOptimize(c);
  }
}
void BM_Define_Cxxopts(benchmark::State& state) {
  for (auto _ : state) {
    Cxxopts x;
    benchmark::DoNotOptimize(x);
  }
}

void BM_Define_Floor(benchmark::State& state) {
  for (auto _ : state) {
    Floor f;
    benchmark::DoNotOptimize(f);
  }
}

// Define and parse once, as a program does at start-up.
template <typename Parser>
void Cold() {
  Parser p;
  if (!p.Parse(kArgc, kArgv)) std::abort();
  benchmark::DoNotOptimize(p);
}
template <typename Parser>
void BM_Cold(benchmark::State& state) {
  for (auto _ : state) Cold<Parser>();
}

void BM_Parse_Ours(benchmark::State& state) {
  Ours o;
  for (auto _ : state) {
    if (!o.Parse(kArgc, kArgv)) state.SkipWithError("parse failed");
  }
}
void BM_Parse_CLI11(benchmark::State& state) {
  Cli11 c;
  for (auto _ : state) {
    if (!c.Parse(kArgc, kArgv)) state.SkipWithError("parse failed");
  }
}
void BM_Parse_Cxxopts(benchmark::State& state) {
  Cxxopts x;
  for (auto _ : state) {
    if (!x.Parse(kArgc, kArgv)) state.SkipWithError("parse failed");
    // Keep the appended lists from growing across iterations (cheap next
    // to the parse, and cheaper than pausing the timer).
    for (auto& l : x.r.lists) l.clear();
    x.r.positionals.clear();
  }
}

void BM_Parse_Floor(benchmark::State& state) {
  Floor f;
  for (auto _ : state) {
    if (!f.Parse(kArgc, kArgv)) state.SkipWithError("parse failed");
  }
}

void BM_Help_Ours(benchmark::State& state) {
  Ours o;
  for (auto _ : state) {
    std::string text = o.set.FlagUsages();
    benchmark::DoNotOptimize(text);
  }
}
void BM_Help_CLI11(benchmark::State& state) {
  Cli11 c;
  for (auto _ : state) {
    std::string text = c.app.help();
    benchmark::DoNotOptimize(text);
  }
}
void BM_Help_Cxxopts(benchmark::State& state) {
  Cxxopts x;
  for (auto _ : state) {
    std::string text = x.options.help();
    benchmark::DoNotOptimize(text);
  }
}

void BM_Help_Floor(benchmark::State& state) {
  Floor f;
  for (auto _ : state) {
    std::string text = f.set.Usage();
    benchmark::DoNotOptimize(text);
  }
}

BENCHMARK(BM_Define_Ours);
BENCHMARK(BM_Define_Floor);
BENCHMARK(BM_Parse_Floor);
BENCHMARK(BM_Help_Floor);
BENCHMARK(BM_Cold<Ours>)->Name("BM_Cold_Ours");
BENCHMARK(BM_Cold<Cli11>)->Name("BM_Cold_CLI11");
BENCHMARK(BM_Cold<Cxxopts>)->Name("BM_Cold_Cxxopts");
BENCHMARK(BM_Cold<Floor>)->Name("BM_Cold_Floor");
BENCHMARK(BM_Define_CLI11);
BENCHMARK(BM_Define_Cxxopts);
BENCHMARK(BM_Parse_Ours);
BENCHMARK(BM_Parse_CLI11);
BENCHMARK(BM_Parse_Cxxopts);
BENCHMARK(BM_Help_Ours);
BENCHMARK(BM_Help_CLI11);
BENCHMARK(BM_Help_Cxxopts);

}  // namespace

int main(int argc, char** argv) {
  // The flag names are made once per program, outside any counted run.
  (void)N();
  const int counted = RunCountedOperation(argc, argv,
                                          {{"cold_ours", Cold<Ours>},
                                           {"cold_cli11", Cold<Cli11>},
                                           {"cold_cxxopts", Cold<Cxxopts>},
                                           {"cold_floor", Cold<Floor>}});
  if (counted >= 0) return counted;
  if (!CheckAll()) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
