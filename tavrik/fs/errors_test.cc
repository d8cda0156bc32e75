/*
 * Checks the sentinels, the three predicates and the message texts of the error kinds. The
 * predicate test runs a table of plain, wrapped and doubly wrapped errors through IsNotExist,
 * IsExist and IsPermission together, so a match by the wrong predicate also fails. Identity and
 * text are tested apart, because two sentinels may read alike and still be different values.
 */
#include "tavrik/fs/errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tavrik::fs {
namespace {

TEST(ErrorsTest, SentinelTextsAndIdentity) {
  EXPECT_EQ(ErrFileClosed().Message(), "File is closed");
  EXPECT_EQ(ErrOutOfRange().Message(), "Out of range");
  EXPECT_EQ(ErrTooLarge().Message(), "Too large");
  EXPECT_EQ(ErrFileNotFound().Message(), "file does not exist");
  EXPECT_EQ(ErrFileExists().Message(), "file already exists");

  // The not-found and exists values are the platform's own.
  EXPECT_TRUE(ErrFileNotFound() == ErrNotExist());
  // Both "exists" names must give one value, or IsExist would accept only one of them.
  EXPECT_TRUE(ErrFileExists() == ErrExist());
  EXPECT_TRUE(ErrDestinationExists() == ErrExist());
  EXPECT_TRUE(mem::ErrFileNotFound() == ErrNotExist());
  EXPECT_TRUE(mem::ErrDestinationExists() == ErrExist());
  // The in-memory module's own three are distinct values with equal texts.
  EXPECT_FALSE(mem::ErrFileClosed() == ErrFileClosed());
  EXPECT_FALSE(mem::ErrOutOfRange() == ErrOutOfRange());
  EXPECT_FALSE(mem::ErrTooLarge() == ErrTooLarge());
  EXPECT_EQ(mem::ErrTooLarge().Message(), ErrTooLarge().Message());
}

// A kind of another library that wraps a file-system failure.
struct Reading : ErrorKind {
  // The wrapped failure, which Message quotes and Cause hands on.
  Error cause;
  explicit Reading(Error c) : cause(std::move(c)) {}
  std::string Message() const override { return "reading: " + cause.Message(); }
  // Without this override the walk would have no way from Reading to the PathError and the Errno
  // inside it.
  Error Cause() const override { return cause; }
};

TEST(ErrorsTest, Predicates) {
  struct Case {
    const char* name;
    Error err;
    bool not_exist, exist, permission;
  };
  // Each row holds a label, the error, and the expected answers in the order not_exist, exist,
  // permission. The row with the text of ErrNotExist in a fresh Error expects three times false,
  // which pins comparison by identity. The EISDIR row shows that an unrelated number matches
  // nothing.
  const Case kCases[] = {
      {"no error", Error(), false, false, false},
      {"ErrFileNotFound", ErrFileNotFound(), true, false, false},
      {"ErrFileExists", ErrFileExists(), false, true, false},
      {"same text, other value", Error("file does not exist"), false, false,
       false},
      {"ENOENT", Errno(ENOENT), true, false, false},
      {"EEXIST in a path error", PathError("open", "/a", Errno(EEXIST)), false,
       true, false},
      {"ENOTEMPTY", PathError("remove", "/d", Errno(ENOTEMPTY)), false, true,
       false},
      {"EACCES", PathError("open", "/a", Errno(EACCES)), false, false, true},
      {"ENOENT in a link error", LinkError("rename", "/a", "/b", Errno(ENOENT)),
       true, false, false},
      {"sentinel in a path error", PathError("open", "/a", ErrNotExist()), true,
       false, false},
      {"other errno", PathError("read", "/a", Errno(EISDIR)), false, false,
       false},
      {"ENOENT under another kind",
       Reading(PathError("open", "/a", Errno(ENOENT))), true, false, false},
  };
  for (const Case& c : kCases) {
    // Names the row in a failure message, since all rows share the same three expectations.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsNotExist(c.err), c.not_exist);
    EXPECT_EQ(IsExist(c.err), c.exist);
    EXPECT_EQ(IsPermission(c.err), c.permission);
  }
}

TEST(ErrorsTest, Messages) {
  // The description after the colon is the C library's wording, so these texts depend on the
  // platform.
  EXPECT_EQ(Error(PathError("open", "/x/y", Errno(ENOENT))).Message(),
            "open /x/y: no such file or directory");
  EXPECT_EQ(Error(LinkError("rename", "/a", "/b", Errno(EXDEV))).Message(),
            "rename /a /b: invalid cross-device link");
  EXPECT_EQ(Error(Errno(EIO)).Message(), "input/output error");
  Error err = PathError("stat", "/p", Errno(ENOTDIR));
  // Stops the test here on null, as the next line dereferences the pointer.
  ASSERT_NE(err.As<PathError>(), nullptr);
  EXPECT_EQ(err.As<PathError>()->path(), "/p");
  EXPECT_EQ(tavrik::Unwrap(err).As<Errno>()->code(), ENOTDIR);
}

}  // namespace
}  // namespace tavrik::fs
