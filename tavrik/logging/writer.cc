/*
 * Adapts output streams, a discard sink and groups of writers to the one Writer interface that
 * loggers call. StreamWriter turns a null or Discard() stream into the shared discard writer,
 * whose IgnoresContent answer lets a logger skip formatting; a multi-writer passes that answer on
 * only if all its members give it. Stream writes take a mutex from a process-wide table. The table
 * and the discard objects are never freed, so they stay usable while static objects are destroyed.
 */
#include "tavrik/logging/writer.h"

#include <array>
#include <functional>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <utility>

namespace tavrik::logging {
namespace {

class MultiWriterImpl final : public Writer {
 public:
  explicit MultiWriterImpl(std::vector<std::shared_ptr<Writer>> writers)
      : writers_(std::move(writers)) {
    // Computed once, as the list never changes. An empty list leaves the flag true.
    for (const auto& w : writers_) {
      if (!w->IgnoresContent()) ignores_content_ = false;
    }
  }

  Result<std::size_t> Write(std::string_view data) override {
    for (const auto& w : writers_) {
      Result<std::size_t> r = w->Write(data);
      if (r.error) return r;
      // A short count without an error becomes one here. Writers earlier in the list have already
      // taken the data; later ones never see it.
      if (r.value != data.size()) {
        return Result<std::size_t>(r.value, ShortWrite());
      }
    }
    return data.size();
  }

  bool IgnoresContent() const override { return ignores_content_; }

 private:
  static const Error& ShortWrite() {
    static const Error* const kErr = new Error("short write");
    return *kErr;
  }

  std::vector<std::shared_ptr<Writer>> writers_;
  bool ignores_content_ = true;
};

class DiscardWriterImpl final : public Writer {
 public:
  Result<std::size_t> Write(std::string_view data) override {
    return data.size();
  }
  bool IgnoresContent() const override { return true; }
};

class DiscardBuf final : public std::streambuf {
 protected:
  // not_eof never returns the end-of-file value, so the stream sees success and sets no error bit.
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Writes to one stream are serialised by a lock chosen by the stream's
// address, so every writer of that stream uses the same lock.
std::mutex& LockFor(const std::ostream* os) {
  // Two streams may hash to the same one of the 64 mutexes; that only makes them wait for each
  // other.
  static auto* const kLocks = new std::array<std::mutex, 64>();
  return (*kLocks)[std::hash<const void*>{}(os) % kLocks->size()];
}

class StreamWriterImpl final : public Writer {
 public:
  explicit StreamWriterImpl(std::ostream* os) : os_(os) {}

  Result<std::size_t> Write(std::string_view data) override {
    std::lock_guard<std::mutex> lock(LockFor(os_));
    // Flushing under the same lock keeps a line whole. A failure reports 0 bytes, even if some
    // were passed on.
    if (!os_->write(data.data(), static_cast<std::streamsize>(data.size())) ||
        !os_->flush()) {
      return Result<std::size_t>(0, WriteFailed());
    }
    return data.size();
  }

 private:
  static const Error& WriteFailed() {
    static const Error* const kErr = new Error("write to stream failed");
    return *kErr;
  }

  std::ostream* os_;
};

}  // namespace

std::shared_ptr<Writer> MultiWriter(
    std::vector<std::shared_ptr<Writer>> writers) {
  return std::make_shared<MultiWriterImpl>(std::move(writers));
}

std::shared_ptr<Writer> DiscardWriter() {
  static auto* const kWriter =
      new std::shared_ptr<Writer>(std::make_shared<DiscardWriterImpl>());
  return *kWriter;
}

std::ostream& Discard() {
  static auto* const kBuf = new DiscardBuf();
  static auto* const kStream = new std::ostream(kBuf);
  return *kStream;
}

std::shared_ptr<Writer> StreamWriter(std::ostream* os) {
  if (os == nullptr || os == &Discard()) return DiscardWriter();
  return std::make_shared<StreamWriterImpl>(os);
}

}  // namespace tavrik::logging
