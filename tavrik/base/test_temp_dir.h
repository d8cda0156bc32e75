// Test helper: a fresh temporary directory, removed with everything in it
// when the object goes away. Every test that needs files on disk makes its
// own, so tests running at the same time never share a path.
#ifndef TAVRIK_BASE_TEST_TEMP_DIR_H_
#define TAVRIK_BASE_TEST_TEMP_DIR_H_

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace tavrik::test {

class TempDir {
 public:
  // Makes "tavrik-XXXXXX" in $TMPDIR (or /tmp), symbolic links resolved so
  // that paths a program prints compare equal; throws std::runtime_error
  // when it cannot.
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tavrik-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = std::filesystem::canonical(pattern).string();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

  // The path of `relative` inside the directory.
  std::string operator/(std::string_view relative) const {
    return path_ + "/" + std::string(relative);
  }

  // Creates the directory `relative` and its parents; returns its path.
  std::string Mkdir(std::string_view relative) const {
    std::string dir = *this / relative;
    std::filesystem::create_directories(dir);
    return dir;
  }

  // Writes the file `relative` with `content` and the permission bits
  // `mode`, creating its parents; returns its path.
  std::string WriteFile(std::string_view relative, std::string_view content,
                        int mode = 0644) const {
    std::filesystem::path file = *this / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
    ::chmod(file.c_str(), static_cast<mode_t>(mode));
    return file.string();
  }

 private:
  std::string path_;
};

}  // namespace tavrik::test

#endif  // TAVRIK_BASE_TEST_TEMP_DIR_H_
