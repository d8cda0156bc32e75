// The init command: creates a new application.
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tavrik/base/standard_streams.h"
#include "tavrik/generator/actions.h"
#include "tavrik/generator/helpers.h"
#include "tavrik/generator/language.h"
#include "tavrik/generator/project_writer.h"
#include "tavrik/generator/root.h"
#include "tavrik/generator/templates.h"

namespace tavrik::generator {
namespace {

// Runs init from the parsed command line to the final message. Failures end the process through
// er, so each step can rely on the ones before it, and the ready message appears only after
// initializeProject has returned.
void initAction(Command& cmd, const std::vector<std::string>& args) {
  // A null project directory skips the step that recognises an existing project, as a new one has
  // nothing to recognise yet. The flag, the environment, the configuration file and the Go default
  // remain.
  const Language& language = ChooseLanguage(langName(), nullptr);
  auto [wd, wd_err] = Getwd();
  if (wd_err) er(wd_err);
  if (args.size() > 1) er("please provide only one argument");

  // Stays without a value when no argument was given, so the target can tell a missing name from
  // one given as an empty string.
  std::optional<std::string> name;
  if (!args.empty()) name = args[0];
  std::unique_ptr<Target> target = language.InitTarget(name, wd);
  initializeProject(*target);
  WriteText(cmd.OutOrStdout(), target->ReadyMessage());
}

}  // namespace

// Works in two passes: all files are rendered in memory first and written afterwards. If the third
// of five templates fails, none of the five files has been written.
void initializeProject(Target& target) {
  ProjectWriter writer;
  const std::string dir = target.Dir();
  // This test has to come first, because isEmpty ends the process on a path that does not exist.
  if (!exists(dir)) {
    if (Error err = writer.MakeDirs(dir)) er(err);
  } else if (!isEmpty(dir)) {
    // Names with a leading dot do not count as contents, so a directory holding only .git gets
    // past this check.
    er("Tavrik will not create a new project in a non empty directory: " + dir);
  }
  const License license = target.ProjectLicense();

  // Pairs of path and finished text, in the order in which InitFiles lists the files.
  std::vector<std::pair<std::string, std::string>> rendered;
  // The reference is not const because the path is moved out of each record below; the list is a
  // temporary that lives until the loop ends.
  for (FileSpec& file : target.InitFiles(license)) {
    auto [text, err] = executeTemplate(file.templ, file.data, file.comments);
    if (err) er(err);
    rendered.emplace_back(std::move(file.path), std::move(text));
  }
  // The order of writing is the order of InitFiles. The first failed write ends the run, so later
  // files are not attempted.
  for (const auto& [path, text] : rendered) {
    if (Error err = writer.Write(path, text)) er(err);
  }
  // Reached only when every write above has succeeded.
  writer.Commit();
}

// Every call returns the same object, so flags added through one call, as initInitFlags does, are
// seen by whoever registers or runs the command.
Command& initCmd() {
  // Built in place (commands are not copyable) and kept until the process ends.
  static Command* const cmd = [] {
    // Never deleted, so references to the command stay valid even while other static objects are
    // being destroyed at exit.
    auto* c = new Command;
    c->Use = "init [name]";
    c->Aliases = {"initialize", "initialise", "create"};
    c->Short = "Initialize a Tavrik Application";
    // The import path is turned into a std::string because a literal and a string_view cannot be
    // joined with +.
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

// Has to run before the command line is parsed, or --lang would be unknown. The default is the
// empty string and not "go" because ChooseLanguage reads empty as "not given"; a default of "go"
// would hide $TAVRIK_LANG and the configuration file.
void initInitFlags() {
  initCmd().Flags().StringVar(&langName(), "lang", "",
                              "language of the project: go or c++ (default "
                              "go)");
}

}  // namespace tavrik::generator
