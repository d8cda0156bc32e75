// Error values: a cheap, nullable handle to an immutable error.
//
// An empty Error means "no error". Sentinels are single instances compared by
// identity; error kinds with fields derive from ErrorKind and are recovered
// with As<T>(). Programming errors are the one thing that throws.
#ifndef TAVRIK_BASE_ERROR_H_
#define TAVRIK_BASE_ERROR_H_

#include <fmt/core.h>

#include <concepts>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "tavrik/base/export.h"

namespace tavrik {

class Error;

// Base of error kinds that carry fields. Message() is called once, when the
// kind is wrapped into an Error. A kind that wraps another error returns it
// from Cause(), so that Unwrap, Is and Find can walk the chain.
class TAVRIK_EXPORT ErrorKind {
 public:
  virtual ~ErrorKind() = default;
  virtual std::string Message() const = 0;
  // The error this one wraps; none by default.
  virtual Error Cause() const;
};

class TAVRIK_EXPORT Error {
 public:
  // No error.
  Error() = default;
  // An error with the given message text.
  explicit Error(std::string message)
      : rep_(std::make_shared<const Rep>(Rep{std::move(message), nullptr})) {}
  // An error of a kind; the kind can be recovered with As<Kind>().
  template <typename Kind>
    requires std::derived_from<Kind, ErrorKind>
  Error(Kind kind) {  // NOLINT(google-explicit-constructor): kinds convert.
    std::string message = kind.Message();
    rep_ = std::make_shared<const Rep>(
        Rep{std::move(message), std::make_shared<const Kind>(std::move(kind))});
  }

  // True when this holds an error.
  explicit operator bool() const { return rep_ != nullptr; }

  // The message text; empty when there is no error.
  const std::string& Message() const;

  // The kind this error was made from, or null when it is of another kind.
  template <typename Kind>
  const Kind* As() const {
    if (rep_ == nullptr || rep_->kind == nullptr) return nullptr;
    return dynamic_cast<const Kind*>(rep_->kind.get());
  }

  // Identity: two handles are equal when they refer to the same error (or
  // both hold none). Two errors with equal texts made separately differ.
  friend bool operator==(const Error& a, const Error& b) {
    return a.rep_ == b.rep_;
  }

 private:
  struct Rep {
    std::string message;
    std::shared_ptr<const ErrorKind> kind;
  };
  std::shared_ptr<const Rep> rep_;
};

inline Error ErrorKind::Cause() const { return Error(); }

// The error that `err` wraps (its kind's Cause()); none when `err` has no
// kind or its kind wraps nothing.
TAVRIK_EXPORT Error Unwrap(const Error& err);

// True when `target` is `err` or an error anywhere under it, compared by
// identity (so a sentinel is found however deeply it is wrapped).
TAVRIK_EXPORT bool Is(const Error& err, const Error& target);

// The first error of the chain from `err` down whose kind is `Kind`, or
// null. Example: Find<fs::PathError>(err) finds the path of a failure that
// other kinds have wrapped.
template <typename Kind>
const Kind* Find(const Error& err) {
  for (Error e = err; e; e = Unwrap(e)) {
    if (const Kind* kind = e.As<Kind>()) return kind;
  }
  return nullptr;
}

// An error whose message is built with fmt.
template <typename... Args>
Error Errorf(fmt::format_string<Args...> format, Args&&... args) {
  return Error(fmt::format(format, std::forward<Args>(args)...));
}

// Thrown for mistakes in the program's own use of the libraries (a flag
// defined twice, a command added to itself, a template that does not parse).
// Not meant to be caught except by tests.
class TAVRIK_EXPORT ProgrammingError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace tavrik

template <>
struct fmt::formatter<tavrik::Error> : fmt::formatter<std::string_view> {
  template <typename FormatContext>
  auto format(const tavrik::Error& err, FormatContext& ctx) const {
    return fmt::formatter<std::string_view>::format(err.Message(), ctx);
  }
};

#endif  // TAVRIK_BASE_ERROR_H_
