// Command dispatch and help rendering.
//
// Dispatch: a root with 10, 100 or 1,000 subcommands; Find of the last one
// and a whole Execute of it (flags parsed, hooks run), so the growth with the
// number of siblings shows. BuildAndDispatch builds the tree and dispatches
// once, as a program does, beside the floor: a hash map from name to a
// hand-written command record whose flags the floor parser of
// bench/flags/floor.h reads. Execute of a small tree (a root, a group and a
// leaf with persistent and local flags) with output to a string stream.
//
// Help: the help text of a command with subcommands and flags rendered
// through the default help and usage templates, beside the same bytes
// formatted by hand with fmt from plain records.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/common/counted.h"
#include "bench/flags/floor.h"
#include "tavrik/command/command.h"

namespace {

using tavrik::Command;
using tavrik::Error;

Error Nothing(Command&, const std::vector<std::string>&) { return {}; }

// `stem` followed by `i` in four digits, so names sort as they are made.
std::string Numbered(std::string stem, int i) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", i);
  stem.append(digits);
  return stem;
}

// A root with `n` runnable children, each with one local flag.
struct WideTree {
  Command root;
  std::vector<std::unique_ptr<Command>> children;
  std::ostringstream out;

  explicit WideTree(int n) {
    root.Use = "app";
    root.Short = "An application with many commands";
    root.SetOutput(&out);
    root.PersistentFlags().Bool("verbose", false, "print more");
    for (int i = 0; i < n; ++i) {
      auto c = std::make_unique<Command>();
      c->Use = Numbered("cmd", i) + " [arg]";
      c->Short = "Command number " + std::to_string(i);
      c->RunE = Nothing;
      c->Flags().String("name", "", "a name");
      root.AddCommand(c.get());
      children.push_back(std::move(c));
    }
  }
  std::string Last() const {
    return Numbered("cmd", static_cast<int>(children.size()) - 1);
  }
};

void BM_Find(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  WideTree tree(n);
  const std::vector<std::string> args = {tree.Last(), "--name", "x", "arg"};
  for (auto _ : state) {
    auto found = tree.root.Find(args);
    if (found.command != tree.children.back().get()) {
      state.SkipWithError("wrong command found");
      break;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_Find)->Arg(10)->Arg(100)->Arg(1000)->Complexity();

void BM_Dispatch(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  WideTree tree(n);
  tree.root.SetArgs({tree.Last(), "--name", "x", "--verbose", "arg"});
  for (auto _ : state) {
    auto result = tree.root.ExecuteC();
    if (result.error || result.command != tree.children.back().get()) {
      state.SkipWithError("dispatch failed");
      break;
    }
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_Dispatch)->Arg(10)->Arg(100)->Arg(1000)->Complexity();

void BM_BuildAndDispatch(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    WideTree tree(n);
    tree.root.SetArgs({tree.Last(), "--name", "x", "--verbose", "arg"});
    auto result = tree.root.ExecuteC();
    if (result.error || result.command != tree.children.back().get()) {
      state.SkipWithError("dispatch failed");
      break;
    }
  }
}
BENCHMARK(BM_BuildAndDispatch)->Arg(10)->Arg(100)->Arg(1000);

// The floor: what WideTree and its dispatch would be written by hand.
struct FloorTree {
  struct Child {
    std::string use, shortText;
    floor_flags::Set flags;
    std::string name;
    Error (*run)(Command&, const std::vector<std::string>&) = nullptr;
  };
  std::unordered_map<std::string, Child, floor_flags::NameHash, std::equal_to<>>
      children;
  bool verbose = false;
  std::string last;

  explicit FloorTree(int n) {
    children.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      std::string name = Numbered("cmd", i);
      Child& c = children[name];
      c.use = name + " [arg]";
      c.shortText = "Command number " + std::to_string(i);
      c.flags.Define("name", 0, "a name", floor_flags::Kind::kString, &c.name);
      c.run = Nothing;
      last = std::move(name);
    }
  }
  // The first word names the command; the root's flags join its own.
  bool Dispatch(const std::vector<std::string>& args) {
    auto it = children.find(args[0]);
    if (it == children.end()) return false;
    Child& c = it->second;
    c.flags.Define("verbose", 0, "print more", floor_flags::Kind::kBool,
                   &verbose);
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (!c.flags.Parse(rest) || c.flags.Positionals().size() != 1) return false;
    return c.name == "x" && verbose;
  }
};

void BM_BuildAndDispatch_Floor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    FloorTree tree(n);
    std::vector<std::string> args = {tree.last, "--name", "x", "--verbose",
                                     "arg"};
    if (!tree.Dispatch(args)) {
      state.SkipWithError("dispatch failed");
      break;
    }
    benchmark::DoNotOptimize(tree);
  }
}
BENCHMARK(BM_BuildAndDispatch_Floor)->Arg(10)->Arg(100)->Arg(1000);

