/*
 * Finds, reads, merges and writes the settings file of a Pellan registry. For reading,
 * getConfigFile supplies the path, set by hand or searched for once and remembered, getConfigType
 * supplies the format, and unmarshalReader parses the bytes into a fresh map. That map then
 * replaces the registry's config layer or is merged into it under a Registry::Edit. Writing goes
 * the other way: marshalWriter turns the current settings into text, which is then put into place
 * atomically. The registry's lock is taken in short scopes, and the searching, reading and parsing
 * of files happen outside them.
 */
#include "tavrik/config/files.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <istream>
#include <iterator>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "tavrik/base/path.h"
#include "tavrik/base/quote.h"
#include "tavrik/config/internal/files.h"
#include "tavrik/config/internal/keys.h"
#include "tavrik/config/internal/registry.h"
#include "tavrik/config/internal/settings_maps.h"
#include "tavrik/config/pellan.h"
#include "tavrik/convert/format.h"
#include "tavrik/formats/codec.h"
#include "tavrik/formats/json_codec.h"
#include "tavrik/formats/properties.h"
#include "tavrik/fs/atomic_write.h"
#include "tavrik/fs/errors.h"
#include "tavrik/fs/ioutil.h"
#include "tavrik/fs/os.h"
#include "tavrik/logging/default_notepad.h"

namespace tavrik::config {

using convert::AnyMap;
using convert::AnyValue;
using convert::Kind;
using convert::StringMap;
using internal::absPathify;
using internal::FoldKey;
using internal::insensitiviseMap;
using internal::mergeMaps;
using internal::Registry;

namespace {

constexpr std::array<std::string_view, 8> kSupportedExts = {
    "json", "toml", "yaml", "yml", "properties", "props", "prop", "hcl"};

bool IsPropertiesType(std::string_view type) {
  return type == "properties" || type == "props" || type == "prop";
}

// The whole content of a stream or reader; a read error ends the data.
std::string ReadAllBytes(fs::Reader& in) { return fs::readAll(in, 512).value; }

// Stream buffer iterators take the characters unformatted, so spaces and line breaks survive;
// formatted extraction would skip them.
std::string ReadAllBytes(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// The cast is unchecked. It holds because unmarshalReader and marshalWriter, which fill the
// registry's pointer, both store a formats::Properties there.
std::shared_ptr<formats::Properties> AsProperties(
    const std::shared_ptr<void>& p) {
  return std::static_pointer_cast<formats::Properties>(p);
}

// Same kind in the sense of "same dynamic type": records also compare their
// type names.
bool SameType(const AnyValue& a, const AnyValue& b) {
  // Only the outer kind counts: two lists are the same type whatever their elements are.
  if (a.kind() != b.kind()) return false;
  if (a.kind() == Kind::kObject) {
    return convert::TypeName(a) == convert::TypeName(b);
  }
  return true;
}

// The keys of a merge target by their lower-cased form, each the first of
// its form in the target's order, so that a case-insensitive match costs one
// hash lookup instead of a pass over the target.
class FoldedKeys {
 public:
  explicit FoldedKeys(const StringMap& m) {
    for (const auto& entry : m)
      folded_.try_emplace(FoldKey(entry.first), entry.first);
  }
  // The target key whose lower-cased form is `lower`, or null.
  const std::string* keyExists(const std::string& lower) const {
    auto it = folded_.find(lower);
    return it == folded_.end() ? nullptr : &it->second;
  }
  // Registers a key just added to the target, so that a later source key differing only in case
  // finds it. With "Port" and then "PORT" in the source, the second overwrites the entry "Port"
  // instead of adding another.
  void Add(std::string lower, const std::string& key) {
    folded_.try_emplace(std::move(lower), key);
  }

 private:
  std::unordered_map<std::string, std::string> folded_;
};

// Only the keys are turned into text; the values are passed on as they are, so a nested AnyMap is
// still one and is converted when its own level is merged.
StringMap StringKeyedCopy(const AnyMap& m) {
  StringMap out;
  for (const auto& [key, value] : m) out.Set(convert::FormatValue(key), value);
  return out;
}

}  // namespace

std::span<const std::string_view> SupportedExts() { return kSupportedExts; }

// The comparison is exact and expects no dot: "json" matches, "JSON" and ".json" do not.
bool IsSupportedExt(std::string_view type) {
  return std::find(kSupportedExts.begin(), kSupportedExts.end(), type) !=
         kSupportedExts.end();
}

std::string ConfigFileNotFoundError::Message() const {
  return "Config File " + Quote(name_) + " Not Found in " + Quote(locations_);
}

std::string UnsupportedConfigError::Message() const {
  return "Unsupported Config Type " + Quote(type_);
}

std::string ConfigParseError::Message() const {
  if (!file_.empty()) {
    return "While parsing config: " + file_ + ": " + err_.Message();
  }
  return "While parsing config: " + err_.Message();
}

std::string ConfigMarshalError::Message() const {
  return "While marshaling config: " + err_.Message();
}

// Two paths /a and /b give "[/a /b]", and an empty list gives "[]".
std::string FormatPathList(const std::vector<std::string>& paths) {
  std::string out = "[";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) out.push_back(' ');
    out += paths[i];
  }
  out.push_back(']');
  return out;
}

