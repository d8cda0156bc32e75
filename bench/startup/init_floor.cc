// The floor of `tavrik init app`: a static program making only the system
// calls by which tavrik's writer creates the project (the directories; each
// file written whole into a new temporary file beside it, linked into
// place, which fails rather than replace anything, and the temporary name
// removed) and prints its message, with the same bytes. Nothing else: no
// settings, no templates, no checks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "init_output.h"

namespace {

// `path` with ".tmp" after a dot-prefixed last element, as the writer
// names its temporary files (there with a random suffix).
void TempName(const char* path, char* out) {
  const char* slash = std::strrchr(path, '/');
  const std::size_t dir = static_cast<std::size_t>(slash - path) + 1;
  std::memcpy(out, path, dir);
  out[dir] = '.';
  std::strcpy(out + dir + 1, slash + 1);
  std::strcat(out, ".tmp-floor");
}

bool WriteFile(const char* path, const char* bytes, unsigned long size) {
  char temp[4096];
  TempName(path, temp);
  int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = write(fd, bytes, size) == static_cast<long>(size);
  ok = close(fd) == 0 && ok;
  ok = ok && link(temp, path) == 0;
  return unlink(temp) == 0 && ok;
}

}  // namespace

int main() {
  char path[4096];
  const unsigned long base = sizeof TAVRIK_INIT_APP - 1;
  std::memcpy(path, TAVRIK_INIT_APP, base + 1);
  if (mkdir(path, 0777) != 0) return 1;
  auto at = [&](const char* rest) {
    std::memcpy(path + base, rest, std::strlen(rest) + 1);
    return path;
  };
  if (!WriteFile(at("/LICENSE"), k_license, sizeof k_license)) return 1;
  if (!WriteFile(at("/main.go"), k_main, sizeof k_main)) return 1;
  if (mkdir(at("/cmd"), 0777) != 0) return 1;
  if (!WriteFile(at("/cmd/root.go"), k_root, sizeof k_root)) return 1;
  return write(1, k_stdout, sizeof k_stdout) == sizeof k_stdout ? 0 : 1;
}
