/*
 * Runs a registry against an in-memory back-end that logs its calls, so the tests can check which
 * providers are asked, in what order, and what reaches the key/value map. The fixture gives each
 * test a fresh registry; the back-end counts only once Install has put it in the process-wide
 * slot, which TearDown empties again. Single reads and watches draw on stored texts, while a
 * channel watch hands out queues that the test itself feeds. Those values arrive on another
 * thread, so the checks on them poll. The last test drives the queue class alone.
 */
#include "tavrik/config/remote_provider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tavrik/config/internal/registry.h"
#include "tavrik/config/pellan.h"

namespace tavrik::config {
namespace {

using namespace std::chrono_literals;

// A back-end over an in-memory store: path -> text. Watch gives the text
// stored under path + "#next" (the value after a change).
class FakeBackend : public remoteConfigFactory {
 public:
  Result<std::unique_ptr<std::istream>> Get(const RemoteProvider& rp) override {
    return Lookup("get", rp, rp.Path());
  }
  Result<std::unique_ptr<std::istream>> Watch(
      const RemoteProvider& rp) override {
    return Lookup("watch", rp, rp.Path() + "#next");
  }
  // Hands out copies of the shared pointers, so a caller keeps its queues even after a test
  // assigns a new pair to watch_.
  RemoteWatch WatchChannel(const RemoteProvider& rp) override {
    std::lock_guard lock(mu_);
    calls_.push_back("channel " + rp.Endpoint());
    return watch_;
  }

  void Put(const std::string& path, const std::string& text) {
    std::lock_guard lock(mu_);
    store_[path] = text;
  }
  // Gives a copy made under the lock, so a test can compare it while another thread may still be
  // calling the back-end.
  std::vector<std::string> Calls() {
    std::lock_guard lock(mu_);
    return calls_;
  }

  // Public so that tests can send responses and inspect the stop queue. Tests assign it without
  // taking mu_, so replace it only while no watch call is running.
  RemoteWatch watch_{std::make_shared<RemoteResponseChannel>(),
                     std::make_shared<Channel<bool>>()};

 private:
  Result<std::unique_ptr<std::istream>> Lookup(const std::string& op,
                                               const RemoteProvider& rp,
                                               const std::string& path) {
    std::lock_guard lock(mu_);
    // Logged before the search, so a provider whose key is missing still shows up in Calls.
    calls_.push_back(op + " " + rp.Endpoint());
    auto it = store_.find(path);
    if (it == store_.end()) return Error("no key " + path);
    return std::unique_ptr<std::istream>(
        std::make_unique<std::istringstream>(it->second));
  }

  std::mutex mu_;
  std::map<std::string, std::string> store_;
  std::vector<std::string> calls_;
};

class RemoteProviderTest : public ::testing::Test {
 protected:
  // The texts these tests store and send are JSON, some of it broken on purpose.
  void SetUp() override { cfg_->SetConfigType("json"); }
  // The registry goes first because destroying it stops its watch thread; after that the slot is
  // emptied so that the next test starts without a back-end.
  void TearDown() override {
    cfg_.reset();
    SetRemoteConfig(nullptr);
  }
  // Not part of SetUp, because one test needs the errors given while the slot is still empty.
  void Install() { SetRemoteConfig(backend_); }

  std::shared_ptr<FakeBackend> backend_ = std::make_shared<FakeBackend>();
  std::unique_ptr<Pellan> cfg_ = New();
};

const std::string kEnable =
    "Remote Configurations Error: Enable the remote features by doing a "
    "blank import of the pellan/remote package: '_ tavrik.dev/pellan/remote'";
// Reported both when no provider was added and when each one added failed to give a readable text.
const std::string kNoFiles = "Remote Configurations Error: No Files Found";

TEST_F(RemoteProviderTest, AddingProviders) {
  Error err = cfg_->AddRemoteProvider("redis", "http://h:1", "/p");
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), "Unsupported Remote Provider Type \"redis\"");
  ASSERT_NE(err.As<UnsupportedRemoteProviderError>(), nullptr);
  EXPECT_EQ(err.As<UnsupportedRemoteProviderError>()->provider(), "redis");
  // An empty provider name is refused like an unknown one.
  EXPECT_TRUE(cfg_->AddRemoteProvider("", "http://h:1", "/p"));

  // An empty endpoint is no error, yet nothing is added, so success here does not mean that a
  // provider exists.
  EXPECT_FALSE(cfg_->AddRemoteProvider("etcd", "", "/p"));
  EXPECT_TRUE(cfg_->RemoteProviders().empty());

  // Four successful adds leave three providers: the exact repeat is dropped, while the same place
  // with a keyring counts as a different one.
  EXPECT_FALSE(cfg_->AddRemoteProvider("etcd", "http://h:1", "/p"));
  EXPECT_FALSE(cfg_->AddRemoteProvider("etcd", "http://h:1", "/p"));
  EXPECT_FALSE(
      cfg_->AddSecureRemoteProvider("etcd", "http://h:1", "/p", "/k.gpg"));
  EXPECT_FALSE(cfg_->AddRemoteProvider("consul", "h:8500", "app/cfg"));

