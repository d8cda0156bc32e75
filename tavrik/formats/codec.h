// The common interface of the configuration file formats: each format turns
// bytes into a settings map and a settings map back into bytes, and the
// formats are found by their type name or file extension.
#ifndef TAVRIK_FORMATS_CODEC_H_
#define TAVRIK_FORMATS_CODEC_H_

#include <span>
#include <string>
#include <string_view>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/base/result.h"
#include "tavrik/convert/any_value.h"

namespace tavrik::formats {

// A text that a reader rejected. The position is 1-based and refers to the
// bytes given to the reader (line 0 when the reader knows no position), so a
// caller can add the file name itself. The message reads
// "<format>: line L, column C: <reason>".
class TAVRIK_EXPORT ParseError : public ErrorKind {
 public:
  ParseError(std::string format, int line, int column, std::string reason)
      : format_(std::move(format)),
        line_(line),
        column_(column),
        reason_(std::move(reason)) {}

  std::string Message() const override;

  const std::string& format() const { return format_; }
  int line() const { return line_; }
  int column() const { return column_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string format_;
  int line_;
  int column_;
  std::string reason_;
};

// A settings value that a writer cannot represent in its format. `path` is
// the dotted key of the value ("" for the whole map).
class TAVRIK_EXPORT EncodeError : public ErrorKind {
 public:
  EncodeError(std::string format, std::string path, std::string reason)
      : format_(std::move(format)),
        path_(std::move(path)),
        reason_(std::move(reason)) {}

  std::string Message() const override;

  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string format_;
  std::string path_;
  std::string reason_;
};

// One configuration file format.
class TAVRIK_EXPORT Codec {
 public:
  virtual ~Codec() = default;

  // The canonical type name ("json", "yaml", "toml", "properties", "hcl").
  virtual std::string_view Name() const = 0;

  // Parses `bytes` and stores each top-level setting into `into` (existing
  // entries with other keys stay). On failure `into` may hold the settings
  // read before the error; the error is a ParseError.
  [[nodiscard]] virtual Error Decode(std::string_view bytes,
                                     convert::StringMap& into) const = 0;

  // Decode, with the keys of `into`, and of the maps reached from it through
  // map values (not through lists), lower-cased (unicode::ToLower) as they
  // are read, the way a registry that ignores the case of keys stores them.
  // `folded` tells whether that happened: a format may not fold while
  // reading, and does not when `into` is not empty or when two keys of one
  // map may be the same only once lower-cased; the keys are then as
  // written. This one only decodes.
  [[nodiscard]] virtual Error DecodeFoldingKeys(std::string_view bytes,
                                                convert::StringMap& into,
                                                bool& folded) const {
    folded = false;
    return Decode(bytes, into);
  }

  // Renders `settings` as a file of this format; an EncodeError for values
  // the format cannot represent.
  [[nodiscard]] virtual Result<std::string> Encode(
      const convert::StringMap& settings) const = 0;
};

// The codec for a type name or file extension without its dot ("json",
// "yaml", "yml", "toml", "properties", "props", "prop", "hcl"), compared
// without regard to case; null for any other name. The codecs are
// process-wide, stateless and safe to share between threads.
TAVRIK_EXPORT const Codec* CodecFor(std::string_view type);

// The type names CodecFor accepts, in the order a file search tries them.
TAVRIK_EXPORT std::span<const std::string_view> SupportedTypes();

}  // namespace tavrik::formats

#endif  // TAVRIK_FORMATS_CODEC_H_
