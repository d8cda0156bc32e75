/*
 * Turns a key into a plan and runs that plan. Resolve walks the precedence once, queueing a probe
 * for every flag or variable that might answer, and stops at the first map source or hiding parent
 * that settles the key. Find tries the probes in that order and falls back on the plan's tail; Get
 * adds the conversion to the default's kind. AllKeys walks the same precedence to collect names.
 * Plans point at flags without owning them, so a plan must not outlive the flags it names.
 */
#include "tavrik/config/internal/resolver.h"

#include <cstdlib>
#include <unordered_set>

#include "tavrik/config/internal/conversions.h"
#include "tavrik/config/internal/map_layer.h"
#include "tavrik/config/internal/settings_maps.h"

namespace tavrik::config::internal {

using convert::AnyValue;
using convert::Kind;

// There is no default case, so a compiler can warn when an Origin is added without a name. The
// views refer to literals and stay valid.
std::string_view OriginName(Origin origin) {
  switch (origin) {
    case Origin::kOverride:
      return "override";
    case Origin::kFlag:
      return "flag";
    case Origin::kEnvironment:
      return "environment";
    case Origin::kFile:
      return "file";
    case Origin::kStore:
      return "store";
    case Origin::kDefault:
      return "default";
    case Origin::kNone:
      break;
  }
  return "";
}

namespace {

Probe VariableProbe(Probe::Kind kind, std::string name) {
  Probe probe;
  probe.kind = kind;
  probe.variable.text = std::move(name);
  return probe;
}

// Ends the plan when a map source decided the lookup: true for a value
// found (the tail) or a parent's plain value hiding the key (nothing).
// `found` is taken by reference: the search that sets it is an argument of
// the same call.
bool Settle(Plan& plan, Search search, const AnyValue* const& found,
            Origin origin) {
  // The source knows nothing of the key, so the next one is asked.
  if (search == Search::kAbsent) return false;
  if (search == Search::kFound) {
    plan.tail = Plan::Tail::kValue;
    // Stored in the plan itself, because `found` may point into the caller's `holder`, which ends
    // with ResolveSteps.
    plan.value = *found;
    plan.origin = origin;
  }
  return true;
}

// The steps after the alias resolution, on the resolved key.
void ResolveSteps(const Layers& layers, std::string_view key, Plan& plan) {
  const KeyPath path(key);
  const bool nested = path.nested();
  // Keeps a map converted during a search alive while `found` points into it.
  AnyValue holder;
  const AnyValue* found = nullptr;
  const FlagValue* flag = nullptr;
  for (Step step : kPrecedence) {
    switch (step) {
      case Step::kOverride:
        if (Settle(plan, SearchDeep(layers.override, path, holder, found),
                   found, Origin::kOverride)) {
          return;
        }
        break;
      case Step::kChangedFlag:
        flag = layers.flags.Find(key);
        // Queued even if the flag is unchanged now, since the plan may be kept and the flag change
        // later. `flag` is also needed by the last step.
        if (flag != nullptr) {
          Probe probe;
          probe.kind = Probe::Kind::kChangedFlag;
          probe.flag = flag;
          plan.probes.push_back(std::move(probe));
        }
        // Ends the plan with an empty tail, but the probes queued so far still run.
        if (nested && layers.flags.HidesBelow(path)) return;
        break;
      case Step::kAutomaticEnv:
        if (!layers.env.automatic()) break;
        // The key's own variable goes before its parents', so it wins when both are set. For a.b.c
        // the probes are a.b.c, then a, then a.b, the last two only able to end the lookup with
        // nothing.
        plan.probes.push_back(VariableProbe(
            Probe::Kind::kVariable,
            layers.env.VariableFor(layers.env.mergeWithEnvPrefix(key))));
        for (std::size_t i = 1; i < path.size(); ++i) {
          plan.probes.push_back(VariableProbe(
              Probe::Kind::kParentVariable,
              layers.env.VariableFor(
                  layers.env.mergeWithEnvPrefix(path.Prefix(i)))));
        }
        break;
      case Step::kBoundEnv:
        // A bound name is used without mergeWithEnvPrefix, unlike the automatic names above.
        if (const std::string* bound = layers.env.Bound(key)) {
          plan.probes.push_back(VariableProbe(Probe::Kind::kVariable,
                                              layers.env.VariableFor(*bound)));
        }
        if (nested && layers.env.HidesBelow(path)) return;
        break;
      case Step::kConfig:
        if (Settle(plan,
                   SearchWithPathPrefixes(layers.config, path, holder, found),
                   found, Origin::kFile)) {
          return;
        }
        break;
      case Step::kStore:
        if (Settle(plan, SearchDeep(layers.kvstore, path, holder, found), found,
                   Origin::kStore)) {
          return;
        }
        break;
      case Step::kDefault:
        if (Settle(plan, SearchDeep(layers.defaults, path, holder, found),
                   found, Origin::kDefault)) {
          return;
        }
        break;
      case Step::kFlagDefault:
        // Relies on kChangedFlag coming earlier in kPrecedence. The flag is stored, not its value,
        // so the default is read at each use.
        if (flag != nullptr) {
          plan.tail = Plan::Tail::kFlagDefault;
          plan.flagDefault = flag;
          plan.origin = Origin::kFlag;
        }
        return;
    }
  }
}

// A variable's value through `env`, or through getenv (kept in `holder`)
// when the thread's index is gone.
std::string_view VariableValue(Environment* env, const VariableName& name,
                               std::string& holder) {
  // The result may view `holder`, so the next call with the same holder can invalidate it.
  if (env != nullptr) [[likely]] {
    return env->Value(name);
  }
  holder = ReadVariable(nullptr, name);
  return holder;
}

}  // namespace

Plan Resolve(const Layers& layers, std::string_view lcaseKey) {
  Plan plan;
  const KeyPath asked(lcaseKey);
  // A key below an alias name does not exist.
  if (layers.aliases.Hides(asked)) return plan;
  if (layers.aliases.empty()) {
    ResolveSteps(layers, lcaseKey, plan);
  } else {
    const std::string key = layers.aliases.Resolve(lcaseKey, &plan.hops);
    ResolveSteps(layers, key, plan);
  }
  if (layers.typeByDefValue) {
    plan.typed = true;
    // The model is found under the key as asked, without its aliases.
    AnyValue holder;
    const AnyValue* model =
        searchMapIn(layers.defaults, asked.segments(), holder);
    // Without a default the model stays kNothing, and ConvertToModel goes by the value's own kind.
    if (model != nullptr) plan.model = model->kind();
    if (plan.tail == Plan::Tail::kValue &&
        !ConvertToModel(plan.value, plan.model, plan.converted)) {
      // Keeps `converted` filled for every typed plan with a stored value, as StoredAnswer and Get
      // return it unchecked.
      plan.converted = plan.value;
    }
  }
  return plan;
}

Plan PlanOfOverride(const AnyValue& value) {
  Plan plan;
  plan.tail = Plan::Tail::kValue;
  plan.value = value;
  plan.origin = Origin::kOverride;
  return plan;
}

// The result points into `plan` or `made`, so both must outlive it.
Found Find(const Plan& plan, AnyValue& made) {
  for (const AliasHop& hop : plan.hops) LogAliasHop(hop);
  Environment* env = nullptr;
  // Separate from `env` because null is a valid answer: Current is asked at most once, and not at
  // all when a changed flag answers first.
  bool envChecked = false;
  std::string holder;
  for (const Probe& probe : plan.probes) {
    if (probe.kind == Probe::Kind::kChangedFlag) {
      if (probe.flag->HasChanged()) {
        made = ValueOfFlag(*probe.flag);
        return {&made, Origin::kFlag, probe.flag, nullptr};
      }
      continue;
    }
    if (!envChecked) {
      env = Environment::Current();
      envChecked = true;
    }
    const std::string_view value = VariableValue(env, probe.variable, holder);
    if (value.empty()) continue;
    // A set parent variable hides the key even when the tail holds a value: with a file value for
    // a.b and a non-empty variable for a, the lookup gives nothing.
    if (probe.kind == Probe::Kind::kParentVariable) return {};
    made = AnyValue(value);
    return {&made, Origin::kEnvironment, nullptr, &probe.variable};
  }
  switch (plan.tail) {
    case Plan::Tail::kValue:
      return {&plan.value, plan.origin, nullptr, nullptr};
    case Plan::Tail::kFlagDefault:
      made = ValueOfFlag(*plan.flagDefault);
      return {&made, Origin::kFlag, plan.flagDefault, nullptr};
    case Plan::Tail::kNothing:
      break;
  }
  return {};
}

const AnyValue* Get(const Plan& plan, AnyValue& made) {
  if (const AnyValue* stored = StoredAnswer(plan)) return stored;
  const Found found = Find(plan, made);
  if (found.value == nullptr || !plan.typed) return found.value;
  // The address tells a stored value from one just read; Resolve has already converted the stored
  // one.
  if (found.value == &plan.value) return &plan.converted;
  AnyValue converted;
  if (!ConvertToModel(*found.value, plan.model, converted)) return found.value;
  made = std::move(converted);
  return &made;
}

bool ConvertToModel(const AnyValue& value, Kind model, AnyValue& out) {
  // Sized kinds widen: an int8 model gives an Int and a float32 model a Float64. Kinds not listed
  // return before `out` is written.
  switch (model == Kind::kNothing ? value.kind() : model) {
    case Kind::kBool:
      out = AnyValue(ToBool(value));
      return true;
    case Kind::kString:
      out = AnyValue(ToString(value));
      return true;
    case Kind::kInt:
    case Kind::kInt8:
    case Kind::kInt16:
    case Kind::kInt32:
    case Kind::kInt64:
      out = AnyValue::Int(ToInt(value));
      return true;
    case Kind::kFloat32:
    case Kind::kFloat64:
      out = AnyValue::Float64(ToFloat64(value));
      return true;
    case Kind::kTime:
      out = AnyValue(ToTime(value));
      return true;
    case Kind::kDuration:
      out = AnyValue(ToDuration(value));
      return true;
    case Kind::kStringList:
      out = AnyValue(ToStringSlice(value));
      return true;
    default:
      return false;
  }
}

std::vector<std::string> AllKeys(const Layers& layers) {
  std::unordered_set<std::string> keys;
  // Sized once, with room to spare: at most one bucket in two in use keeps
  // the chains short, which matters once the set no longer fits a cache.
  keys.max_load_factor(0.5);
  // Names repeated or hidden across sources make this estimate high; nested AnyMaps can make it
  // low, and the set then grows.
  keys.reserve(layers.aliases.map().size() + CountLeaves(layers.override) +
               layers.flags.map().size() + layers.env.map().size() +
               CountLeaves(layers.config) + CountLeaves(layers.kvstore) +
               CountLeaves(layers.defaults));
  // Alias names are keys of their own.
  for (const auto& entry : layers.aliases.map()) {
    // Inserted before any source, so a map stored under an alias name is skipped with its whole
    // subtree.
    keys.insert(FoldKey(entry.first));
  }
  for (Step step : kPrecedence) {
    switch (step) {
      case Step::kOverride:
        flattenAndMergeMap(keys, layers.override, "");
        break;
      case Step::kChangedFlag:
        // Flat names are checked against their parents: with an override {"a": 1}, a flag bound to
        // a.b is not listed. The reverse does not hide: a plain a from a lower source joins an a.b
        // already there.
        mergeFlatMap(keys, layers.flags.map());
        break;
      case Step::kAutomaticEnv:
        break;  // it reads names made from keys, and lists none
      case Step::kBoundEnv:
        mergeFlatMap(keys, layers.env.map());
        break;
      case Step::kConfig:
        flattenAndMergeMap(keys, layers.config, "");
        break;
      case Step::kStore:
        flattenAndMergeMap(keys, layers.kvstore, "");
        break;
      case Step::kDefault:
        flattenAndMergeMap(keys, layers.defaults, "");
        break;
      case Step::kFlagDefault:
        break;  // bound flags are listed with the changed ones
    }
  }
  std::vector<std::string> out;
  out.reserve(keys.size());
  // Set elements are const, so each node is extracted to move its string out. The resulting order
  // is unspecified.
  while (!keys.empty()) {
    out.push_back(std::move(keys.extract(keys.begin()).value()));
  }
  return out;
}

}  // namespace tavrik::config::internal