namespace internal {

// Expands a variable only at the start of the path, then makes the result absolute and normalised.
// An unset variable counts as empty text. If the working directory is needed but cannot be read,
// the result is an empty string and the reason is logged.
std::string absPathify(std::string_view in) {
  logging::INFO().Println("Trying to resolve absolute path to", in);
  std::string p(in);
  if (p.starts_with("$HOME")) {
    const char* home = std::getenv("HOME");
    p = std::string(home == nullptr ? "" : home) + p.substr(5);
  }
  if (p.starts_with("$")) {
    // For "$APP/conf" the slash is at 4, so the name is the three characters after the dollar sign
    // and "/conf" is kept. Without a slash the whole rest is the name and nothing follows it.
    std::size_t end = p.find('/');
    if (end == std::string::npos) end = p.size();
    std::string name = p.substr(1, end - 1);
    const char* value = std::getenv(name.c_str());
    p = std::string(value == nullptr ? "" : value) + p.substr(end);
  }
  if (p.starts_with("/")) return path::Clean(p);

  // ERANGE means that the buffer is too short, so it is doubled and the call repeated. Another
  // error, or a failure with more than 1 MiB already offered, ends the loop, which bounds the
  // memory used.
  std::string cwd(4096, '\0');
  while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE || cwd.size() > (1u << 20)) {
      // The error number is taken before anything is logged, since the logging calls may change
      // errno.
      Error err = Error(fs::Errno(errno));
      logging::ERROR().Println("Couldn't discover absolute path");
      logging::ERROR().Println(err);
      return "";
    }
    cwd.resize(cwd.size() * 2);
  }
  // getcwd ends the path with a zero byte inside a larger buffer. Without this cut the unused zero
  // bytes would become part of the joined path.
  cwd.resize(std::char_traits<char>::length(cwd.c_str()));
  return path::Join({cwd, p});
}

}  // namespace internal

