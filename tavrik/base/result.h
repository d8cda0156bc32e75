// Result<T>: a value returned beside an error, as fallible operations do.
//
// Both parts are always present: on failure the value is the type's zero value
// or whatever partial result the operation documents. Structured bindings
// work: `auto [value, err] = Parse(text);`.
#ifndef TAVRIK_BASE_RESULT_H_
#define TAVRIK_BASE_RESULT_H_

#include <utility>

#include "tavrik/base/error.h"

namespace tavrik {

template <typename T>
struct [[nodiscard]] Result {
  T value{};
  Error error;

  Result() = default;
  Result(T v) : value(std::move(v)) {}  // NOLINT: a value is a success.
  Result(Error e) : error(std::move(e)) {}  // NOLINT: an error is a failure.
  Result(T v, Error e) : value(std::move(v)), error(std::move(e)) {}

  bool ok() const { return !error; }
};

}  // namespace tavrik

#endif  // TAVRIK_BASE_RESULT_H_
