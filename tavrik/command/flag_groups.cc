// Rules across flags: flags that go together, exclude each other, or of
// which one is needed.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/quote.h"
#include "tavrik/command/command.h"

namespace tavrik {
namespace {

// "[a b c]".
std::string Bracketed(const std::vector<std::string>& names) {
  std::string out = "[";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ' ';
    out += names[i];
  }
  out += ']';
  return out;
}

// Looks every flag of `group` up in `fs`, into `found`; false when one is
// not there, so the group does not apply to the set's command.
bool LookUpGroup(const flags::FlagSet& fs, const FlagGroup& group,
                 std::vector<const flags::Flag*>& found) {
  found.clear();
  for (const std::string& name : group.names) {
    const flags::Flag* flag = fs.Lookup(name);
    if (flag == nullptr) return false;
    found.push_back(flag);
  }
  return true;
}

// The names of `group` whose flag in `found` is (or is not) set.
std::vector<std::string> NamesWhere(
    const FlagGroup& group, const std::vector<const flags::Flag*>& found,
    bool changed) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (found[i]->Changed == changed) names.push_back(group.names[i]);
  }
  return names;
}

// The error for `group`, whose flags are `found`, or none.
Error CheckGroup(const FlagGroup& group,
                 const std::vector<const flags::Flag*>& found) {
  const auto set = static_cast<std::size_t>(
      std::count_if(found.begin(), found.end(),
                    [](const flags::Flag* flag) { return flag->Changed; }));
  switch (group.kind) {
    case FlagGroup::Kind::kRequiredTogether:
      if (set == 0 || set == found.size()) return {};
      return Error("if any flags in the group " + Bracketed(group.names) +
                   " are set they must all be set; missing " +
                   Bracketed(NamesWhere(group, found, false)));
    case FlagGroup::Kind::kMutuallyExclusive:
      if (set <= 1) return {};
      return Error("if any flags in the group " + Bracketed(group.names) +
                   " are set none of the others can be; " +
                   Bracketed(NamesWhere(group, found, true)) + " were all set");
    case FlagGroup::Kind::kOneRequired:
      if (set > 0) return {};
      return Error("at least one of the flags in the group " +
                   Bracketed(group.names) + " is required");
  }
  return {};
}

}  // namespace

void Command::markFlagGroup(FlagGroup::Kind kind,
                            std::initializer_list<std::string_view> names) {
  FlagGroup group{kind, {}};
  group.names.reserve(names.size());
  for (std::string_view name : names) {
    if (Flag(name) == nullptr) {
      throw ProgrammingError("flag " + Quote(name) +
                             " of a flag group is not defined on command " +
                             Quote(CommandPath()));
    }
    group.names.emplace_back(name);
  }
  flagGroups_.push_back(std::move(group));
}

bool Command::hasFlagGroupsOnPath() const {
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    if (!c->flagGroups_.empty()) return true;
  }
  return false;
}

std::vector<const FlagGroup*> Command::FlagGroupsInEffect() {
  std::vector<const FlagGroup*> groups;
  if (!hasFlagGroupsOnPath()) return groups;
  mergePersistentFlags();
  std::vector<const flags::Flag*> found;
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    for (const FlagGroup& group : c->flagGroups_) {
      if (LookUpGroup(Flags(), group, found)) groups.push_back(&group);
    }
  }
  return groups;
}

Error Command::validateFlagGroups() {
  if (!hasFlagGroupsOnPath()) return {};
  // The full flag set is merged by now: one lookup per marked flag.
  std::vector<const flags::Flag*> found;
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    for (const FlagGroup& group : c->flagGroups_) {
      if (!LookUpGroup(Flags(), group, found)) continue;
      if (Error err = CheckGroup(group, found)) return err;
    }
  }
  return {};
}

}  // namespace tavrik
