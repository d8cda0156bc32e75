#include "tavrik/base/error.h"

#include <gtest/gtest.h>

#include "tavrik/base/result.h"

namespace tavrik {
namespace {

struct NotFound : ErrorKind {
  std::string name;
  explicit NotFound(std::string n) : name(std::move(n)) {}
  std::string Message() const override { return "not found: " + name; }
};

struct Other : ErrorKind {
  std::string Message() const override { return "other"; }
};

TEST(ErrorTest, EmptyMeansNoError) {
  Error none;
  EXPECT_FALSE(none);
  EXPECT_EQ(none.Message(), "");
  EXPECT_EQ(none.As<NotFound>(), nullptr);
}

TEST(ErrorTest, SentinelsCompareByIdentity) {
  static const Error kSentinel("done");
  Error copy = kSentinel;
  EXPECT_TRUE(copy == kSentinel);
  EXPECT_FALSE(Error("done") == kSentinel);
}

TEST(ErrorTest, KindsAreRecoverable) {
  Error err = NotFound("cfg");
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), "not found: cfg");
  ASSERT_NE(err.As<NotFound>(), nullptr);
  EXPECT_EQ(err.As<NotFound>()->name, "cfg");
  EXPECT_EQ(err.As<Other>(), nullptr);
  EXPECT_EQ(Error("plain").As<NotFound>(), nullptr);
}

TEST(ErrorTest, ErrorfAndResult) {
  Result<int> ok = 3;
  EXPECT_TRUE(ok.ok());
  Result<std::string> bad = Errorf("bad {} at {}", "x", 2);
  EXPECT_FALSE(bad.ok());
  auto [value, err] = bad;
  EXPECT_EQ(value, "");
  EXPECT_EQ(err.Message(), "bad x at 2");
  EXPECT_EQ(fmt::format("{}", err), "bad x at 2");
}

}  // namespace
}  // namespace tavrik
