// Writing the files of one init or add run so that a failure leaves nothing
// behind that a second run would trip over.
#ifndef TAVRIK_GENERATOR_PROJECT_WRITER_H_
#define TAVRIK_GENERATOR_PROJECT_WRITER_H_

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/error.h"

namespace tavrik::generator {

// Creates directories and new files for one run and remembers them. Every
// file is written whole or not at all (CreateFileWhole) and nothing is ever
// replaced. Until Commit, a failure removes what this writer created, and
// only that: an error returned by MakeDirs or Write, any er of the run, or
// the writer going away.
class ProjectWriter {
 public:
  ProjectWriter();
  ~ProjectWriter();
  ProjectWriter(const ProjectWriter&) = delete;
  ProjectWriter& operator=(const ProjectWriter&) = delete;

  // MkdirAll with mode 0777.
  [[nodiscard]] Error MakeDirs(const std::string& dir);
  // A new file at `path` holding `text`, with missing parent directories:
  // "PATH already exists" when something is there.
  [[nodiscard]] Error Write(const std::string& path, std::string_view text);
  // The run succeeded: keep everything.
  void Commit();

 private:
  void Rollback();

  std::vector<std::string> dirs_;   // created, outermost first
  std::vector<std::string> files_;  // created, in order
  // Directories known to be there, so that each is made or checked once.
  std::set<std::string, std::less<>> present_;
  bool committed_ = false;
};

}  // namespace tavrik::generator

#endif  // TAVRIK_GENERATOR_PROJECT_WRITER_H_
