// Properties files: an ordered document of key/value texts with the comments
// that precede each key, "${name}" references between values, and the
// codec that turns a document into a nested settings map.
#ifndef TAVRIK_FORMATS_PROPERTIES_H_
#define TAVRIK_FORMATS_PROPERTIES_H_

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/base/result.h"
#include "tavrik/convert/any_value.h"
#include "tavrik/formats/codec.h"

namespace tavrik::formats {

// A properties document. Keys keep the order in which they first appeared;
// values are stored as written and expanded on reading: each reference
// prefix + name + postfix is replaced by the expanded value of key `name`,
// or, when the document has no such key, by the environment variable `name`
// (empty when unset).
class TAVRIK_EXPORT Properties {
 public:
  // An empty document with the reference markers, normally "${" and "}".
  explicit Properties(std::string prefix = "${", std::string postfix = "}");

  // Reads `text` (UTF-8): "#" and "!" comment lines, "=", ":" or white space
  // between key and value, lines continued by a final backslash, the escapes
  // \t \n \f \r \uXXXX and backslash before any other character. Keys are
  // added to those present (a repeated key keeps its place and takes the new
  // value). A malformed \u escape, a malformed or circular reference and
  // references that expand beyond 16 MiB for one value or 64 MiB for all
  // values together, and a key of more than 1000 dotted segments (levels of
  // nesting in the settings), are ParseErrors; the document is then
  // unchanged.
  [[nodiscard]] Error Load(std::string_view text);

  // The keys in document order.
  const std::vector<std::string>& Keys() const { return keys_; }
  std::size_t size() const { return keys_.size(); }

  // The expanded value, or nullopt when the key is absent.
  std::optional<std::string> Get(std::string_view key) const;
  // The value as written, references unexpanded.
  std::optional<std::string> GetRaw(std::string_view key) const;
  // The comments read before the key (without the comment character and the
  // white space after it); empty when there are none.
  const std::vector<std::string>& Comments(std::string_view key) const;

  // Sets a value; a new key goes to the end. An empty key is ignored. A value
  // whose references are malformed or circular is refused with an error and
  // the document is unchanged.
  [[nodiscard]] Error Set(std::string_view key, std::string_view value);

  // The document as text: for each key, its comments (after a blank line
  // unless first) as `comment_prefix` + text, then "key = value". Tab, line
  // feed, form feed, carriage return and backslash are escaped in keys and
  // values; space, colon and "=" in keys, "#" and "!" at the start of a key
  // and white space at the start of a value are escaped too, so that the
  // text reads back as the same document.
  std::string Write(std::string_view comment_prefix = "#") const;

  // Expands the references in `text` against this document.
  [[nodiscard]] Result<std::string> Expand(std::string_view text) const;

 private:
  friend TAVRIK_EXPORT void PropertiesToSettings(const Properties& document,
                                                 convert::StringMap& into);
  friend TAVRIK_EXPORT void PropertiesToSettings(Properties&& document,
                                                 convert::StringMap& into);

  static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

  // The value of keys_[i] is entries_[i].
  struct Entry {
    std::string value;
    std::vector<std::string> comments;
    int line = 0;
    std::size_t hash = 0;  // of the key
  };
  // Expanded values already computed (by key position), and their total size.
  struct Memo {
    std::unordered_map<std::size_t, std::string> values;
    std::size_t bytes = 0;
  };

  [[nodiscard]] Error ExpandInto(std::string_view text,
                                 std::vector<std::string_view>& stack,
                                 Memo* memo, std::string& out) const;
  [[nodiscard]] Error CheckAll(int* bad_line) const;
  bool HasReference(std::string_view value) const {
    return !prefix_.empty() && value.find(prefix_) != std::string_view::npos;
  }
  // The position of `key` in keys_, or kAbsent.
  std::size_t Find(std::string_view key) const;
  // The slot of slots_ that holds `key` or, when it is absent, where it goes.
  std::size_t Slot(std::string_view key, std::size_t hash) const;
  // Room for `more` further keys without rehashing.
  void Reserve(std::size_t more);
  void Put(std::string_view key, std::string_view value,
           std::vector<std::string>&& comments, int line);

  std::string prefix_;
  std::string postfix_;
  std::vector<std::string> keys_;
  std::vector<Entry> entries_;
  // Open addressing over the keys: each slot holds a key's position + 1, or 0
  // when free; the size is a power of two, at most half of the slots in use.
  std::vector<std::size_t> slots_;
};

// Stores each key's expanded value into `into`, in document order: the key is
// split at ".", intermediate StringMaps are made (replacing any other value)
// and the last segment is lower-cased.
TAVRIK_EXPORT void PropertiesToSettings(const Properties& document,
                                        convert::StringMap& into);
// The same, moving the values out of `document`, which is left empty.
TAVRIK_EXPORT void PropertiesToSettings(Properties&& document,
                                        convert::StringMap& into);

// The "properties" codec: Decode loads a document and applies
// PropertiesToSettings; Encode writes every leaf of the settings, in key
// order, under its dotted key with its text form (lists and nothing as "").
TAVRIK_EXPORT const Codec& PropertiesCodec();

}  // namespace tavrik::formats

#endif  // TAVRIK_FORMATS_PROPERTIES_H_
