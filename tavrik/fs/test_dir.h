// A fixture with a fresh temporary directory per test, removed afterwards
// through OsFs, and helpers to write files into it.
#ifndef TAVRIK_FS_TEST_DIR_H_
#define TAVRIK_FS_TEST_DIR_H_

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "tavrik/base/test_temp_dir.h"
#include "tavrik/fs/os.h"

namespace tavrik::fs {

class TempDirTest : public testing::Test {
 protected:
  void SetUp() override {
    temp_ = std::make_unique<test::TempDir>();
    dir_ = temp_->path();
  }
  void TearDown() override {
    // OsFs removes it, so that a failed clean-up fails the test.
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

 private:
  std::unique_ptr<test::TempDir> temp_;
};

}  // namespace tavrik::fs

#endif  // TAVRIK_FS_TEST_DIR_H_
