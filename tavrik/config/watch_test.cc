#include "tavrik/config/watch.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tavrik/config/pellan.h"
#include "tavrik/fs/test_dir.h"
#include "tavrik/logging/writer.h"

namespace tavrik::config {
namespace {

using namespace std::chrono_literals;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr auto kPatience = 5s;

// A writer that keeps every line, safe to read while others write.
class LineSink : public logging::Writer {
 public:
  Result<std::size_t> Write(std::string_view data) override {
    std::lock_guard lock(mu_);
    text_.append(data);
    return data.size();
  }
  std::string Text() const {
    std::lock_guard lock(mu_);
    return text_;
  }

 private:
  mutable std::mutex mu_;
  std::string text_;
};

// Records the callbacks of the watcher.
class Recorder {
 public:
  void operator()(const FileEvent& event) {
    {
      std::lock_guard lock(mu_);
      events_.push_back(event);
    }
    cv_.notify_all();
  }
  std::size_t Count() const {
    std::lock_guard lock(mu_);
    return events_.size();
  }
  std::vector<FileEvent> Events() const {
    std::lock_guard lock(mu_);
    return events_;
  }
  // Waits (boundedly) until more than `count` callbacks have arrived.
  bool WaitBeyond(std::size_t count) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, kPatience,
                        [&] { return events_.size() > count; });
  }

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::vector<FileEvent> events_;
};

// Polls `done` until it holds or the patience runs out.
bool Eventually(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

class WatchConfigTest : public fs::TempDirTest {
 protected:
  void SetUp() override {
    fs::TempDirTest::SetUp();
    sink_ = std::make_shared<LineSink>();
    saved_logger_ = StandardLogger();
    SetStandardLogger(logging::Logger(sink_, "", logging::kStdFlags));
    config_ = Path("config.yaml");
  }
  void TearDown() override {
    cfg_.reset();  // stops and joins the watcher threads
    SetStandardLogger(saved_logger_);
    fs::TempDirTest::TearDown();
  }

  // Replaces the content in one write (the open truncates).
  void Rewrite(const std::string& name, const std::string& content) {
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, content.data(), content.size()),
              static_cast<ssize_t>(content.size()));
    close(fd);
  }

  // Replaces the file by renaming a new one over it, so no reader ever sees
  // it empty or half written.
  void Replace(const std::string& name, const std::string& content) {
    const std::string tmp = name + ".new";
    Rewrite(tmp, content);
    ASSERT_EQ(rename(tmp.c_str(), name.c_str()), 0);
  }

  // Starts watching and rewrites the file until the first change is seen:
  // the watch on the directory is set up by the watcher thread, after
  // WatchConfig has returned.
  void StartWatching(const std::string& content) {
    cfg_->WatchConfig();
    ASSERT_TRUE(Eventually([&] {
      Rewrite(config_, content);
      std::this_thread::sleep_for(5ms);
      return recorder_->Count() > 0;
    }));
  }

  std::shared_ptr<LineSink> sink_;
  logging::Logger saved_logger_;
  std::string config_;
  std::unique_ptr<Pellan> cfg_ = New();
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

