// A small notes program whose completions the shell tests drive: every
// source of candidates and every directive occurs somewhere in its tree.
// The root is named after the file the program is run as, so the tests can
// give it names with "-" and ".".
//
//   PROG [-c FILE.yaml] [-v]
//     add [--title T] [--tag TAG]... [--dir DIR] [--in SUBDIR]
//     list [--format json|yaml|text]
//     rm ID...            note ids from a function, in the program's order
//     set KEY=VALUE       keys without a trailing space
//     deploy TARGET       ValidArgs, with descriptions and odd characters
//     open FILE           no source: file names
//     remote add|remove
//     completion bash|zsh|fish|powershell
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/command/command.h"

namespace {

using Args = std::vector<std::string>;
using tavrik::Command;
using tavrik::CompletionResult;
using tavrik::ShellCompDirective;

void Nothing(Command&, const Args&) {}

void Check(const tavrik::Error& err) {
  if (err) {
    std::cerr << "notes: " << err.Message() << "\n";
    std::exit(3);
  }
}

// The entries of `all` that begin with `prefix`.
CompletionResult Matching(std::vector<std::string> all, std::string_view prefix,
                          ShellCompDirective directive) {
  CompletionResult result{{}, directive};
  for (std::string& entry : all) {
    if (entry.starts_with(prefix))
      result.candidates.push_back(std::move(entry));
  }
  return result;
}

std::string BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path
                                                     : path.substr(slash + 1));
}

}  // namespace

int main(int argc, char** argv) {
  Command root, add, list, rm, set, deploy, open, remote, remoteAdd,
      remoteRemove, secret, old;

  root.Use = BaseName(argc > 0 ? argv[0] : "notes");
  root.Short = "Keep notes";
  root.Run = &Nothing;
  root.PersistentFlags().StringP("config", "c", "", "config file");
  Check(root.MarkPersistentFlagFilename("config", {"yaml", "yml"}));
  root.PersistentFlags().BoolP("verbose", "v", false, "talk more");
  // Completion must not run hooks: this one leaves a file behind.
  root.PersistentPreRun = [](Command& cmd, const Args&) {
    if (cmd.Name() != "completion" && cmd.Parent() != nullptr &&
        cmd.Parent()->Name() != "completion") {
      std::fclose(std::fopen("hook-ran", "w"));
    }
  };

  add.Use = "add WORDS";
  add.Short = "Add a note";
  add.Run = &Nothing;
  add.Flags().StringP("title", "t", "", "title of the note");
  add.Flags().StringSlice("tag", {}, "tag the note");
  add.Flags().String("dir", "", "folder for attachments");
  add.Flags().String("in", "", "notebook below ./books");
  Check(add.MarkFlagDirname("dir"));
  Check(add.Flags().SetAnnotation(
      "in", "tavrik_annotation_bash_completion_subdirs_in_dir", {"books"}));
  Check(add.RegisterFlagCompletionFunc(
      "tag", [](Command&, const Args&, std::string_view prefix) {
        return Matching({"work\tjob things", "home", "urgent"}, prefix,
                        ShellCompDirective::NoFileComp);
      }));

  list.Use = "list";
  list.Short = "List the notes";
  list.Run = &Nothing;
  list.Flags().StringP("format", "f", "text", "output format");
  Check(list.RegisterFlagCompletionFunc(
      "format", [](Command&, const Args&, std::string_view prefix) {
        return Matching({"json", "yaml", "text"}, prefix,
                        ShellCompDirective::NoFileComp);
      }));

  rm.Use = "rm ID...";
  rm.Short = "Remove notes";
  rm.Run = &Nothing;
  rm.ValidArgsFunction = [](Command&, const Args& args,
                            std::string_view prefix) {
    std::cout << "noise from a completion function\n";
    std::vector<std::string> ids;
    for (std::string id : {"n10\tbuy milk", "n2\tcall mom", "n1:a\tcolon",
                           "two words\tspaced"}) {
      bool given = false;
      for (const std::string& arg : args) {
        if (id.starts_with(arg + "\t")) given = true;
      }
      if (!given) ids.push_back(id);
    }
    return Matching(
        ids, prefix,
        ShellCompDirective::NoFileComp | ShellCompDirective::KeepOrder);
  };

  set.Use = "set KEY=VALUE";
  set.Short = "Change a setting";
  set.Run = &Nothing;
  set.ValidArgsFunction = [](Command&, const Args&, std::string_view prefix) {
    return Matching(
        {"color=", "colour="}, prefix,
        ShellCompDirective::NoSpace | ShellCompDirective::NoFileComp);
  };

  deploy.Use = "deploy TARGET";
  deploy.Short = "Deploy the notes";
  deploy.Run = &Nothing;
  deploy.ValidArgs = {"staging\tthe staging cluster", "prod", "say \"hi\"",
                      "$(touch pwned)"};

  open.Use = "open FILE";
  open.Short = "Open a file as a note";
  open.Run = &Nothing;

  remote.Use = "remote";
  remote.Short = "Manage remotes";
  remoteAdd.Use = "add";
  remoteAdd.Short = "Add a remote";
  remoteAdd.Run = &Nothing;
  remoteRemove.Use = "remove";
  remoteRemove.Short = "Remove a remote";
  remoteRemove.Run = &Nothing;
  remote.AddCommand(&remoteAdd, &remoteRemove);

  secret.Use = "secret";
  secret.Hidden = true;
  secret.Run = &Nothing;
  old.Use = "old";
  old.Deprecated = "use list";
  old.Run = &Nothing;

  root.AddCommand(&add, &list, &rm, &set, &deploy, &open, &remote, &secret,
                  &old);
  root.AddCompletionCommand();
  root.SetArgs(Args(argv + 1, argv + argc));
  return root.Execute() ? 1 : 0;
}
