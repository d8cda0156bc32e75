// The project model: where a generated application lives in the Go
// workspace, its import path, command directory and license.
#ifndef TAVRIK_GENERATOR_GO_PROJECT_H_
#define TAVRIK_GENERATOR_GO_PROJECT_H_

#include <string>
#include <string_view>
#include <vector>

#include "tavrik/generator/licenses.h"

namespace tavrik::generator::go {

// The workspace's source directories ("<entry>/src" for every GOPATH entry).
// Resolved on first use, which only resolving a project's place does: from
// GOPATH, or else by running the Go tool ($TAVRIK_GO_EXECUTABLE or "go" on
// the search path) with "env GOPATH". Ends the process through er when there
// is no workspace.
const std::vector<std::string>& srcPaths();

// A project: its root directory, its import path, and (computed on first use)
// its source directory, command directory and license. Every failure ends the
// process through er.
class Project {
 public:
  const std::string& AbsPath() const { return absPath_; }
  const std::string& Name() const { return name_; }

  // The command directory: the root joined with the first of "cmd", "cmds",
  // "command", "commands" present among its entries ("cmd" when none is).
  // Empty when the project has no root path.
  std::string CmdPath();

  // The first source directory that is a proper text prefix of the root; the
  // first source directory for a project without root path; "" when none.
  std::string SrcPath();

  // The project's license (getLicense on first use; resolved again while the
  // license has no text and is not "None").
  generator::License License();

 private:
  friend Project NewProject(std::string_view projectName);
  friend Project NewProjectFromPath(std::string absPath);

  std::string absPath_;
  std::string cmdPath_;
  std::string srcPath_;
  generator::License license_;
  std::string name_;
};

// A project addressed by its import path: under the first source path that
// already holds it, else under the source path whose workspace holds the
// working directory, else under the first source path. A name that leads
// out of that source path ("../x") ends the process through er.
Project NewProject(std::string_view projectName);

// A project addressed by an absolute, existing path. A symbolic link is
// replaced by its target (a relative target is taken from the link's own
// directory); a command directory stands for the project above it. A path
// below no source path ends the process through er.
Project NewProjectFromPath(std::string absPath);

// The first source path joined with `packageName` that exists, or "".
std::string findPackage(std::string_view packageName);

// The name of the command directory of the project at `absPath`: its own last
// element when it is one, else the first entry (in byte order) named like one,
// else "cmd".
std::string findCmdDir(std::string_view absPath);

// Whether the last element of `name` is "cmd", "cmds", "command" or "commands".
bool isCmdDir(std::string_view name);

// `absPath` relative to `srcPath`; ends through er when there is no such path.
std::string trimSrcPath(std::string_view absPath, std::string_view srcPath);

// Whether `dir` lies strictly below `srcPath`, both cleaned and with their
// symbolic links resolved (a part that does not exist yet is taken as it
// stands below the nearest part that does).
bool liesInside(std::string_view dir, std::string_view srcPath);

}  // namespace tavrik::generator::go

#endif  // TAVRIK_GENERATOR_GO_PROJECT_H_