TEST_F(WatchConfigTest, ReReadsOnWriteCreateAndRenameOnly) {
  Rewrite(config_, "a: 1\n");
  cfg_->SetConfigFile(config_);
  ASSERT_FALSE(cfg_->ReadInConfig());
  auto recorder = recorder_;
  cfg_->OnConfigChange([recorder](const FileEvent& e) { (*recorder)(e); });
  StartWatching("a: 2\n");
  EXPECT_TRUE(Eventually([&] { return cfg_->GetInt("a") == 2; }));

  // Rewritten in place.
  std::size_t seen = recorder_->Count();
  Rewrite(config_, "a: 3\n");
  ASSERT_TRUE(recorder_->WaitBeyond(seen));
  EXPECT_TRUE(Eventually([&] { return cfg_->GetInt("a") == 3; }));

  // Saved the way editors do: a new file renamed over the old one. Writing
  // the new file is an event of another file, the rename creates the name.
  Rewrite(Path("config.yaml.new"), "a: 4\n");
  ASSERT_EQ(std::rename(Path("config.yaml.new").c_str(), config_.c_str()), 0);
  EXPECT_TRUE(Eventually([&] { return cfg_->GetInt("a") == 4; }));

  // Another file of the directory, then a removal: neither calls back. The
  // file created afterwards does, and inotify delivers in order, so by
  // then every earlier event has been handled.
  Rewrite(Path("other.yaml"), "a: 9\n");
  ASSERT_EQ(std::remove(config_.c_str()), 0);
  Rewrite(config_, "a: 5\n");
  EXPECT_TRUE(Eventually([&] { return cfg_->GetInt("a") == 5; }));

  std::vector<FileEvent> events = recorder_->Events();
  ASSERT_FALSE(events.empty());
  bool created = false;
  for (const FileEvent& e : events) {
    SCOPED_TRACE(e.Name);
    EXPECT_EQ(e.Name, config_);
    EXPECT_NE(e.Op & (FileEvent::kWrite | FileEvent::kCreate), 0u);
    EXPECT_EQ(e.Op & (FileEvent::kRemove | FileEvent::kRename), 0u);
    created = created || (e.Op & FileEvent::kCreate) != 0;
  }
  EXPECT_TRUE(created);
}

TEST_F(WatchConfigTest, FailedReReadIsLoggedAndStillCallsBack) {
  Rewrite(config_, "a: 1\n");
  cfg_->SetConfigFile(config_);
  ASSERT_FALSE(cfg_->ReadInConfig());
  auto recorder = recorder_;
  cfg_->OnConfigChange([recorder](const FileEvent& e) { (*recorder)(e); });
  // Rewriting in place would let a re-read see the truncated, empty file,
  // which reads without error and empties the settings.
  cfg_->WatchConfig();
  ASSERT_TRUE(Eventually([&] {
    Replace(config_, "a: [unclosed\n");
    std::this_thread::sleep_for(5ms);
    return recorder_->Count() > 0;
  }));

  EXPECT_THAT(sink_->Text(),
              ContainsRegex("^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:"
                            "[0-9]{2} error: While parsing config: "));
  EXPECT_EQ(cfg_->GetInt("a"), 1);
}

TEST_F(WatchConfigTest, ChangeWithoutCallbackOnlyReReads) {
  Rewrite(config_, "a: 1\n");
  cfg_->SetConfigFile(config_);
  cfg_->WatchConfig();
  int next = 2;
  EXPECT_TRUE(Eventually([&] {
    Rewrite(config_, "a: " + std::to_string(next) + "\n");
    std::this_thread::sleep_for(5ms);
    return cfg_->GetInt("a") == next++;
  }));
}

TEST_F(WatchConfigTest, UndeterminableFileIsLoggedAndNotWatched) {
  cfg_->SetConfigName("absent");
  cfg_->AddConfigPath(dir_);
  cfg_->WatchConfig();
  EXPECT_TRUE(Eventually([&] { return !sink_->Text().empty(); }));
  EXPECT_THAT(sink_->Text(),
              HasSubstr(" error: Config File \"absent\" Not Found in \"[" +
                        dir_ + "]\"\n"));
}

// Configuration writes put the whole new file in place at once, so each
// re-read finds a complete file: never an empty or a truncated one.
TEST_F(WatchConfigTest, AWatcherNeverSeesAHalfWrittenFile) {
  constexpr int kKeys = 300;
  auto settings = [&](int round) {
    Pellan writer;
    for (int k = 0; k < kKeys; ++k) {
      writer.Set("key" + std::to_string(k), std::string(50, 'a' + round % 26));
    }
    writer.Set("round", round);
    return writer.WriteConfigAs(config_);
  };
  ASSERT_FALSE(settings(0));
  cfg_->SetConfigFile(config_);
  ASSERT_FALSE(cfg_->ReadInConfig());
  std::atomic<int> incomplete = 0;
  auto recorder = recorder_;
  Pellan* cfg = cfg_.get();
  cfg_->OnConfigChange([recorder, cfg, &incomplete](const FileEvent& e) {
    if (cfg->AllKeys().size() != kKeys + 1) ++incomplete;
    (*recorder)(e);
  });
  cfg_->WatchConfig();
  int round = 1;
  ASSERT_TRUE(Eventually([&] {
    EXPECT_FALSE(settings(round++));
    std::this_thread::sleep_for(5ms);
    return recorder_->Count() > 0;
  }));
  for (int last = round + 40; round < last; ++round) {
    ASSERT_FALSE(settings(round));
  }
  EXPECT_TRUE(Eventually([&] { return cfg_->GetInt("round") == round - 1; }));
  cfg_.reset();  // no callback runs after this
  EXPECT_EQ(incomplete, 0);
  EXPECT_THAT(sink_->Text(), Not(HasSubstr("error:")));
}

