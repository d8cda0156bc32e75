// The registry's view of command-line flags: FlagValue (one bound flag) and
// FlagValueSet (a group of flags), with adapters over the flag library.
//
// The adapters refer to the flags, they do not copy them: a lookup sees the
// value and the changed state a flag has at that moment, so flags may be
// bound before the command line is parsed.
#ifndef TAVRIK_CONFIG_FLAGS_H_
#define TAVRIK_CONFIG_FLAGS_H_

#include <functional>
#include <memory>
#include <string>

#include "tavrik/base/export.h"
#include "tavrik/flags/flag.h"
#include "tavrik/flags/flag_set.h"

namespace tavrik::config {

// One bound flag.
class TAVRIK_EXPORT FlagValue {
 public:
  virtual ~FlagValue() = default;
  // True when the user set the flag on the command line.
  virtual bool HasChanged() const = 0;
  virtual std::string Name() const = 0;
  // The current value as text.
  virtual std::string ValueString() const = 0;
  // The value's type name: "int", "bool", "stringSlice", ...
  virtual std::string ValueType() const = 0;
};

// A group of flags.
class TAVRIK_EXPORT FlagValueSet {
 public:
  virtual ~FlagValueSet() = default;
  // Calls `fn` once for each flag of the group.
  virtual void VisitAll(
      const std::function<void(std::shared_ptr<FlagValue>)>& fn) = 0;
};

}  // namespace tavrik::config

#endif  // TAVRIK_CONFIG_FLAGS_H_
