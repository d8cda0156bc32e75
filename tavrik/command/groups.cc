// Command groups: titled blocks of children in usage text.
#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrik/command/command.h"

namespace tavrik {
namespace {

// Set once any command of the process has groups or a help command group:
// only then is every GroupID of a tree checked at dispatch, so that trees
// without groups pay for the commands on the dispatched path alone.
std::atomic<bool>& GroupsInUse() {
  static std::atomic<bool> inUse{false};
  return inUse;
}

// The child's GroupID names a group of its parent (or is empty); throws
// otherwise.
void CheckGroupID(const Command& child) {
  if (child.GroupID.empty()) return;
  const Command* parent = child.Parent();
  if (parent != nullptr && parent->ContainsGroup(child.GroupID)) return;
  throw ProgrammingError("group id '" + child.GroupID +
                         "' is not defined for subcommand '" +
                         child.CommandPath() + "'");
}

// Listed in the usage text's command blocks: what the default usage
// template lists under "Available Commands:".
bool IsListed(const Command& cmd) {
  return cmd.IsAvailableCommand() || cmd.Name() == "help";
}

}  // namespace

void Command::AddGroup(std::initializer_list<Group> groups) {
  groups_.insert(groups_.end(), groups.begin(), groups.end());
  GroupsInUse().store(true, std::memory_order_relaxed);
}

bool Command::ContainsGroup(std::string_view id) const {
  for (const Group& group : groups_) {
    if (group.ID == id) return true;
  }
  return false;
}

void Command::SetHelpCommandGroupID(std::string id) {
  helpCommandGroupID_ = std::move(id);
  if (helpCommand_ != nullptr) helpCommand_->GroupID = helpCommandGroupID_;
  GroupsInUse().store(true, std::memory_order_relaxed);
}

std::vector<Command::CommandBlock> Command::GroupedCommands() {
  std::vector<CommandBlock> blocks;
  const std::vector<Command*>& children = Commands();
  if (groups_.empty()) {
    CommandBlock block{"Available Commands:", {}};
    for (Command* child : children) {
      if (IsListed(*child)) block.Commands.push_back(child);
    }
    if (!block.Commands.empty()) blocks.push_back(std::move(block));
    return blocks;
  }
  for (const Group& group : groups_) {
    CommandBlock block{group.Title, {}};
    for (Command* child : children) {
      if (child->GroupID == group.ID && IsListed(*child))
        block.Commands.push_back(child);
    }
    if (!block.Commands.empty()) blocks.push_back(std::move(block));
  }
  CommandBlock rest{"Additional Commands:", {}};
  for (Command* child : children) {
    if (!ContainsGroup(child->GroupID) && IsListed(*child))
      rest.Commands.push_back(child);
  }
  if (!rest.Commands.empty()) blocks.push_back(std::move(rest));
  return blocks;
}

void Command::checkGroupIDs(const Command* target) const {
  if (GroupsInUse().load(std::memory_order_relaxed)) {
    checkGroupIDsBelow();
    return;
  }
  for (const Command* c = target; c != nullptr; c = c->parent_) {
    CheckGroupID(*c);
  }
}

void Command::checkGroupIDsBelow() const {
  for (const Command* child : commands_) {
    CheckGroupID(*child);
    child->checkGroupIDsBelow();
  }
}

}  // namespace tavrik
