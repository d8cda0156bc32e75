// JSON files: objects become StringMaps, arrays lists of values, every
// number a float64 and null nothing. The writer's indented form sorts keys
// and puts each member on its own line.
#ifndef TAVRIK_FORMATS_JSON_CODEC_H_
#define TAVRIK_FORMATS_JSON_CODEC_H_

#include <string>
#include <string_view>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/base/result.h"
#include "tavrik/convert/any_value.h"
#include "tavrik/formats/codec.h"

namespace tavrik::formats {

// Parses one JSON value. Nesting deeper than 1000 levels is a ParseError.
[[nodiscard]] TAVRIK_EXPORT Result<convert::AnyValue> ParseJson(
    std::string_view text);

// Parses a JSON object and stores its members into `into`. Any other
// top-level value is a ParseError.
[[nodiscard]] TAVRIK_EXPORT Error DecodeJson(std::string_view text,
                                             convert::StringMap& into);

// Writes `value` with each member and element on its own line, starting with
// `prefix` and indented by `indent` per level; map keys in ascending order,
// "{}" and "[]" for empty containers, no line end after the last brace.
// NaN, infinities and values without a JSON form are EncodeErrors.
[[nodiscard]] TAVRIK_EXPORT Result<std::string> EncodeJsonIndent(
    const convert::AnyValue& value, std::string_view prefix,
    std::string_view indent);

// Writes `value` without any white space.
[[nodiscard]] TAVRIK_EXPORT Result<std::string> EncodeJsonCompact(
    const convert::AnyValue& value);

// The "json" codec: DecodeJson, and EncodeJsonIndent with two spaces.
TAVRIK_EXPORT const Codec& JsonCodec();

}  // namespace tavrik::formats

#endif  // TAVRIK_FORMATS_JSON_CODEC_H_
