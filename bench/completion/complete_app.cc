// A program with a three-level command tree (8 commands, 4 below each, 3
// below those; every command with two flags), whose completion requests
// run_complete_bench.sh times beside its help.
#include <string>
#include <vector>

#include "tavrik/base/process_args.h"
#include "tavrik/command/command.h"

// Builds the whole command tree afresh on every start and then lets the root execute the command
// line, so the time of one run includes construction as well as the request itself. The arguments
// are recorded first, since nothing later in main hands them to the root. Each command is made by
// one helper and then attached to its parent, level by level.
int main(int argc, char** argv) {
  tavrik::SetProcessArgs(argc, argv);
  auto nothing = [](tavrik::Command&, const std::vector<std::string>&) {};
  // Commands live until the process ends.
  std::vector<tavrik::Command*> all;
  auto make = [&](std::string use, std::string shortText) {
    auto* cmd = new tavrik::Command;
    cmd->Use = std::move(use);
    cmd->Short = std::move(shortText);
    cmd->Run = nothing;
    cmd->Flags().StringP("name", "n", "", "the name to use");
    cmd->Flags().Bool("force", false, "do it even when it looks wrong");
    all.push_back(cmd);
    return cmd;
  };
  tavrik::Command* root = make("app", "An application with many commands");
  root->PersistentFlags().StringP("config", "c", "", "config file");
  root->PersistentFlags().BoolP("verbose", "v", false, "talk more");
  // Names repeat under different parents, so a leaf is identified by its path, such as "c3 s2 l1".
  // With the root this makes 1 + 8 + 32 + 96 = 137 commands.
  for (int i = 0; i < 8; ++i) {
    tavrik::Command* one = make("c" + std::to_string(i) + " [args]",
                                "Command " + std::to_string(i));
    root->AddCommand(one);
    for (int j = 0; j < 4; ++j) {
      tavrik::Command* two = make("s" + std::to_string(j) + " [args]",
                                  "Subcommand " + std::to_string(j));
      one->AddCommand(two);
      for (int k = 0; k < 3; ++k) {
        tavrik::Command* three = make("l" + std::to_string(k) + " ID",
                                      "Leaf " + std::to_string(k));
        three->ValidArgsFunction = [](tavrik::Command&,
                                      const std::vector<std::string>&,
                                      std::string_view prefix) {
          tavrik::CompletionResult result{
              {}, tavrik::ShellCompDirective::NoFileComp};
          // The prefix is compared with the whole entry, tab and description included: "al" keeps
          // only "alpha\tfirst", and an empty prefix keeps all three.
          for (std::string id : {"alpha\tfirst", "beta\tsecond", "gamma"}) {
            if (id.starts_with(prefix)) result.candidates.push_back(id);
          }
          return result;
        };
        two->AddCommand(three);
      }
    }
  }
  root->AddCompletionCommand();
  // An error converts to true, giving exit status 1.
  return root->Execute() ? 1 : 0;
}
