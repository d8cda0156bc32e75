/*
 * Checks the path functions against expected texts, with repeated slashes, `..` above the starting
 * point and empty paths among the inputs. Clean, Base and Rel run through tables; in Rel's table a
 * null expectation stands for failure, and the error text is then compared in full.
 */
#include "tavrik/base/path.h"

#include <gtest/gtest.h>

#include <utility>

namespace tavrik::path {
namespace {

TEST(PathTest, Clean) {
  // Some inputs need rebuilding and others come back as they are. `a/..b/.c/` covers names that
  // merely begin with dots, which must not be taken for `..` or `.`.
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"", "."},
      {"abc", "abc"},
      {"abc/def/", "abc/def"},
      {"a//b", "a/b"},
      {"/../x", "/x"},
      {"a/../..", ".."},
      {"../../a", "../../a"},
      {"./a/./b", "a/b"},
      {"/", "/"},
      {"a/b/../../c", "c"},
      {"//x//", "/x"},
      {"a/..", "."},
      {"a/..b/.c/", "a/..b/.c"},
      {"/go/src/app/cmd", "/go/src/app/cmd"},
      {".", "."},
      {"..", ".."},
      {"x", "x"},
      {"a/.", "a"},
      {"/a/b/..", "/a"},
      {".a/..b", ".a/..b"},
      {"a/b//", "a/b"},
  };
  for (const Case& c : cases) {
    // Adds the input to a failure's report, since all cases share the same expectation line.
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Clean(c.in), c.want);
  }
}

TEST(PathTest, JoinDirBaseExt) {
  EXPECT_EQ(Join({"a", "src"}), "a/src");
  // A leading empty element must not add a separator, or this would become the absolute path
  // `/src`.
  EXPECT_EQ(Join({"", "src"}), "src");
  // `/go/` and `src` meet in a doubled separator, which cleaning removes.
  EXPECT_EQ(Join({"/go/", "src", "x/app"}), "/go/src/x/app");
  EXPECT_EQ(Join({"", ""}), "");
  EXPECT_EQ(Dir("/a/b/c.go"), "/a/b");
  EXPECT_EQ(Dir("c.go"), ".");
  EXPECT_EQ(Dir("/c.go"), "/");
  // The last separator is at index 1, so one slash remains in front of it and is the answer.
  EXPECT_EQ(Dir("//c.go"), "/");
  EXPECT_EQ(Dir("a//b/"), "a/b");
  EXPECT_EQ(Dir("a/./b"), "a");
  EXPECT_EQ(Dir("../x"), "..");
  EXPECT_EQ(Base("/a/b/"), "b");
  EXPECT_EQ(Base("///"), "/");
  EXPECT_EQ(Ext("x/conf.yaml"), ".yaml");
  // The only dot belongs to the directory, not to the last element.
  EXPECT_EQ(Ext("x.d/conf"), "");
}

TEST(PathTest, BaseCases) {
  const std::pair<const char*, const char*> kCases[] = {
      {"", "."},     {"/", "/"},    {"///", "/"}, {"a", "a"},
      {"/a/b", "b"}, {"a/b/", "b"}, {"a//", "a"}, {"/x", "x"}};
  for (const auto& [in, want] : kCases) EXPECT_EQ(Base(in), want) << in;
}

TEST(PathTest, Rel) {
  struct Case {
    const char* base;
    const char* target;
    const char* want;  // null: error
  } cases[] = {
      {"/go/src", "/go/src/x/app", "x/app"}, {"/go/src", "/go/src", "."},
      {"/a/b", "/a/c/d", "../c/d"},          {"/a/b/c", "/a", "../.."},
      {"", "/go/src/app", nullptr},          {"a", "/b", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " -> " + c.target);
    auto [rel, err] = Rel(c.base, c.target);
    if (c.want == nullptr) {
      // The message repeats both paths as they were passed, not cleaned, so the expected text can
      // be built from the table.
      EXPECT_EQ(err.Message(), std::string("Rel: can't make ") + c.target +
                                   " relative to " + c.base);
    } else {
      EXPECT_FALSE(err) << err.Message();
      EXPECT_EQ(rel, c.want);
    }
  }
}

TEST(PathTest, SplitList) {
  EXPECT_TRUE(SplitList("").empty());
  EXPECT_EQ(SplitList("a:b"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitList("a::b"), (std::vector<std::string>{"a", "", "b"}));
}

}  // namespace
}  // namespace tavrik::path