  auto providers = cfg_->RemoteProviders();
  ASSERT_EQ(providers.size(), 3u);
  struct Want {
    std::string provider, endpoint, path, keyring;
  };
  // The order matters: providers are kept, and later tried, in the order they were added.
  const Want kWant[] = {{"etcd", "http://h:1", "/p", ""},
                        {"etcd", "http://h:1", "/p", "/k.gpg"},
                        {"consul", "h:8500", "app/cfg", ""}};
  for (std::size_t i = 0; i < providers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(providers[i]->Provider(), kWant[i].provider);
    EXPECT_EQ(providers[i]->Endpoint(), kWant[i].endpoint);
    EXPECT_EQ(providers[i]->Path(), kWant[i].path);
    EXPECT_EQ(providers[i]->SecretKeyring(), kWant[i].keyring);
  }
}

TEST_F(RemoteProviderTest, ErrorsWithoutBackEndOrProviders) {
  // No back-end, no provider.
  EXPECT_EQ(cfg_->ReadRemoteConfig().Message(), kEnable);
  // The watches look for a provider first and the back-end second; ReadRemoteConfig above does it
  // the other way round, so the same empty state gives two different messages.
  EXPECT_EQ(cfg_->WatchRemoteConfig().Message(), kNoFiles);
  EXPECT_EQ(cfg_->WatchRemoteConfigOnChannel().Message(), kNoFiles);

  // No back-end, a provider.
  ASSERT_FALSE(cfg_->AddRemoteProvider("etcd", "http://h:1", "/p"));
  Error err = cfg_->ReadRemoteConfig();
  EXPECT_EQ(err.Message(), kEnable);
  ASSERT_NE(err.As<RemoteConfigError>(), nullptr);
  EXPECT_EQ(cfg_->WatchRemoteConfig().Message(), kEnable);
  EXPECT_EQ(cfg_->WatchRemoteConfigOnChannel().Message(), kEnable);

  // A back-end, no provider.
  Install();
  // A second registry is needed because cfg_ already has a provider. It sees the back-end too,
  // since the slot is shared by the process.
  auto fresh = New();
  EXPECT_EQ(fresh->ReadRemoteConfig().Message(), kNoFiles);
  EXPECT_EQ(fresh->WatchRemoteConfig().Message(), kNoFiles);
  EXPECT_EQ(fresh->WatchRemoteConfigOnChannel().Message(), kNoFiles);
}

TEST_F(RemoteProviderTest, ReadTakesTheFirstProviderThatParses) {
  Install();
  backend_->Put("/bad", "{not json");
  backend_->Put("/good", R"({"Server": {"Port": 8080}, "name": "x"})");
  backend_->Put("/later", R"({"name": "later"})");
  // The endpoint names serve as labels in the call log. In order: a path with no text, a text that
  // does not parse, a good one, and one that must not be reached.
  for (const char* endpoint : {"missing", "bad", "good", "later"}) {
    ASSERT_FALSE(cfg_->AddRemoteProvider(
        "etcd", endpoint,
        std::string("/") +
            (std::string(endpoint) == "missing" ? "none" : endpoint)));
  }
  // An entry already in the store, to show that a successful read merges into the map.
  internal::UpdateKVStore(*cfg_,
                          [](Pellan::StringMap& kv) { kv.Set("kept", 1); });

  ASSERT_FALSE(cfg_->ReadRemoteConfig());
  // The two failures are passed over silently, and "later" is absent because reading stops at the
  // first text that parses.
  EXPECT_EQ(backend_->Calls(),
            (std::vector<std::string>{"get missing", "get bad", "get good"}));
  // The text spells the keys "Server" and "Port"; lookup ignores case.
  EXPECT_EQ(cfg_->GetInt("server.port"), 8080);
  EXPECT_EQ(cfg_->GetString("name"), "x");
  EXPECT_EQ(cfg_->GetInt("kept"), 1);  // added to, not replaced
  // The store sits above the defaults.
  cfg_->SetDefault("name", "default");
  EXPECT_EQ(cfg_->GetString("name"), "x");
}

TEST_F(RemoteProviderTest, NothingReadableLeavesTheStoreAsItWas) {
  Install();
  // Cut off after the key "a", so a parser that stored partial results would overwrite "before".
  backend_->Put("/bad", "{\"a\": ");
  ASSERT_FALSE(cfg_->AddRemoteProvider("consul", "one", "/bad"));
  ASSERT_FALSE(cfg_->AddRemoteProvider("consul", "two", "/none"));
  internal::UpdateKVStore(*cfg_,
                          [](Pellan::StringMap& kv) { kv.Set("a", "before"); });
  Error err = cfg_->ReadRemoteConfig();
  // The reason each provider failed is not passed on; the caller learns only that none was
  // readable.
  EXPECT_EQ(err.Message(), kNoFiles);
  EXPECT_EQ(cfg_->GetString("a"), "before");
}

