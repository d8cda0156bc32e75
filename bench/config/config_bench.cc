// Registry lookups measured beside an abseil flat_hash_map lookup of the same
// key (folded to lower case, the value copied out) in the same run, and
// AllKeys/AllSettings at growing sizes.
//
// The lookup registry looks like a small program's: about a hundred
// defaults in a few groups, a configuration map, automatic environment on
// and five bound flags that the command line did not change. The key has
// three segments. The process environment is the fixture's own: 47
// variables as a login shell has them, and for the runs with the argument
// 400 that many more, so that the figures do not depend on the shell the
// benchmark runs in. Each benchmark also reports the allocations per lookup.
#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "bench/common/counted.h"
#include "tavrik/config/pellan.h"
#include "tavrik/flags/flag_set.h"

extern char** environ;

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

// The variables of a login shell on a developer's machine: 47 of them.
constexpr std::array<const char*, 47> kShellVariables = {
    "HOME=/home/dev",
    "USER=dev",
    "LOGNAME=dev",
    "SHELL=/bin/bash",
    "PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games",
    "PWD=/home/dev/src/app",
    "OLDPWD=/home/dev/src",
    "LANG=en_US.UTF-8",
    "LANGUAGE=en_US:en",
    "LC_ALL=en_US.UTF-8",
    "TERM=xterm-256color",
    "COLORTERM=truecolor",
    "SHLVL=1",
    "HOSTNAME=devbox",
    "EDITOR=vim",
    "VISUAL=vim",
    "PAGER=less",
    "LESS=-R",
    "MAIL=/var/mail/dev",
    "TZ=Europe/Berlin",
    "XDG_RUNTIME_DIR=/run/user/1000",
    "XDG_SESSION_ID=3",
    "XDG_SESSION_TYPE=tty",
    "XDG_SESSION_CLASS=user",
    "XDG_DATA_DIRS=/usr/local/share:/usr/share",
    "XDG_CONFIG_DIRS=/etc/xdg",
    "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
    "SSH_AUTH_SOCK=/tmp/ssh-XXXXabcd/agent.1234",
    "SSH_CONNECTION=10.0.0.2 52314 10.0.0.1 22",
    "SSH_CLIENT=10.0.0.2 52314 22",
    "SSH_TTY=/dev/pts/0",
    "GOPATH=/home/dev/go",
    "GOROOT=/usr/lib/go",
    "CC=gcc",
    "CXX=g++",
    "CFLAGS=-O2 -g",
    "MAKEFLAGS=-j8",
    "PYTHONPATH=/home/dev/lib/python",
    "VIRTUAL_ENV=/home/dev/.venv",
    "NVM_DIR=/home/dev/.nvm",
    "HISTSIZE=10000",
    "HISTFILESIZE=20000",
    "HISTCONTROL=ignoreboth",
    "LS_COLORS=rs=0:di=01;34:ln=01;36:mh=00:pi=40;33",
    "GPG_TTY=/dev/pts/0",
    "MOTD_SHOWN=pam",
    "_=/usr/bin/env",
};

// Installs the fixture's environment with `extra` more variables. The tables
// live as long as the program, as the environment must.
void UseEnvironment(int extra) {
  struct Table {
    std::vector<std::string> entries;
    std::vector<char*> pointers;
  };
  static std::vector<std::unique_ptr<Table>> tables;
  for (const auto& table : tables) {
    if (table->entries.size() ==
        kShellVariables.size() + static_cast<std::size_t>(extra)) {
      environ = table->pointers.data();
      return;
    }
  }
  auto table = std::make_unique<Table>();
  for (const char* entry : kShellVariables) table->entries.emplace_back(entry);
  for (int i = 0; i < extra; ++i) {
    table->entries.push_back(Numbered("APP_SETTING_", i) + "=value " +
                             std::to_string(i));
  }
  for (std::string& entry : table->entries) {
    table->pointers.push_back(entry.data());
  }
  table->pointers.push_back(nullptr);
  environ = table->pointers.data();
  tables.push_back(std::move(table));
}

