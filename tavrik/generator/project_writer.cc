/*
 * Creates directories and files and records each one, so that undoing a run means walking the two
 * lists backwards. A failure in MakeDirs or Write rolls back at once. The constructor's hook
 * covers errors raised elsewhere, until Commit or the destructor clears it.
 */
#include "tavrik/generator/project_writer.h"

#include <unistd.h>

#include "tavrik/base/path.h"
#include "tavrik/generator/helpers.h"

namespace tavrik::generator {

ProjectWriter::ProjectWriter() {
  SetCleanupOnError([this] { Rollback(); });
}

ProjectWriter::~ProjectWriter() {
  if (!committed_) Rollback();
  SetCleanupOnError({});
}

Error ProjectWriter::MakeDirs(const std::string& dir) {
  if (present_.contains(dir)) return Error();
  if (Error err = MkdirAll(dir, 0777, &dirs_)) {
    Rollback();
    return err;
  }
  present_.insert(dir);
  return Error();
}

Error ProjectWriter::Write(const std::string& path, std::string_view text) {
  if (exists(path)) {
    Rollback();
    return Errorf("{} already exists", path);
  }
  if (Error err = MakeDirs(path::Dir(path))) return err;
  if (Error err = CreateFileWhole(path, text)) {
    Rollback();
    return err;
  }
  // Recorded only after success, so Rollback never unlinks a file that this writer did not create.
  files_.push_back(path);
  return Error();
}

void ProjectWriter::Commit() {
  committed_ = true;
  SetCleanupOnError({});
}

void ProjectWriter::Rollback() {
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
    ::unlink(it->c_str());
  }
  // Innermost first; a directory that something else has meanwhile put a
  // file into is not empty and stays.
  for (auto it = dirs_.rbegin(); it != dirs_.rend(); ++it) {
    ::rmdir(it->c_str());
  }
  // Emptied so that the destructor's Rollback after a failed Write finds nothing left to remove.
  files_.clear();
  dirs_.clear();
  present_.clear();
}

}  // namespace tavrik::generator