// A root, a group below it and a leaf that prints a line.
struct SmallTree {
  Command root, group, leaf, other;
  std::ostringstream out;
  std::string config, name;
  bool verbose = false;
  std::int64_t count = 0;

  SmallTree() {
    root.Use = "app";
    root.Short = "A small application";
    root.SetOutput(&out);
    root.PersistentFlags().StringVarP(&config, "config", "c", "",
                                      "config file");
    root.PersistentFlags().BoolVarP(&verbose, "verbose", "v", false,
                                    "print more");
    group.Use = "remote";
    group.Short = "Manage remotes";
    group.PersistentFlags().StringVar(&name, "name", "origin", "remote name");
    leaf.Use = "add [url]";
    leaf.Short = "Add a remote";
    leaf.Flags().IntVarP(&count, "count", "n", 1, "how many");
    leaf.RunE = [](Command& c, const std::vector<std::string>& args) -> Error {
      c.Println("adding", args.size());
      return {};
    };
    other.Use = "status";
    other.Short = "Show the status";
    other.RunE = Nothing;
    group.AddCommand(&leaf);
    root.AddCommand(&group, &other);
    root.SetArgs({"remote", "add", "-v", "--config=app.yaml", "--name", "up",
                  "-n", "3", "https://example.com/repo"});
  }
};

void BM_ExecuteSmallTree(benchmark::State& state) {
  SmallTree tree;
  for (auto _ : state) {
    tree.out.str({});
    if (tree.root.Execute()) {
      state.SkipWithError("execute failed");
      break;
    }
  }
  if (tree.out.str() != "adding 1\n" || tree.count != 3) {
    state.SkipWithError("unexpected output");
  }
}
BENCHMARK(BM_ExecuteSmallTree);

// ---- Help text ----

struct FlagRecord {
  const char* shorthand;  // "" for none
  const char* name;
  const char* type;  // "" for a boolean
  const char* usage;
  const char* def;  // quoted default text, "" for none
};
struct CommandRecord {
  const char* name;
  const char* shortText;
};

constexpr CommandRecord kCommands[] = {
    {"add", "Add a command to the application"},
    {"completion", "Print a shell completion script"},
    {"config", "Show and change the settings"},
    {"help", "Help about any command"},
    {"init", "Initialize an application"},
    {"serve", "Run the development server"},
};
constexpr FlagRecord kFlags[] = {
    {"a", "author", "string", "author name for copyright attribution",
     "\"YOUR NAME\""},
    {"", "config", "string", "config file (default is $HOME/.app.yaml)", ""},
    {"h", "help", "", "help for app", ""},
    {"l", "license", "string", "name of license for the project", ""},
    {"", "port", "int", "port to listen on", "8080"},
    {"v", "verbose", "", "print more", ""},
};
constexpr const char* kLong =
    "App is a tool that builds and serves applications.\n"
    "It reads its settings from a file and the environment.";

// The command whose help is rendered, built from the records above.
struct HelpTree {
  Command root;
  std::vector<std::unique_ptr<Command>> children;
  std::ostringstream out;