// The registry of the lookup benchmarks, with the key in its defaults.
struct LookupFixture {
  Pellan p;
  flags::FlagSet flags{"bench", flags::HandleByReturn};

  explicit LookupFixture(int extraVariables) {
    UseEnvironment(extraVariables);
    for (const char* group : {"server", "client", "log", "db", "cache"}) {
      for (int i = 0; i < 20; ++i) {
        p.SetDefault(Numbered(std::string(group) + ".http.option", i), i);
      }
    }
    p.SetDefault(kKey, kValue);
    p.SetConfigType("json");
    std::istringstream file(R"({"log": {"level": "info"}, "name": "bench"})");
    (void)p.ReadConfig(file);
    p.AutomaticEnv();
    for (const char* name :
         {"author", "license", "verbose", "dry-run", "out"}) {
      flags.String(name, "", "");
      (void)p.BindQuillet(name, flags.Lookup(name));
    }
  }
};

// What a hand-written registry of one flat hash map pays: the key folded to
// lower case, one lookup, the value copied out.
using FlatMap = absl::flat_hash_map<std::string, std::string>;

FlatMap FlatMapFixture() {
  FlatMap m;
  for (const char* group : {"server", "client", "log", "db", "cache"}) {
    for (int i = 0; i < 20; ++i) {
      m.try_emplace(Numbered(std::string(group) + ".http.option", i), "x");
    }
  }
  m.try_emplace(kKey, kValue);
  return m;
}

void FlatMapLookup(const FlatMap& m, std::string& key) {
  benchmark::DoNotOptimize(key);
  char folded[64];
  const std::size_t n = key.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = key[i];
    folded[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
  }
  std::string value = m.find(absl::string_view(folded, n))->second;
  benchmark::DoNotOptimize(value);
}

void BM_FlatHashMapLookup(benchmark::State& state) {
  const FlatMap m = FlatMapFixture();
  std::string key = kKey;
  long before = g_allocations.load();
  for (auto _ : state) FlatMapLookup(m, key);
  ReportAllocations(state, before);
}
BENCHMARK(BM_FlatHashMapLookup);

// The lookup in a steady state: the first one, which fills the lookup
// cache, is not measured.
void LookupLoop(benchmark::State& state, const Pellan& p,
                const std::string& key) {
  (void)p.GetString(key);
  long before = g_allocations.load();
  for (auto _ : state) {
    std::string value = p.GetString(key);
    benchmark::DoNotOptimize(value);
  }
  ReportAllocations(state, before);
  if (p.GetString(key) != kValue) state.SkipWithError("wrong value");
}

// Overrides, changed flags and the environment are consulted (the key and
// its two parent paths as variable names), then the configuration and the
// key/value store, before the defaults answer. The argument is the number
// of variables added to the fixture's 47.
void BM_GetStringFromDefaults(benchmark::State& state) {
  LookupFixture f(static_cast<int>(state.range(0)));
  LookupLoop(state, f.p, kKey);
}
BENCHMARK(BM_GetStringFromDefaults)->Arg(0)->Arg(400);

// The same key spelled with capitals: it is folded first.
void BM_GetStringFromDefaultsMixedCase(benchmark::State& state) {
  LookupFixture f(static_cast<int>(state.range(0)));
  LookupLoop(state, f.p, "Server.HTTP.Port");
}
BENCHMARK(BM_GetStringFromDefaultsMixedCase)->Arg(0)->Arg(400);

// The same lookup without automatic environment: what reading the
// environment costs.
void BM_GetStringFromDefaultsNoAutoEnv(benchmark::State& state) {
  LookupFixture f(0);
  Pellan p;
  for (const std::string& key : f.p.AllKeys()) p.SetDefault(key, f.p.Get(key));
  LookupLoop(state, p, kKey);
}
BENCHMARK(BM_GetStringFromDefaultsNoAutoEnv);

void BM_GetStringFromOverride(benchmark::State& state) {
  LookupFixture f(static_cast<int>(state.range(0)));
  f.p.Set(kKey, kValue);
  LookupLoop(state, f.p, kKey);
}
BENCHMARK(BM_GetStringFromOverride)->Arg(0)->Arg(400);

