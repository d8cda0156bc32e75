// Logger: a line logger. Each call formats one message and writes the prefix,
// an optional date and time header, the message and a newline to its writer
// in a single write, under the logger's own lock.
//
// Messages are formatted with fmt, not with printf-style verbs: Print and
// Println take operands (each printed as fmt's "{}" prints it, texts as they
// are), Printf takes an fmt format string. Text already formatted elsewhere
// (for example with Go-style verbs) is passed as a single operand, or built
// on demand with PrintLazy.
//
// A logger whose writer ignores content (a line counter, the discard sink)
// formats nothing: such a call costs one virtual call and, for a counter, one
// atomic increment, with no allocation.
#ifndef TAVRIK_LOGGING_LOGGER_H_
#define TAVRIK_LOGGING_LOGGER_H_

#include <fmt/format.h>

#include <cstddef>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/logging/writer.h"

namespace tavrik::logging {

// Header flags, combined with |.
inline constexpr int kDate = 1;          // local date: 2009/01/23
inline constexpr int kTime = 2;          // local time: 01:23:23
inline constexpr int kMicroseconds = 4;  // 01:23:23.123123; implies kTime
inline constexpr int kUTC = 32;          // date and time in UTC
inline constexpr int kMsgPrefix = 64;    // prefix after the header
inline constexpr int kStdFlags = kDate | kTime;

namespace internal {

template <typename T>
inline constexpr bool kIsText =
    std::is_convertible_v<const T&, std::string_view>;

template <typename T>
void AppendOperand(fmt::memory_buffer& buf, const T& value) {
  if constexpr (kIsText<T>) {
    if constexpr (std::is_pointer_v<T>) {
      if (value == nullptr) {
        buf.append(std::string_view("<nil>"));
        return;
      }
    }
    std::string_view text = value;
    buf.append(text);
  } else {
    fmt::format_to(std::back_inserter(buf), "{}", value);
  }
}

// Operands one after another, with a space between two operands when neither
// is a text.
template <typename... Args>
void AppendPrint(fmt::memory_buffer& buf, const Args&... args) {
  [[maybe_unused]] bool first = true;
  [[maybe_unused]] bool previous_is_text = false;
  (
      [&] {
        constexpr bool is_text = kIsText<Args>;
        if (!first && !is_text && !previous_is_text) buf.push_back(' ');
        AppendOperand(buf, args);
        first = false;
        previous_is_text = is_text;
      }(),
      ...);
}

// Operands separated by single spaces, then a newline.
template <typename... Args>
void AppendPrintln(fmt::memory_buffer& buf, const Args&... args) {
  [[maybe_unused]] bool first = true;
  (
      [&] {
        if (!first) buf.push_back(' ');
        AppendOperand(buf, args);
        first = false;
      }(),
      ...);
  buf.push_back('\n');
}

}  // namespace internal

// A copyable handle: copies share the writer, prefix, flags and lock. A
// default-constructed Logger is absent and its calls do nothing. Safe to call
// from several threads.
class TAVRIK_EXPORT Logger {
 public:
  Logger() = default;
  // A logger on `out` (null: absent) with `prefix` before each line.
  Logger(std::shared_ptr<Writer> out, std::string prefix, int flags);
  // A logger on StreamWriter(out).
  Logger(std::ostream* out, std::string prefix, int flags);

  // True unless absent.
  explicit operator bool() const { return state_ != nullptr; }

  // Operands one after another, spaces only between two non-text operands.
  template <typename... Args>
  void Print(const Args&... args) const {
    Line([&](fmt::memory_buffer& buf) { internal::AppendPrint(buf, args...); });
  }

  // Operands separated by single spaces.
  template <typename... Args>
  void Println(const Args&... args) const {
    Line([&](fmt::memory_buffer& buf) {
      internal::AppendPrintln(buf, args...);
    });
  }

  // An fmt format string and its arguments: Printf("{} of {}", n, total).
  template <typename... Args>
  void Printf(fmt::format_string<Args...> format, Args&&... args) const {
    Line([&](fmt::memory_buffer& buf) {
      fmt::format_to(std::back_inserter(buf), format,
                     std::forward<Args>(args)...);
    });
  }

  // The text returned by `make_message()` (anything convertible to
  // std::string_view, e.g. a std::string); make_message is called only when
  // the text is going to be written somewhere.
  template <typename F>
  void PrintLazy(F&& make_message) const {
    Line([&](fmt::memory_buffer& buf) {
      auto&& text = make_message();
      buf.append(std::string_view(text));
    });
  }

  // Writes `message` as one line and returns the writer's error, if any.
  [[nodiscard]] Error Output(std::string_view message) const;

  // False when lines are only counted or discarded, so nobody reads them.
  bool NeedsText() const { return state_ != nullptr && state_->needs_text; }
  const std::string& Prefix() const;
  int Flags() const { return state_ == nullptr ? 0 : state_->flags; }

 private:
  struct State {
    std::shared_ptr<Writer> out;
    std::string prefix;
    int flags = 0;
    bool needs_text = false;
    std::mutex mu;  // serialises writes
  };

  template <typename AppendMessage>
  void Line(AppendMessage&& append_message) const {
    if (state_ == nullptr) return;
    if (!state_->needs_text) {
      Count();
      return;
    }
    fmt::memory_buffer buf;
    std::size_t message_start = BeginLine(buf);
    append_message(buf);
    (void)FinishLine(buf, message_start);
  }

  // Hands the writer an empty buffer: the line is counted, nothing formatted.
  void Count() const;
  // Appends the prefix and header; returns where the message starts.
  std::size_t BeginLine(fmt::memory_buffer& buf) const;
  // Ends the line with a newline if needed and writes it.
  Error FinishLine(fmt::memory_buffer& buf, std::size_t message_start) const;

  std::shared_ptr<State> state_;
};

}  // namespace tavrik::logging

#endif  // TAVRIK_LOGGING_LOGGER_H_