namespace {

// Two maps to merge, and the AnyMap that mirrors the target, if any.
struct MergePair {
  // The maps are held by value, yet mergeMaps never copies a result back to its caller. The merge
  // therefore counts on copies of these maps sharing their entries.
  StringMap src;
  StringMap tgt;
  std::optional<AnyMap> mirror;
};

// Merges the entries of one level; nested maps to merge are added to
// `pending`.
void MergeLevel(const StringMap& src, const StringMap& tgt, const AnyMap* itgt,
                std::vector<MergePair>& pending) {
  // When the target is an AnyMap, tgt is only a text-keyed copy made by StringKeyedCopy. Writing
  // to the mirror as well is what carries the change into the real target.
  auto store = [&](const std::string& key, const AnyValue& value) {
    tgt.Set(key, value);
    if (itgt != nullptr) itgt->Set(AnyValue(key), value);
  };
  FoldedKeys keys(tgt);
  for (const auto& entry : src) {
    // Plain references: clang 14 cannot capture structured bindings.
    const std::string& sk = entry.first;
    const AnyValue& sv = entry.second;
    std::string lower = FoldKey(sk);
    const std::string* tk = keys.keyExists(lower);
    if (tk == nullptr) {
      logging::TRACE().PrintLazy([&] {
        return convert::Sprintf("tk=\"\", tgt[%s]=%v", {AnyValue(sk), sv});
      });
      store(sk, sv);
      keys.Add(std::move(lower), sk);
      continue;
    }
    // The target's spelling of the key wins: a source "Port" meeting a target "port" updates
    // "port". Find must succeed, because FoldedKeys holds only keys of the target and nothing here
    // removes one.
    std::string key = *tk;
    AnyValue tv = *tgt.Find(key);
    auto operands = [&] {
      return std::array<AnyValue, 5>{AnyValue(sk),
                                     AnyValue(convert::TypeName(sv)),
                                     AnyValue(convert::TypeName(tv)), sv, tv};
    };
    // On a type conflict the target keeps its value: a text "80" does not replace a number 80. The
    // conflict is only logged, and the remaining entries are still merged.
    if (!SameType(sv, tv)) {
      logging::ERROR().PrintLazy([&] {
        auto args = operands();
        return convert::Sprintf(
            "svType != tvType; key=%s, st=%v, tt=%v, sv=%v, tv=%v", args);
      });
      continue;
    }
    logging::TRACE().PrintLazy([&] {
      auto args = operands();
      return convert::Sprintf("processing key=%s, st=%v, tt=%v, sv=%v, tv=%v",
                              args);
    });
    if (sv.kind() == Kind::kAnyMap) {
      logging::TRACE().Println("merging maps (must convert)");
      const AnyMap& tmap = tv.as_any_map();
      pending.push_back(MergePair{StringKeyedCopy(sv.as_any_map()),
                                  StringKeyedCopy(tmap), tmap});
    } else if (sv.kind() == Kind::kStringMap) {
      logging::TRACE().Println("merging maps");
      pending.push_back(
          MergePair{sv.as_string_map(), tv.as_string_map(), std::nullopt});
    } else {
      logging::TRACE().Println("setting value");
      // Whatever is not a map is replaced whole, so a source list takes the place of the old list
      // and is not appended to it.
      store(key, sv);
    }
  }
}

}  // namespace

namespace internal {

// Source values win, and target entries the source does not name stay. Merging {db: {host: b}}
// into {db: {host: a, port: 1}} gives host b and port 1. A non-null itgt receives the same
// top-level writes as tgt.
void mergeMaps(const StringMap& src, StringMap& tgt, const AnyMap* itgt) {
  // Nested maps wait in a list instead of a recursion, so that no depth of
  // nesting can exhaust the stack.
  std::vector<MergePair> pending;
  pending.push_back(MergePair{
      src, tgt, itgt != nullptr ? std::optional<AnyMap>(*itgt) : std::nullopt});
  while (!pending.empty()) {
    // The pair is moved out before it is used because MergeLevel appends to this same vector,
    // which may reallocate and leave a reference to the last element dangling.
    MergePair pair = std::move(pending.back());
    pending.pop_back();
    MergeLevel(pair.src, pair.tgt, pair.mirror ? &*pair.mirror : nullptr,
               pending);
  }
}

}  // namespace internal

// Pellan's file methods.

void Pellan::AddConfigPath(std::string_view in) {
  if (in.empty()) return;
  // The path is resolved before the lock is taken, so reading the environment and the working
  // directory does not hold up other users of the registry.
  std::string absin = absPathify(in);
  logging::INFO().Println("adding", absin, "to paths to search");
  Registry::Hold hold(registry_->lock);
  std::vector<std::string>& paths = registry_->configPaths;
  // Paths keep the order in which they were added, which is also the search order. Adding one
  // again leaves it at its first position.
  if (std::find(paths.begin(), paths.end(), absin) == paths.end()) {
    paths.push_back(std::move(absin));
  }
}

// Also forgets the current file, whether it was found or set by hand. Otherwise getConfigFile
// would go on returning the old path and the new name would have no effect.
void Pellan::SetConfigName(std::string_view in) {
  if (in.empty()) return;
  Registry::Hold hold(registry_->lock);
  registry_->configName = std::string(in);
  registry_->configFile.clear();
}

// A file set here is used as it stands: getConfigFile returns it without searching or checking
// that it exists. An empty argument does not reset it.
void Pellan::SetConfigFile(std::string_view in) {
  if (in.empty()) return;
  Registry::Hold hold(registry_->lock);
  registry_->configFile = std::string(in);
}

// Takes precedence over the file's extension when reading. Writing goes by the extension of the
// target name instead.
void Pellan::SetConfigType(std::string_view in) {
  if (in.empty()) return;
  Registry::Hold hold(registry_->lock);
  registry_->configType = std::string(in);
}

