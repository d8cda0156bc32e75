// The errors of the strict getters (GetIntE, GetStringE, ...): a key that
// no source sets, and a value that does not convert to the type asked for.
//
//   auto [limit, err] = cfg.GetIntE("limit");
//   if (const auto* bad = err.As<tavrik::config::ConversionError>()) {
//     std::cerr << "invalid value for limit in " << bad->SourceName() << ": "
//               << bad->Reason() << "\n";
//   }
#ifndef TAVRIK_CONFIG_LOOKUP_ERRORS_H_
#define TAVRIK_CONFIG_LOOKUP_ERRORS_H_

#include <string>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"

namespace tavrik::config {

// No source gives the key a value: "config key \"limit\" is not set".
class TAVRIK_EXPORT KeyNotSetError : public ErrorKind {
 public:
  explicit KeyNotSetError(std::string key) : key_(std::move(key)) {}
  std::string Message() const override;
  // The key as it was asked for.
  const std::string& Key() const { return key_; }

 private:
  std::string key_;
};

// The key's value does not convert:
// "config key \"limit\": cannot convert \"ten\" (string) to int".
class TAVRIK_EXPORT ConversionError : public ErrorKind {
 public:
  ConversionError(std::string key, std::string value, std::string kind,
                  std::string type, std::string sourceKind,
                  std::string sourceName, Error cause)
      : key_(std::move(key)),
        value_(std::move(value)),
        kind_(std::move(kind)),
        type_(std::move(type)),
        sourceKind_(std::move(sourceKind)),
        sourceName_(std::move(sourceName)),
        cause_(std::move(cause)) {}
  std::string Message() const override;
  // "cannot convert \"ten\" (string) to int": the message without the key.
  std::string Reason() const;

  // The key as it was asked for.
  const std::string& Key() const { return key_; }
  // The value in its plain text form ("ten", "[1 2]", "map[a:1]").
  const std::string& Value() const { return value_; }
  // The value's kind: "string", "bool", "int", "int64", "float64",
  // "duration", "time", "list", "map", ...
  const std::string& ValueKind() const { return kind_; }
  // The type asked for: "string", "bool", "int", "int64", "float64", "time",
  // "duration", "list of strings", "map", "map of strings",
  // "map of string lists" or "size".
  const std::string& Type() const { return type_; }
  // Where the value came from: "override", "flag", "environment", "file",
  // "store" or "default".
  const std::string& SourceKind() const { return sourceKind_; }
  // The flag's name, the variable's name or the file's path; "" for the
  // other sources (and for settings read from a stream).
  const std::string& SourceName() const { return sourceName_; }
  // The conversion's own error.
  Error Cause() const override { return cause_; }

 private:
  std::string key_;
  std::string value_;
  std::string kind_;
  std::string type_;
  std::string sourceKind_;
  std::string sourceName_;
  Error cause_;
};

}  // namespace tavrik::config

#endif  // TAVRIK_CONFIG_LOOKUP_ERRORS_H_
