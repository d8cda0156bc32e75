/*
 * Builds each line in a local buffer and hands it to the writer in one call. BeginLine lays down
 * prefix and header, the caller appends the message, and FinishLine closes the line and writes it.
 * Only that last write holds the lock, so slow formatting in one thread does not block others.
 */
#include "tavrik/logging/logger.h"

#include <time.h>

#include <mutex>

namespace tavrik::logging {

Logger::Logger(std::shared_ptr<Writer> out, std::string prefix, int flags) {
  if (out == nullptr) return;
  state_ = std::make_shared<State>();
  // Must come before the move below, which leaves out null.
  state_->needs_text = !out->IgnoresContent();
  state_->out = std::move(out);
  state_->prefix = std::move(prefix);
  state_->flags = flags;
}

Logger::Logger(std::ostream* out, std::string prefix, int flags)
    : Logger(StreamWriter(out), std::move(prefix), flags) {}

const std::string& Logger::Prefix() const {
  // Static, so the reference returned for an absent logger stays valid.
  static const std::string kEmpty;
  return state_ == nullptr ? kEmpty : state_->prefix;
}

Error Logger::Output(std::string_view message) const {
  if (state_ == nullptr) return Error();
  if (!state_->needs_text) {
    Count();
    return Error();
  }
  fmt::memory_buffer buf;
  std::size_t message_start = BeginLine(buf);
  buf.append(message);
  return FinishLine(buf, message_start);
}

// Takes no lock, unlike FinishLine, so a writer that ignores content has to cope with concurrent
// calls.
void Logger::Count() const { (void)state_->out->Write(std::string_view()); }

std::size_t Logger::BeginLine(fmt::memory_buffer& buf) const {
  const int flags = state_->flags;
  if ((flags & kMsgPrefix) == 0) buf.append(state_->prefix);
  if ((flags & (kDate | kTime | kMicroseconds)) != 0) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm t{};
    if ((flags & kUTC) != 0) {
      gmtime_r(&now.tv_sec, &t);
    } else {
      localtime_r(&now.tv_sec, &t);
    }
    auto out = std::back_inserter(buf);
    if ((flags & kDate) != 0) {
      fmt::format_to(out, "{:04}/{:02}/{:02} ", t.tm_year + 1900, t.tm_mon + 1,
                     t.tm_mday);
    }
    if ((flags & (kTime | kMicroseconds)) != 0) {
      fmt::format_to(out, "{:02}:{:02}:{:02}", t.tm_hour, t.tm_min, t.tm_sec);
      if ((flags & kMicroseconds) != 0) {
        // Whole microseconds, zero-padded: 1234567 ns gives 1234 and prints as .001234.
        fmt::format_to(out, ".{:06}", now.tv_nsec / 1000);
      }
      buf.push_back(' ');
    }
  }
  if ((flags & kMsgPrefix) != 0) buf.append(state_->prefix);
  return buf.size();
}

Error Logger::FinishLine(fmt::memory_buffer& buf,
                         std::size_t message_start) const {
  // Comparing with message_start keeps a prefix ending in a newline from passing for a finished
  // line when the message is empty.
  if (buf.size() == message_start || buf[buf.size() - 1] != '\n') {
    buf.push_back('\n');
  }
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->out->Write(std::string_view(buf.data(), buf.size())).error;
}

}  // namespace tavrik::logging