void Pellan::SetFs(std::shared_ptr<fs::Fs> fs) {
  Registry::Hold hold(registry_->lock);
  registry_->fs = std::move(fs);
}

// Empty until a file has been set or a search has succeeded. A path here does not mean that the
// file has been read.
std::string Pellan::ConfigFileUsed() const {
  Registry::Hold hold(registry_->lock);
  return registry_->configFile;
}

// Works on copies, so the lock is free while the file system is asked. Directories come before
// extensions: with paths /a and /b, /a/app.yaml is chosen over /b/app.json.
Result<std::string> Pellan::findConfigFile() {
  std::vector<std::string> paths;
  std::string name;
  std::shared_ptr<fs::Fs> files;
  {
    Registry::Hold hold(registry_->lock);
    paths = registry_->configPaths;
    name = registry_->configName;
    files = registry_->fs;
  }
  std::string printed = FormatPathList(paths);
  logging::INFO().Println("Searching for config in ", printed);
  for (const std::string& dir : paths) {
    logging::DEBUG().Println("Searching for config in ", dir);
    for (std::string_view ext : kSupportedExts) {
      std::string candidate = path::Join({dir, name + "." + std::string(ext)});
      logging::DEBUG().Println("Checking for", candidate);
      if (!files->Stat(candidate).error) {
        logging::DEBUG().Println("Found: ", candidate);
        return candidate;
      }
    }
  }
  return Error(ConfigFileNotFoundError(name, printed));
}

Result<std::string> Pellan::getConfigFile() {
  {
    Registry::Hold hold(registry_->lock);
    if (!registry_->configFile.empty()) return registry_->configFile;
  }
  auto [file, err] = findConfigFile();
  if (err) return err;
  // Remembering the path spares later calls the search and lets a write go to the file that was
  // read. A failed search is not remembered, so the next call looks again.
  Registry::Hold hold(registry_->lock);
  registry_->configFile = file;
  return file;
}

// An explicit type comes first, then the extension without its dot: /etc/app.yaml gives "yaml". No
// file or no extension gives an empty string, which IsSupportedExt rejects.
std::string Pellan::getConfigType() {
  {
    Registry::Hold hold(registry_->lock);
    if (!registry_->configType.empty()) return registry_->configType;
  }
  auto [file, err] = getConfigFile();
  if (err) return "";
  std::string_view ext = path::Ext(file);
  if (ext.size() > 1) return std::string(ext.substr(1));
  return "";
}

// Fills c with the parsed settings under lower-cased keys; the file name serves only the error
// message. An unsupported type adds nothing and is no error here, which is why ReadInConfig and
// MergeInConfig check the type beforehand.
Error Pellan::unmarshalReader(std::string_view bytes, StringMap& c,
                              std::string_view file) {
  std::string type = FoldKey(getConfigType());
  if (IsPropertiesType(type)) {
    auto document = std::make_shared<formats::Properties>("${", "}");
    if (Error err = document->Load(bytes)) {
      Registry::Hold hold(registry_->lock);
      // Dropping the document keeps a later properties write from building on the contents of a
      // previously loaded one.
      registry_->properties.reset();
      return ConfigParseError(err, std::string(file));
    }
    formats::PropertiesToSettings(*document, c);
    Registry::Hold hold(registry_->lock);
    // Kept so that marshalWriter can update this document instead of starting from an empty one.
    // The settings have to be copied out first, as the move leaves the local pointer empty.
    registry_->properties = std::move(document);
  } else if (IsSupportedExt(type)) {
    // A format whose reader is not part of this build reads nothing.
    if (const formats::Codec* codec = formats::CodecFor(type)) {
      // Readers that fold the keys as they read save the second pass.
      bool folded = false;
      if (Error err = codec->DecodeFoldingKeys(bytes, c, folded)) {
        return ConfigParseError(err, std::string(file));
      }
      if (folded) return Error();
    }
  }
  insensitiviseMap(c);
  return Error();
}

