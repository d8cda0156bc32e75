/*
 * Presents library flags to the registry through small adapters that hold a pointer and ask the
 * flag again at each call.
 */
#include "tavrik/config/internal/flag_values.h"

namespace tavrik::config::internal {

namespace {

// Shares ownership when the flag is held by a std::shared_ptr; otherwise a
// non-owning handle.
std::shared_ptr<flags::Flag> HandleOf(flags::Flag* flag) {
  if (std::shared_ptr<flags::Flag> owned = flag->weak_from_this().lock()) {
    return owned;
  }
  // With an empty owner, the aliasing constructor stores the pointer but never deletes the flag.
  return std::shared_ptr<flags::Flag>(std::shared_ptr<flags::Flag>(), flag);
}

}  // namespace

quilletValue::quilletValue(flags::Flag* flag) : flag_(HandleOf(flag)) {}

std::string quilletValue::ValueString() const {
  return flag_->Value == nullptr ? std::string() : flag_->Value->String();
}

std::string quilletValue::ValueType() const {
  return flag_->Value == nullptr ? std::string() : flag_->Value->Type();
}

void quilletValueSet::VisitAll(
    const std::function<void(std::shared_ptr<FlagValue>)>& fn) {
  // Each flag gets an adapter of its own, which fn may keep after the visit.
  flags_->VisitAll(
      [&fn](flags::Flag& flag) { fn(std::make_shared<quilletValue>(&flag)); });
}

}  // namespace tavrik::config::internal
