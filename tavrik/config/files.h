// Configuration files of the registry: the supported file types, the errors
// of reading and writing files, and the helpers behind Pellan's file methods
// (search paths, merging of settings maps). The methods themselves
// (AddConfigPath, ReadInConfig, WriteConfigAs, ...) are members of Pellan in
// pellan.h; the free functions here forward to the global registry.
//
//   tavrik::config::AddConfigPath("$HOME/.app");
//   tavrik::config::SetConfigName("settings");
//   if (tavrik::Error err = tavrik::config::ReadInConfig()) { ... }
#ifndef TAVRIK_CONFIG_FILES_H_
#define TAVRIK_CONFIG_FILES_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/convert/any_value.h"

namespace tavrik::config {

// The file types a file may have, in the order a search tries them:
// "json", "toml", "yaml", "yml", "properties", "props", "prop", "hcl".
TAVRIK_EXPORT std::span<const std::string_view> SupportedExts();

// True when `type` is one of SupportedExts, compared exactly (so "JSON" is
// not).
TAVRIK_EXPORT bool IsSupportedExt(std::string_view type);

// No file was named and none was found in the search directories.
// "Config File \"config\" Not Found in \"[/home/u /etc/app]\"".
class TAVRIK_EXPORT ConfigFileNotFoundError : public ErrorKind {
 public:
  ConfigFileNotFoundError(std::string name, std::string locations)
      : name_(std::move(name)), locations_(std::move(locations)) {}
  std::string Message() const override;
  const std::string& name() const { return name_; }
  const std::string& locations() const { return locations_; }

 private:
  std::string name_;
  std::string locations_;
};

// A file type outside SupportedExts: "Unsupported Config Type \"ini\"".
class TAVRIK_EXPORT UnsupportedConfigError : public ErrorKind {
 public:
  explicit UnsupportedConfigError(std::string type) : type_(std::move(type)) {}
  std::string Message() const override;
  const std::string& type() const { return type_; }

 private:
  std::string type_;
};

// A reader rejected the text: "While parsing config: " and its error. When
// the text came from a file, its name precedes the reader's message
// ("While parsing config: /etc/app.json: json: line 3, column 7: ...").
class TAVRIK_EXPORT ConfigParseError : public ErrorKind {
 public:
  explicit ConfigParseError(Error err, std::string file = {})
      : err_(std::move(err)), file_(std::move(file)) {}
  std::string Message() const override;
  const Error& err() const { return err_; }
  const std::string& file() const { return file_; }

 private:
  Error err_;
  std::string file_;
};

// A writer, or the write to the file, failed: "While marshaling config: "
// and its error.
class TAVRIK_EXPORT ConfigMarshalError : public ErrorKind {
 public:
  explicit ConfigMarshalError(Error err) : err_(std::move(err)) {}
  std::string Message() const override;
  const Error& err() const { return err_; }

 private:
  Error err_;
};

// The search directories as the errors and logs print them: the elements
// separated by single spaces inside brackets, "[]" for none.
TAVRIK_EXPORT std::string FormatPathList(const std::vector<std::string>& paths);

// Free functions on the global registry.
TAVRIK_EXPORT void AddConfigPath(std::string_view in);
TAVRIK_EXPORT void SetConfigName(std::string_view in);
TAVRIK_EXPORT void SetConfigFile(std::string_view in);
TAVRIK_EXPORT void SetConfigType(std::string_view in);
TAVRIK_EXPORT std::string ConfigFileUsed();
[[nodiscard]] TAVRIK_EXPORT Error ReadInConfig();
[[nodiscard]] TAVRIK_EXPORT Error MergeInConfig();
[[nodiscard]] TAVRIK_EXPORT Error WriteConfig();
[[nodiscard]] TAVRIK_EXPORT Error SafeWriteConfig();
[[nodiscard]] TAVRIK_EXPORT Error WriteConfigAs(std::string_view filename);
[[nodiscard]] TAVRIK_EXPORT Error SafeWriteConfigAs(std::string_view filename);

}  // namespace tavrik::config

#endif  // TAVRIK_CONFIG_FILES_H_