// The config layer is replaced only after the file has been found, read and parsed, so a failure
// at any of these steps leaves the previous settings in force.
Error Pellan::ReadInConfig() {
  logging::INFO().Println("Attempting to read in config file");
  auto [file, err] = getConfigFile();
  if (err) return err;
  std::string type = getConfigType();
  if (!IsSupportedExt(type)) return UnsupportedConfigError(type);
  logging::DEBUG().Println("Reading file: ", file);
  auto [bytes, read_err] = fs::ReadFile(*FileSystem(), file);
  if (read_err) return read_err;
  StringMap config;
  if (Error parse_err = unmarshalReader(bytes, config, file)) {
    return parse_err;
  }
  Registry::Edit change(*registry_);
  registry_->layers.config = std::move(config);
  registry_->layers.configOrigin = file;
  return Error();
}

Error Pellan::MergeInConfig() {
  logging::INFO().Println("Attempting to merge in config file");
  auto [file, err] = getConfigFile();
  if (err) return err;
  std::string type = getConfigType();
  if (!IsSupportedExt(type)) return UnsupportedConfigError(type);
  auto [bytes, read_err] = fs::ReadFile(*FileSystem(), file);
  if (read_err) return read_err;
  return mergeConfigBytes(bytes, file);
}

// Parses into a map of its own first, so that bytes that do not parse leave the existing layer
// untouched.
Error Pellan::mergeConfigBytes(std::string_view bytes, std::string_view file) {
  StringMap config;
  if (Error err = unmarshalReader(bytes, config, file)) return err;
  Registry::Edit change(*registry_);
  internal::Layers& layers = registry_->layers;
  // Settings merged from another file, or from a stream, come from no one
  // file any more.
  if (layers.config.empty()) {
    // The test for an empty layer has to come before mergeMaps, which would fill it. A stream
    // passes no file name and so leaves the origin empty.
    layers.configOrigin = std::string(file);
  } else if (layers.configOrigin != file) {
    layers.configOrigin.clear();
  }
  mergeMaps(config, layers.config, nullptr);
  return Error();
}

Error Pellan::ReadConfig(fs::Reader& in) {
  std::string bytes = ReadAllBytes(in);
  // What was parsed before an error stays in place of the old settings.
  StringMap config;
  Error err = unmarshalReader(bytes, config);
  Registry::Edit change(*registry_);
  registry_->layers.config = std::move(config);
  registry_->layers.configOrigin.clear();
  return err;
}

// Behaves like the fs::Reader overload, down to replacing the old settings even when an error is
// returned.
Error Pellan::ReadConfig(std::istream& in) {
  std::string bytes = ReadAllBytes(in);
  StringMap config;
  Error err = unmarshalReader(bytes, config);
  Registry::Edit change(*registry_);
  registry_->layers.config = std::move(config);
  registry_->layers.configOrigin.clear();
  return err;
}

Error Pellan::MergeConfig(fs::Reader& in) {
  return mergeConfigBytes(ReadAllBytes(in));
}

Error Pellan::MergeConfig(std::istream& in) {
  return mergeConfigBytes(ReadAllBytes(in));
}

Error Pellan::WriteConfig() {
  auto [file, err] = getConfigFile();
  if (err) return err;
  return writeConfig(file, true);
}

Error Pellan::SafeWriteConfig() {
  auto [file, err] = getConfigFile();
  if (err) return err;
  return writeConfig(file, false);
}

// The name is used for this write alone. It is not stored as configFile, so later reads still go
// to the earlier file.
Error Pellan::WriteConfigAs(std::string_view filename) {
  return writeConfig(filename, true);
}

Error Pellan::SafeWriteConfigAs(std::string_view filename) {
  return writeConfig(filename, false);
}

namespace {

// Failures of writing the bytes out, as opposed to those of opening or
// placing the file, which are reported unchanged.
bool IsWriteFailure(const Error& err) {
  // The failed operation is told from the name a PathError carries; errors of other types count as
  // no write failure.
  const auto* failure = err.As<fs::PathError>();
  return failure != nullptr &&
         (failure->op() == "write" || failure->op() == "sync" ||
          failure->op() == "close" || failure->op() == "truncate");
}

}  // namespace

