// Notepad: seven leveled loggers (TRACE to FATAL), a general LOG logger and a
// FEEDBACK printer, wired to a terminal stream and a log stream. Two
// thresholds decide which stream a level's lines reach; every line is also
// counted per level, printed or not.
//
// Example:
//   auto notepad = NewNotepad(kLevelError, kLevelWarn, &std::cout, &log_file,
//                             "app", kStdFlags);
//   notepad.WARN.Println("disk", used, "of", total);  // log file only
//   notepad.ERROR.Printf("cannot open {}", path);     // both streams
#ifndef TAVRIK_LOGGING_NOTEPAD_H_
#define TAVRIK_LOGGING_NOTEPAD_H_

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "tavrik/base/export.h"
#include "tavrik/logging/logger.h"
#include "tavrik/logging/writer.h"

namespace tavrik::logging {

namespace internal {
class logCounter;
}  // namespace internal

// A level, as a plain integer; values outside 0 to 6 are allowed as
// thresholds (above 6 nothing passes, at or below 0 everything does).
class TAVRIK_EXPORT Threshold {
 public:
  constexpr Threshold() = default;
  constexpr Threshold(int value) : value_(value) {}  // NOLINT: a level number.
  constexpr operator int() const { return value_; }  // NOLINT

  // The level's text ("TRACE" ... "FATAL"); empty outside 0 to 6.
  std::string String() const;

 private:
  int value_ = 0;
};

inline constexpr Threshold kLevelTrace{0};
inline constexpr Threshold kLevelDebug{1};
inline constexpr Threshold kLevelInfo{2};
inline constexpr Threshold kLevelWarn{3};
inline constexpr Threshold kLevelError{4};
inline constexpr Threshold kLevelCritical{5};
inline constexpr Threshold kLevelFatal{6};

// Prints to the terminal (no prefix, no header) and to the notepad's LOG.
// Either logger may be absent.
struct TAVRIK_EXPORT Feedback {
  Logger out;  // the terminal stream, no prefix, no flags
  Logger log;  // the notepad's LOG

  // Operands one after another, spaces only between two non-text operands.
  template <typename... Args>
  void Print(const Args&... args) const {
    fmt::memory_buffer buf;
    internal::AppendPrint(buf, args...);
    output(std::string_view(buf.data(), buf.size()));
  }
  // An fmt format string and its arguments.
  template <typename... Args>
  void Printf(fmt::format_string<Args...> format, Args&&... args) const {
    fmt::memory_buffer buf;
    fmt::format_to(std::back_inserter(buf), format,
                   std::forward<Args>(args)...);
    output(std::string_view(buf.data(), buf.size()));
  }
  // Operands separated by single spaces, then a newline.
  template <typename... Args>
  void Println(const Args&... args) const {
    fmt::memory_buffer buf;
    internal::AppendPrintln(buf, args...);
    output(std::string_view(buf.data(), buf.size()));
  }

 private:
  // One line through `out`, then one through `log`.
  void output(std::string_view text) const;
};

class TAVRIK_EXPORT Notepad {
 public:
  Logger TRACE;
  Logger DEBUG;
  Logger INFO;
  Logger WARN;
  Logger ERROR;
  Logger CRITICAL;
  Logger FATAL;
  // General logger to the log stream, prefix "LOG:   ". Built once by
  // NewNotepad; the setters do not change it.
  Logger LOG;
  // Built once by NewNotepad; the setters do not change it.
  Feedback FEEDBACK;

  // Each setter stores its value and then rebuilds the seven level loggers
  // and their counters: counts restart at 0, and level loggers copied
  // earlier keep their old wiring. Not safe while other threads log through
  // this notepad.
  void SetLogThreshold(Threshold t);
  void SetStdoutThreshold(Threshold t);
  // `w` must outlive the loggers using it; null discards.
  void SetLogOutput(std::ostream* w);
  // "[" + p + "] " before each level line when p is non-empty.
  void SetPrefix(std::string_view p);
  void SetFlags(int f);

  Threshold GetLogThreshold() const { return logThreshold_; }
  Threshold GetStdoutThreshold() const { return stdoutThreshold_; }

  // Lines logged at level `l` since the last rebuild or reset; 0 for a level
  // outside 0 to 6.
  std::uint64_t LogCountForLevel(Threshold l) const;
  // The sum over levels t to 6 (all levels when t is below 0).
  std::uint64_t LogCountForLevelsGreaterThanorEqualTo(Threshold t) const;
  void ResetLogCounters();

 private:
  friend TAVRIK_EXPORT Notepad NewNotepad(Threshold out_threshold,
                                          Threshold log_threshold,
                                          std::ostream* out_handle,
                                          std::ostream* log_handle,
                                          std::string_view prefix, int flags);
  Notepad() = default;

  void init();

  // The seven level-logger fields in level order.
  static const std::array<Logger Notepad::*, 7> loggers_;

  std::shared_ptr<Writer> logHandle_;
  std::shared_ptr<Writer> outHandle_;
  Threshold logThreshold_;
  Threshold stdoutThreshold_;
  std::string prefix_;
  int flags_ = 0;
  std::array<std::shared_ptr<internal::logCounter>, 7> logCounters_;
};

// A notepad writing levels from `out_threshold` up to `out_handle` (the
// terminal) and from `log_threshold` up to `log_handle`. Null handles
// discard; the streams must outlive the notepad's loggers.
TAVRIK_EXPORT Notepad NewNotepad(Threshold out_threshold,
                                 Threshold log_threshold,
                                 std::ostream* out_handle,
                                 std::ostream* log_handle,
                                 std::string_view prefix, int flags);

}  // namespace tavrik::logging

#endif  // TAVRIK_LOGGING_NOTEPAD_H_
