/*
 * Exercises the error handle: emptiness, comparison by identity, recovery of a kind's fields, and
 * walks down chains of causes. The small kinds declared first supply a leaf with a field, a leaf
 * without one, and a wrapper whose Cause() leads on to the next error.
 */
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

// Wraps another error, as the kinds with a cause do.
struct Wrapped : ErrorKind {
  Error cause;
  explicit Wrapped(Error c) : cause(std::move(c)) {}
  std::string Message() const override { return "wrapped: " + cause.Message(); }
  Error Cause() const override { return cause; }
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
  // Equal text in a separate allocation, so the two handles differ.
  EXPECT_FALSE(Error("done") == kSentinel);
}

TEST(ErrorTest, KindsAreRecoverable) {
  Error err = NotFound("cfg");
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), "not found: cfg");
  ASSERT_NE(err.As<NotFound>(), nullptr);
  EXPECT_EQ(err.As<NotFound>()->name, "cfg");
  EXPECT_EQ(err.As<Other>(), nullptr);
  // An error built from text alone holds a null kind, so As has nothing to cast.
  EXPECT_EQ(Error("plain").As<NotFound>(), nullptr);
}

TEST(ErrorTest, ChainsAreWalkedThroughEveryKindsCause) {
  static const Error kSentinel("gone");
  const Error middle = NotFound("cfg");
  // The explicit Error adds the second layer: a Wrapped initialised straight from a Wrapped
  // temporary would just be that temporary.
  const Error chain = Wrapped(Error(Wrapped(kSentinel)));
  EXPECT_EQ(chain.Message(), "wrapped: wrapped: gone");
  EXPECT_EQ(Unwrap(Unwrap(chain)), kSentinel);
  EXPECT_FALSE(Unwrap(kSentinel));
  EXPECT_FALSE(Unwrap(middle));  // a kind without a cause
  EXPECT_TRUE(Is(chain, kSentinel));
  EXPECT_TRUE(Is(kSentinel, kSentinel));
  EXPECT_FALSE(Is(chain, Error("gone")));
  EXPECT_FALSE(Is(Error(), kSentinel));

  const Error found = Wrapped(Error(Wrapped(middle)));
  ASSERT_NE(Find<NotFound>(found), nullptr);
  // The pointer found stays valid because `found` keeps every error below it alive.
  EXPECT_EQ(Find<NotFound>(found)->name, "cfg");
  EXPECT_EQ(Find<Other>(found), nullptr);
  // Both pointers name the outermost kind object, since the search starts at the error itself.
  EXPECT_EQ(Find<Wrapped>(found), found.As<Wrapped>());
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
