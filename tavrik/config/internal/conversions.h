// The conversions and text forms of tavrik/convert that the registry uses:
// the forms without an error result, which give zero values on failure.
#ifndef TAVRIK_CONFIG_INTERNAL_CONVERSIONS_H_
#define TAVRIK_CONFIG_INTERNAL_CONVERSIONS_H_

#include "tavrik/convert/convert.h"
#include "tavrik/convert/format.h"

namespace tavrik::config::internal {

using convert::FormatValue;
using convert::GoSyntax;
using convert::ToBool;
using convert::ToDuration;
using convert::ToFloat64;
using convert::ToInt;
using convert::ToInt64;
using convert::ToString;
using convert::ToStringMap;
using convert::ToStringMapString;
using convert::ToStringMapStringSlice;
using convert::ToStringSlice;
using convert::ToTime;
using convert::TypeName;

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_CONVERSIONS_H_
