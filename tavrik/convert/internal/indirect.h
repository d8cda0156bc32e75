// Walks through references to the value they lead to, as every conversion
// does before it looks at its input.
#ifndef TAVRIK_CONVERT_INTERNAL_INDIRECT_H_
#define TAVRIK_CONVERT_INTERNAL_INDIRECT_H_

#include "tavrik/base/export.h"
#include "tavrik/convert/any_value.h"

namespace tavrik::convert::internal {

// Follows references until a value that is not a reference, or a null
// reference, is reached (that null reference is the result). A cycle of
// references ends the walk at the reference where it was detected.
TAVRIK_EXPORT const AnyValue& indirect(const AnyValue& v);
// The same, but also stops at a value that offers a text form or is an
// error value.
TAVRIK_EXPORT const AnyValue& indirectToStringerOrError(const AnyValue& v);

}  // namespace tavrik::convert::internal

#endif  // TAVRIK_CONVERT_INTERNAL_INDIRECT_H_
