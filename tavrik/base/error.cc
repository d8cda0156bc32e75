/*
 * Reads an error's text and follows its causes one step at a time until an empty Error ends the
 * chain.
 */
#include "tavrik/base/error.h"

namespace tavrik {

const std::string& Error::Message() const {
  static const std::string kEmpty;
  return rep_ == nullptr ? kEmpty : rep_->message;
}

Error Unwrap(const Error& err) {
  if (const ErrorKind* kind = err.As<ErrorKind>()) return kind->Cause();
  return Error();
}

bool Is(const Error& err, const Error& target) {
  for (Error e = err; e; e = Unwrap(e)) {
    if (e == target) return true;
  }
  return false;
}

}  // namespace tavrik
