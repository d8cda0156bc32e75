// The process's standard output and error streams, and whole-text writers
// for them.
//
// Everything in these libraries that writes to standard output or error
// goes through here, so that only this file's static initialiser sets up
// the iostreams. WriteStandardOutput and WriteStandardError put a finished
// text on the file descriptor in one write(2) when the stream would only
// hand it to C's stdio anyway: no stdio buffer is made, filled and flushed.
#ifndef TAVRIK_BASE_STANDARD_STREAMS_H_
#define TAVRIK_BASE_STANDARD_STREAMS_H_

#include <ostream>
#include <string_view>

#include "tavrik/base/export.h"

namespace tavrik {

// std::cout and std::cerr.
TAVRIK_EXPORT std::ostream& StandardOutput();
TAVRIK_EXPORT std::ostream& StandardError();

// Writes `text` to StandardOutput() (StandardError()), with the result
// `stream << text` would have: the same bytes in the same order with what
// was written before, through stdio or the stream, and badbit on the
// stream when the write fails.
TAVRIK_EXPORT void WriteStandardOutput(std::string_view text);
TAVRIK_EXPORT void WriteStandardError(std::string_view text);

// Writes `text` to `stream`: through WriteStandardOutput or
// WriteStandardError when `stream` is StandardOutput() or StandardError(),
// else as `stream << text`.
TAVRIK_EXPORT void WriteText(std::ostream& stream, std::string_view text);

}  // namespace tavrik

#endif  // TAVRIK_BASE_STANDARD_STREAMS_H_
