// The built-in template functions and the truth of values. Internal to
// tavrik::tmpl.
#ifndef TAVRIK_TMPL_INTERNAL_BUILTINS_H_
#define TAVRIK_TMPL_INTERNAL_BUILTINS_H_

#include <span>
#include <string>

#include "tavrik/base/export.h"
#include "tavrik/base/result.h"
#include "tavrik/convert/any_value.h"
#include "tavrik/tmpl/internal/nodes.h"

namespace tavrik::tmpl::internal {

// False for nothing, false, zero numbers, empty texts, lists and maps, and
// null references and records; true otherwise.
TAVRIK_EXPORT bool IsTrue(const AnyValue& v);

// Follows references to the value they point at; a null reference is
// returned as it is.
TAVRIK_EXPORT const AnyValue& Indirect(const AnyValue& v);

// The number of arguments a built-in takes: exactly `count`, or at least
// `count` when `variadic`.
struct TAVRIK_EXPORT Arity {
  int count;
  bool variadic;
};
TAVRIK_EXPORT Arity BuiltinArity(Builtin b);

// Calls a built-in other than and/or (which the executor evaluates lazily).
// The arguments have been checked against BuiltinArity; printf's first
// argument is a text.
TAVRIK_EXPORT Result<AnyValue> CallBuiltin(Builtin b,
                                           std::span<const AnyValue> args);

// Go's Sprint: operands in their default text form, with a space between two
// operands when neither is a text.
TAVRIK_EXPORT void AppendSprint(std::string& out,
                                std::span<const AnyValue> args);

}  // namespace tavrik::tmpl::internal

#endif  // TAVRIK_TMPL_INTERNAL_BUILTINS_H_
