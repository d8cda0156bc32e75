// The languages tavrik writes projects in. init and add take the same steps
// for every language; what differs (where a project lies, its files and
// their templates, the rules for names, how an existing project is
// recognised) sits behind Language and Target. A language is one folder
// (go/, cpp/) that implements both.
#ifndef TAVRIK_GENERATOR_LANGUAGE_H_
#define TAVRIK_GENERATOR_LANGUAGE_H_

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/convert/any_value.h"
#include "tavrik/generator/licenses.h"
#include "tavrik/generator/templates.h"

namespace tavrik::generator {

// One file that init or add writes: where it goes, the template that renders
// it, the template's data and the comment marker of the file's language.
struct FileSpec {
  std::string path;
  std::string_view templ;  // a text that outlives this record
  convert::StringMap data;
  CommentStyle comments = CommentStyle::kSlashes;
};

// The project that one init or add run creates or extends. Its operations
// end the process through er on failure.
class Target {
 public:
  virtual ~Target() = default;

  // The project's root directory; init creates it when it is missing.
  virtual std::string Dir() = 0;
  // The license of the files written into the project.
  virtual License ProjectLicense() = 0;
  // The files of a new project, in the order init writes them.
  virtual std::vector<FileSpec> InitFiles(const License& license) = 0;
  // What init prints once the files are written.
  virtual std::string ReadyMessage() = 0;
  // The file of a new command `cmdName` (from Language::CommandName)
  // registered with the parent command `parentName`.
  virtual FileSpec CommandFile(const License& license,
                               const std::string& cmdName,
                               const std::string& parentName) = 0;
};

class Language {
 public:
  virtual ~Language() = default;

  // The name --lang takes ("go", "c++").
  virtual std::string_view Name() const = 0;
  // Whether `dir` lies in a project of this language that init made.
  virtual bool Recognizes(const std::string& dir) const = 0;
  // The project of `tavrik init [name]`, run in the working directory `wd`.
  virtual std::unique_ptr<Target> InitTarget(
      const std::optional<std::string>& name, const std::string& wd) const = 0;
  // The project of `tavrik add`: the one named by --package when `package`
  // is not empty, else the one of the working directory.
  virtual std::unique_ptr<Target> AddTarget(
      const std::string& package) const = 0;
  // The identifier of the command that `tavrik add NAME` names (camel case,
  // see validateCmdName); ends through er when it cannot be one.
  virtual std::string CommandName(std::string_view name) const = 0;
  // Ends through er when `parent` cannot name a parent command.
  virtual void CheckParentName(std::string_view parent) const = 0;
};

const Language& GoLanguage();
const Language& CppLanguage();

// Every language, Go first.
std::span<const Language* const> Languages();

// The language that `name` designates: "go", "c++" or "cpp", in any letter
// case; null for any other name.
const Language* FindLanguage(std::string_view name);

// The language of this run: `flag` (the --lang value) when it is not empty;
// else, when `project_dir` is given (add), the language of the project there;
// else $TAVRIK_LANG; else the entry "lang" of the configuration file that was
// read; else Go. An unknown name ends through er with "unknown language: X
// (use go or c++)". The registry's key "lang" is never looked up: its
// automatic environment variable would be the locale's $LANG.
const Language& ChooseLanguage(std::string_view flag,
                               const std::string* project_dir);

}  // namespace tavrik::generator

#endif  // TAVRIK_GENERATOR_LANGUAGE_H_