TEST_F(RemoteProviderTest, WatchOnceUsesTheBackEndsWatch) {
  Install();
  // The two texts differ so that the value read shows whether Get or Watch supplied it.
  backend_->Put("/p", R"({"v": "old"})");
  backend_->Put("/p#next", R"({"v": "new"})");
  ASSERT_FALSE(cfg_->AddRemoteProvider("etcd", "e", "/p"));
  ASSERT_FALSE(cfg_->WatchRemoteConfig());
  EXPECT_EQ(backend_->Calls(), std::vector<std::string>{"watch e"});
  EXPECT_EQ(cfg_->GetString("v"), "new");
}

// Polls `done` for at most five seconds.
template <typename F>
bool Eventually(F done) {
  // A steady clock, so a change of the system time cannot shorten or stretch the wait.
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    // Checked only after a failed poll, so the condition is tested at least once.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST_F(RemoteProviderTest, ChannelWatchFollowsTheFirstProvider) {
  Install();
  ASSERT_FALSE(cfg_->AddRemoteProvider("etcd", "first", "/p"));
  ASSERT_FALSE(cfg_->AddRemoteProvider("etcd", "second", "/p"));
  ASSERT_FALSE(cfg_->WatchRemoteConfigOnChannel());
  // Checked without polling: the back-end is asked before the call returns, and the second
  // provider is not asked at all.
  EXPECT_EQ(backend_->Calls(), std::vector<std::string>{"channel first"});

  auto& responses = *backend_->watch_.responses;
  responses.Send(std::make_shared<RemoteResponse>(
      RemoteResponse{R"({"v": 1, "keep": true})", Error()}));
  EXPECT_TRUE(Eventually([&] { return cfg_->GetInt("v") == 1; }));
  // Errors and texts that do not parse are skipped; later values still
  // arrive.
  responses.Send(
      std::make_shared<RemoteResponse>(RemoteResponse{"", Error("down")}));
  responses.Send(
      std::make_shared<RemoteResponse>(RemoteResponse{"{oops", Error()}));
  // A null response is skipped too and must not end the watch.
  responses.Send(nullptr);
  responses.Send(
      std::make_shared<RemoteResponse>(RemoteResponse{R"({"v": 2})", Error()}));
  // The queue keeps its order, so seeing 2 proves that the three bad responses before it were
  // consumed without stopping the thread.
  EXPECT_TRUE(Eventually([&] { return cfg_->GetInt("v") == 2; }));
  // The second text has no "keep", so the value from the first survives only because each response
  // is merged into the store.
  EXPECT_TRUE(cfg_->GetBool("keep"));
  // The stop queue is the back-end's business while the registry lives.
  EXPECT_FALSE(backend_->watch_.quit->TryReceive().has_value());
}

TEST_F(RemoteProviderTest,
       ChannelWatchEndsWhenTheBackEndClosesOrTheRegistryGoes) {
  Install();
  ASSERT_FALSE(cfg_->AddRemoteProvider("etcd", "e", "/p"));
  ASSERT_FALSE(cfg_->WatchRemoteConfigOnChannel());
  // Ends the first watch from the back-end's side, while the registry lives on.
  backend_->watch_.responses->Close();
  // The thread has ended (or will) on its own; a new watch keeps working.
  backend_->watch_ = {std::make_shared<RemoteResponseChannel>(),
                      std::make_shared<Channel<bool>>()};
  ASSERT_FALSE(cfg_->WatchRemoteConfigOnChannel());
  // A copy of the pointers, for looking at both queues after the registry is gone.
  RemoteWatch live = backend_->watch_;
  live.responses->Send(
      std::make_shared<RemoteResponse>(RemoteResponse{R"({"v": 3})", Error()}));
  EXPECT_TRUE(Eventually([&] { return cfg_->GetInt("v") == 3; }));

  // Destroying the registry stops its watch thread and tells the back-end.
  cfg_.reset();
  // TryReceive does not wait, so the stop request must already be queued when the destructor
  // returns.
  EXPECT_EQ(live.quit->TryReceive(), std::optional<bool>(true));
  // The fake never reads the stop queue or closes this one, so the registry closed it.
  EXPECT_TRUE(live.responses->Closed());
}

TEST(ChannelTest, DeliversInOrderAndDrainsAfterClose) {
  Channel<int> ch;
  EXPECT_FALSE(ch.TryReceive().has_value());
  // The queue is open but empty, so this returns only because the time runs out.
  EXPECT_FALSE(ch.ReceiveFor(1ms).has_value());
  // The thread uses ch by reference and must be joined before ch goes away. It closes right after
  // the last send, so values may still be queued at that moment and must all come out.
  std::thread producer([&] {
    for (int i = 0; i < 100; ++i) ch.Send(i);
    ch.Close();
  });
  std::vector<int> got;
  while (auto v = ch.Receive()) got.push_back(*v);
  producer.join();
  ASSERT_EQ(got.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(got[i], i);
  // Once closed and drained, the queue refuses a send, and Receive returns at once instead of
  // blocking.
  EXPECT_FALSE(ch.Send(1));
  EXPECT_FALSE(ch.Receive().has_value());
}

}  // namespace
}  // namespace tavrik::config
