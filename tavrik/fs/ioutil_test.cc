/*
 * Tests ReadFile and ReadDir on real files in a temporary directory, and readAll on a scripted
 * reader. The scripted reader controls the chunk sizes, the final error and whether the end
 * arrives with data, which real files do not let a test choose. Its call counter shows whether the
 * buffer was large enough from the start.
 */
#include "tavrik/fs/ioutil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>

#include "tavrik/fs/errors.h"
#include "tavrik/fs/test_dir.h"

namespace tavrik::fs {
namespace {

class ReadFileTest : public TempDirTest {};

TEST_F(ReadFileTest, Cases) {
  WriteFile("empty", "");
  const std::string big(70000, 'z');
  // The different ending would expose a lost or repeated tail, which a run of equal letters could
  // hide.
  WriteFile("big", big + "end");
  WriteFile("small", "key = 1\n");
  ASSERT_FALSE(os_.Mkdir(Path("dir"), 0777));

  auto small = ReadFile(os_, Path("small"));
  EXPECT_FALSE(small.error);
  EXPECT_EQ(small.value, "key = 1\n");

  auto read_big = ReadFile(os_, Path("big"));
  EXPECT_FALSE(read_big.error);
  EXPECT_EQ(read_big.value, big + "end");

  auto empty = ReadFile(os_, Path("empty"));
  EXPECT_FALSE(empty.error);
  EXPECT_EQ(empty.value, "");

  auto missing = ReadFile(os_, Path("missing"));
  EXPECT_TRUE(IsNotExist(missing.error));
  EXPECT_EQ(missing.error.Message(),
            "open " + Path("missing") + ": no such file or directory");
  EXPECT_EQ(missing.value, "");

  // Opening a directory for reading succeeds; the first read then fails with EISDIR, so the
  // message starts with "read" and not "open".
  auto dir = ReadFile(os_, Path("dir"));
  EXPECT_EQ(dir.error.Message(), "read " + Path("dir") + ": is a directory");
  EXPECT_EQ(dir.value, "");
}

TEST_F(ReadFileTest, ProcFilesWithoutSizeAreReadWhole) {
  // Files under /proc report size 0 but have content: the buffer must grow.
  auto maps = ReadFile(os_, "/proc/self/maps");
  ASSERT_FALSE(maps.error) << maps.error.Message();
  // With a reported size of 0 the buffer starts at 512 bytes, so a longer result proves that it
  // grew.
  EXPECT_GT(maps.value.size(), 512u);
  EXPECT_EQ(maps.value.back(), '\n');
}

// Hands out scripted chunks, then a final error.
class ScriptedReader : public Reader {
 public:
  ScriptedReader(std::deque<std::string> chunks, Error end)
      : chunks_(std::move(chunks)), end_(std::move(end)) {}

  Result<std::size_t> Read(std::span<char> buf) override {
    ++calls;
    // Once the script has run out, each further call repeats the final error with no bytes.
    if (chunks_.empty()) return Result<std::size_t>(0, end_);
    std::string& chunk = chunks_.front();
    std::size_t n = std::min(buf.size(), chunk.size());
    std::copy_n(chunk.data(), n, buf.data());
    // A chunk larger than the buffer is handed out over several calls; the rest stays at the front
    // of the queue.
    chunk.erase(0, n);
    if (chunk.empty()) chunks_.pop_front();
    // The last chunk comes together with the end, as readers may do.
    if (chunks_.empty() && end_ == ErrEOF()) {
      return Result<std::size_t>(n, end_);
    }
    return n;
  }
  int calls = 0;

 private:
  std::deque<std::string> chunks_;
  Error end_;
};

TEST(ReadAllTest, GrowsAndStopsAtEnd) {
  std::deque<std::string> chunks;
  std::string want;
  // Chunk lengths run from 1 to 97 and start over, 14304 bytes in all, so reads end at uneven
  // places while the buffer grows from 512.
  for (int i = 0; i < 300; ++i) {
    chunks.push_back(std::string(static_cast<std::size_t>(i % 97 + 1),
                                 static_cast<char>('a' + i % 26)));
    want += chunks.back();
  }
  ScriptedReader r(chunks, ErrEOF());
  auto all = readAll(r, 0);
  EXPECT_FALSE(all.error);
  EXPECT_EQ(all.value, want);
}

TEST(ReadAllTest, ReadErrorKeepsBytesReadBefore) {
  Error broken("connection reset");
  ScriptedReader r({"abc", "def"}, broken);
  // Capacity 4 is below the minimum room, so the buffer grows to 512 before the first read. Two
  // reads give "abc" and "def", and the third gives the error alone.
  auto all = readAll(r, 4);
  EXPECT_TRUE(all.error == broken);
  EXPECT_EQ(all.value, "abcdef");
}

TEST(ReadAllTest, SizedBufferReadsInOneCall) {
  const std::string content(5000, 'q');
  ScriptedReader r({content}, ErrEOF());
  // The 5512 bytes hold the whole content, which comes together with the end, so a single call is
  // enough.
  auto all = readAll(r, static_cast<std::int64_t>(content.size()) + 512);
  EXPECT_EQ(all.value, content);
  EXPECT_EQ(r.calls, 1);
}

TEST_F(ReadFileTest, ReadDirSortsByName) {
  WriteFile("zeta", "");
  WriteFile("alpha", "");
  ASSERT_FALSE(os_.Mkdir(Path("mid"), 0777));
  auto list = ReadDir(os_, dir_);
  ASSERT_FALSE(list.error);
  std::vector<std::string> names;
  for (const FileInfo& info : list.value) names.push_back(info.name);
  // Directory order is up to the file system, so this order must come from ReadDir's sort, which
  // places directories among files.
  EXPECT_THAT(names, testing::ElementsAre("alpha", "mid", "zeta"));
  EXPECT_TRUE(IsNotExist(ReadDir(os_, Path("none")).error));
}

}  // namespace
}  // namespace tavrik::fs
