// The two YAML readers behind DecodeYaml. The fast one runs libyaml's event
// parser; the detailed one runs yaml-cpp's, whose messages (with line and
// column) users see. Both feed the same builder, so a document both accept
// gives the same settings wherever the two parsers report the same events.
#ifndef TAVRIK_FORMATS_INTERNAL_YAML_READER_H_
#define TAVRIK_FORMATS_INTERNAL_YAML_READER_H_

#include <string>
#include <string_view>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/convert/any_value.h"

namespace tavrik::formats::internal {

// Reads the first document of `text` into `into` with libyaml, as DecodeYaml
// describes. False when libyaml or the builder refuses the text; `into` may
// then hold some of its settings.
TAVRIK_EXPORT bool ReadYamlFast(std::string_view text,
                                convert::StringMap& into);

// The same with yaml-cpp; its refusals are ParseErrors with the line and
// column of the offending node.
[[nodiscard]] TAVRIK_EXPORT Error ReadYamlDetailed(std::string_view text,
                                                   convert::StringMap& into);

// The text of a scalar mapping key where a text is needed (a top-level key,
// a key path): texts as they are, booleans and numbers in their shortest
// form, "" for anything else.
TAVRIK_EXPORT std::string ScalarKeyText(const convert::AnyValue& key);

}  // namespace tavrik::formats::internal

#endif  // TAVRIK_FORMATS_INTERNAL_YAML_READER_H_
