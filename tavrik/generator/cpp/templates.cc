/*
 * Holds the text of a generated C++ project, with {{...}} placeholders filled from the keys listed
 * in the header. The pieces depend on each other: main.cc calls cmd::Execute, root.cc defines it
 * together with rootCmd(), and each added command file attaches itself to its parent during static
 * initialisation. CMakeLists.txt compiles those files straight into the executable, so their
 * initialisers are linked in although nothing refers to them. Including the header matters here,
 * because its extern declarations give these constexpr definitions external linkage.
 */
#include "tavrik/generator/cpp/templates.h"

namespace tavrik::generator::cpp {

// clang-format off
constexpr std::string_view kCMakeListsTemplate = R"TMPL({{comment .copyright}}
{{if .license}}{{comment .license}}{{end}}

cmake_minimum_required(VERSION 3.20)
project({{.appName}} LANGUAGES CXX)

find_package(tavrik CONFIG REQUIRED)

# The program is src/main.cc and every command file in src/cmd. The list is
# checked again at every build, so a command that `tavrik add` writes is
# built without an edit here.
file(GLOB sources CONFIGURE_DEPENDS src/main.cc src/cmd/*.cc)
add_executable({{.appName}} ${sources})
target_compile_features({{.appName}} PRIVATE cxx_std_20)
target_include_directories({{.appName}} PRIVATE src)
target_link_libraries({{.appName}} PRIVATE tavrik::command{{if .pellan}} tavrik::config{{end}})
)TMPL";

// The "-" in {{- if}} and {{- end}} trims the white space before the tag, so a project without
// pellan ends right after the paragraph on `tavrik add` with a single newline. The advice `-p
// serveCmd` relies on kCmdTemplate naming its function after the command plus "Cmd"; change both
// together.
constexpr std::string_view kReadmeTemplate = R"TMPL(# {{.appName}}

A command-line application on the Tavrik command framework for C++{{if .pellan}}
and the Pellan configuration registry{{end}}.

## Build and run

The build needs the tavrik libraries installed; when they are under a
prefix of your own, add `-DCMAKE_PREFIX_PATH=/that/prefix` to the first
command.

```sh
cmake -S . -B build && cmake --build build
build/{{.appName}} --help
```

## Add a command

```sh
tavrik add serve
cmake --build build
build/{{.appName}} serve
```

`tavrik add serve` writes `src/cmd/serve.cc`, a command that registers
itself with its parent; the next build picks the new file up. With
`-p serveCmd` the new command becomes a child of `serve`.
{{- if .pellan}}

## Configuration

`--config FILE` names a configuration file; without it
`$HOME/.{{.appName}}.yaml` (or `.json`, `.toml`, `.hcl`, `.properties`) is
read when there is one. Every setting can also come from an environment
variable named after its key in upper case.
{{- end}}
)TMPL";

// The include is written relative to src, which CMakeLists.txt puts on the include path. The
// result of Execute becomes the exit status of the program.
constexpr std::string_view kMainTemplate = R"TMPL({{comment .copyright}}
{{if .license}}{{comment .license}}{{end}}

#include "cmd/root.h"

int main(int argc, char** argv) { return cmd::Execute(argc, argv); }
)TMPL";

// The root command is reached through a function, not a variable, because command files call it
// from static initialisers, whose order across files is unspecified. Command files declare their
// parent themselves instead of including this header, so the namespace and signature of rootCmd()
// must match the declaration in kCmdTemplate. The guard value is pasted in three places and has to
// be a valid macro name.
constexpr std::string_view kRootHeaderTemplate = R"TMPL({{comment .copyright}}
{{if .license}}{{comment .license}}{{end}}

#ifndef {{.guard}}
#define {{.guard}}

#include "tavrik/command/command.h"

namespace cmd {

// rootCmd represents the base command when called without any subcommands.
// Every command in src/cmd registers itself with its parent command when
// the program starts.
tavrik::Command& rootCmd();

// Execute adds all child commands to the root command and sets flags
// appropriately. This is called by main(). It returns the exit status: 1
// when the command line is wrong or the command fails.
int Execute(int argc, char** argv);

}  // namespace cmd

#endif  // {{.guard}}
)TMPL";

// The .pellan blocks belong together: the includes, cfgFile(), initConfig() and the --config flag
// are present or absent as a group. The lambda in rootCmd() runs once, on the first call, which
// may come from a command file before main; the object is not deleted, so the reference stays good
// until the program ends. ReadInConfig() gives an error that tests false on success, so the "Using
// config file" line appears only when a file was read, and a failed read passes silently. The TMPL
// delimiter lets the inner raw string close with )" without ending the template.
constexpr std::string_view kRootTemplate = R"TMPL({{comment .copyright}}
{{if .license}}{{comment .license}}{{end}}

#include "cmd/root.h"
{{if .pellan}}
#include <cstdlib>
#include <iostream>
#include <string>
{{end}}
#include "tavrik/base/process_args.h"{{if .pellan}}
#include "tavrik/command/settings.h"
#include "tavrik/config/files.h"
#include "tavrik/config/pellan.h"{{end}}

namespace cmd {
{{if .pellan}}namespace {

// The value of --config. Commands register themselves before main runs, so
// everything rootCmd() uses is made on first use.
std::string& cfgFile() {
  static std::string value;
  return value;
}

// initConfig reads in config file and ENV variables if set.
void initConfig() {
  if (!cfgFile().empty()) {
    // Use config file from the flag.
    tavrik::config::SetConfigFile(cfgFile());
  } else {
    // Find home directory.
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
      std::cerr << "can't find the home directory: $HOME is not set\n";
      std::exit(1);
    }

    // Search config in home directory with name ".{{.appName}}" (without extension).
    tavrik::config::AddConfigPath(home);
    tavrik::config::SetConfigName(".{{.appName}}");
  }

  tavrik::config::AutomaticEnv();  // read in environment variables that match

  // If a config file is found, read it in.
  if (!tavrik::config::ReadInConfig()) {
    std::cerr << "Using config file: " << tavrik::config::ConfigFileUsed()
              << '\n';
  }
}

}  // namespace
{{end}}
// rootCmd represents the base command when called without any subcommands
tavrik::Command& rootCmd() {
  static tavrik::Command* const root = [] {
    auto* c = new tavrik::Command;
    c->Use = "{{.appName}}";
    c->Short = "A brief description of your application";
    c->Long = R"(A longer description that spans multiple lines and likely contains
examples and usage of using your application. For example:

Tavrik is a CLI library for C++ that empowers applications.
This application is a tool to generate the needed files
to quickly create a Tavrik application.)";
    // Uncomment the following line if your bare application
    // has an action associated with it:
    //   c->Run = [](tavrik::Command& cmd, const std::vector<std::string>& args) {};
{{if .pellan}}
    tavrik::OnInitialize(initConfig);
{{end}}
    // Here you will define your flags and configuration settings.
    // Tavrik supports persistent flags, which, if defined here,
    // will be global for your application.
    {{if .pellan}}c->PersistentFlags().StringVar(
        &cfgFile(), "config", "", "config file (default is $HOME/.{{.appName}}.yaml)");{{else}}// c->PersistentFlags().StringVar(
    //     &cfgFile(), "config", "", "config file (default is $HOME/.{{.appName}}.yaml)");{{end}}

    // Tavrik also supports local flags, which will only run
    // when this action is called directly.
    c->Flags().BoolP("toggle", "t", false, "Help message for toggle");

    // "{{.appName}} completion bash|zsh|fish|powershell" prints the script that
    // makes the shell complete this program's commands and flags.
    c->AddCompletionCommand();
    return c;
  }();
  return *root;
}

int Execute(int argc, char** argv) {
  tavrik::SetProcessArgs(argc, argv);
  // The framework has printed what went wrong.
  return rootCmd().Execute() ? 1 : 0;
}

}  // namespace cmd
)TMPL";

// For cmdName "serve" and parentName "rootCmd" this defines serveCmd() and an initialiser that
// runs rootCmd().AddCommand(&serveCmd()). Both functions build their command on first call, so the
// order in which files are initialised does not matter. The comma expression drops the result of
// AddCommand and yields true for the bool. The unnamed namespace keeps the `registered` of one
// command file from clashing with that of another. A parent that no file defines shows up only
// when the program is linked.
constexpr std::string_view kCmdTemplate = R"TMPL({{comment .copyright}}
{{if .license}}{{comment .license}}{{end}}

#include <iostream>
#include <string>
#include <vector>

#include "tavrik/command/command.h"

namespace cmd {

tavrik::Command& {{.parentName}}();

// {{.cmdName}}Cmd represents the {{.cmdName}} command
tavrik::Command& {{.cmdName}}Cmd() {
  static tavrik::Command* const command = [] {
    auto* c = new tavrik::Command;
    c->Use = "{{.cmdName}}";
    c->Short = "A brief description of your command";
    c->Long = R"(A longer description that spans multiple lines and likely contains examples
and usage of using your command. For example:

Tavrik is a CLI library for C++ that empowers applications.
This application is a tool to generate the needed files
to quickly create a Tavrik application.)";
    c->Run = [](tavrik::Command&, const std::vector<std::string>&) {
      std::cout << "{{.cmdName}} called\n";
    };

    // Here you will define your flags and configuration settings.

    // Tavrik supports Persistent Flags which will work for this command
    // and all subcommands, e.g.:
    // c->PersistentFlags().String("foo", "", "A help for foo");

    // Tavrik supports local flags which will only run when this command
    // is called directly, e.g.:
    // c->Flags().BoolP("toggle", "t", false, "Help message for toggle");
    return c;
  }();
  return *command;
}

namespace {

// Registers the command with its parent when the program starts, so no
// other file needs to name it.
[[maybe_unused]] const bool registered =
    ({{.parentName}}().AddCommand(&{{.cmdName}}Cmd()), true);

}  // namespace
}  // namespace cmd
)TMPL";

// The license takes one of two forms: a plain name, as in "license: mit", or, when licenseName is
// empty, a nested map whose header key carries the text. The two spaces before "header" are what
// nest it under "license". Values are pasted as they stand, so the quoting must already be in the
// data for author and licenseHeader.
constexpr std::string_view kMarkerTemplate = R"TMPL(# A C++ project made by `tavrik init`: `tavrik add` recognises the project
# by this file, and its author and license head the files that `tavrik add`
# writes unless flags, the environment or ~/.tavrik.yaml name others.
lang: c++
author: {{.author}}
{{if .licenseName}}license: {{.licenseName}}{{else}}license:
  header: {{.licenseHeader}}{{end}}
)TMPL";
// clang-format on

}  // namespace tavrik::generator::cpp
