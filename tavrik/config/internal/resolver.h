// The lookup: the precedence of a registry's sources, written once. Every
// getter, IsSet, AllKeys, AllSettings and the decoder go through it.
//
// Resolve turns a key into a Plan from what the registry holds: the
// sources that must be read at each use (changed flags and environment
// variables, in their order) and what the registry's own maps give after
// them. Lookups keep plans in the lookup cache until the registry changes;
// Find runs a plan, reading the flags and the environment as they are now.
#ifndef TAVRIK_CONFIG_INTERNAL_RESOLVER_H_
#define TAVRIK_CONFIG_INTERNAL_RESOLVER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/config/flags.h"
#include "tavrik/config/internal/aliases.h"
#include "tavrik/config/internal/environment.h"
#include "tavrik/config/internal/layers.h"
#include "tavrik/convert/any_value.h"

namespace tavrik::config::internal {

// The steps of a lookup, highest precedence first.
enum class Step : std::uint8_t {
  kOverride,      // Set
  kChangedFlag,   // a bound flag the user set on the command line
  kAutomaticEnv,  // the variable named after the key
  kBoundEnv,      // the variable bound with BindEnv
  kConfig,        // the configuration file
  kStore,         // the key/value store
  kDefault,       // SetDefault
  kFlagDefault,   // a bound flag's default
};
inline constexpr Step kPrecedence[] = {
    Step::kOverride, Step::kChangedFlag, Step::kAutomaticEnv,
    Step::kBoundEnv, Step::kConfig,      Step::kStore,
    Step::kDefault,  Step::kFlagDefault,
};

// Where a value came from.
enum class Origin : std::uint8_t {
  kNone,
  kOverride,
  kFlag,
  kEnvironment,
  kFile,
  kStore,
  kDefault,
};
// "override", "flag", "environment", "file", "store", "default"; "" for
// kNone.
std::string_view OriginName(Origin origin);

// A source read at each use of a plan.
struct Probe {
  enum class Kind : std::uint8_t {
    kChangedFlag,     // the flag's value when it has changed
    kVariable,        // the variable's value when it is not empty
    kParentVariable,  // nothing when the variable is not empty
  };
  Kind kind;
  const FlagValue* flag = nullptr;
  VariableName variable;
};

struct Plan {
  enum class Tail : std::uint8_t { kNothing, kValue, kFlagDefault };

  // The alias hops of the key, logged at each use.
  std::vector<AliasHop> hops;
  std::vector<Probe> probes;
  // What the lookup gives when no probe answers.
  Tail tail = Tail::kNothing;
  convert::AnyValue value;  // kValue: the value as stored
  Origin origin = Origin::kNone;
  const FlagValue* flagDefault = nullptr;  // kFlagDefault
  // With SetTypeByDefaultValue: the kind of the key's default, kNothing for
  // none (a value is then its own model), and the value so converted.
  bool typed = false;
  convert::Kind model = convert::Kind::kNothing;
  convert::AnyValue converted;
  // For the plan Set leaves for its key: the map the override is stored in
  // and its name there, so that the next Set of the key can store in place.
  std::optional<convert::StringMap> leafMap;
  std::string leafKey;

  // True when nothing about the lookup is read at each use.
  bool constant() const {
    return probes.empty() && hops.empty() && tail != Tail::kFlagDefault;
  }
};

// The plan of a lower-case key.
Plan Resolve(const Layers& layers, std::string_view lcaseKey);

// The plan Resolve gives a key whose override holds `value` (not nothing),
// when the registry has no aliases and does not convert by default values:
// overrides come first. Set keeps it, so that the lookup after a Set need
// not resolve the key.
Plan PlanOfOverride(const convert::AnyValue& value);

// What running a plan found: the value (null for nothing), where it came
// from, and the flag or variable that gave it.
struct Found {
  const convert::AnyValue* value = nullptr;
  Origin origin = Origin::kNone;
  const FlagValue* flag = nullptr;
  const VariableName* variable = nullptr;
};

// The value a plan gives without reading anything at its use (converted to
// the kind of the key's default when the registry converts by default
// values), or null when the plan must be run.
inline const convert::AnyValue* StoredAnswer(const Plan& plan) {
  if (plan.tail == Plan::Tail::kValue && plan.probes.empty() &&
      plan.hops.empty()) [[likely]] {
    return plan.typed ? &plan.converted : &plan.value;
  }
  return nullptr;
}

// find: the plan run against the flags and the environment as they are now.
// A value read now is kept in `made`.
Found Find(const Plan& plan, convert::AnyValue& made);

// Get: Find, converted to the kind of the key's default when the registry
// converts by default values. Null for nothing.
const convert::AnyValue* Get(const Plan& plan, convert::AnyValue& made);

// The conversion by a default's kind: false (and `out` untouched) when the
// kind asks for none.
bool ConvertToModel(const convert::AnyValue& value, convert::Kind model,
                    convert::AnyValue& out);

// AllKeys: the keys of every source, in precedence order, a plain value of
// a higher source hiding the subtree of a lower one.
std::vector<std::string> AllKeys(const Layers& layers);

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_RESOLVER_H_
