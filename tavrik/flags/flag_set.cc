// Definition, lookup, setting, visiting and parsing of flag sets.
#include "tavrik/flags/flag_set.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <utility>

#include "tavrik/base/process_args.h"
#include "tavrik/base/quote.h"
#include "tavrik/base/standard_streams.h"
#include "tavrik/flags/internal/arena.h"

namespace tavrik::flags {
namespace {

// Set once CommandLine() has created the process-wide set, so the usage hook
// can recognise it without creating it.
const FlagSet* g_command_line = nullptr;

// An empty argument list gives an empty name, since front() on an empty vector is undefined.
std::string ProgramName() {
  const std::vector<std::string>& args = ProcessArgs();
  return args.empty() ? std::string() : args.front();
}

}  // namespace

std::uint64_t FlagSet::NextStamp() {
  // One counter serves all sets. A stamp only has to be unique, which the atomic increment gives
  // by itself, so relaxed ordering is enough.
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

FlagSet::FlagSet(std::string name, ErrorHandling errorHandling)
    : name_(std::move(name)),
      argsLenAtDash_(-1),
      errorHandling_(errorHandling),
      interspersed_(true) {}

// argsLenAtDash_ stays 0 here; Init is what moves it to -1.
FlagSet::FlagSet() : SortFlags(false) {}

void FlagSet::Init(std::string name, ErrorHandling errorHandling) {
  name_ = std::move(name);
  errorHandling_ = errorHandling;
  argsLenAtDash_ = -1;
}

void FlagSet::SetOutput(std::ostream* output) {
  output_ = output;
  // Without this, a null output would send Output() back to the old source instead of to standard
  // error.
  outputSource_ = nullptr;
}

void FlagSet::SetOutputSource(std::function<std::ostream&()> source) {
  // A stream left over here would win over the new source, as Output() asks the source only while
  // output_ is null.
  output_ = nullptr;
  outputSource_ = std::move(source);
}

std::ostream& FlagSet::Output() const {
  // The source is asked once and the address of its stream is kept, so that stream must outlive
  // the set's use of it.
  if (output_ == nullptr && outputSource_) output_ = &outputSource_();
  return output_ != nullptr ? *output_ : StandardError();
}

std::ostream* FlagSet::OutputStream() const {
  return output_ != nullptr || !outputSource_ ? output_ : &Output();
}

void FlagSet::SetInterspersed(bool interspersed) {
  interspersed_ = interspersed;
}

void FlagSet::SetIgoreUnknownFlags(bool ignore) {
  ignoreUnknownFlags_ = ignore;
}

void FlagSet::SetNormalizeFunc(NormalizeFunc n) {
  normalizeNameFunc_ = std::move(n);
  definitionStamp_ = NextStamp();
  // Visits judge this cache by its size alone. Re-keying can change the order and keep the size,
  // so the view has to be dropped here.
  sortedFormal_ = {};
  // The keys of the set flags may change too, so their sorted view goes.
  sortedActual_ = {};
  // Snapshot first: each flag is re-keyed exactly once, whatever the new
  // keys are. Sorting the snapshot keeps collisions deterministic.
  std::vector<std::pair<NormalizedName, Flag*>> entries;
  entries.reserve(formal_.size());
  formal_.ForEach([&](const internal::FlagIndex::Entry& entry) {
    entries.emplace_back(entry.key, entry.flag);
  });
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  bool collided = false;
  for (auto& [fname, flag] : entries) {
    // The function gets the current Name, which an earlier function may already have changed, so
    // successive functions compound. If "_" maps to "-", "my_flag" moves to "my-flag", while
    // "port" keeps its entry.
    NormalizedName nname = normalizeFlagName(flag->Name);
    if (nname == fname) continue;
    flag->Name = nname;
    // The old key may already hold a flag re-keyed onto it in this loop;
    // only this flag's own entry moves.
    formal_.EraseIfHolds(fname, flag);
    collided |= !formal_.InsertOrAssign(nname, flag);
  }
  // A set flag whose new key another flag took is no longer one of the set
  // flags, as its key now names the other.
  if (collided) {
    std::erase_if(orderedActual_, [this](Flag* flag) {
      return lookupNormalized(flag->Name) != flag;
    });
  }
}

FlagSet::NormalizeFunc FlagSet::GetNormalizeFunc() const {
  // Callers can invoke the result without testing it; calling an empty std::function would throw.
  if (normalizeNameFunc_) return normalizeNameFunc_;
  return [](FlagSet&, std::string_view name) { return NormalizedName(name); };
}

NormalizedName FlagSet::normalizeFlagName(std::string_view name) {
  if (!normalizeNameFunc_) return NormalizedName(name);
  return normalizeNameFunc_(*this, name);
}

Flag* FlagSet::lookupNormalized(std::string_view name) const {
  return formal_.Find(name);
}

const Flag* FlagSet::Lookup(std::string_view name) const {
  if (!normalizeNameFunc_) return lookupNormalized(name);
  // The normalisation function receives the set itself, as when it defines.
  return lookupNormalized(
      normalizeNameFunc_(const_cast<FlagSet&>(*this), name));
}

void FlagSet::fatal(const std::string& message) const {
  Output() << message;
  throw ProgrammingError(message);
}

const Flag* FlagSet::ShorthandLookup(std::string_view name) const {
  if (name.empty()) return nullptr;
  if (name.size() > 1) {
    fatal(fmt::format(
        "can not look up shorthand which is more than one ASCII character: {}",
        Quote(name)));
  }
  return flagOfShorthand(static_cast<unsigned char>(name[0]));
}

Flag* FlagSet::flagOfShorthand(unsigned char c) const {
  // The first match is the only one, because addFiled refuses a byte that is already listed.
  for (const auto& [shorthand, flag] : shorthands_) {
    if (shorthand == c) return flag;
  }
  return nullptr;
}

bool FlagSet::Changed(std::string_view name) const {
  // An undefined name gives false, just like a defined flag that was not set.
  const Flag* flag = Lookup(name);
  return flag != nullptr && flag->Changed;
}

bool FlagSet::HasAvailableFlags() const {
  bool available = false;
  formal_.ForEach([&](const internal::FlagIndex::Entry& entry) {
    available |= !entry.flag->Hidden && entry.flag->Deprecated.empty();
  });
  return available;
}

std::string FlagSet::Arg(int i) const {
  // The negative check must come before the cast, which would turn -1 into a huge index.
  if (i < 0 || i >= NArg()) return std::string();
  return args_[static_cast<std::size_t>(i)];
}

Flag* FlagSet::VarPF(std::shared_ptr<flags::Value> value, std::string_view name,
                     std::string_view shorthand, std::string_view usage) {
  auto flag = std::allocate_shared<Flag>(internal::ArenaAllocator<Flag>(), name,
                                         shorthand, usage);
  // The text is read while the local pointer still owns the value; the next line moves it into the
  // record.
  flag->DefValue = value->String();
  flag->Value = std::move(value);
  // Taken before ownership passes to the set. The pointer stays good because orderedFormal_ keeps
  // the record; if AddFlag throws, it is not returned.
  Flag* result = flag.get();
  AddFlag(std::move(flag));
  return result;
}

void FlagSet::VarP(std::shared_ptr<flags::Value> value, std::string_view name,
                   std::string_view shorthand, std::string_view usage) {
  VarPF(std::move(value), name, shorthand, usage);
}

void FlagSet::Var(std::shared_ptr<flags::Value> value, std::string_view name,
                  std::string_view usage) {
  VarPF(std::move(value), name, "", usage);
}

void FlagSet::AddFlag(std::shared_ptr<Flag> flag) {
  definitionStamp_ = NextStamp();
  Flag* raw = flag.get();
  // One search both detects a taken key and files the flag, so a duplicate leaves the earlier
  // definition in place.
  auto [entry, inserted] =
      normalizeNameFunc_
          ? formal_.TryEmplace(normalizeNameFunc_(*this, raw->Name), raw)
          : formal_.TryEmplace(raw->Name, raw);
  if (!inserted) {
    std::string message =
        fmt::format("{} flag redefined: {}", name_, raw->Name);
    Output() << message << '\n';
    throw ProgrammingError(message);
  }
  // Re-keying, messages and usage go by Name, so it has to agree with the key.
  if (entry->key != raw->Name) raw->Name = entry->key;
  addFiled(std::move(flag));
}

void FlagSet::addFiled(std::shared_ptr<Flag> flag) {
  // Spare the first few regrowths of a set being filled.
  if (orderedFormal_.empty()) orderedFormal_.reserve(8);
  Flag* raw = flag.get();
  // The set takes ownership before the shorthand is checked, because formal_ already points at the
  // record and a throw below would leave that pointer dangling. After a shorthand error the flag
  // therefore stays defined under its long name.
  orderedFormal_.push_back(std::move(flag));

  if (raw->Shorthand.empty()) return;
  // The size counts bytes, so a single non-ASCII character in UTF-8, which takes at least two, is
  // refused as well.
  if (raw->Shorthand.size() > 1) {
    fatal(fmt::format("{} shorthand is more than one ASCII character",
                      Quote(raw->Shorthand)));
  }
  unsigned char c = static_cast<unsigned char>(raw->Shorthand[0]);
  if (const Flag* used = flagOfShorthand(c); used != nullptr) {
    fatal(fmt::format(
        "unable to redefine {} shorthand in {} flagset: it's already used for "
        "{} flag",
        QuoteByte(c), Quote(name_), Quote(used->Name)));
  }
  if (shorthands_.empty()) shorthands_.reserve(8);
  shorthands_.emplace_back(c, raw);
}

void FlagSet::AddFlagSet(const FlagSet* newSet) {
  if (newSet == nullptr) return;
  // VisitAll may refresh the other set's cached sorted view; that is
  // bookkeeping only, the set's contents stay as they are.
  const_cast<FlagSet*>(newSet)->VisitAll([this](Flag& flag) {
    if (normalizeNameFunc_) {
      // Lookup applies this set's normalisation, so a differently spelled name that maps to a
      // taken key is skipped here instead of making AddFlag throw.
      if (Lookup(flag.Name) == nullptr) AddFlag(flag.shared_from_this());
      return;
    }
    // Without a normalisation the name is the key: one search both tells
    // whether the name is taken and files the flag when it is not.
    if (formal_.TryEmplace(flag.Name, &flag).second) {
      // This repeats what AddFlag does around filing. Calling AddFlag now would find the entry
      // just made and report a redefinition. A shorthand already in use still throws from
      // addFiled.
      definitionStamp_ = NextStamp();
      addFiled(flag.shared_from_this());
    }
  });
}

Error FlagSet::MarkDeprecated(std::string_view name,
                              std::string_view usageMessage) {
  Flag* flag = Lookup(name);
  if (flag == nullptr) return Errorf("flag {} does not exist", Quote(name));
  // An empty Deprecated text is how a flag counts as not deprecated, so accepting one would not
  // mark anything.
  if (usageMessage.empty()) {
    return Errorf("deprecated message for flag {} must be set", Quote(name));
  }
  flag->Deprecated = usageMessage;
  return Error();
}

Error FlagSet::MarkShorthandDeprecated(std::string_view name,
                                       std::string_view usageMessage) {
  Flag* flag = Lookup(name);
  if (flag == nullptr) return Errorf("flag {} does not exist", Quote(name));
  if (usageMessage.empty()) {
    return Errorf("deprecated message for flag {} must be set", Quote(name));
  }
  flag->ShorthandDeprecated = usageMessage;
  return Error();
}

Error FlagSet::MarkHidden(std::string_view name) {
  Flag* flag = Lookup(name);
  if (flag == nullptr) return Errorf("flag {} does not exist", Quote(name));
  flag->Hidden = true;
  return Error();
}

Error FlagSet::SetAnnotation(std::string_view name, std::string_view key,
                             std::vector<std::string> values) {
  Flag* flag = Lookup(name);
  if (flag == nullptr) return Errorf("no such flag -{}", name);
  // A list already stored under this key is replaced, not extended.
  flag->Annotations[std::string(key)] = std::move(values);
  return Error();
}

Error FlagSet::Set(std::string_view name, std::string_view value) {
  // Without a normalisation function the name is its own key: no copy.
  Flag* flag = normalizeNameFunc_
                   ? lookupNormalized(normalizeNameFunc_(*this, name))
                   : lookupNormalized(name);
  if (flag == nullptr) return Errorf("no such flag -{}", name);
  return setFlag(*flag, value);
}

Error FlagSet::setFlag(Flag& flag, std::string_view value) {
  // The value is tried first, so a rejected text returns with Changed and orderedActual_
  // untouched.
  if (Error err = flag.Value->Set(value)) {
    // A deprecated shorthand is left out of the message: a flag num with shorthand n appears as
    // "-n, --num", or as "--num" once its shorthand is deprecated.
    std::string flagName =
        flag.Shorthand.empty() || !flag.ShorthandDeprecated.empty()
            ? fmt::format("--{}", flag.Name)
            : fmt::format("-{}, --{}", flag.Shorthand, flag.Name);
    return Errorf("invalid argument {} for {} flag: {}", Quote(value),
                  Quote(flagName), err.Message());
  }
  // Changed keeps the list free of duplicates. A record shared between sets has a single Changed,
  // so it is listed by the set that sets it first and not by the other.
  if (!flag.Changed) {
    orderedActual_.push_back(&flag);
    flag.Changed = true;
  }
  if (!flag.Deprecated.empty()) {
    Output() << "Flag --" << flag.Name << " has been deprecated, "
             << flag.Deprecated << '\n';
  }
  return Error();
}

namespace {

using Keyed = std::pair<std::string_view, Flag*>;

// Room for n keyed flags: on the stack for the usual few.
class KeyedBuffer {
 public:
  explicit KeyedBuffer(std::size_t n) {
    // Up to 16 entries fit in onStack_; from 17 on the vector is sized once, so data_ stays valid.
    if (n > kOnStack) {
      onHeap_.resize(n);
      data_ = onHeap_.data();
    }
  }
  Keyed* data() { return data_; }

 private:
  static constexpr std::size_t kOnStack = 16;
  Keyed onStack_[kOnStack];
  std::vector<Keyed> onHeap_;
  // This points into the object itself, so a copied or moved buffer would still refer to the
  // source's array. Use it only in place, as a local.
  Keyed* data_ = onStack_;
};

}  // namespace

FlagSet::SortedView FlagSet::sortKeyed(Keyed* keyed, std::size_t n) {
  // The keys are views into the index and are needed only for sorting; the resulting view keeps
  // just the flag pointers.
  std::sort(keyed, keyed + n,
            [](const Keyed& a, const Keyed& b) { return a.first < b.first; });
  SortedView view{std::make_shared<Flag*[]>(n), n};
  for (std::size_t i = 0; i < n; ++i) view.flags[i] = keyed[i].second;
  return view;
}

FlagSet::SortedView FlagSet::sortFlags(const internal::FlagIndex& flags) {
  KeyedBuffer buffer(flags.size());
  Keyed* keyed = buffer.data();
  std::size_t n = 0;
  flags.ForEach([&](const internal::FlagIndex::Entry& entry) {
    keyed[n++] = {entry.key, entry.flag};
  });
  return sortKeyed(keyed, n);
}

void FlagSet::VisitAll(const std::function<void(Flag&)>& fn) {
  if (formal_.empty()) return;
  if (SortFlags) {
    // Flags are added but not removed, and SetNormalizeFunc drops the view, so equal sizes mean
    // the cached order still holds.
    if (!sortedFormal_.flags || sortedFormal_.size != formal_.size()) {
      sortedFormal_ = sortFlags(formal_);
    }
    // Holding the view keeps it alive if fn defines flags and a nested visit
    // rebuilds the cache.
    const SortedView view = sortedFormal_;
    for (std::size_t i = 0; i < view.size; ++i) fn(*view.flags[i]);
  } else {
    // Flags that fn defines are not visited; indexing survives the growth.
    const std::size_t n = orderedFormal_.size();
    for (std::size_t i = 0; i < n; ++i) fn(*orderedFormal_[i]);
  }
}

FlagSet::SortedView FlagSet::sortActual() const {
  // The set flags under their keys in this set, sorted as sortFlags does.
  KeyedBuffer buffer(orderedActual_.size());
  Keyed* keyed = buffer.data();
  std::size_t n = 0;
  formal_.ForEach([&](const internal::FlagIndex::Entry& entry) {
    // The buffer has one slot for each set flag. This relies on a flag being listed once in
    // orderedActual_ and filed under one key.
    if (std::find(orderedActual_.begin(), orderedActual_.end(), entry.flag) !=
        orderedActual_.end()) {
      keyed[n++] = {entry.key, entry.flag};
    }
  });
  return sortKeyed(keyed, n);
}

void FlagSet::Visit(const std::function<void(Flag&)>& fn) {
  if (orderedActual_.empty()) return;
  if (SortFlags) {
    if (!sortedActual_.flags || sortedActual_.size != orderedActual_.size()) {
      sortedActual_ = sortActual();
    }
    const SortedView view = sortedActual_;
    for (std::size_t i = 0; i < view.size; ++i) fn(*view.flags[i]);
  } else {
    // The count is fixed first, so flags that fn sets for the first time are not visited in this
    // pass.
    const std::size_t n = orderedActual_.size();
    for (std::size_t i = 0; i < n; ++i) fn(*orderedActual_[i]);
  }
}

Error FlagSet::Parse(const std::vector<std::string>& arguments) {
  // The parser holds the flag it found; setting it needs no second lookup.
  auto set = [this](Flag& flag, std::string_view value) {
    return setFlag(flag, value);
  };
  return parseImpl(arguments, set, /*printOnExit=*/true);
}

Error FlagSet::ParseAll(const std::vector<std::string>& arguments,
                        const ParseFunc& fn) {
  // An error from fn stops the parse and follows the error mode just as a rejected value does in
  // Parse; only the extra line on standard output is left out.
  return parseImpl(arguments, fn, /*printOnExit=*/false);
}

template <typename Fn>
Error FlagSet::parseImpl(const std::vector<std::string>& arguments, Fn& fn,
                         bool printOnExit) {
  // Marked before any argument is read, so Parsed() is true even after a failed parse.
  parsed_ = true;
  args_.clear();
  // An argument yields at most one positional, so this capacity is enough for the whole parse.
  args_.reserve(arguments.size());
  Error err = parseArgs(arguments, fn);
  if (!err) return err;
  switch (errorHandling_) {
    case HandleByReturn:
      return err;
    case HandleByExit:
      // For failures failf has already written the message and usage to Output(); this adds the
      // message on standard output. A help request also ends here, with status 2.
      if (printOnExit) StandardOutput() << err.Message() << '\n';
      StandardOutput().flush();
      StandardError().flush();
      // A source that was not asked leaves output_ null; nothing was written through it, so there
      // is nothing to flush.
      if (output_ != nullptr) output_->flush();
      std::exit(2);
    case HandleByPanic:
      throw ProgrammingError(err.Message());
  }
  return err;
}

template <typename Fn>
Error FlagSet::parseArgs(const std::vector<std::string>& args, Fn& fn) {
  std::size_t next = 0;
  while (next < args.size()) {
    // next already points past s when a parser runs, so args[next] is the candidate for a separate
    // value.
    const std::string& s = args[next++];
    if (s.size() < 2 || s[0] != '-') {
      // Empty, "-" or not starting with a dash: a positional argument.
      if (!interspersed_) {
        // The first positional ends flag parsing: "a -b c" leaves all three as positional
        // arguments.
        args_.push_back(s);
        args_.insert(args_.end(), args.begin() + static_cast<long>(next),
                     args.end());
        return Error();
      }
      args_.push_back(s);
      continue;
    }
    Error err;
    if (s[1] == '-') {
      if (s.size() == 2) {
        // The position is recorded before the rest is appended. With interspersed arguments, "x --
        // y z" gives 1 here, and args_ ends up with x, y and z; the "--" itself is not kept.
        argsLenAtDash_ = static_cast<int>(args_.size());
        args_.insert(args_.end(), args.begin() + static_cast<long>(next),
                     args.end());
        return Error();
      }
      err = parseLongArg(s, args, next, fn);
    } else {
      err = parseShortArg(s, args, next, fn);
    }
    if (err) return err;
  }
  return Error();
}

template <typename Fn>
Error FlagSet::parseLongArg(const std::string& s,
                            const std::vector<std::string>& args,
                            std::size_t& next, Fn& fn) {
  // parseArgs has handled a bare "--", so at least one character remains and index 0 below is
  // valid.
  std::string_view nameAndValue = std::string_view(s).substr(2);
  if (nameAndValue[0] == '-' || nameAndValue[0] == '=') {
    return failf(fmt::format("bad flag syntax: {}", s));
  }
  std::string_view name = nameAndValue;
  std::string_view inlineValue;
  bool hasValue = false;
  // Only the first "=" splits: "--opt=a=b" gives the name "opt" and the value "a=b". hasValue
  // tells "--opt=", an explicit empty value, from "--opt".
  if (std::size_t eq = nameAndValue.find('='); eq != std::string_view::npos) {
    name = nameAndValue.substr(0, eq);
    inlineValue = nameAndValue.substr(eq + 1);
    hasValue = true;
  }

  Flag* flag = normalizeNameFunc_ ? lookupNormalized(normalizeFlagName(name))
                                  : lookupNormalized(name);
  if (flag == nullptr) {
    // Reached only when the lookup fails, so a set can define a help flag of its own. The name is
    // compared as written, not normalised.
    if (name == "help") {
      usage();
      return ErrHelp();
    }
    // Only this one argument is skipped: in "--unknown v", v is then parsed on its own.
    if (ignoreUnknownFlags_) return Error();
    return failf(fmt::format("unknown flag: --{}", name));
  }

  // The order of these cases decides whether the next argument is consumed. Inline text wins, then
  // NoOptDefVal, so a flag that has one leaves the 5 of "--level 5" as a separate argument.
  // Otherwise the next argument is taken whole, even if it starts with a dash.
  std::string_view value;
  if (hasValue) {
    value = inlineValue;
  } else if (!flag->NoOptDefVal.empty()) {
    value = flag->NoOptDefVal;
  } else if (next < args.size()) {
    value = args[next++];
  } else {
    return failf(fmt::format("flag needs an argument: {}", s));
  }

  Error err = fn(*flag, value);
  // failf is called for its printing and usage hook; the caller gets the original error.
  if (err) failf(err.Message());
  return err;
}

template <typename Fn>
Error FlagSet::parseShortArg(const std::string& s,
                             const std::vector<std::string>& args,
                             std::size_t& next, Fn& fn) {
  std::string_view shorthands = std::string_view(s).substr(1);
  // Every step sees the arguments as they stood when the group began; only
  // the step that ends the group may consume one.
  const std::size_t start = next;
  // A successful step shortens shorthands by at least one byte, which ends the loop. If a and b
  // have a NoOptDefVal and c does not, "-abc x" runs on "abc", "bc" and "c", and the last step
  // takes x.
  while (!shorthands.empty()) {
    std::size_t stepNext = start;
    if (Error err = parseSingleShortArg(shorthands, args, stepNext, fn)) {
      next = stepNext;
      return err;
    }
    next = stepNext;
  }
  return Error();
}

template <typename Fn>
Error FlagSet::parseSingleShortArg(std::string_view& shorthands,
                                   const std::vector<std::string>& args,
                                   std::size_t& next, Fn& fn) {
  const std::string_view r = shorthands;
  // A remainder starting with "test." is dropped whole before its first byte is looked up, so
  // "-test.v" does not reach a t shorthand.
  if (r.substr(0, 5) == "test.") {
    shorthands = std::string_view();
    return Error();
  }
  const unsigned char c = static_cast<unsigned char>(r[0]);
  Flag* flag = flagOfShorthand(c);
  if (flag == nullptr) {
    if (c == 'h') {
      shorthands = std::string_view();
      usage();
      return ErrHelp();
    }
    // Only this byte is skipped and the group goes on: with x unknown, "-xv" still handles v.
    if (ignoreUnknownFlags_) {
      shorthands = r.substr(1);
      return Error();
    }
    shorthands = std::string_view();
    return failf(
        fmt::format("unknown shorthand flag: {} in -{}", QuoteByte(c), r));
  }

  std::string_view value;
  // At least one byte must follow the "=": "-n=5" arrives as "n=5" and gives "5", while "-n="
  // falls through to the cases below.
  if (r.size() > 2 && r[1] == '=') {
    value = r.substr(2);
    shorthands = std::string_view();
  } else if (!flag->NoOptDefVal.empty()) {
    value = flag->NoOptDefVal;
    // The value did not come from the group, so the remaining bytes are left as further shorthands
    // for the next step.
    shorthands = r.substr(1);
  } else if (r.size() > 1) {
    value = r.substr(1);
    shorthands = std::string_view();
  } else if (next < args.size()) {
    value = args[next++];
    shorthands = std::string_view();
  } else {
    shorthands = std::string_view();
    return failf(
        fmt::format("flag needs an argument: {} in -{}", QuoteByte(c), r));
  }

  // Written before fn runs, so this notice appears even if the value is then rejected; the notice
  // for a deprecated flag in setFlag follows a successful set.
  if (!flag->ShorthandDeprecated.empty()) {
    Output() << "Flag shorthand -" << flag->Shorthand
             << " has been deprecated, " << flag->ShorthandDeprecated << '\n';
  }

  Error err = fn(*flag, value);
  if (err) failf(err.Message());
  return err;
}

Error FlagSet::failf(std::string message) {
  Error err(std::move(message));
  // In this mode nothing is printed and no usage hook runs; reporting is up to the caller.
  if (errorHandling_ == HandleByReturn) return err;
  Output() << err.Message() << '\n';
  usage();
  return err;
}

void FlagSet::usage() {
  // The process-wide set ignores its own Usage member. If the process-wide function is empty, no
  // usage is printed.
  if (this == g_command_line) {
    if (const auto& fn = flags::Usage()) fn();
    return;
  }
  if (Usage) {
    Usage();
    return;
  }
  defaultUsage();
}

void FlagSet::defaultUsage() {
  Output() << "Usage of " << name_ << ":\n";
  PrintDefaults();
}

void FlagSet::PrintDefaults() { Output() << FlagUsages(); }

Error FlagSet::flagTextOfType(std::string_view name, std::string_view ftype,
                              std::string& text) const {
  const Flag* flag = Lookup(name);
  if (flag == nullptr) {
    return Errorf("flag accessed but not defined: {}", name);
  }
  std::string type = flag->Value->Type();
  // The type names must match exactly: reading an "int64" flag as "int" fails although both hold
  // 64 bits.
  if (type != ftype) {
    return Errorf("trying to get {} value of flag of type {}", ftype, type);
  }
  text = flag->Value->String();
  return Error();
}

std::unique_ptr<FlagSet> NewFlagSet(std::string name,
                                    ErrorHandling errorHandling) {
  return std::make_unique<FlagSet>(std::move(name), errorHandling);
}

const Error& ErrHelp() {
  // Allocated and not deleted, so the reference stays valid while other static objects are
  // destroyed at exit.
  static const Error* const kErrHelp = new Error("quillet: help requested");
  return *kErrHelp;
}

FlagSet& CommandLine() {
  static FlagSet* const kCommandLine = [] {
    // The initialiser runs once, on the first call. Until then g_command_line is null, and usage()
    // treats no set as the process-wide one.
    auto* set = new FlagSet(ProgramName(), HandleByExit);
    g_command_line = set;
    return set;
  }();
  return *kCommandLine;
}

std::function<void()>& Usage() {
  // The reference returned is to this one object, so assigning through it replaces the function
  // for later failures.
  static auto* const kUsage = new std::function<void()>([] {
    StandardError() << "Usage of " << ProgramName() << ":\n";
    flags::PrintDefaults();
  });
  return *kUsage;
}

void PrintDefaults() { CommandLine().PrintDefaults(); }

}  // namespace tavrik::flags