// A change and the lookup after it: what a change costs the next lookup.
void SetThenGetString(Pellan& p, const convert::AnyValue& value) {
  p.Set(kKey, value);
  std::string got = p.GetString(kKey);
  benchmark::DoNotOptimize(got);
}

void BM_SetThenGetString(benchmark::State& state) {
  LookupFixture f(static_cast<int>(state.range(0)));
  const convert::AnyValue value(kValue);
  long before = g_allocations.load();
  for (auto _ : state) SetThenGetString(f.p, value);
  ReportAllocations(state, before);
  if (f.p.GetString(kKey) != kValue) state.SkipWithError("wrong value");
}
BENCHMARK(BM_SetThenGetString)->Arg(0)->Arg(400);

void BM_IsSetMissingKey(benchmark::State& state) {
  LookupFixture f(0);
  const std::string key = "server.http.missing";
  (void)f.p.IsSet(key);
  long before = g_allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(f.p.IsSet(key));
  ReportAllocations(state, before);
}
BENCHMARK(BM_IsSetMissingKey);

// A whole nested map: shared with the registry, not copied.
void BM_GetMapFromDefaults(benchmark::State& state) {
  LookupFixture f(0);
  (void)f.p.Get("server.http");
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
  UseEnvironment(0);
  auto p = New();
  std::string json = "{";
  std::string open_group;
  for (int i = 0; i < n; ++i) {
    std::string group = Numbered("group", i / 50);
    std::string leaf = Numbered("key", i);
    p->SetDefault(group + "." + leaf, i);
    if (i % 10 == 0) {
      if (group != open_group) {
        if (!open_group.empty()) json += "},";
        json += "\"" + group + "\":{";
        open_group = group;
      } else {
        json += ",";
      }
      json += "\"" + leaf + "\":\"from file\"";
    }
    if (i % 100 == 0) p->Set(group + "." + leaf, "override");
  }
  json += open_group.empty() ? "}" : "}}";
  p->SetConfigType("json");
  std::istringstream file(json);
  if (p->ReadConfig(file)) std::abort();
  return p;
}

void BM_AllKeys(benchmark::State& state) {
  auto p = RegistryOfSize(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(p->AllKeys());
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AllKeys)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity();

void BM_AllSettings(benchmark::State& state) {
  auto p = RegistryOfSize(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(p->AllSettings());
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AllSettings)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity();

}  // namespace
}  // namespace tavrik::config

// Instruction counts (`--instructions=NAME`): 1,000 lookups in a steady
// state, on fixtures made and used once before the counted run.
int main(int argc, char** argv) {
  using namespace tavrik::config;
  constexpr int kRuns = 1000;
  std::vector<CountedOperation> ops;
  if (argc >= 2 && std::string_view(argv[1]).starts_with("--instructions=")) {
    static const FlatMap flat = FlatMapFixture();
    static std::string key = kKey;
    static LookupFixture defaults(0);
    static LookupFixture overridden(0);
    static LookupFixture changed(0);
    static const tavrik::convert::AnyValue value(kValue);
    overridden.p.Set(kKey, kValue);
    FlatMapLookup(flat, key);
    (void)defaults.p.GetString(kKey);
    (void)overridden.p.GetString(kKey);
    SetThenGetString(changed.p, value);
    ops = {
        {"flat_hash_map_lookup_x1000",
         [] {
           for (int i = 0; i < kRuns; ++i) FlatMapLookup(flat, key);
         }},
        {"get_string_from_defaults_x1000",
         [] {
           for (int i = 0; i < kRuns; ++i) {
             benchmark::DoNotOptimize(defaults.p.GetString(kKey));
           }
         }},
        {"get_string_from_override_x1000",
         [] {
           for (int i = 0; i < kRuns; ++i) {
             benchmark::DoNotOptimize(overridden.p.GetString(kKey));
           }
         }},
        {"set_then_get_string_x1000",
         [] {
           for (int i = 0; i < kRuns; ++i) SetThenGetString(changed.p, value);
         }},
    };
  }
  const int counted = RunCountedOperation(argc, argv, ops);
  if (counted >= 0) return counted;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
