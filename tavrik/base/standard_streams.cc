#include "tavrik/base/standard_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#if defined(__GLIBCXX__)
#include <ext/stdio_sync_filebuf.h>
#endif

namespace tavrik {
namespace {

// True when `stream` is in its initial state over C's `file`: synchronised
// with stdio, so it keeps no buffer of its own and every byte it takes goes
// straight to `file`. A program that turned synchronisation off, replaced
// the stream buffer or set a field width gets the stream itself.
bool WritesStraightTo(std::ostream& stream, std::FILE* file) {
#if defined(__GLIBCXX__)
  auto* buffer =
      dynamic_cast<__gnu_cxx::stdio_sync_filebuf<char>*>(stream.rdbuf());
  return buffer != nullptr && buffer->file() == file && stream.good() &&
         stream.width() == 0;
#else
  (void)stream;
  (void)file;
  return false;
#endif
}

void Write(std::ostream& stream, std::FILE* file, int fd,
           std::string_view text) {
  if (!WritesStraightTo(stream, file)) {
    stream << text;
    return;
  }
  // What stdio holds goes first, and so does what a tied stream holds, as
  // the stream's sentry would flush it (std::cerr is tied to std::cout).
  if (std::ostream* tied = stream.tie()) tied->flush();
  if (std::fflush(file) != 0) {
    stream.setstate(std::ios_base::badbit);
    return;
  }
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      stream.setstate(std::ios_base::badbit);
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::ostream& StandardOutput() { return std::cout; }
std::ostream& StandardError() { return std::cerr; }

void WriteStandardOutput(std::string_view text) {
  Write(std::cout, stdout, STDOUT_FILENO, text);
}

void WriteStandardError(std::string_view text) {
  Write(std::cerr, stderr, STDERR_FILENO, text);
}

void WriteText(std::ostream& stream, std::string_view text) {
  if (&stream == &std::cout) {
    WriteStandardOutput(text);
  } else if (&stream == &std::cerr) {
    WriteStandardError(text);
  } else {
    stream << text;
  }
}

}  // namespace tavrik
