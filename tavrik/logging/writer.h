// Byte sinks for the line loggers: the Writer interface, a fan-out writer, a
// writer over a std::ostream, and a sink that discards everything.
#ifndef TAVRIK_LOGGING_WRITER_H_
#define TAVRIK_LOGGING_WRITER_H_

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string_view>
#include <vector>

#include "tavrik/base/export.h"
#include "tavrik/base/result.h"

namespace tavrik::logging {

// Something lines can be written to. Write takes the whole buffer and returns
// how much of it was written; a count below data.size() comes with an error.
class TAVRIK_EXPORT Writer {
 public:
  virtual ~Writer() = default;
  [[nodiscard]] virtual Result<std::size_t> Write(std::string_view data) = 0;

  // True when what the writer does does not depend on the bytes written (it
  // counts or discards them). A logger whose writer ignores content skips
  // formatting and hands it an empty buffer per line instead. Writers that
  // return true must be safe to call from several threads at once.
  virtual bool IgnoresContent() const { return false; }
};

// A writer that writes each buffer to every writer in turn, stopping at the
// first one that fails or writes short; its result is that writer's.
TAVRIK_EXPORT std::shared_ptr<Writer> MultiWriter(
    std::vector<std::shared_ptr<Writer>> writers);

// A writer that accepts and drops everything.
TAVRIK_EXPORT std::shared_ptr<Writer> DiscardWriter();

// A stream that accepts and drops everything. Loggers recognise it (by
// identity) and do not format lines meant only for it.
TAVRIK_EXPORT std::ostream& Discard();

// A writer over `os`: each buffer is written and flushed under a lock shared
// by every StreamWriter of the same stream, so lines from several loggers
// never interleave. A null `os` and Discard() give DiscardWriter(). The
// stream must outlive the writer.
TAVRIK_EXPORT std::shared_ptr<Writer> StreamWriter(std::ostream* os);

}  // namespace tavrik::logging

#endif  // TAVRIK_LOGGING_WRITER_H_
