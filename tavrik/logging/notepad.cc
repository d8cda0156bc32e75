/*
 * Wires each level to a fresh counter plus whichever of the two streams its thresholds admit.
 * NewNotepad fills in the settings and calls init, and each setter changes one setting and calls
 * init again, so the loggers always follow the stored values. Counts are read from the same
 * counter objects that the level loggers write to.
 */
#include "tavrik/logging/notepad.h"

#include <string_view>

#include "tavrik/logging/internal/log_counter.h"

namespace tavrik::logging {
namespace {

// Indexed by level number, so the order must match the level constants and loggers_.
constexpr std::array<std::string_view, 7> prefixes = {
    "TRACE", "DEBUG", "INFO", "WARN", "ERROR", "CRITICAL", "FATAL"};

std::string BracketedPrefix(std::string_view p) {
  if (p.empty()) return std::string();
  std::string out;
  // Room for the two brackets and the space: "app" becomes "[app] ", 3 + 3 characters.
  out.reserve(p.size() + 3);
  out.append("[").append(p).append("] ");
  return out;
}

}  // namespace

std::string Threshold::String() const {
  if (value_ < 0 || value_ >= static_cast<int>(prefixes.size())) return "";
  return std::string(prefixes[static_cast<std::size_t>(value_)]);
}

void Feedback::output(std::string_view text) const {
  // Output ends each line itself, so text from Print or Printf needs no newline. Write errors are
  // dropped.
  if (out) (void)out.Output(text);
  if (log) (void)log.Output(text);
}

const std::array<Logger Notepad::*, 7> Notepad::loggers_ = {
    &Notepad::TRACE, &Notepad::DEBUG,    &Notepad::INFO, &Notepad::WARN,
    &Notepad::ERROR, &Notepad::CRITICAL, &Notepad::FATAL};

Notepad NewNotepad(Threshold out_threshold, Threshold log_threshold,
                   std::ostream* out_handle, std::ostream* log_handle,
                   std::string_view prefix, int flags) {
  Notepad n;
  n.outHandle_ = StreamWriter(out_handle);
  n.logHandle_ = StreamWriter(log_handle);
  n.stdoutThreshold_ = out_threshold;
  n.logThreshold_ = log_threshold;
  n.prefix_ = BracketedPrefix(prefix);
  n.flags_ = flags;
  n.LOG = Logger(n.logHandle_, "LOG:   ", flags);
  // Copies LOG, which therefore has to be assigned first.
  n.FEEDBACK = Feedback{Logger(n.outHandle_, "", 0), n.LOG};
  // Runs last because it reads the handles, thresholds, prefix and flags set above.
  n.init();
  return n;
}

void Notepad::init() {
  auto combined = MultiWriter({outHandle_, logHandle_});
  for (std::size_t t = 0; t < loggers_.size(); ++t) {
    auto counter = std::make_shared<internal::logCounter>();
    logCounters_[t] = counter;
    const int level = static_cast<int>(t);
    std::string line_prefix = prefix_;
    line_prefix.append(prefixes[t]).append(" ");
    // With thresholds 4 for the terminal and 3 for the log, level 3 goes to the log only, level 4
    // to both and level 2 to neither.
    const bool to_log = level >= logThreshold_;
    const bool to_out = level >= stdoutThreshold_;
    Logger& field = this->*loggers_[t];
    if (to_log && to_out) {
      // The counter comes first, so a line is counted even if a stream after it fails.
      field = Logger(MultiWriter({counter, combined}), line_prefix, flags_);
    } else if (to_log) {
      field = Logger(MultiWriter({counter, logHandle_}), line_prefix, flags_);
    } else if (to_out) {
      field = Logger(MultiWriter({counter, outHandle_}), line_prefix, flags_);
    } else {
      // With the counter as sole writer no text is formatted, so prefix and flags would have no
      // effect.
      field = Logger(counter, "", 0);
    }
  }
}

void Notepad::SetLogThreshold(Threshold t) {
  logThreshold_ = t;
  init();
}

void Notepad::SetStdoutThreshold(Threshold t) {
  stdoutThreshold_ = t;
  init();
}

void Notepad::SetLogOutput(std::ostream* w) {
  logHandle_ = StreamWriter(w);
  init();
}

void Notepad::SetPrefix(std::string_view p) {
  prefix_ = BracketedPrefix(p);
  init();
}

void Notepad::SetFlags(int f) {
  flags_ = f;
  init();
}

std::uint64_t Notepad::LogCountForLevel(Threshold l) const {
  if (l < 0 || l >= static_cast<int>(logCounters_.size())) return 0;
  return logCounters_[static_cast<std::size_t>(static_cast<int>(l))]
      ->getCount();
}

std::uint64_t Notepad::LogCountForLevelsGreaterThanorEqualTo(
    Threshold t) const {
  std::uint64_t sum = 0;
  // A threshold of 5 adds levels 5 and 6; above 6 the loop does not run and the sum is 0.
  for (int level = t < 0 ? 0 : static_cast<int>(t);
       level < static_cast<int>(logCounters_.size()); ++level) {
    sum += logCounters_[static_cast<std::size_t>(level)]->getCount();
  }
  return sum;
}

void Notepad::ResetLogCounters() {
  // Zeroes the counters in place, so existing loggers stay connected to them, unlike after init.
  for (const auto& counter : logCounters_) counter->resetCounter();
}

}  // namespace tavrik::logging
