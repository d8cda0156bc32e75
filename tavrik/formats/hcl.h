// HCL (version 1) files: a reader that builds a syntax tree (HCL text, or
// JSON text when the first non-blank character is "{"), a decoder from the
// tree into settings, a printer of canonical HCL text, and the "hcl" codec.
#ifndef TAVRIK_FORMATS_HCL_H_
#define TAVRIK_FORMATS_HCL_H_

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/base/result.h"
#include "tavrik/convert/any_value.h"
#include "tavrik/formats/codec.h"

namespace tavrik::formats::hcl {

// A literal value. `text` is the token as written (quotes, heredoc markers
// and escapes included; the CR LF line ends of heredocs as "\n"); it is
// empty for values read from JSON, which the printer writes from `value`.
struct TAVRIK_EXPORT Literal {
  enum class Type { kNumber, kFloat, kBool, kString, kHeredoc };
  Type type = Type::kString;
  std::string text;
  convert::AnyValue value;  // int, float64, bool or string
};

// One key of an item: an identifier or a quoted string. `text` is the key's
// value; `raw` its form as written (empty for keys read from JSON).
struct TAVRIK_EXPORT ObjectKey {
  std::string text;
  std::string raw;
};

struct ObjectItem;

// A value: a literal, a list, or an object (a list of items).
struct TAVRIK_EXPORT Node {
  enum class Kind { kLiteral, kList, kObject };
  Kind kind = Kind::kObject;
  Literal literal;
  std::vector<Node> list;
  std::vector<ObjectItem> items;
  // Comments after the last item of an object, as written.
  std::vector<std::string> trailing_comments;
};

// "key = value", or a block "key label ... { ... }" (`assign` false).
struct TAVRIK_EXPORT ObjectItem {
  std::vector<ObjectKey> keys;
  bool assign = false;
  Node value;
  // Comment lines before the item and a comment after it on its last line,
  // each as written ("# x", "// x", "/* x */").
  std::vector<std::string> lead_comments;
  std::string line_comment;
  // A blank line separated the item (or its first comment) from what came
  // before it.
  bool blank_before = false;
};

// A parsed file; its root is always an object.
struct TAVRIK_EXPORT File {
  Node root;
};

// Parses HCL 1 text: "#", "//" and "/* */" comments; "key = value" and
// blocks with labels ("name \"label\" { ... }"); strings with escapes, where
// "${...}" sections are kept verbatim; heredocs ("<<EOF" and the indented
// "<<-EOF"); decimal, octal ("0" prefix) and hexadecimal integers; floats
// with fraction or exponent; true and false; lists with an optional final
// comma; nested objects. Text whose first non-blank character is "{" is read
// as JSON: a member whose value is an object holding only objects becomes
// one labelled block per inner object, in the order of the text
// ({"a": {"b": {...}, "c": {...}}} reads as a "b" {...} and a "c" {...}).
// Errors are ParseErrors with the line and column.
[[nodiscard]] TAVRIK_EXPORT Result<File> Parse(std::string_view text);

// Stores the settings of `file` into `into`, the way HCL 1 decodes a file
// into a string-keyed map: an object assigned to a key (a block or
// "key = {...}") becomes a list holding one map, each label nests one more
// such level, a repeated block key appends to the key's list, objects inside
// list literals stay plain maps, integers become int and floats float64.
[[nodiscard]] TAVRIK_EXPORT Error Decode(const File& file,
                                         convert::StringMap& into);

// Canonical HCL text of the tree: two spaces per level, "key = value" with
// the "=" of consecutive one-line assignments aligned, blank lines around
// multi-line items, short lists on one line, LF line ends and a final line
// end. Comments before and after items are kept; comments inside lists are
// not.
TAVRIK_EXPORT std::string Print(const File& file);
// Writes Print(file) to `out`; an error when the stream fails.
[[nodiscard]] TAVRIK_EXPORT Error Print(const File& file, std::ostream& out);

}  // namespace tavrik::formats::hcl

namespace tavrik::formats {

// The "hcl" codec: Decode parses and decodes; Encode renders the settings as
// compact JSON, parses that and prints it (an EncodeError for values JSON
// cannot represent).
TAVRIK_EXPORT const Codec& HclCodec();

}  // namespace tavrik::formats

#endif  // TAVRIK_FORMATS_HCL_H_
