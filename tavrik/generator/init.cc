// The init command: creates a new application.
#include <ostream>
#include <string>
#include <vector>

#include "tavrik/base/path.h"
#include "tavrik/config/pellan.h"
#include "tavrik/generator/actions.h"
#include "tavrik/generator/helpers.h"
#include "tavrik/generator/root.h"
#include "tavrik/generator/templates.h"

namespace tavrik::generator {
namespace {

void initAction(Command& cmd, const std::vector<std::string>& args) {
  auto [wd, wd_err] = Getwd();
  if (wd_err) er(wd_err);

  Project project;
  if (args.empty()) {
    project = NewProjectFromPath(wd);
  } else if (args.size() == 1) {
    std::string arg = args[0];
    if (arg.starts_with('.')) arg = path::Join({wd, arg});
    project = arg.starts_with('/') ? NewProjectFromPath(arg) : NewProject(arg);
  } else {
    er("please provide only one argument");
  }

  initializeProject(project);

  cmd.OutOrStdout()
      << "Your Tavrik application is ready at\n"
      << project.AbsPath()
      << ".\n\nGive it a try by going there and running `go run main.go`.\n"
         "Add commands to it by running `tavrik add [cmdname]`.\n";
}

// Renders `templ` against `data` and writes it to the new file `file`.
void renderToFile(const std::string& templ, const convert::StringMap& data,
                  const std::string& file) {
  auto [text, err] = executeTemplate(templ, data);
  if (err) er(err);
  if (Error write_err = writeStringToFile(file, text)) er(write_err);
}

}  // namespace

void initializeProject(Project& project) {
  const std::string& abs = project.AbsPath();
  if (!exists(abs)) {
    if (Error err = MkdirAll(abs, 0777)) er(err);
  } else if (!isEmpty(abs)) {
    er("Tavrik will not create a new project in a non empty directory: " + abs);
  }
  License license = project.License();
  createLicenseFile(license, abs);
  createMainFile(project);
  createRootCmdFile(project);
}

void createLicenseFile(const License& license, std::string_view path) {
  convert::StringMap data;
  data.Set("copyright", copyrightLine());
  renderToFile(license.Text, data, path::Join({path, "LICENSE"}));
}

void createMainFile(Project& project) {
  convert::StringMap data;
  data.Set("copyright", copyrightLine());
  data.Set("license", project.License().Header);
  data.Set("importpath",
           path::Join({project.Name(), path::Base(project.CmdPath())}));
  renderToFile(MainTemplate(), data,
               path::Join({project.AbsPath(), "main.go"}));
}

void createRootCmdFile(Project& project) {
  convert::StringMap data;
  data.Set("copyright", copyrightLine());
  data.Set("pellan", config::GetBool("usePellan"));
  data.Set("license", project.License().Header);
  data.Set("appName", path::Base(project.Name()));
  renderToFile(RootCmdTemplate(), data,
               path::Join({project.CmdPath(), "root.go"}));
}

Command& initCmd() {
  // Built in place (commands are not copyable) and kept until the process ends.
  static Command* const cmd = [] {
    auto* c = new Command;
    c->Use = "init [name]";
    c->Aliases = {"initialize", "initialise", "create"};
    c->Short = "Initialize a Tavrik Application";
    c->Long =
        "Initialize (tavrik init) will create a new application, with a "
        "license\n"
        "and the appropriate structure for a Tavrik-based CLI application.\n"
        "\n"
        "  * If a name is provided, it will be created in the current "
        "directory;\n"
        "  * If no name is provided, the current directory will be assumed;\n"
        "  * If a relative path is provided, it will be created inside "
        "$GOPATH\n"
        "    (e.g. " +
        std::string(kExampleImportPath) +
        ");\n"
        "  * If an absolute path is provided, it will be created;\n"
        "  * If the directory already exists but is empty, it will be used.\n"
        "\n"
        "Init will not use an existing directory with contents.";
    c->Run = initAction;
    return c;
  }();
  return *cmd;
}

}  // namespace tavrik::generator
