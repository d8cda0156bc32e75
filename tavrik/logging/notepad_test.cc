/*
 * Exercises Notepad from the outside: which stream a line reaches for given thresholds, how the
 * line is laid out, and what the per-level counters hold. The tests mostly build a notepad over
 * string streams, log through its level members and compare the captured text. Several copy a
 * logger before calling a setter, because setters replace the loggers and counters and leave
 * earlier copies on the old ones. The last test uses the process-wide default notepad and captures
 * std::cout instead.
 */
#include "tavrik/logging/notepad.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tavrik/logging/default_notepad.h"

namespace tavrik::logging {
namespace {

// The trailing space belongs to the pattern, so a test appends the message text directly after it.
constexpr const char* kDateTime = R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )";

// A final newline adds no empty entry: "a\nb\n" gives two lines and empty text gives none, so the
// size of the result equals the number of lines logged.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Logs in ascending level order, which is the order the expected vectors of the routing test rely
// on.
void LogEveryLevel(const Notepad& n) {
  n.TRACE.Println("m");
  n.DEBUG.Println("m");
  n.INFO.Println("m");
  n.WARN.Println("m");
  n.ERROR.Println("m");
  n.CRITICAL.Println("m");
  n.FATAL.Println("m");
}

TEST(ThresholdTest, String) {
  // The values -1 and 7 sit just outside the named range 0 to 6 and must give empty text.
  const std::pair<int, const char*> kCases[] = {
      {-1, ""},     {0, "TRACE"},    {1, "DEBUG"}, {2, "INFO"}, {3, "WARN"},
      {4, "ERROR"}, {5, "CRITICAL"}, {6, "FATAL"}, {7, ""}};
  for (const auto& [value, text] : kCases) {
    EXPECT_EQ(Threshold(value).String(), text) << value;
  }
}

TEST(NotepadTest, ThresholdsRouteEachLevel) {
  struct Case {
    int out_threshold, log_threshold;
    std::vector<std::string> out, log;
  };
  // A threshold is inclusive: 4 lets ERROR, CRITICAL and FATAL through. Since FATAL is 6, a
  // threshold of 7 or 100 silences a stream, while 0 and -5 both let all seven levels pass.
  const Case kCases[] = {
      {4,
       3,
       {"ERROR m", "CRITICAL m", "FATAL m"},
       {"WARN m", "ERROR m", "CRITICAL m", "FATAL m"}},
      {0,
       7,
       {"TRACE m", "DEBUG m", "INFO m", "WARN m", "ERROR m", "CRITICAL m",
        "FATAL m"},
       {}},
      {7, 6, {}, {"FATAL m"}},
      {-5,
       100,
       {"TRACE m", "DEBUG m", "INFO m", "WARN m", "ERROR m", "CRITICAL m",
        "FATAL m"},
       {}},
      {7, 7, {}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.out_threshold << "/" << c.log_threshold);
    std::ostringstream out, log;
    Notepad n = NewNotepad(c.out_threshold, c.log_threshold, &out, &log, "", 0);
    // Out of range thresholds come back as given, not clamped: the fourth case expects -5 and 100.
    EXPECT_EQ(n.GetStdoutThreshold(), c.out_threshold);
    EXPECT_EQ(n.GetLogThreshold(), c.log_threshold);
    LogEveryLevel(n);
    EXPECT_EQ(Lines(out.str()), c.out);
    EXPECT_EQ(Lines(log.str()), c.log);
    // Every line is counted, printed or not.
    EXPECT_EQ(n.LogCountForLevelsGreaterThanorEqualTo(kLevelTrace), 7u);
  }
}

TEST(NotepadTest, PrefixAndFlagsApplyToLevelLines) {
  std::ostringstream out;
  Notepad n = NewNotepad(kLevelError, kLevelWarn, &out, nullptr, "", kStdFlags);
  n.SetPrefix("app");
  n.ERROR.Println("boom");
  // The layout is bracketed prefix, level, timestamp, message. Because regex_match must cover the
  // whole output, this also proves that exactly one line was written.
  EXPECT_TRUE(std::regex_match(
      out.str(),
      std::regex(std::string(R"(\[app\] ERROR )") + kDateTime + "boom\n")))
      << out.str();

  // Emptying the stream leaves only the next line to compare. An empty prefix must remove the
  // brackets and their space too, and flags of 0 remove the timestamp.
  out.str("");
  n.SetPrefix("");
  n.SetFlags(0);
  n.ERROR.Println("boom");
  EXPECT_EQ(out.str(), "ERROR boom\n");
}

TEST(NotepadTest, Counters) {
  // Both streams are null, so the counts below cannot depend on a line being printed.
  Notepad n = NewNotepad(kLevelError, kLevelWarn, nullptr, nullptr, "", 0);
  for (int i = 0; i < 3; ++i) n.ERROR.Println("e");
  for (int i = 0; i < 2; ++i) n.FATAL.Printf("{}", i);
  n.INFO.Println("i");
  EXPECT_EQ(n.LogCountForLevel(kLevelError), 3u);
  EXPECT_EQ(n.LogCountForLevel(kLevelFatal), 2u);
  EXPECT_EQ(n.LogCountForLevel(kLevelInfo), 1u);
  EXPECT_EQ(n.LogCountForLevel(kLevelWarn), 0u);
  EXPECT_EQ(n.LogCountForLevelsGreaterThanorEqualTo(kLevelError), 5u);
  EXPECT_EQ(n.LogCountForLevelsGreaterThanorEqualTo(kLevelFatal), 2u);
  // A bound above FATAL sums nothing, and one below TRACE sums the whole table: 3 errors + 2
  // fatals + 1 info = 6.
  EXPECT_EQ(n.LogCountForLevelsGreaterThanorEqualTo(7), 0u);
  EXPECT_EQ(n.LogCountForLevelsGreaterThanorEqualTo(-3), 6u);
  // Out of range levels have no count rather than reading past the table.
  EXPECT_EQ(n.LogCountForLevel(7), 0u);
  EXPECT_EQ(n.LogCountForLevel(-1), 0u);
  n.ResetLogCounters();
  EXPECT_EQ(n.LogCountForLevelsGreaterThanorEqualTo(kLevelTrace), 0u);
  // Resetting zeroes the counts but keeps the loggers connected, so the next line counts from one
  // again.
  n.ERROR.Println("again");
  EXPECT_EQ(n.LogCountForLevel(kLevelError), 1u);
}

TEST(NotepadTest, EverySetterRebuildsLoggersAndCounters) {
  std::ostringstream out, log, other;
  // Lambdas without captures convert to plain function pointers, so setters with different
  // parameters fit one table. Only the SetLogOutput entry uses the stream.
  const std::pair<const char*, void (*)(Notepad&, std::ostream*)> kSetters[] = {
      {"SetLogThreshold",
       [](Notepad& n, std::ostream*) { n.SetLogThreshold(3); }},
      {"SetStdoutThreshold",
       [](Notepad& n, std::ostream*) { n.SetStdoutThreshold(4); }},
      {"SetLogOutput", [](Notepad& n, std::ostream* w) { n.SetLogOutput(w); }},
      {"SetPrefix", [](Notepad& n, std::ostream*) { n.SetPrefix("p"); }},
      {"SetFlags", [](Notepad& n, std::ostream*) { n.SetFlags(0); }},
  };
  for (const auto& [name, set] : kSetters) {
    SCOPED_TRACE(name);
    Notepad n = NewNotepad(kLevelError, kLevelWarn, &out, &log, "", 0);
    // This must be a copy; a reference would follow the member when the setter replaces it.
    // SetFlags(0) passes the value already in effect, so even an unchanged setting has to rebuild.
    const Logger old_error = n.ERROR;
    n.INFO.Println("i");
    n.ERROR.Println("e");
    set(n, &other);
    EXPECT_EQ(n.LogCountForLevelsGreaterThanorEqualTo(kLevelTrace), 0u);
    // A logger taken before the change still counts into the old counter.
    old_error.Println("e");
    EXPECT_EQ(n.LogCountForLevel(kLevelError), 0u);
    n.ERROR.Println("e");
    EXPECT_EQ(n.LogCountForLevel(kLevelError), 1u);
  }
}

TEST(NotepadTest, OldLoggersKeepTheirWiring) {
  std::ostringstream out;
  Notepad n = NewNotepad(kLevelError, kLevelWarn, &out, nullptr, "", 0);
  // When copied, TRACE is below both thresholds and prints nowhere. Lowering the stdout threshold
  // affects n.TRACE but not this copy.
  const Logger old_trace = n.TRACE;
  n.SetStdoutThreshold(kLevelTrace);
  old_trace.Println("old");
  n.TRACE.Println("new");
  EXPECT_EQ(out.str(), "TRACE new\n");
}

TEST(NotepadTest, LogAndFeedbackAreNotRebuilt) {
  std::ostringstream out, log, other;
  Notepad n = NewNotepad(kLevelError, kLevelWarn, &out, &log, "", kStdFlags);
  // These three changes must show up only in the WARN line. LOG and FEEDBACK keep the log stream
  // and the flags passed to NewNotepad, hence their timestamps.
  n.SetLogOutput(&other);
  n.SetPrefix("p");
  n.SetFlags(0);
  n.FEEDBACK.Println("hello", 42);
  n.LOG.Printf("{} done", 3);
  n.WARN.Println("w");
  // One FEEDBACK line is written twice: bare to the out stream, and with the "LOG:" prefix and a
  // timestamp to the log stream. With the LOG line that makes two log lines.
  EXPECT_EQ(out.str(), "hello 42\n");
  const std::vector<std::string> log_lines = Lines(log.str());
  ASSERT_EQ(log_lines.size(), 2u) << log.str();
  EXPECT_TRUE(std::regex_match(
      log_lines[0],
      std::regex(std::string("LOG:   ") + kDateTime + "hello 42")))
      << log_lines[0];
  EXPECT_TRUE(std::regex_match(
      log_lines[1], std::regex(std::string("LOG:   ") + kDateTime + "3 done")))
      << log_lines[1];
  EXPECT_EQ(other.str(), "[p] WARN w\n");
}

TEST(NotepadTest, FeedbackPrintForms) {
  std::ostringstream out;
  Notepad n = NewNotepad(kLevelError, kLevelWarn, &out, nullptr, "", 0);
  // Print puts a space only between neighbours that are both non-strings, so 1 and 2 are separated
  // but "a" and 1 are not. Println separates all operands, and all three forms end the line.
  n.FEEDBACK.Print("a", 1, 2, "b");
  n.FEEDBACK.Printf("{}%", 50);
  n.FEEDBACK.Println("x", 'y');
  EXPECT_EQ(out.str(), "a1 2b\n50%\nx y\n");
}

TEST(NotepadTest, ConcurrentLoggingCountsExactly) {
  std::ostringstream out;
  // INFO is below both thresholds and WARN goes only to the discard stream, so both are counted
  // without any text to inspect.
  Notepad n = NewNotepad(kLevelError, kLevelWarn, &out, &Discard(), "", 0);
  constexpr int kThreads = 8;
  constexpr int kPrinted = 2000;
  constexpr int kCounted = 5000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index t is captured by value because the loop changes it while the threads run; n is
    // shared on purpose.
    threads.emplace_back([&n, t] {
      for (int i = 0; i < kCounted; ++i) {
        n.INFO.Println("info", t, i);
        if (i % 5 == 0) n.WARN.Println("warn", t, i);
        if (i < kPrinted) {
          // Even i goes to ERROR and odd i to FATAL, 1000 each per thread. Eight threads give 8000
          // of each and 16000 lines in the stream.
          i % 2 == 0 ? n.ERROR.Println("line", t, i)
                     : n.FATAL.Println("line", t, i);
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(n.LogCountForLevel(kLevelInfo), std::uint64_t{kThreads * kCounted});
  EXPECT_EQ(n.LogCountForLevel(kLevelWarn),
            std::uint64_t{kThreads * kCounted / 5});
  EXPECT_EQ(n.LogCountForLevel(kLevelError),
            std::uint64_t{kThreads * kPrinted / 2});
  EXPECT_EQ(n.LogCountForLevel(kLevelFatal),
            std::uint64_t{kThreads * kPrinted / 2});
  // ERROR and FATAL share the stream: their lines must not interleave.
  const std::vector<std::string> lines = Lines(out.str());
  EXPECT_EQ(lines.size(), std::size_t{kThreads * kPrinted});
  // A single digit is enough for the thread index, which runs from 0 to 7.
  const std::regex kLine(R"((ERROR|FATAL) line \d \d+)");
  for (const std::string& line : lines) {
    ASSERT_TRUE(std::regex_match(line, kLine)) << line;
  }
}

// Captures std::cout for the lifetime of the object.
class CaptureStdout {
 public:
  // buffer_ must stay declared before old_: members are initialised in declaration order, and this
  // initialiser already uses buffer_.
  CaptureStdout() : old_(std::cout.rdbuf(buffer_.rdbuf())) {}
  // The destructor body runs before buffer_ is destroyed, so std::cout never points at a dead
  // buffer.
  ~CaptureStdout() { std::cout.rdbuf(old_); }
  std::string str() const { return buffer_.str(); }

 private:
  std::ostringstream buffer_;
  std::streambuf* old_;
};

// One test, because changing the default notepad at the end detaches the
// package-level loggers' counters from it for the rest of the process.
TEST(DefaultNotepadTest, StartUpWiring) {
  Notepad& n = defaultNotepad();
  EXPECT_EQ(n.GetStdoutThreshold(), kLevelError);
  EXPECT_EQ(n.GetLogThreshold(), kLevelWarn);
  // Counts are compared as differences, since the default notepad may already have counted lines.
  const std::uint64_t info_before = n.LogCountForLevel(kLevelInfo);
  const std::uint64_t warn_before = n.LogCountForLevel(kLevelWarn);
  std::string printed;
  {
    // The scope ends before the checks, so failure messages reach the real stdout.
    CaptureStdout capture;
    TRACE().Println("t");
    DEBUG().Println("d");
    INFO().Println("i");
    WARN().Println("w");
    LOG().Println("l");
    ERROR().Println("e", 1);
    FATAL().Println("f");
    FEEDBACK().Println("fb");
    printed = capture.str();
  }
  EXPECT_EQ(n.LogCountForLevel(kLevelInfo), info_before + 1);
  EXPECT_EQ(n.LogCountForLevel(kLevelWarn), warn_before + 1);
  const std::vector<std::string> lines = Lines(printed);
  ASSERT_EQ(lines.size(), 3u) << printed;
  EXPECT_TRUE(std::regex_match(
      lines[0], std::regex(std::string("ERROR ") + kDateTime + "e 1")))
      << lines[0];
  EXPECT_TRUE(std::regex_match(
      lines[1], std::regex(std::string("FATAL ") + kDateTime + "f")))
      << lines[1];
  EXPECT_EQ(lines[2], "fb");
  // TRACE is below both thresholds. WARN passes the log threshold, but still needs no text while
  // the log sink ignores content.
  EXPECT_FALSE(TRACE().NeedsText());
  EXPECT_FALSE(WARN().NeedsText());
  EXPECT_FALSE(LOG().NeedsText());

  // The package-level loggers keep the start-up wiring.
  n.SetStdoutThreshold(kLevelTrace);
  {
    CaptureStdout capture;
    TRACE().Println("still hidden");
    n.TRACE.Println("shown");
    printed = capture.str();
  }
  EXPECT_EQ(Lines(printed).size(), 1u) << printed;
  EXPECT_THAT(printed, testing::StartsWith("TRACE "));
  EXPECT_THAT(printed, testing::EndsWith(" shown\n"));
  // The setter started new counters, so the hidden line went to the old ones and only "shown" is
  // counted.
  EXPECT_EQ(n.LogCountForLevel(kLevelTrace), 1u);
}

}  // namespace
}  // namespace tavrik::logging
