// A small program on the command framework whose completion scripts the
// shell tests load: `compapp completion bash` or `compapp completion zsh`
// prints the script on standard output.
#include <iostream>
#include <string>
#include <vector>

#include "tavrik/command/command.h"

namespace {

using Args = std::vector<std::string>;

// Builds a small command tree whose flags and words cover the cases a completion script must
// handle, then runs it on the process arguments. Most commands share an empty action; the
// completion command does the real work by generating the script from the root. All setup precedes
// Execute, so the script sees the full tree.
void Nothing(tavrik::Command&, const Args&) {}

// Exits with 3, apart from the 1 that main returns when Execute fails, so a setup mistake can be
// told from a failed command.
void Check(const tavrik::Error& err) {
  if (err) {
    std::cerr << "compapp: " << err.Message() << "\n";
    std::exit(3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // AddCommand receives the addresses of these locals, so they must stay alive until Execute
  // returns.
  tavrik::Command root, serve, deploy, remote, remoteAdd, remoteRemove,
      internal, legacy, completion;

  root.Use = "compapp";
  root.Short = "Exercise \"shell\" completion";
  root.Run = &Nothing;
  root.PersistentFlags().StringP("config", "c", "", "config file");
  Check(root.MarkPersistentFlagFilename("config", {"yaml", "yml"}));
  root.Flags().BoolP("verbose", "v", false, "talk more");

  serve.Use = "serve";
  serve.Short = "Serve 'things'";
  serve.Run = &Nothing;
  serve.Flags().StringP("port", "p", "", "port to listen on");
  serve.Flags().Bool("tls", false, "use TLS");
  serve.Flags().String("name", "", "server name");
  serve.Flags().String("secret", "", "not shown");
  Check(serve.Flags().MarkHidden("secret"));
  serve.Flags().String("old-name", "", "replaced by --name");
  Check(serve.Flags().MarkDeprecated("old-name", "use --name"));
  Check(serve.MarkFlagRequired("port"));
  Check(serve.MarkFlagRequired("tls"));

  deploy.Use = "deploy [target]";
  deploy.Run = &Nothing;
  // Blanks, quotes and a command substitution test the quoting: the shell must offer the last word
  // as text and not run it.
  deploy.ValidArgs = {"staging", "prod", "two words", "say \"hi\"",
                      "$(touch pwned)"};
  deploy.ArgAliases = {"production"};

  remote.Use = "remote";
  remote.Short = "Manage remotes";
  remoteAdd.Use = "add";
  remoteAdd.Run = &Nothing;
  remoteRemove.Use = "remove";
  remoteRemove.Run = &Nothing;
  remote.AddCommand(&remoteAdd, &remoteRemove);

  internal.Use = "internal";
  internal.Hidden = true;
  internal.Run = &Nothing;

  legacy.Use = "legacy";
  legacy.Deprecated = "use serve";
  legacy.Run = &Nothing;

  completion.Use = "completion bash|zsh";
  completion.Hidden = true;
  completion.RunE = [](tavrik::Command& cmd,
                       const Args& args) -> tavrik::Error {
    // Exactly one argument is accepted; anything else reaches the error below.
    if (args.size() == 1 && args[0] == "bash") {
      return cmd.Root()->GenBashCompletion(std::cout);
    }
    if (args.size() == 1 && args[0] == "zsh") {
      return cmd.Root()->GenZshCompletion(std::cout);
    }
    return tavrik::Error("expected bash or zsh");
  };

  root.AddCommand(&serve, &deploy, &remote, &internal, &legacy, &completion);
  root.SetArgs(Args(argv + 1, argv + argc));
  return root.Execute() ? 1 : 0;
}