  HelpTree() {
    root.Use = "app";
    root.Long = kLong;
    root.SetOutput(&out);
    auto& pf = root.PersistentFlags();
    pf.StringP("author", "a", "YOUR NAME", kFlags[0].usage);
    pf.String("config", "", kFlags[1].usage);
    pf.StringP("license", "l", "", kFlags[3].usage);
    pf.Int("port", 8080, kFlags[4].usage);
    pf.BoolP("verbose", "v", false, kFlags[5].usage);
    for (const CommandRecord& r : kCommands) {
      if (std::string_view(r.name) == "help") continue;
      auto c = std::make_unique<Command>();
      c->Use = r.name;
      c->Short = r.shortText;
      c->RunE = Nothing;
      root.AddCommand(c.get());
      children.push_back(std::move(c));
    }
    // Dispatch adds the help command and the help flag; do the same here.
    root.InitDefaultHelpCmd();
    root.InitDefaultHelpFlag();
  }
};

// The same text formatted by hand.
void HandHelp(fmt::memory_buffer& buf) {
  auto out = std::back_inserter(buf);
  fmt::format_to(out, "{}\n\nUsage:\n  app [command]\n\nAvailable Commands:\n",
                 kLong);
  std::size_t nameWidth = 11;
  for (const CommandRecord& c : kCommands) {
    nameWidth = std::max(nameWidth, std::string_view(c.name).size());
  }
  for (const CommandRecord& c : kCommands) {
    fmt::format_to(out, "  {:<{}} {}\n", c.name, nameWidth, c.shortText);
  }
  fmt::format_to(out, "\nFlags:\n");
  // "  -a, --author string" (or "      --config string"), padded to the
  // widest such column plus three spaces.
  auto column = [](const FlagRecord& f) {
    std::string col = *f.shorthand != '\0'
                          ? fmt::format("  -{}, --{}", f.shorthand, f.name)
                          : fmt::format("      --{}", f.name);
    if (*f.type != '\0') fmt::format_to(std::back_inserter(col), " {}", f.type);
    return col;
  };
  std::size_t width = 0;
  for (const FlagRecord& f : kFlags) width = std::max(width, column(f).size());
  for (const FlagRecord& f : kFlags) {
    fmt::format_to(out, "{:<{}}   {}", column(f), width, f.usage);
    if (*f.def != '\0') fmt::format_to(out, " (default {})", f.def);
    fmt::format_to(out, "\n");
  }
  fmt::format_to(out,
                 "\nUse \"app [command] --help\" for more information about a "
                 "command.\n");
}

void BM_Help_Template(benchmark::State& state) {
  HelpTree tree;
  for (auto _ : state) {
    tree.out.str({});
    (void)tree.root.Help();
    benchmark::DoNotOptimize(tree.out);
  }
  fmt::memory_buffer hand;
  HandHelp(hand);
  if (tree.out.str() != fmt::to_string(hand)) {
    std::fprintf(stderr, "template:\n%s\nby hand:\n%s\n",
                 tree.out.str().c_str(), fmt::to_string(hand).c_str());
    state.SkipWithError("the two help texts differ");
  }
}
BENCHMARK(BM_Help_Template);

void BM_Help_Fmt(benchmark::State& state) {
  fmt::memory_buffer buf;
  for (auto _ : state) {
    buf.clear();
    HandHelp(buf);
    benchmark::DoNotOptimize(buf.data());
  }
}
BENCHMARK(BM_Help_Fmt);

// One build and dispatch of n commands, for the instruction counts.
template <int N>
void BuildAndDispatchOnce() {
  WideTree tree(N);
  tree.root.SetArgs({tree.Last(), "--name", "x", "--verbose", "arg"});
  if (tree.root.ExecuteC().error) std::abort();
}
template <int N>
void BuildAndDispatchOnceFloor() {
  FloorTree tree(N);
  if (!tree.Dispatch({tree.last, "--name", "x", "--verbose", "arg"})) {
    std::abort();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int counted = RunCountedOperation(
      argc, argv,
      {{"build_dispatch_10_ours", BuildAndDispatchOnce<10>},
       {"build_dispatch_10_floor", BuildAndDispatchOnceFloor<10>},
       {"build_dispatch_100_ours", BuildAndDispatchOnce<100>},
       {"build_dispatch_100_floor", BuildAndDispatchOnceFloor<100>}});
  if (counted >= 0) return counted;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