// When the kernel's event queue overflows, a change among the lost events
// is still noticed: the file is read again and the callback called.
TEST_F(WatchConfigTest, QueueOverflowReReadsTheFile) {
  std::ifstream limit_file("/proc/sys/fs/inotify/max_queued_events");
  int queue_limit = 0;
  if (!(limit_file >> queue_limit) || queue_limit > 100000) {
    GTEST_SKIP() << "the inotify queue is too long to overflow quickly";
  }
  Rewrite(config_, "a: 1\n");
  cfg_->SetConfigFile(config_);
  ASSERT_FALSE(cfg_->ReadInConfig());
  // The first callback holds the event thread until the queue is full.
  // Each callback notes whether the overflow had been reported before it,
  // and what the registry then held: events left from before the overflow
  // also re-read the file.
  std::mutex mu;
  std::condition_variable cv;
  bool released = false;
  std::vector<std::pair<FileEvent, std::int64_t>> after_overflow;
  auto recorder = recorder_;
  Pellan* cfg = cfg_.get();
  cfg_->OnConfigChange([&, recorder, cfg](const FileEvent& e) {
    (*recorder)(e);
    std::unique_lock lock(mu);
    if (sink_->Text().find("overflow") != std::string::npos) {
      after_overflow.emplace_back(e, cfg->GetInt("a"));
    }
    cv.wait_for(lock, kPatience, [&] { return released; });
  });
  StartWatching("a: 2\n");
  // Files of distinct names, so that the kernel cannot merge the events.
  for (int i = 0; i <= queue_limit; ++i) {
    int fd = open(Path("f" + std::to_string(i)).c_str(),
                  O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  Rewrite(config_, "a: 7\n");  // its events are lost
  {
    std::lock_guard lock(mu);
    released = true;
  }
  cv.notify_all();
  EXPECT_TRUE(Eventually([&] {
    std::lock_guard lock(mu);
    return !after_overflow.empty();
  }));
  cfg_.reset();
  EXPECT_THAT(sink_->Text(), HasSubstr(" error: queue or buffer overflow\n"));
  ASSERT_FALSE(after_overflow.empty());
  EXPECT_EQ(after_overflow.front().first.Name, config_);
  EXPECT_EQ(after_overflow.front().first.Op, FileEvent::kWrite);
  EXPECT_EQ(after_overflow.front().second, 7);
}

// Runs in the child of a death test: with no descriptor left to open,
// inotify cannot start.
void WatchWithoutDescriptors(Pellan& cfg) {
  SetStandardLogger(logging::Logger(&std::cerr, "", logging::kStdFlags));
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = 0;
  setrlimit(RLIMIT_NOFILE, &limit);
  cfg.WatchConfig();
  std::this_thread::sleep_for(kPatience);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST_F(WatchConfigTest, NotifierThatCannotBeCreatedEndsTheProcess) {
  if (kAddressSanitizer) {
    // The runtime of -fsanitize=address,undefined opens descriptors of its
    // own while checking, and reports errors without them.
    GTEST_SKIP() << "needs a build without the address sanitizer";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  cfg_->SetConfigFile(config_);
  EXPECT_EXIT(WatchWithoutDescriptors(*cfg_), ::testing::ExitedWithCode(1),
              "Too many open files");
}

}  // namespace
}  // namespace tavrik::config
