/*
 * Decides which commands of a tree are documented and names their pages. Pages recurses through
 * ChildPages, which filters with HasPage, so leaving out a command leaves out its subtree.
 */
#include "tavrik/doc/internal/pages.h"

#include <algorithm>

namespace tavrik::doc::internal {

bool HasPage(const Command& cmd) {
  return !cmd.Hidden && cmd.Deprecated.empty() &&
         (cmd.Runnable() || cmd.HasAvailableSubCommands());
}

void Prepare(Command& cmd) {
  // Comes before Pages walks the tree, so that the help command gets its flag too.
  cmd.Root()->InitDefaultHelpCmd();
  for (Command* page : Pages(cmd)) page->InitDefaultHelpFlag();
}

namespace {

void Collect(Command& cmd, std::vector<Command*>& out) {
  // The starting command is taken without asking HasPage.
  out.push_back(&cmd);
  for (Command* child : ChildPages(cmd)) Collect(*child, out);
}

}  // namespace

std::vector<Command*> Pages(Command& cmd) {
  std::vector<Command*> out;
  Collect(cmd, out);
  return out;
}

std::string PageName(const Command& cmd) {
  std::string name = cmd.CommandPath();
  std::replace(name.begin(), name.end(), ' ', '-');
  return name;
}

std::vector<Command*> ChildPages(Command& cmd) {
  std::vector<Command*> out;
  for (Command* child : cmd.Commands()) {
    if (HasPage(*child)) out.push_back(child);
  }
  return out;
}

}  // namespace tavrik::doc::internal
