#include "tavrik/base/standard_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ios>
#include <ostream>

#if defined(__GLIBCXX__)
#include <ext/stdio_sync_filebuf.h>
#endif

#if defined(__GLIBCXX__) && defined(_GLIBCXX_RELEASE) && _GLIBCXX_RELEASE < 13
// The <iostream> of libstdc++ before 13 gives every file that includes it
// an object that sets up the eight standard streams and the classic locale
// before main: some 45,000 instructions, whether or not the program ever
// writes through them. This file declares the two streams as <iostream>
// does, without that object, and sets the streams up on first use.
#define TAVRIK_STREAMS_ON_FIRST_USE 1
namespace std {
extern ostream cout;
extern ostream cerr;
}  // namespace std
#else
#include <iostream>
#endif

namespace tavrik {
namespace {

#if defined(TAVRIK_STREAMS_ON_FIRST_USE)
// Sets the standard streams up, once; then only a guard is checked.
void SetUpStreams() { static const std::ios_base::Init init; }

// True once the standard streams exist, set up here or by a file of the
// program that includes <iostream>. Until then their static storage is
// zero, and nothing can have written through them, replaced their buffers
// or changed their state.
bool StreamsExist() {
  return __atomic_load_n(reinterpret_cast<void* const*>(&std::cout),
                         __ATOMIC_ACQUIRE) != nullptr;
}
#else
void SetUpStreams() {}
bool StreamsExist() { return true; }
#endif

// Writes all of `text` to `fd`; false when the system refuses.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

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
  if (!StreamsExist()) {
    // Only what C's stdio holds can go before the text (for standard
    // error also standard output's, as std::cerr's tie would flush it). A
    // failure leaves badbit on the stream, as writing through it would.
    if (file == stderr) std::fflush(stdout);
    if (std::fflush(file) == 0 && WriteAll(fd, text)) return;
    SetUpStreams();
    stream.setstate(std::ios_base::badbit);
    return;
  }
  SetUpStreams();
  if (!WritesStraightTo(stream, file)) {
    stream << text;
    return;
  }
  // What stdio holds goes first, and so does what a tied stream holds, as
  // the stream's sentry would flush it (std::cerr is tied to std::cout).
  if (std::ostream* tied = stream.tie()) tied->flush();
  if (std::fflush(file) != 0 || !WriteAll(fd, text)) {
    stream.setstate(std::ios_base::badbit);
  }
}

}  // namespace

std::ostream& StandardOutput() {
  SetUpStreams();
  return std::cout;
}

std::ostream& StandardError() {
  SetUpStreams();
  return std::cerr;
}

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
