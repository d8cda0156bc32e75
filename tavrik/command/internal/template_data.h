// Template views of commands and flag sets: records whose members (public
// fields and operations without arguments) templates can read by name.
#ifndef TAVRIK_COMMAND_INTERNAL_TEMPLATE_DATA_H_
#define TAVRIK_COMMAND_INTERNAL_TEMPLATE_DATA_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tavrik/convert/any_value.h"
#include "tavrik/flags/flag_set.h"

namespace tavrik {
class Command;

namespace command::internal {

// The view of one command; it lives inside the command it shows.
class CommandObject final : public convert::Object {
 public:
  explicit CommandObject(Command* cmd) : cmd_(cmd) {}
  std::string TypeName() const override { return "*tavrik.Command"; }
  std::optional<convert::AnyValue> Member(std::string_view name) const override;

 private:
  Command* cmd_;
};

// A flag set as template data: borrowed (valid while the set lives) or owned.
convert::AnyValue FlagSetData(flags::FlagSet& set);
convert::AnyValue FlagSetData(std::unique_ptr<flags::FlagSet> set);

}  // namespace command::internal
}  // namespace tavrik

#endif  // TAVRIK_COMMAND_INTERNAL_TEMPLATE_DATA_H_
