/*
 * Feeds literal answers and stream pieces to the parsing functions and compares the results, with
 * no server or network involved. Failures are checked by their exact message text, so rewording an
 * error in the parser means changing it here as well. Most tests run a table or list of inputs in
 * a loop, with SCOPED_TRACE naming the input that failed. The line splitter is the one piece that
 * keeps state, so its test depends on the order of the calls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrik/config/remote/internal/backend.h"

namespace tavrik::config::remote::internal {
namespace {

using ::testing::ElementsAre;

TEST(CheckJsonNestingTest, CountsBracketsOutsideStrings) {
  const std::string deep_array(1001, '[');
  const std::string limit_array(1000, '[');
  struct Case {
    std::string text;
    bool ok;
  };
  // The limit itself passes and one level more fails, with "[" and "{" sharing one count: one "["
  // and 1000 "{" make 1001. The brackets need no closers, because the scan looks only at depth. In
  // the escaped-quote case, taking \" for the end of the string would expose all 1001 brackets.
  const Case kCases[] = {
      {limit_array, true},
      {deep_array, false},
      {"[" + std::string(1000, '{'), false},
      {R"({"a": ")" + deep_array + R"("})", true},    // inside a string
      {R"({"a": "\")" + deep_array + R"("})", true},  // an escaped quote
      {std::string(5000, ']') + limit_array, true},   // closers do not count
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    Error err = CheckJsonNesting(c.text);
    EXPECT_EQ(!err, c.ok) << err.Message();
    if (err) {
      EXPECT_EQ(err.Message(), "answer nested deeper than 1000 levels");
    }
  }
}

TEST(ParseEtcdRangeTest, Answers) {
  // The revision comes once as a string and once as a number, and both forms must be read. The
  // second answer has no kvs, so the key is missing while the version is still 7.
  auto [v, err] = ParseEtcdRange(
      200, R"({"header":{"revision":"12"},"kvs":[{"value":"YTogMQo="}]})");
  ASSERT_FALSE(err) << err.Message();
  EXPECT_TRUE(v.found);
  EXPECT_EQ(v.value, "a: 1\n");
  EXPECT_EQ(v.version, 12);
  auto [none, none_err] = ParseEtcdRange(200, R"({"header":{"revision":7}})");
  ASSERT_FALSE(none_err);
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.version, 7);
}

TEST(ParseEtcdRangeTest, Failures) {
  struct Case {
    int status;
    std::string body;
    std::string error;
  };
  // 9223372036854775808 is one above the int64 maximum. In the 503 case the body has 6 + 300 = 306
  // bytes, and the 256 kept are "plain " and 250 of the x's.
  const Case kCases[] = {
      {200, R"({"header":{"revision":"x"}})",
       "malformed revision in the answer"},
      {200, R"({"header":{"revision":"9223372036854775808"}})",
       "malformed revision in the answer"},
      {200, R"({"kvs":[{"value":"!!"}]})", "malformed base64 text"},
      {200, "not json", "malformed JSON answer"},
      {404, R"({"error":"nope","message":"key not here"})",
       "status 404: key not here"},
      {500, R"({"error":{"error":"inner"}})", "status 500: inner"},
      {503, "plain " + std::string(300, 'x'),
       "status 503: plain " + std::string(250, 'x') + "... (306 bytes)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.body.substr(0, 40));
    EXPECT_EQ(ParseEtcdRange(c.status, c.body).error.Message(), c.error);
  }
}

TEST(ParseEtcdWatchMessageTest, ChangesFailuresAndNoise) {
  // Neither event has a type, so this also shows that a missing type is read as a put.
  EtcdWatchMessage put = ParseEtcdWatchMessage(
      R"({"result":{"events":[{"kv":{"mod_revision":"3","value":"eDogMQ=="}},)"
      R"({"kv":{"mod_revision":"4","value":"eDogMg=="}}]}})");
  ASSERT_TRUE(put.change.has_value());
  EXPECT_FALSE(put.failure);
  EXPECT_EQ(put.change->version, 4);  // the last event counts
  EXPECT_EQ(put.change->value, "x: 2");
  EXPECT_TRUE(put.change->found);

  EtcdWatchMessage removed = ParseEtcdWatchMessage(
      R"({"result":{"events":[{"type":"DELETE","kv":{"mod_revision":"5"}}]}})");
  ASSERT_TRUE(removed.change.has_value());
  EXPECT_FALSE(removed.change->found);

  // None of these is a failure: text that is no JSON object is skipped, as is a result without
  // events.
  for (const char* noise : {"", "garbage", "[1]", R"({"result":{}})",
                            R"({"result":{"created":true}})"}) {
    SCOPED_TRACE(noise);
    EtcdWatchMessage m = ParseEtcdWatchMessage(noise);
    EXPECT_FALSE(m.change.has_value());
    EXPECT_FALSE(m.failure);
  }
  EXPECT_EQ(ParseEtcdWatchMessage(R"({"error":{"message":"gone"}})")
                .failure.Message(),
            "watch: gone");
  EXPECT_EQ(ParseEtcdWatchMessage(
                R"({"result":{"canceled":true,"cancel_reason":"compacted"}})")
                .failure.Message(),
            "watch canceled: compacted");
  // Unlike "garbage" above, this text is a failure rather than noise, because the nesting check
  // runs before the parser sees it.
  EXPECT_EQ(ParseEtcdWatchMessage(std::string(2000, '[')).failure.Message(),
            "answer nested deeper than 1000 levels");
}

TEST(NextRevisionTest, IsCheckedAtTheTop) {
  EXPECT_EQ(NextRevision(41).value, 42);
  EXPECT_EQ(NextRevision(-5).value, 1);
  Result<std::int64_t> top = NextRevision(INT64_MAX);
  EXPECT_EQ(top.error.Message(),
            "revision 9223372036854775807 has no successor");
}

TEST(ParseConsulAnswerTest, IndexStatusAndValue) {
  auto [v, err] = ParseConsulAnswer(200, "17", "a: 1\n");
  ASSERT_FALSE(err);
  EXPECT_TRUE(v.found);
  EXPECT_EQ(v.value, "a: 1\n");
  EXPECT_EQ(v.version, 17);
  auto missing = ParseConsulAnswer(404, "3", "");
  EXPECT_FALSE(missing.error);
  EXPECT_FALSE(missing.value.found);
  // The empty index skips the number check, so the status decides the error.
  EXPECT_EQ(ParseConsulAnswer(500, "", "boom").error.Message(),
            "status 500: boom");
  // One input for each way to be refused: negative, not a number, too large for int64, and a
  // trailing character after a good number.
  for (const char* bad : {"-1", "x", "99999999999999999999", "1 "}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ParseConsulAnswer(200, bad, "").error.Message(),
              "malformed X-Consul-Index \"" + std::string(bad) + "\"");
  }
  // Found by fuzzing: quoting spelled out each byte of a long index, four
  // characters apiece.
  std::string quoted_nuls;
  // The index is cut to 32 bytes before it is quoted, so the message holds 32 times "\x00", or 128
  // characters, and not 4000.
  for (int i = 0; i < 32; ++i) quoted_nuls += "\\x00";
  EXPECT_EQ(ParseConsulAnswer(200, std::string(1000, '\0'), "").error.Message(),
            "malformed X-Consul-Index \"" + quoted_nuls + "... (1000 bytes)\"");
}

TEST(LineSplitterTest, LinesAcrossPiecesAndTheLimit) {
  LineSplitter lines(5);
  std::vector<std::string> got;
  auto keep = [&](std::string_view line) {
    got.emplace_back(line);
    return true;
  };
  bool stopped = false;
  // "ab" waits until "c\n" completes "abc", and "de" waits for the "\n" that opens the third
  // piece. The next "\n" gives an empty line, "12345" exactly meets the limit of 5, and "1" and
  // "2" stay pending.
  for (std::string_view piece : {"ab", "c\nde", "\n\n12345\n1", "2"}) {
    ASSERT_FALSE(lines.Feed(piece, keep, &stopped));
  }
  EXPECT_THAT(got, ElementsAre("abc", "de", "", "12345"));
  // "12" is pending: four more bytes make it too long.
  Error err = lines.Feed("3456", keep, &stopped);
  EXPECT_EQ(err.Message(), "watch stream line longer than 5 bytes");

  LineSplitter stops(100);
  got.clear();
  // Returning false for "two" still counts that line as delivered, but "three" is dropped although
  // it is complete. Stopping is reported through the flag and not as an error.
  ASSERT_FALSE(stops.Feed(
      "one\ntwo\nthree\n",
      [&](std::string_view line) {
        got.emplace_back(line);
        return line != "two";
      },
      &stopped));
  EXPECT_TRUE(stopped);
  EXPECT_THAT(got, ElementsAre("one", "two"));
}

}  // namespace
}  // namespace tavrik::config::remote::internal
