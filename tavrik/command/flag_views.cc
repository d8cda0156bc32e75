// The flag views of a command, presence tests, lookup across the tree,
// normalisation, annotations and the flag dump.
#include <utility>

#include "tavrik/command/annotations.h"
#include "tavrik/command/command.h"

namespace tavrik {

// Fills a cached view with the flags whose names no ancestor declares as persistent. The test is
// by name, so an own flag that shadows an ancestor's is left out too. The merge must come first,
// because parentsPersistentFlags_ is used below without a null check.
flags::FlagSet& Command::LocalFlags() {
  mergePersistentFlags();
  if (lflags_ == nullptr) lflags_ = NewCommandFlagSet();
  // Copied ahead of the early return, so a changed sort setting reaches the view even when the
  // cached flags are still good.
  lflags_->SortFlags = Flags().SortFlags;
  // Nothing to add when no set it is built from changed since last time.
  const bool cacheable = !globNormFunc_;
  // The view's own stamp is compared as well, so a flag put straight into it also forces another
  // pass.
  if (cacheable && stampsMatch(localStamps_,
                               {&Flags(), &PersistentFlags(),
                                parentsPersistentFlags_.get(), lflags_.get()},
                               false, false)) {
    return *lflags_;
  }
  // With a normalization function the cache is bypassed and each call walks the sets again; the
  // lookup in addToLocal keeps that from adding duplicates.
  if (globNormFunc_) lflags_->SetNormalizeFunc(globNormFunc_);
  auto addToLocal = [this](flags::Flag& f) {
    if (lflags_->Lookup(f.Name) == nullptr &&
        parentsPersistentFlags_->Lookup(f.Name) == nullptr) {
      // The record is shared, not copied, so a value or Changed mark set through one set shows in
      // the others. The flag must already be owned by a shared_ptr.
      lflags_->AddFlag(f.shared_from_this());
    }
  };
  Flags().VisitAll(addToLocal);
  PersistentFlags().VisitAll(addToLocal);
  // Recorded only after the additions, since they change lflags_ itself and an earlier stamp would
  // not match next time.
  if (cacheable) {
    stampsMatch(localStamps_,
                {&Flags(), &PersistentFlags(), parentsPersistentFlags_.get(),
                 lflags_.get()},
                false, true);
  }
  return *lflags_;
}

// LocalFlags runs before the stamps are compared because it may still grow the local view. A name
// already there is skipped, so a flag that was listed as local before an ancestor declared the
// same name does not appear in both views.
flags::FlagSet& Command::InheritedFlags() {
  mergePersistentFlags();
  if (iflags_ == nullptr) iflags_ = NewCommandFlagSet();
  flags::FlagSet& local = LocalFlags();
  const bool cacheable = !globNormFunc_;
  if (cacheable &&
      stampsMatch(inheritedStamps_,
                  {parentsPersistentFlags_.get(), &local, iflags_.get()}, false,
                  false)) {
    return *iflags_;
  }
  if (globNormFunc_) iflags_->SetNormalizeFunc(globNormFunc_);
  parentsPersistentFlags_->VisitAll([this, &local](flags::Flag& f) {
    if (iflags_->Lookup(f.Name) == nullptr && local.Lookup(f.Name) == nullptr) {
      iflags_->AddFlag(f.shared_from_this());
    }
  });
  if (cacheable) {
    stampsMatch(inheritedStamps_,
                {parentsPersistentFlags_.get(), &local, iflags_.get()}, false,
                true);
  }
  return *iflags_;
}

// Builds a new set on each call, owned by the caller, though its flags are still the shared
// records.
std::unique_ptr<flags::FlagSet> Command::LocalNonPersistentFlags() {
  flags::FlagSet& persistent = PersistentFlags();
  auto out = flags::NewFlagSet(Name(), flags::HandleByReturn);
  LocalFlags().VisitAll([&](flags::Flag& f) {
    if (persistent.Lookup(f.Name) == nullptr)
      out->AddFlag(f.shared_from_this());
  });
  return out;
}

// A set not made yet has no flags, so asking does not make it.
bool Command::HasFlags() const {
  return flags_ != nullptr && flags_->HasFlags();
}
bool Command::HasPersistentFlags() const {
  return persistentFlagSet_ != nullptr && persistentFlagSet_->HasFlags();
}
bool Command::HasLocalFlags() { return LocalFlags().HasFlags(); }
bool Command::HasInheritedFlags() { return InheritedFlags().HasFlags(); }
bool Command::HasAvailableFlags() const {
  return flags_ != nullptr && flags_->HasAvailableFlags();
}
bool Command::HasAvailablePersistentFlags() const {
  return persistentFlagSet_ != nullptr &&
         persistentFlagSet_->HasAvailableFlags();
}
bool Command::HasAvailableLocalFlags() {
  return LocalFlags().HasAvailableFlags();
}
bool Command::HasAvailableInheritedFlags() {
  return InheritedFlags().HasAvailableFlags();
}

// The nearest definition wins: the full set, then the command's own persistent flags, then the
// ancestors'. This also finds inherited flags before any merge; null means that none of them has
// the name.
flags::Flag* Command::Flag(std::string_view name) {
  flags::Flag* flag = Flags().Lookup(name);
  if (flag == nullptr) flag = persistentFlag(name);
  return flag;
}

// The ancestors' set is refreshed before the lookup, as it may not exist yet or may lack flags
// declared since.
flags::Flag* Command::persistentFlag(std::string_view name) {
  flags::Flag* flag = nullptr;
  if (HasPersistentFlags()) flag = PersistentFlags().Lookup(name);
  if (flag == nullptr) {
    updateParentsPersistentFlags();
    flag = parentsPersistentFlags_->Lookup(name);
  }
  return flag;
}

void Command::ResetFlags() {
  // The old sets go before the old buffer, so nothing points at a
  // destroyed stream; the new ones make a new buffer when they write.
  flags_ = NewCommandFlagSet();
  persistentFlagSet_ = NewCommandFlagSet();
  // The views hold records from the old sets, so they go too and are rebuilt on demand. References
  // to the old sets must not be used afterwards. Flag groups stay, and LookUpGroup skips those
  // whose flags are gone.
  lflags_.reset();
  iflags_.reset();
  parentsPersistentFlags_.reset();
  flagErrorBuf_.reset();
}

void Command::SetGlobalNormalizationFunc(NormalizeFunc n) {
  Flags().SetNormalizeFunc(n);
  PersistentFlags().SetNormalizeFunc(n);
  globNormFunc_ = n;
  for (Command* child : commands_) child->SetGlobalNormalizationFunc(n);
}

Error Command::MarkFlagRequired(std::string_view name) {
  // The namespace is spelled out because the member of the same name would otherwise hide the free
  // function.
  return tavrik::MarkFlagRequired(Flags(), name);
}

Error Command::MarkPersistentFlagRequired(std::string_view name) {
  return tavrik::MarkFlagRequired(PersistentFlags(), name);
}

Error Command::MarkFlagFilename(std::string_view name,
                                std::vector<std::string> extensions) {
  return tavrik::MarkFlagFilename(Flags(), name, std::move(extensions));
}

Error Command::MarkPersistentFlagFilename(std::string_view name,
                                          std::vector<std::string> extensions) {
  return tavrik::MarkFlagFilename(PersistentFlags(), name,
                                  std::move(extensions));
}

Error Command::MarkFlagCustom(std::string_view name, std::string_view f) {
  return tavrik::MarkFlagCustom(Flags(), name, f);
}

void Command::DebugFlags() {
  Println("DebugFlags called on", Name());
  auto line = [this](const flags::Flag& f, std::string_view marker) {
    Println("  -" + f.Shorthand + ",", "--" + f.Name, "[" + f.DefValue + "]",
            "", f.Value != nullptr ? f.Value->String() : std::string(), marker);
  };
  // A std::function, so that the lambda can call itself for the children. Println is called on the
  // starting command throughout, so the whole tree goes to one output.
  std::function<void(Command&)> visit = [&](Command& x) {
    const bool hasFlags = x.HasFlags();
    const bool hasPersistent = x.HasPersistentFlags();
    if (hasFlags || hasPersistent) Println(x.Name());
    if (hasFlags) {
      x.Flags().VisitAll([&](flags::Flag& f) {
        line(f, hasPersistent && x.persistentFlag(f.Name) != nullptr ? "  [LP]"
                                                                     : "  [L]");
      });
    }
    if (hasPersistent) {
      x.PersistentFlags().VisitAll([&](flags::Flag& f) {
        // Already printed by the first pass as [LP], once a merge has put it into the full set.
        if (hasFlags && x.Flags().Lookup(f.Name) != nullptr) return;
        line(f, "  [P]");
      });
    }
    Println(x.flagErrorBuf_ != nullptr ? x.flagErrorBuf_->str() : "");
    for (Command* child : x.commands_) visit(*child);
  };
  visit(*this);
}

}  // namespace tavrik
