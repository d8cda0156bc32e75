// Go projects: inside a Go workspace ($GOPATH/src), with LICENSE, main.go
// and cmd/root.go, and one cmd/NAME.go per added command.
#include <memory>
#include <optional>
#include <string>

#include "tavrik/base/path.h"
#include "tavrik/base/quote.h"
#include "tavrik/config/pellan.h"
#include "tavrik/generator/actions.h"
#include "tavrik/generator/go/names.h"
#include "tavrik/generator/go/project.h"
#include "tavrik/generator/go/templates.h"
#include "tavrik/generator/helpers.h"
#include "tavrik/generator/language.h"

namespace tavrik::generator {
namespace {

// Presents a go::Project as a Target. The methods that return FileSpecs only describe files by
// path, template and data; they write nothing.
class GoTarget final : public Target {
 public:
  explicit GoTarget(go::Project project) : project_(std::move(project)) {}

  std::string Dir() override { return project_.AbsPath(); }

  License ProjectLicense() override { return project_.License(); }

  std::vector<FileSpec> InitFiles(const License& license) override {
    const std::string copyright = copyrightLine();
    std::vector<FileSpec> files(3);

    files[0].path = path::Join({project_.AbsPath(), "LICENSE"});
    files[0].templ = license.Text;
    files[0].data.Set("copyright", copyright);

    files[1].path = path::Join({project_.AbsPath(), "main.go"});
    files[1].templ = go::MainTemplate();
    files[1].data.Set("copyright", copyright);
    files[1].data.Set("license", license.Header);
    // The import path is the project name plus the last element of the command directory:
    // "example/app" with "/w/src/example/app/cmds" gives "example/app/cmds".
    files[1].data.Set(
        "importpath",
        path::Join({project_.Name(), path::Base(project_.CmdPath())}));

    files[2].path = path::Join({project_.CmdPath(), "root.go"});
    files[2].templ = go::RootCmdTemplate();
    files[2].data.Set("copyright", copyright);
    files[2].data.Set("pellan", config::GetBool("usePellan"));
    files[2].data.Set("license", license.Header);
    // Only the last element names the program: "example/app" gives "app".
    files[2].data.Set("appName", path::Base(project_.Name()));
    return files;
  }

  std::string ReadyMessage() override {
    return "Your Tavrik application is ready at\n" + project_.AbsPath() +
           ".\n\nGive it a try by going there and running `go run main.go`.\n"
           "Add commands to it by running `tavrik add [cmdname]`.\n";
  }

  FileSpec CommandFile(const License& license, const std::string& cmdName,
                       const std::string& parentName) override {
    FileSpec file;
    file.path = path::Join({project_.CmdPath(), cmdName + ".go"});
    file.templ = go::CmdTemplate();
    file.data.Set("copyright", copyrightLine());
    file.data.Set("license", license.Header);
    // The package is named after the directory that holds the file, so "/w/src/app/cmd/serve.go"
    // gives "cmd", and a project that uses "commands" gets that instead.
    file.data.Set("cmdPackage", path::Base(path::Dir(file.path)));
    file.data.Set("parentName", parentName);
    file.data.Set("cmdName", cmdName);
    return file;
  }

 private:
  // Not const, because SrcPath(), CmdPath() and License() store their results in the project on
  // first use.
  go::Project project_;
};

class GoLang final : public Language {
 public:
  std::string_view Name() const override { return "go"; }

  // Any directory can hold a Go project; Go is what is left when no other
  // language recognises the project.
  bool Recognizes(const std::string&) const override { return false; }

  // Without a name the project is the working directory. A name that starts with "." is joined to
  // wd, so "./app" in "/w/src" becomes "/w/src/app"; an absolute path is used as given, and
  // anything else is a package name for NewProject. The "." case must come before the "/" test,
  // since the join is what makes it absolute.
  std::unique_ptr<Target> InitTarget(const std::optional<std::string>& name,
                                     const std::string& wd) const override {
    if (!name) return std::make_unique<GoTarget>(go::NewProjectFromPath(wd));
    std::string arg = *name;
    if (arg.starts_with('.')) arg = path::Join({wd, arg});
    return std::make_unique<GoTarget>(arg.starts_with('/')
                                          ? go::NewProjectFromPath(arg)
                                          : go::NewProject(arg));
  }

  // A given package wins over the working directory. NewProjectFromPath drops a trailing command
  // directory, so running from "/w/src/app/cmd" still finds the project "/w/src/app".
  std::unique_ptr<Target> AddTarget(const std::string& package) const override {
    if (!package.empty()) {
      return std::make_unique<GoTarget>(go::NewProject(package));
    }
    auto [wd, err] = Getwd();
    if (err) er(err);
    return std::make_unique<GoTarget>(go::NewProjectFromPath(wd));
  }

  // Returns the form that validateCmdName gives, while the error message quotes the name as the
  // user typed it. Keywords pass, unlike in CheckParentName, because the name is only part of an
  // identifier.
  std::string CommandName(std::string_view name) const override {
    std::string cmdName = validateCmdName(name);
    // An empty name would write the hidden file "cmd/.go", which Go ignores.
    if (cmdName.empty()) er("add needs a name for the command");
    // The name is pasted into the source as part of an identifier and is
    // the file's name, so it can hold neither code nor a path.
    if (!go::IsGoIdentifier(cmdName)) {
      er("invalid command name " + Quote(name) +
         ": it must give a Go identifier (letters, digits and _, not "
         "starting with a digit)");
    }
    return cmdName;
  }

  // The parent is a complete identifier, so a keyword such as "func" is refused. An empty parent
  // fails the identifier test.
  void CheckParentName(std::string_view parent) const override {
    if (!go::IsGoIdentifier(parent) || go::IsGoKeyword(parent)) {
      er("invalid parent name " + Quote(parent) +
         ": it must be the variable of a command, a Go identifier (letters, "
         "digits and _, not starting with a digit) that is not a keyword");
    }
  }
};

}  // namespace

// The one instance is made on the first call and lives until the program exits; callers must not
// delete it.
const Language& GoLanguage() {
  static const GoLang language;
  return language;
}

}  // namespace tavrik::generator
