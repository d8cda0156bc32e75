/*
 * Works out where a generated project lives and derives its name, source path, command directory
 * and license. A Project starts either from a name, looked up under the source paths, or from an
 * absolute path, from which a trailing command directory is removed. Both ways settle the absolute
 * path first, since the other values depend on it. The source path, command path and license are
 * worked out on first request and then kept in the object, so later changes on disk or in the
 * settings do not alter a value already found. Unusable input ends the process through er.
 */
#include "tavrik/generator/project.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "tavrik/base/path.h"
#include "tavrik/generator/helpers.h"

namespace tavrik::generator {
namespace {

// A name must equal one of these in full, case included. Each starts with "c", which the directory
// scan below relies on; a name with another first letter would never be found there.
constexpr std::array<std::string_view, 4> kCmdDirNames = {
    "cmd", "cmds", "command", "commands"};
constexpr std::string_view kDefaultCmdDir = "cmd";

// Names of the entries of `dir` that start with "c", in byte order; a
// directory that cannot be read has none.
std::vector<std::string> EntriesStartingWithC(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* entry = ::readdir(d)) {
    if (entry->d_name[0] == 'c') names.emplace_back(entry->d_name);
  }
  ::closedir(d);
  // readdir gives entries in no fixed order, so sorting makes the choice repeatable: with both
  // "command" and "cmds" present, "cmds" comes first.
  std::sort(names.begin(), names.end());
  return names;
}

// readlink neither ends its result with a null nor reports that it cut it short, so the length
// returned is the only guide.
Result<std::string> ReadLink(const std::string& link) {
  std::string buffer(256, '\0');
  while (true) {
    ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n < 0) return PathError("readlink", link, errno);
    // A completely filled buffer may hold a shortened target, so only a smaller count is accepted.
    // A target of 256 bytes fills the first buffer exactly and is read again with 512.
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

// Looks only at the last path element, so it takes full paths as well as bare names, and it does
// not touch the disk.
bool isCmdDir(std::string_view name) {
  std::string base = path::Base(name);
  return std::find(kCmdDirNames.begin(), kCmdDirNames.end(), base) !=
         kCmdDirNames.end();
}

std::string findCmdDir(std::string_view absPath) {
  // This comes before the look at the path's own name, so a missing or empty directory gets the
  // default whatever it is called.
  if (!exists(absPath) || isEmpty(absPath)) return std::string(kDefaultCmdDir);
  if (isCmdDir(absPath)) return path::Base(absPath);
  for (const std::string& name : EntriesStartingWithC(std::string(absPath))) {
    if (isCmdDir(name)) return name;
  }
  return std::string(kDefaultCmdDir);
}

// Returns the first existing match in the order of srcPaths, or "" when there is none; NewProject
// takes "" as the sign to choose a place for a new project.
std::string findPackage(std::string_view packageName) {
  if (packageName.empty()) return "";
  for (const std::string& src : srcPaths()) {
    std::string candidate = path::Join({src, packageName});
    if (exists(candidate)) return candidate;
  }
  return "";
}

std::string trimSrcPath(std::string_view absPath, std::string_view srcPath) {
  auto [relative, err] = path::Rel(srcPath, absPath);
  if (err) er(err);
  return relative;
}

// Tries three places in turn: an existing package of that name, then the source path whose parent
// directory holds the working directory, then the first source path.
Project NewProject(std::string_view projectName) {
  if (projectName.empty()) er("can't create project with blank name");
  Project p;
  p.name_ = std::string(projectName);
  p.absPath_ = findPackage(projectName);
  if (p.absPath_.empty()) {
    auto [wd, err] = Getwd();
    if (err) er(err);
    for (const std::string& src : srcPaths()) {
      // The parent counts, not the source path itself: with "/home/u/go/src", working in
      // "/home/u/go/work" is enough to select it, and the project goes to "/home/u/go/src/NAME".
      std::string root = path::Dir(src);
      if (wd.size() > root.size() && wd.compare(0, root.size(), root) == 0) {
        p.absPath_ = path::Join({src, projectName});
        break;
      }
    }
  }
  // Calling front() requires srcPaths to return at least one path.
  if (p.absPath_.empty())
    p.absPath_ = path::Join({srcPaths().front(), projectName});
  return p;
}

Project NewProjectFromPath(std::string absPath) {
  if (absPath.empty()) er("can't create project: absPath can't be blank");
  if (absPath.front() != '/')
    er("can't create project: absPath is not absolute");

  struct stat st;
  // lstat, unlike stat, describes the link itself; with stat the symlink test below could never be
  // true.
  if (::lstat(absPath.c_str(), &st) != 0) {
    er("can't read path info: " + PathError("lstat", absPath, errno).Message());
  }
  if (S_ISLNK(st.st_mode)) {
    // One level of link is followed; a target that is itself a link is kept as it stands.
    auto [target, err] = ReadLink(absPath);
    if (err) er("can't read the destination of symlink: " + err.Message());
    // A relative target names a path next to the link, not below the
    // working directory.
    absPath =
        path::IsAbs(target) ? target : path::Join({path::Dir(absPath), target});
  }

  Project p;
  // A command directory stands for the project that holds it; only a whole
  // last element is removed, so "/x/mycmd" never becomes "/x/my".
  std::string cmd_dir = findCmdDir(absPath);
  // The size test keeps the index in range. For "/go/src/app/cmd", 15 characters long, the
  // separator is looked for at 15 - 3 - 1 = 11 and found.
  if (absPath.size() > cmd_dir.size() && absPath.ends_with(cmd_dir) &&
      absPath[absPath.size() - cmd_dir.size() - 1] == path::kSeparator) {
    // The separator stays: the example becomes "/go/src/app/".
    absPath.resize(absPath.size() - cmd_dir.size());
  }
  // Must come before the name is computed, because SrcPath reads absPath_ to choose the source
  // path the name is relative to.
  p.absPath_ = std::move(absPath);
  p.name_ = trimSrcPath(p.absPath_, p.SrcPath());
  return p;
}

// Without an absolute path the first source path is used and kept. If no source path is a prefix
// of the project's path, the result is empty and the next call searches again.
std::string Project::SrcPath() {
  if (!srcPath_.empty()) return srcPath_;
  if (absPath_.empty()) {
    srcPath_ = srcPaths().front();
    return srcPath_;
  }
  for (const std::string& src : srcPaths()) {
    // The project's path must be longer than the source path, so a source path itself is not taken
    // as a project inside it.
    if (absPath_.size() > src.size() &&
        absPath_.compare(0, src.size(), src) == 0) {
      srcPath_ = src;
      break;
    }
  }
  return srcPath_;
}

std::string Project::CmdPath() {
  if (absPath_.empty()) return "";
  // The command directory is looked up once; one created after the first call does not change the
  // answer.
  if (cmdPath_.empty()) cmdPath_ = path::Join({absPath_, findCmdDir(absPath_)});
  return cmdPath_;
}

generator::License Project::License() {
  // An empty text normally means that no license has been resolved yet, but the "None" license has
  // an empty text too. Testing its name keeps that choice from being resolved again on each call.
  if (license_.Text.empty() && license_.Name != "None") license_ = getLicense();
  return license_;
}

}  // namespace tavrik::generator
