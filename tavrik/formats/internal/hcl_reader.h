// The HCL reader's entry points shared between its files: the JSON dialect,
// decoding a tree that may be consumed, and the one-pass decoding of text.
#ifndef TAVRIK_FORMATS_INTERNAL_HCL_READER_H_
#define TAVRIK_FORMATS_INTERNAL_HCL_READER_H_

#include <string_view>

#include "tavrik/base/error.h"
#include "tavrik/convert/any_value.h"
#include "tavrik/formats/hcl.h"

namespace tavrik::formats::hcl::internal {

// How the JSON reader gives an object whose members are all objects.
enum class JsonObjects {
  // As labels, the way HCL reads JSON: {"a": {"b": {...}, "c": {...}}} is
  // the two blocks a "b" {...} and a "c" {...}.
  kAsLabels,
  // As nested blocks, one per JSON object: a { b {...} c {...} }.
  kAsBlocks,
};

// Reads JSON text (one object) into `root`. Errors are ParseErrors of the
// "hcl" format.
Error ReadJson(std::string_view text, JsonObjects objects, Node& root);

// Decode that moves the values out of `file`.
Error DecodeOwned(File& file, convert::StringMap& into);

// Parses and decodes in one pass: HCL text without a syntax tree, JSON text
// through one.
Error ParseAndDecode(std::string_view text, convert::StringMap& into);

}  // namespace tavrik::formats::hcl::internal

#endif  // TAVRIK_FORMATS_INTERNAL_HCL_READER_H_
