// Rules across flags: flags that go together, exclude each other, or of
// which one is needed.
#include <string>
#include <string_view>
#include <vector>

#include "fmt/format.h"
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

}  // namespace

void Command::markFlagGroup(FlagGroup::Kind kind,
                            std::initializer_list<std::string_view> names) {
  FlagGroup group{kind, {}};
  group.names.reserve(names.size());
  for (std::string_view name : names) {
    if (Flag(name) == nullptr) {
      throw ProgrammingError(
          fmt::format("flag {} of a flag group is not defined on command {}",
                      Quote(name), Quote(CommandPath())));
    }
    group.names.emplace_back(name);
  }
  flagGroups_.push_back(std::move(group));
}

std::vector<const FlagGroup*> Command::FlagGroupsInEffect() {
  std::vector<const FlagGroup*> groups;
  bool any = false;
  for (const Command* c = this; c != nullptr && !any; c = c->parent_) {
    any = !c->flagGroups_.empty();
  }
  if (!any) return groups;
  mergePersistentFlags();
  const flags::FlagSet& fs = Flags();
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    for (const FlagGroup& group : c->flagGroups_) {
      bool visible = true;
      for (const std::string& name : group.names) {
        if (fs.Lookup(name) == nullptr) {
          visible = false;
          break;
        }
      }
      if (visible) groups.push_back(&group);
    }
  }
  return groups;
}

Error Command::validateFlagGroups() {
  for (const FlagGroup* group : FlagGroupsInEffect()) {
    std::vector<std::string> set, unset;
    for (const std::string& name : group->names) {
      (Flags().Lookup(name)->Changed ? set : unset).push_back(name);
    }
    switch (group->kind) {
      case FlagGroup::Kind::kRequiredTogether:
        if (!set.empty() && !unset.empty()) {
          return Errorf(
              "if any flags in the group {} are set they must all be set; "
              "missing {}",
              Bracketed(group->names), Bracketed(unset));
        }
        break;
      case FlagGroup::Kind::kMutuallyExclusive:
        if (set.size() > 1) {
          return Errorf(
              "if any flags in the group {} are set none of the others can "
              "be; {} were all set",
              Bracketed(group->names), Bracketed(set));
        }
        break;
      case FlagGroup::Kind::kOneRequired:
        if (set.empty()) {
          return Errorf("at least one of the flags in the group {} is required",
                        Bracketed(group->names));
        }
        break;
    }
  }
  return {};
}

}  // namespace tavrik
