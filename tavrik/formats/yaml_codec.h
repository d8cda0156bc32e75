// YAML files: top-level keys are strings, nested mappings AnyMaps, sequences
// lists of values; plain scalars are typed the YAML 1.1 way (booleans
// true/false/yes/no/on/off, null as "~", "null" or nothing, decimal,
// hexadecimal, octal and "_"-separated integers, floats with .inf and .nan),
// quoted scalars are always strings.
#ifndef TAVRIK_FORMATS_YAML_CODEC_H_
#define TAVRIK_FORMATS_YAML_CODEC_H_

#include <string>
#include <string_view>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/base/result.h"
#include "tavrik/convert/any_value.h"
#include "tavrik/formats/codec.h"

namespace tavrik::formats {

// The value of a plain (unquoted, untagged) scalar: nothing, bool, int,
// uint64 (above the int64 range), float64 or string.
TAVRIK_EXPORT convert::AnyValue ResolveYamlScalar(std::string_view text);

// Parses the first document of `text`, which must be a mapping (or empty),
// into `into`. Aliases are copied; a document whose aliases expand it far
// beyond its own size, a recursive alias, a mapping key that is not a scalar
// and nesting deeper than 1000 levels are ParseErrors. Merge keys ("<<")
// add the entries of the merged mappings that the mapping does not set.
[[nodiscard]] TAVRIK_EXPORT Error DecodeYaml(std::string_view text,
                                             convert::StringMap& into);

// Block-style YAML with map keys in sorted order; strings that would read
// back as another kind are double-quoted.
[[nodiscard]] TAVRIK_EXPORT Result<std::string> EncodeYaml(
    const convert::StringMap& settings);

// The "yaml" codec.
TAVRIK_EXPORT const Codec& YamlCodec();

}  // namespace tavrik::formats

#endif  // TAVRIK_FORMATS_YAML_CODEC_H_
