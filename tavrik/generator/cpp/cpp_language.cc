// C++ projects: a CMake project on the installed tavrik libraries, with
// src/main.cc, src/cmd/root.{h,cc} and one src/cmd/NAME.cc per added
// command, recognised by the marker file that init writes.
#include <memory>
#include <optional>
#include <string>

#include "tavrik/base/path.h"
#include "tavrik/base/quote.h"
#include "tavrik/base/unicode.h"
#include "tavrik/config/pellan.h"
#include "tavrik/convert/convert.h"
#include "tavrik/generator/actions.h"
#include "tavrik/generator/cpp/names.h"
#include "tavrik/generator/cpp/templates.h"
#include "tavrik/generator/helpers.h"
#include "tavrik/generator/language.h"

namespace tavrik::generator {
namespace {

// The marker file in a C++ project's root directory.
constexpr std::string_view kMarkerName = ".tavrik-project.yaml";

// The directory of `dir` or of its nearest ancestor that holds the marker;
// "" when none does.
std::string FindProjectRoot(const std::string& dir) {
  std::string candidate = path::Clean(dir);
  while (true) {
    auto [info, err] = Os().Stat(path::Join({candidate, kMarkerName}));
    if (!err && info.IsRegular()) return candidate;
    std::string parent = path::Dir(candidate);
    if (parent == candidate) return "";
    candidate = std::move(parent);
  }
}

// The project's author and license become the registry's defaults: flags,
// the environment and the user's configuration file still come first.
void ApplyMarker(const std::string& root) {
  const std::string marker = path::Join({root, kMarkerName});
  std::unique_ptr<config::Pellan> settings = config::New();
  settings->SetConfigFile(marker);
  settings->SetConfigType("yaml");
  if (Error err = settings->ReadInConfig()) {
    er("can't read " + marker + ": " + err.Message());
  }
  for (std::string_view key : {"author", "license"}) {
    if (settings->InConfig(key)) config::SetDefault(key, settings->Get(key));
  }
}

void CheckAppName(const std::string& appName) {
  const std::string id = cpp::AppIdentifier(appName);
  if (!cpp::IsCppIdentifier(id) || cpp::IsCppKeyword(id)) {
    er("invalid application name " + Quote(appName) +
       ": with \"-\" and \".\" read as \"_\" it must give a C++ identifier "
       "(letters, digits and _, not starting with a digit) that is not a "
       "keyword");
  }
}

// The catalogue key of a built-in license; "" for a custom one.
std::string CatalogueKey(const License& license) {
  for (const auto& [key, entry] : Licenses()) {
    if (entry.Name == license.Name && !license.Name.empty()) return key;
  }
  return "";
}

class CppTarget final : public Target {
 public:
  explicit CppTarget(std::string dir)
      : dir_(std::move(dir)), app_(path::Base(dir_)) {}

  std::string Dir() override { return dir_; }

  License ProjectLicense() override { return getLicense(); }

  std::vector<FileSpec> InitFiles(const License& license) override {
    const std::string copyright = copyrightLine();
    // The license text sees the copyright line only, as for Go.
    convert::StringMap license_data;
    license_data.Set("copyright", copyright);
    // One map for every other file (maps are shared, not copied); each
    // template uses the keys it needs.
    convert::StringMap data;
    data.Set("copyright", copyright);
    data.Set("license", license.Header);
    data.Set("appName", app_);
    data.Set("pellan", config::GetBool("usePellan"));
    data.Set("guard",
             unicode::ToUpper(cpp::AppIdentifier(app_)) + "_CMD_ROOT_H_");
    data.Set("author", Quote(config::GetString("author")));
    const std::string key = CatalogueKey(license);
    data.Set("licenseName", key);
    data.Set("licenseHeader", key.empty() ? Quote(license.Header) : "");

    std::vector<FileSpec> files;
    files.reserve(7);
    auto add = [&](std::string_view relative, std::string_view templ,
                   const convert::StringMap& with,
                   CommentStyle comments = CommentStyle::kSlashes) {
      files.push_back({path::Join({dir_, relative}), templ, with, comments});
    };
    add("LICENSE", license.Text, license_data);
    add("CMakeLists.txt", cpp::kCMakeListsTemplate, data, CommentStyle::kHash);
    add("README.md", cpp::kReadmeTemplate, data);
    add("src/main.cc", cpp::kMainTemplate, data);
    add("src/cmd/root.h", cpp::kRootHeaderTemplate, data);
    add("src/cmd/root.cc", cpp::kRootTemplate, data);
    // Last, so that a project is recognised only once it is complete.
    add(kMarkerName, cpp::kMarkerTemplate, data);
    return files;
  }

