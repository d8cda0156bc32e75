#include "tavrik/generator/go/project.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <vector>

#include "tavrik/base/path.h"
#include "tavrik/generator/helpers.h"

namespace tavrik::generator::go {
namespace {

constexpr std::array<std::string_view, 4> kCmdDirNames = {
    "cmd", "cmds", "command", "commands"};
constexpr std::string_view kDefaultCmdDir = "cmd";

// Names of the entries of `dir` that start with "c", in byte order; a
// directory that cannot be read has none.
std::vector<std::string> EntriesStartingWithC(const std::string& dir) {
  std::vector<std::string> names;
  auto [file, err] = Os().Open(dir);
  if (err) return names;
  auto [all, read_err] = file->Readdirnames(0);
  for (std::string& name : all) {
    if (name[0] == 'c') names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// `p` (absolute and clean) with its symbolic links resolved: the longest
// part that exists is resolved and the rest appended as it stands.
std::string ResolveLinks(const std::string& p) {
  std::string existing = p;
  std::string rest;
  while (true) {
    char buffer[PATH_MAX];
    if (::realpath(existing.c_str(), buffer) != nullptr) {
      return rest.empty() ? std::string(buffer) : path::Join({buffer, rest});
    }
    std::string parent = path::Dir(existing);
    if (parent == existing) return p;
    rest = rest.empty() ? path::Base(existing)
                        : path::Join({path::Base(existing), rest});
    existing = std::move(parent);
  }
}

// Ends the run: `dir` is not a place for a Go project.
[[noreturn]] void NotInSourcePath(std::string_view dir,
                                  const std::vector<std::string>& sources) {
  std::string joined;
  for (const std::string& src : sources) {
    if (!joined.empty()) joined += ", ";
    joined += src;
  }
  er(path::Clean(dir) + " is not inside a Go source path (" + joined +
     "); a Go project must lie inside $GOPATH/src");
}

}  // namespace

bool liesInside(std::string_view dir, std::string_view srcPath) {
  std::string inner = ResolveLinks(path::Clean(dir));
  std::string outer = ResolveLinks(path::Clean(srcPath));
  if (outer == "/") return inner.size() > 1;
  return inner.size() > outer.size() + 1 && inner.starts_with(outer) &&
         inner[outer.size()] == '/';
}

bool isCmdDir(std::string_view name) {
  std::string base = path::Base(name);
  return std::find(kCmdDirNames.begin(), kCmdDirNames.end(), base) !=
         kCmdDirNames.end();
}

std::string findCmdDir(std::string_view absPath) {
  if (!exists(absPath) || isEmpty(absPath)) return std::string(kDefaultCmdDir);
  if (isCmdDir(absPath)) return path::Base(absPath);
  for (const std::string& name : EntriesStartingWithC(std::string(absPath))) {
    if (isCmdDir(name)) return name;
  }
  return std::string(kDefaultCmdDir);
}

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

Project NewProject(std::string_view projectName) {
  if (projectName.empty()) er("can't create project with blank name");
  Project p;
  p.name_ = std::string(projectName);
  const std::vector<std::string>& sources = srcPaths();
  // The source path the project is placed under.
  const std::string* under = nullptr;
  p.absPath_ = findPackage(projectName);
  if (!p.absPath_.empty()) {
    for (const std::string& src : sources) {
      if (path::Join({src, projectName}) == p.absPath_) {
        under = &src;
        break;
      }
    }
  } else {
    auto [wd, err] = Getwd();
    if (err) er(err);
    for (const std::string& src : sources) {
      std::string root = path::Dir(src);
      if (wd.size() > root.size() && wd.compare(0, root.size(), root) == 0) {
        under = &src;
        break;
      }
    }
    if (under == nullptr) under = &sources.front();
    p.absPath_ = path::Join({*under, projectName});
  }
  // A name such as "../.." leads out of the source path.
  if (under == nullptr || !liesInside(p.absPath_, *under)) {
    NotInSourcePath(p.absPath_, {under != nullptr ? *under : sources.front()});
  }
  return p;
}

Project NewProjectFromPath(std::string absPath) {
  if (absPath.empty()) er("can't create project: absPath can't be blank");
  if (absPath.front() != '/')
    er("can't create project: absPath is not absolute");

  auto [info, lstat_err] = Os().Lstat(absPath);
  if (lstat_err) er("can't read path info: " + lstat_err.Message());
  if (info.IsSymlink()) {
    auto [target, err] = Os().Readlink(absPath);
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
  if (absPath.size() > cmd_dir.size() && absPath.ends_with(cmd_dir) &&
      absPath[absPath.size() - cmd_dir.size() - 1] == path::kSeparator) {
    absPath.resize(absPath.size() - cmd_dir.size());
  }
  p.absPath_ = std::move(absPath);
  if (p.SrcPath().empty() || !liesInside(p.absPath_, p.SrcPath())) {
    NotInSourcePath(p.absPath_, srcPaths());
  }
  p.name_ = trimSrcPath(p.absPath_, p.SrcPath());
  return p;
}

std::string Project::SrcPath() {
  if (!srcPath_.empty()) return srcPath_;
  if (absPath_.empty()) {
    srcPath_ = srcPaths().front();
    return srcPath_;
  }
  for (const std::string& src : srcPaths()) {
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
  if (cmdPath_.empty()) cmdPath_ = path::Join({absPath_, findCmdDir(absPath_)});
  return cmdPath_;
}

generator::License Project::License() {
  if (license_.Text.empty() && license_.Name != "None") license_ = getLicense();
  return license_;
}

}  // namespace tavrik::generator::go