// The checks run from cheap to costly, and the target is touched last: extension, existing file,
// text, then the write. The extension alone picks the format, so out.toml is written as TOML even
// if the config type is json.
Error Pellan::writeConfig(std::string_view filename, bool force) {
  logging::INFO().Println("Attempting to write configuration to file.");
  std::string name(filename);
  std::string_view ext = path::Ext(name);
  // A lone dot is an extension of length 1 and is refused like a missing one.
  if (ext.size() <= 1) {
    return Errorf("Filename: {} requires valid extension.", name);
  }
  std::string type(ext.substr(1));
  if (!IsSupportedExt(type)) return UnsupportedConfigError(type);
  const Error exists =
      Errorf("File: {} exists. Use WriteConfig to overwrite.", name);
  if (!force) {
    // Asked of the operating system whatever file system is in use.
    fs::OsFs os;
    Error stat_err = os.Stat(name).error;
    // Only a clear "does not exist" lets the write go on. If Stat fails for another reason, such
    // as a denied permission, the file is taken to exist.
    if (!stat_err || !fs::IsNotExist(stat_err)) return exists;
  }
  // The whole text first: a value the writer rejects leaves the file as it
  // was.
  auto [text, err] = marshalWriter(type);
  if (err) return err;
  // No text means that the format has no writer; the call succeeds and an existing file stays as
  // it is.
  if (!text.has_value()) return Error();
  // Written to a temporary file and renamed (without force: linked) into
  // place, so that the old file, a reader and the watcher never see a
  // partial one.
  fs::WriteOptions options;
  options.replace = force;
  Error write_err =
      fs::WriteFileAtomically(*FileSystem(), name, *text, options);
  if (!write_err) return Error();
  // The file may have appeared after the check above. Placing it without replacement then fails,
  // and the caller gets the same message as from the early check.
  if (!force && fs::IsExist(write_err)) return exists;
  if (IsWriteFailure(write_err)) return ConfigMarshalError(write_err);
  return write_err;
}

// Has three outcomes: a text, an error, or an empty optional when there is no codec for the
// format.
Result<std::optional<std::string>> Pellan::marshalWriter(
    std::string_view configType) {
  StringMap settings = AllSettings();
  if (configType == "json") {
    auto [out, err] = formats::EncodeJsonIndent(AnyValue(settings), "", "  ");
    if (err) return Error(ConfigMarshalError(err));
    return std::optional<std::string>(std::move(out));
  }
  if (IsPropertiesType(configType)) {
    // Sorted, so that keys new to the document are added in a stable order.
    std::vector<std::string> keys = AllKeys();
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> values;
    values.reserve(keys.size());
    // The values are collected before the lock is taken below, so AllKeys and GetString are not
    // called while this method holds it.
    for (const std::string& key : keys) values.push_back(GetString(key));
    // The document is shared by every read and write of this registry.
    Registry::Hold hold(registry_->lock);
    if (registry_->properties == nullptr) {
      registry_->properties = std::make_shared<formats::Properties>("${", "}");
    }
    formats::Properties& document = *AsProperties(registry_->properties);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (Error err = document.Set(keys[i], values[i])) {
        return Error(ConfigMarshalError(err));
      }
    }
    // The loop only sets keys, so entries of the loaded document that are no longer among the
    // settings are still written.
    return std::optional<std::string>(document.Write("#"));
  }
  // A format whose writer is not part of this build writes nothing.
  const formats::Codec* codec =
      IsSupportedExt(configType) ? formats::CodecFor(configType) : nullptr;
  if (codec == nullptr) return std::optional<std::string>();
  auto [out, err] = codec->Encode(settings);
  if (err) return Error(ConfigMarshalError(err));
  return std::optional<std::string>(std::move(out));
}

// The global registry.

void AddConfigPath(std::string_view in) { Global().AddConfigPath(in); }
void SetConfigName(std::string_view in) { Global().SetConfigName(in); }
void SetConfigFile(std::string_view in) { Global().SetConfigFile(in); }
void SetConfigType(std::string_view in) { Global().SetConfigType(in); }
std::string ConfigFileUsed() { return Global().ConfigFileUsed(); }
// Which file this reads depends on the paths, name, file and type set before through the functions
// above, as they all work on the one registry that Global() returns.
Error ReadInConfig() { return Global().ReadInConfig(); }
Error MergeInConfig() { return Global().MergeInConfig(); }
Error WriteConfig() { return Global().WriteConfig(); }
Error SafeWriteConfig() { return Global().SafeWriteConfig(); }
Error WriteConfigAs(std::string_view filename) {
  return Global().WriteConfigAs(filename);
}
Error SafeWriteConfigAs(std::string_view filename) {
  return Global().SafeWriteConfigAs(filename);
}

}  // namespace tavrik::config
