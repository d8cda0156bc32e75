// TOML files: integers (int64), floats, booleans, strings, offset date-times
// and local dates and date-times (time points; local ones read as UTC),
// local times (texts such as "07:32:00"), arrays (lists of values) and tables
// (StringMaps; an array of tables is a list of StringMaps).
#ifndef TAVRIK_FORMATS_TOML_CODEC_H_
#define TAVRIK_FORMATS_TOML_CODEC_H_

#include <string>
#include <string_view>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/base/result.h"
#include "tavrik/convert/any_value.h"
#include "tavrik/formats/codec.h"

namespace tavrik::formats {

// Parses a TOML document and stores its top-level entries into `into`.
[[nodiscard]] TAVRIK_EXPORT Error DecodeToml(std::string_view text,
                                             convert::StringMap& into);

// Renders `settings` as a TOML document. Nothing, unsigned integers above
// the int64 range, maps with keys that are not texts, keys holding a tab,
// records without a text form and strings that are not valid UTF-8 are
// EncodeErrors.
[[nodiscard]] TAVRIK_EXPORT Result<std::string> EncodeToml(
    const convert::StringMap& settings);

// The "toml" codec.
TAVRIK_EXPORT const Codec& TomlCodec();

}  // namespace tavrik::formats

#endif  // TAVRIK_FORMATS_TOML_CODEC_H_