  std::string ReadyMessage() override {
    return "Your Tavrik application is ready at\n" + dir_ +
           ".\n\nBuild it there with `cmake -S . -B build && cmake --build "
           "build` and run `build/" +
           app_ +
           "`.\n"
           "Add commands to it by running `tavrik add [cmdname]`.\n";
  }

  FileSpec CommandFile(const License& license, const std::string& cmdName,
                       const std::string& parentName) override {
    FileSpec file;
    file.path = path::Join({dir_, "src/cmd", cmdName + ".cc"});
    file.templ = cpp::kCmdTemplate;
    file.data.Set("copyright", copyrightLine());
    file.data.Set("license", license.Header);
    file.data.Set("parentName", parentName);
    file.data.Set("cmdName", cmdName);
    return file;
  }

 private:
  std::string dir_;
  std::string app_;
};

// A name must give an identifier that is no keyword: the text of the error
// after the quoted name.
constexpr std::string_view kIdentifierRule =
    "it must give a C++ identifier (letters, digits and _, not starting with "
    "a digit) that is not a keyword";

class CppLang final : public Language {
 public:
  std::string_view Name() const override { return "c++"; }

  bool Recognizes(const std::string& dir) const override {
    return !FindProjectRoot(dir).empty();
  }

  std::unique_ptr<Target> InitTarget(const std::optional<std::string>& name,
                                     const std::string& wd) const override {
    if (name && name->empty()) er("can't create project with blank name");
    std::string dir = !name                ? path::Clean(wd)
                      : path::IsAbs(*name) ? path::Clean(*name)
                                           : path::Join({wd, *name});
    CheckAppName(path::Base(dir));
    // An existing file would otherwise fail later, on the first file
    // written below it.
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
      er(dir + " is not a directory");
    }
    return std::make_unique<CppTarget>(std::move(dir));
  }

  std::unique_ptr<Target> AddTarget(const std::string& package) const override {
    std::string start = package;
    if (!path::IsAbs(package)) {
      auto [wd, err] = Getwd();
      if (err) er(err);
      start = path::Join({wd, package});
    }
    std::string root = FindProjectRoot(start);
    if (root.empty()) {
      er(path::Clean(start) +
         " is not inside a C++ project made by tavrik init (no " +
         std::string(kMarkerName) + " there or above)");
    }
    ApplyMarker(root);
    return std::make_unique<CppTarget>(std::move(root));
  }

  std::string CommandName(std::string_view name) const override {
    std::string cmdName = validateCmdName(name);
    if (cmdName.empty()) er("add needs a name for the command");
    if (!cpp::IsCppIdentifier(cmdName) || cpp::IsCppKeyword(cmdName)) {
      er("invalid command name " + Quote(name) + ": " +
         std::string(kIdentifierRule));
    }
    return cmdName;
  }

  void CheckParentName(std::string_view parent) const override {
    if (!cpp::IsCppIdentifier(parent) || cpp::IsCppKeyword(parent)) {
      er("invalid parent name " + Quote(parent) +
         ": it must name a command's function, a C++ identifier (letters, "
         "digits and _, not starting with a digit) that is not a keyword");
    }
  }
};

}  // namespace

const Language& CppLanguage() {
  static const CppLang language;
  return language;
}

}  // namespace tavrik::generator
