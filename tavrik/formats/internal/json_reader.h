// The fast JSON reader behind DecodeJson and ParseJson: one pass over the
// bytes straight into settings values. It only says whether the text is
// JSON; the codec re-reads a refused text with the detailed reader, which
// explains the error with its line and column.
#ifndef TAVRIK_FORMATS_INTERNAL_JSON_READER_H_
#define TAVRIK_FORMATS_INTERNAL_JSON_READER_H_

#include <cstddef>
#include <string_view>

#include "tavrik/base/export.h"
#include "tavrik/base/result.h"
#include "tavrik/convert/any_value.h"

namespace tavrik::formats::internal {

// Reads one JSON value (RFC 8259, a leading UTF-8 byte-order mark allowed)
// into `out`: objects become StringMaps (a repeated key keeps its last
// value), arrays ValueLists, numbers float64, null nothing. False for any
// text that is not JSON, for invalid UTF-8 in strings, for numbers beyond
// the float64 range and for nesting deeper than 1000 levels; `out` is then
// unspecified and `stop`, when given, holds the offset where reading
// stopped.
TAVRIK_EXPORT bool ReadJsonValue(std::string_view text, convert::AnyValue& out,
                                 std::size_t* stop = nullptr);

// Reads a text whose value is an object, storing its members into `into`,
// which must be empty. False when ReadJsonValue would be, or when the value
// is not an object; `into` may then hold some of the members.
TAVRIK_EXPORT bool ReadJsonObject(std::string_view text,
                                  convert::StringMap& into,
                                  std::size_t* stop = nullptr);

// ReadJsonObject with the keys of `into`, and of the objects reached from it
// through members (not through arrays), lower-cased as they are read. An
// object whose keys may be the same only once lower-cased ("a" and "A")
// stops the reader with `collided` set, as the order in which such keys
// replace each other is not the reader's to decide.
TAVRIK_EXPORT bool ReadJsonObjectFoldingKeys(std::string_view text,
                                             convert::StringMap& into,
                                             bool& collided);

// The reader that explains refusals: nlohmann-json's parser with the same
// decoding. Its errors are ParseErrors with the line and column of the
// offending byte.
[[nodiscard]] TAVRIK_EXPORT Result<convert::AnyValue> ParseJsonDetailed(
    std::string_view text);

}  // namespace tavrik::formats::internal

#endif  // TAVRIK_FORMATS_INTERNAL_JSON_READER_H_
