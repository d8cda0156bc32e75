// Flag records and the interface of their typed values.
//
// A Flag is one definition: its names, help text, typed Value and the state
// the parser leaves on it. Records are always held by std::shared_ptr, since
// several flag sets may refer to the very same record.
#ifndef TAVRIK_FLAGS_FLAG_H_
#define TAVRIK_FLAGS_FLAG_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"

namespace tavrik::flags {

// The key a flag is filed under once its name went through the set's
// normalisation function.
using NormalizedName = std::string;

// What Parse does with a parse error: return it, print it and exit with
// status 2, or throw it as a ProgrammingError.
enum ErrorHandling { HandleByReturn = 0, HandleByExit = 1, HandleByPanic = 2 };

// The typed value behind every flag. New value types plug into the parser
// and the usage text through this interface alone.
class TAVRIK_EXPORT Value {
 public:
  virtual ~Value() = default;
  // Parses `text` and stores the result; an error means the text was
  // rejected (what the value holds afterwards is the type's own rule).
  [[nodiscard]] virtual Error Set(std::string_view text) = 0;
  // The current value as text.
  virtual std::string String() const = 0;
  // The value type's name, such as "bool" or "string".
  virtual std::string Type() const = 0;
};

// Implemented by values that are boolean flags; the usage text recognises
// them through it whatever their concrete type.
class TAVRIK_EXPORT boolFlag {
 public:
  virtual ~boolFlag() = default;
  virtual bool IsBoolFlag() const = 0;
};

// One flag definition.
struct TAVRIK_EXPORT Flag : std::enable_shared_from_this<Flag> {
  Flag() = default;
  // A record with its names and help text, as a definer starts one.
  Flag(std::string_view name, std::string_view shorthand,
       std::string_view usage)
      : Name(name), Shorthand(shorthand), Usage(usage) {}

  // Long name; normalised once the flag is added to a set.
  std::string Name;
  // Empty, or exactly one byte.
  std::string Shorthand;
  // Help text; a pair of backquotes in it names the value placeholder.
  std::string Usage;
  std::shared_ptr<flags::Value> Value;
  // Value->String() at definition time.
  std::string DefValue;
  // True once the flag was set successfully.
  bool Changed = false;
  // Value used when the flag occurs without one; empty: a value is required.
  std::string NoOptDefVal;
  // Non-empty: deprecated, and this advice is printed whenever it is set.
  std::string Deprecated;
  // Left out of usage text, still parsed.
  bool Hidden = false;
  // Non-empty: the shorthand is deprecated, with this advice.
  std::string ShorthandDeprecated;
  // Free-form keyed metadata.
  std::map<std::string, std::vector<std::string>> Annotations;
};

}  // namespace tavrik::flags

#endif  // TAVRIK_FLAGS_FLAG_H_
