// Dispatches arbitrary argument lists on one fixed command tree. The first
// byte picks the search (Find or Traverse) and prefix matching; the rest,
// split at line feeds, is the argument list. Everything goes to an
// in-memory stream; dispatch must never crash or throw, and every error it
// returns must have been reported.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/command/command.h"
#include "tavrik/command/settings.h"

namespace {

using tavrik::Command;
using tavrik::Error;
using Args = std::vector<std::string>;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

Error MaxArgs(std::size_t n, const Args& args) {
  if (args.size() > n) return Error("accepts at most " + std::to_string(n));
  return Error();
}

std::string Dashes(tavrik::flags::FlagSet&, std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '_') c = '-';
  }
  return out;
}

// The tree, built once: a versioned root with persistent flags and hooks;
// children with aliases, suggestions, typed flags, a required flag, a
// deprecated flag and shorthand, argument validators, a group without an
// action, a deprecated and a hidden command, and one that parses no flags.
struct Tree {
  Command root, serve, server, config, get, set, old, raw, secret;
  std::ostringstream out;
  // Later occurrences of a list flag append, also across dispatches: the
  // list is emptied before each one so that it cannot grow without bound.
  std::vector<std::string> tags;

  Tree() {
    root.Use = "app";
    root.Short = "An application";
    root.Version = "1.2.3";
    root.PersistentFlags().BoolP("verbose", "v", false, "talk more");
    root.PersistentFlags().StringP("config", "c", "", "config file");
    root.PersistentFlags().CountP("level", "l", "detail level");
    root.PersistentPreRunE = [](Command& cmd, const Args&) -> Error {
      if (cmd.Flags().Changed("config") &&
          cmd.Flags().GetString("config").value == "fail") {
        return Error("bad config");
      }
      return Error();
    };

    serve.Use = "serve [address]";
    serve.Short = "Serve";
    serve.Aliases = {"s", "run"};
    serve.Args = [](Command&, const Args& args) { return MaxArgs(1, args); };
    serve.Flags().IntP("port", "p", 8080, "port");
    serve.Flags().IP("bind", {}, "address to bind");
    serve.Flags().StringSliceVar(&tags, "tag", {}, "tags");
    serve.Flags().Duration("timeout", std::chrono::seconds(1), "timeout");
    serve.Flags().String("old_name", "", "renamed");
    serve.Flags().BoolP("force", "f", false, "force");
    (void)serve.Flags().MarkDeprecated("old_name", "use --tag");
    (void)serve.Flags().MarkShorthandDeprecated("force", "use --force");
    serve.RunE = [](Command& cmd, const Args& args) -> Error {
      cmd.Println("serving", args.size());
      if (cmd.Flags().GetInt("port").value == 13) return Error("unlucky");
      return Error();
    };
    serve.PostRun = [](Command& cmd, const Args&) { cmd.Println("done"); };

    server.Use = "server";
    server.Short = "Server";
    server.SuggestFor = {"srv", "daemon"};
    server.Run = [](Command& cmd, const Args&) { cmd.Println("server"); };

    config.Use = "config";
    config.Short = "Settings";
    config.PersistentFlags().String("file", "", "settings file");
    get.Use = "get key";
    get.Short = "Get";
    get.Run = [](Command& cmd, const Args& args) {
      for (const auto& a : args) cmd.Println(a);
    };
    set.Use = "set key value";
    set.Short = "Set";
    set.Args = [](Command&, const Args& args) -> Error {
      if (args.size() != 2) return Error("accepts 2 args");
      return Error();
    };
    set.Run = [](Command&, const Args&) {};
    (void)set.MarkPersistentFlagRequired("file");
    config.AddCommand(&get, &set);

    old.Use = "old";
    old.Deprecated = "use serve";
    old.Run = [](Command&, const Args&) {};

    raw.Use = "raw";
    raw.DisableFlagParsing = true;
    raw.Run = [](Command& cmd, const Args& args) {
      cmd.Println("raw", args.size());
    };

    secret.Use = "secret";
    secret.Hidden = true;
    secret.Run = [](Command&, const Args&) {};

    root.AddCommand(&serve, &server, &config, &old, &raw, &secret);
    root.SetGlobalNormalizationFunc(&Dashes);
    root.SetOutput(&out);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static Tree* tree = new Tree();
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1,
                              size - 1);

  Args args;
  if (!text.empty()) {
    std::size_t start = 0;
    while (true) {
      const std::size_t end = text.find('\n', start);
      args.emplace_back(text.substr(start, end - start));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }

  tree->root.TraverseChildren = (mode & 1) != 0;
  tavrik::Settings().EnablePrefixMatching = (mode & 2) != 0;
  tree->out.str("");
  tree->tags.clear();
  tree->root.SetArgs(args);
  auto [cmd, err] = tree->root.ExecuteC();
  if (err) {
    Check(tree->out.str().find("Error: " + err.Message()) != std::string::npos);
  } else {
    Check(cmd != nullptr);
  }
  return 0;
}
