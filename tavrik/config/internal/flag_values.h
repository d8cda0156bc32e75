// The adapters of the flag library's flags and flag sets to the registry's
// FlagValue and FlagValueSet. They refer to the flags, they do not copy
// them: a lookup sees the value and the changed state a flag has at that
// moment, so flags may be bound before the command line is parsed.
#ifndef TAVRIK_CONFIG_INTERNAL_FLAG_VALUES_H_
#define TAVRIK_CONFIG_INTERNAL_FLAG_VALUES_H_

#include <functional>
#include <memory>
#include <string>

#include "tavrik/base/export.h"
#include "tavrik/config/flags.h"
#include "tavrik/flags/flag.h"
#include "tavrik/flags/flag_set.h"

namespace tavrik::config::internal {

// FlagValue over a flag of the flag library. A flag owned by a
// std::shared_ptr (as flag sets hold them) is kept alive by the adapter; any
// other flag must outlive it.
class TAVRIK_EXPORT quilletValue final : public FlagValue {
 public:
  explicit quilletValue(flags::Flag* flag);

  bool HasChanged() const override { return flag_->Changed; }
  std::string Name() const override { return flag_->Name; }
  std::string ValueString() const override;
  std::string ValueType() const override;

  flags::Flag* flag() const { return flag_.get(); }

 private:
  std::shared_ptr<flags::Flag> flag_;
};

// FlagValueSet over a flag set, visited in the set's own visiting order. The
// set must outlive the adapter.
class TAVRIK_EXPORT quilletValueSet final : public FlagValueSet {
 public:
  explicit quilletValueSet(flags::FlagSet& flags) : flags_(&flags) {}

  void VisitAll(
      const std::function<void(std::shared_ptr<FlagValue>)>& fn) override;

 private:
  flags::FlagSet* flags_;
};

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_FLAG_VALUES_H_
