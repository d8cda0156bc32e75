/*
 * Checks the line logger through writers that record, fail, count or discard, and through string
 * streams. Recorded writes show the exact text and that each line arrives in one piece, while
 * header tests match patterns or compare with the clock. Replacement allocation functions feed a
 * per-thread tally, which lets one test show that suppressed lines use no heap memory. The
 * remaining tests cover how errors travel back from the writer and what an absent logger does.
 */
#include "tavrik/logging/logger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <new>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tavrik/logging/internal/log_counter.h"
#include "tavrik/logging/writer.h"

// ThreadSanitizer's runtime defines operator new and delete itself, so a
// build under it cannot count allocations.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAVRIK_NO_ALLOCATION_COUNT 1
#endif
#endif

namespace {
// One tally per thread, so allocations made elsewhere in the process do not disturb a
// before-and-after difference.
thread_local long t_allocations = 0;
}  // namespace

#ifndef TAVRIK_NO_ALLOCATION_COUNT
// Counts this thread's allocations, so tests can show a call made none.
void* operator new(std::size_t size) {
  ++t_allocations;
  // malloc(0) may return null, which would look like exhausted memory here, so a request for zero
  // bytes asks for one.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Replaced along with operator new because the memory now comes from malloc and has to go back
// through free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace tavrik::logging {
namespace {

// Records each write separately, so tests see how lines were split.
class RecordingWriter : public Writer {
 public:
  Result<std::size_t> Write(std::string_view data) override {
    writes.emplace_back(data);
    return data.size();
  }
  std::vector<std::string> writes;
};

// Fails on every write and reports zero bytes, so a test can follow the error text back to the
// caller.
class FailingWriter : public Writer {
 public:
  Result<std::size_t> Write(std::string_view) override {
    return Result<std::size_t>(0, Error("disk full"));
  }
};

TEST(LoggerTest, FormatsOneWritePerLine) {
  struct Case {
    const char* name;
    void (*log)(const Logger&);
    std::string want;
  };
  // The print case traces the spacing rule: "a" and 1 touch because one is a text, 1 and 2 get a
  // space because neither is, and "b" touches both neighbours, giving "a1 2b3".
  const Case kCases[] = {
      {"println joins with spaces",
       [](const Logger& l) { l.Println("a", 1, true, 2.5, std::string("s")); },
       "p: a 1 true 2.5 s\n"},
      {"println without operands", [](const Logger& l) { l.Println(); },
       "p: \n"},
      {"print spaces only between non-texts",
       [](const Logger& l) { l.Print("a", 1, 2, "b", 3); }, "p: a1 2b3\n"},
      {"printf uses fmt", [](const Logger& l) { l.Printf("{}={:>3}", "k", 7); },
       "p: k=  7\n"},
      {"output keeps its own newline",
       [](const Logger& l) { (void)l.Output("done\n"); }, "p: done\n"},
      {"output of nothing still ends the line",
       [](const Logger& l) { (void)l.Output(""); }, "p: \n"},
      {"lazy text",
       [](const Logger& l) {
         l.PrintLazy([] { return std::string("built"); });
       },
       "p: built\n"},
      {"null text pointer",
       [](const Logger& l) {
         // A typed null pointer is needed: it counts as a text operand, and AppendOperand prints
         // <nil> instead of reading through it.
         const char* none = nullptr;
         l.Println("x", none);
       },
       "p: x <nil>\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto rec = std::make_shared<RecordingWriter>();
    // Flags of 0 leave out the date and time, so the expected text can be compared exactly.
    c.log(Logger(rec, "p: ", 0));
    EXPECT_THAT(rec->writes, testing::ElementsAre(c.want));
  }
}

// Parses the "YYYY/MM/DD hh:mm:ss" header of `line` after `prefix` and checks
// it is the local time of now, within a few seconds.
void ExpectLocalNow(const std::string& line, std::size_t offset) {
  std::tm parsed{};
  // The header takes 19 characters: 10 for the date, one space and 8 for the time. Checking first
  // keeps substr within the line.
  ASSERT_GE(line.size(), offset + 19);
  std::istringstream in(line.substr(offset, 19));
  in >> std::get_time(&parsed, "%Y/%m/%d %H:%M:%S");
  ASSERT_FALSE(in.fail()) << line;
  // A negative value makes mktime work out whether daylight saving applies. The zero left by the
  // initialiser would claim standard time and could put the result an hour off.
  parsed.tm_isdst = -1;
  std::time_t logged = std::mktime(&parsed);
  EXPECT_LE(std::abs(std::difftime(std::time(nullptr), logged)), 5.0) << line;
}

TEST(LoggerTest, HeaderFlags) {
  struct Case {
    int flags;
    const char* pattern;
  };
  // The pattern has to match the whole output, so an unwanted header part fails as surely as a
  // missing one. The last case moves the prefix behind the header.
  const Case kCases[] = {
      {0, R"(\[x\] msg\n)"},
      {kDate, R"(\[x\] \d{4}/\d{2}/\d{2} msg\n)"},
      {kTime, R"(\[x\] \d{2}:\d{2}:\d{2} msg\n)"},
      {kStdFlags, R"(\[x\] \d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} msg\n)"},
      {kDate | kMicroseconds,
       R"(\[x\] \d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{6} msg\n)"},
      {kStdFlags | kMsgPrefix,
       R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} \[x\] msg\n)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.flags);
    std::ostringstream out;
    Logger(&out, "[x] ", c.flags).Println("msg");
    EXPECT_TRUE(std::regex_match(out.str(), std::regex(c.pattern)))
        << out.str();
  }
  std::ostringstream out;
  Logger(&out, "ERROR ", kStdFlags).Println("msg");
  // The offset 6 skips "ERROR ", five letters and a space.
  ExpectLocalNow(out.str(), 6);
}

TEST(LoggerTest, UtcHeaderUsesUtc) {
  std::ostringstream out;
  Logger(&out, "", kStdFlags | kUTC).Println("m");
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // Ten characters of date plus the terminating null.
  char want[11];
  std::strftime(want, sizeof want, "%Y/%m/%d", &utc);
  EXPECT_EQ(out.str().substr(0, 10), want);
}

TEST(LoggerTest, ContentIgnoringWritersSkipFormatting) {
  auto counter = std::make_shared<internal::logCounter>();
  int built = 0;
  // Counts its own calls, so built shows whether a logger ever asked for the text.
  auto make = [&] {
    ++built;
    return std::string("expensive");
  };
  const Logger counted(counter, "p ", kStdFlags);
  // Shares the counter with the logger above. A combination of writers may skip the text only when
  // none of its members reads it.
  const Logger counted_and_discarded(MultiWriter({counter, DiscardWriter()}),
                                     "p ", kStdFlags);
  const Logger discarded(&Discard(), "p ", kStdFlags);
  EXPECT_FALSE(counted.NeedsText());
  EXPECT_FALSE(counted_and_discarded.NeedsText());
  EXPECT_FALSE(discarded.NeedsText());
  counted.PrintLazy(make);
  counted.Println("a", 1);
  counted_and_discarded.PrintLazy(make);
  (void)counted_and_discarded.Output("x");
  discarded.PrintLazy(make);
  EXPECT_EQ(built, 0);
  // Two lines came from counted and two from counted_and_discarded. The discarded logger has no
  // counter, so its line adds nothing.
  EXPECT_EQ(counter->getCount(), 4u);

  // One real reader among the writers means the text is built.
  auto rec = std::make_shared<RecordingWriter>();
  const Logger mixed(MultiWriter({counter, rec}), "p ", 0);
  EXPECT_TRUE(mixed.NeedsText());
  mixed.PrintLazy(make);
  EXPECT_EQ(built, 1);
  // The same counter goes on from 4, so the mixed logger's line makes it 5.
  EXPECT_EQ(counter->getCount(), 5u);
  EXPECT_THAT(rec->writes, testing::ElementsAre("p expensive\n"));
}

TEST(LoggerTest, SuppressedLinesDoNotAllocate) {
#ifdef TAVRIK_NO_ALLOCATION_COUNT
  // GTEST_SKIP returns from the test body, so the checks below do not run in such a build.
  GTEST_SKIP() << "allocations are not counted under ThreadSanitizer";
#endif
  auto counter = std::make_shared<internal::logCounter>();
  const Logger counted(counter, "p ", kStdFlags);
  const Logger discarded(MultiWriter({counter, DiscardWriter()}), "p ", 0);
  // Long enough that formatting it would need heap memory.
  const std::string operand(600, 'x');
  // Read after the loggers and the operand exist, so their own allocations stay out of the
  // difference.
  const long before = t_allocations;
  for (int i = 0; i < 100; ++i) {
    counted.Println("operands", operand, i, 2.5);
    counted.Printf("{} and {}", operand, i);
    // If this were called, joining the operands would build a 1200-character string and show up in
    // the tally.
    counted.PrintLazy([&] { return operand + operand; });
    discarded.Println("operands", operand, i);
  }
  EXPECT_EQ(t_allocations - before, 0);
  // Four calls in each of 100 rounds, all reaching the one counter. This proves the lines were
  // processed and not simply dropped.
  EXPECT_EQ(counter->getCount(), 400u);
}

TEST(LoggerTest, MultiWriterStopsAtFirstFailure) {
  auto before = std::make_shared<RecordingWriter>();
  auto after = std::make_shared<RecordingWriter>();
  // Writers are served in list order: the one before the failure has the full line, the one after
  // it gets nothing.
  const Logger l(
      MultiWriter({before, std::make_shared<FailingWriter>(), after}), "", 0);
  Error err = l.Output("line");
  EXPECT_EQ(err.Message(), "disk full");
  EXPECT_THAT(before->writes, testing::ElementsAre("line\n"));
  EXPECT_TRUE(after->writes.empty());
}

TEST(LoggerTest, FailedStreamReportsError) {
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  // An Error converts to true when it holds a failure, so the bad stream must yield true and the
  // discard sink false.
  EXPECT_TRUE(Logger(&out, "", 0).Output("x"));
  EXPECT_FALSE(Logger(&Discard(), "", 0).Output("x"));
}

TEST(LoggerTest, AbsentLoggerDoesNothing) {
  const Logger absent;
  EXPECT_FALSE(absent);
  absent.Println("ignored");
  EXPECT_FALSE(absent.Output("ignored"));
  // A null writer leaves the logger without state, the same as default construction, even though a
  // prefix was given.
  EXPECT_FALSE(Logger(std::shared_ptr<Writer>(), "p", 0));
}

}  // namespace
}  // namespace tavrik::logging
