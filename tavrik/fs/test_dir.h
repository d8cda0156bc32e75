// A fresh temporary directory per test, removed afterwards.
#ifndef TAVRIK_FS_TEST_DIR_H_
#define TAVRIK_FS_TEST_DIR_H_

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "tavrik/fs/os.h"

namespace tavrik::fs {

class TempDirTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
        "/tavrik_fs_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) {
      EXPECT_FALSE(os_.RemoveAll(dir_));
    }
  }

  // Permission bits that newly created files and directories lose.
  static FileMode Umask() {
    mode_t mask = umask(0);
    umask(mask);
    return static_cast<FileMode>(mask);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  void WriteFile(const std::string& name, const std::string& content) {
    auto [f, err] = os_.Create(Path(name));
    ASSERT_FALSE(err) << err.Message();
    ASSERT_FALSE(f->WriteString(content).error);
    ASSERT_FALSE(f->Close());
  }

  OsFs os_;
  std::string dir_;
};

}  // namespace tavrik::fs

#endif  // TAVRIK_FS_TEST_DIR_H_
