// The etcd back-end against a real etcd server, started for this test on
// loopback ports with a temporary data folder and stopped at the end.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "tavrik/base/test_temp_dir.h"
#include "tavrik/config/internal/remote_provider.h"
#include "tavrik/config/pellan.h"
#include "tavrik/config/remote/internal/backend.h"
#include "tavrik/config/remote/remote.h"

// Exercises the etcd client at two levels: straight through a back-end's Get and WatchChannel, and
// through a Pellan registry that reaches the same back-end by way of SetRemoteConfig. One server
// process is shared by the whole suite, while each test gets its own back-end and registry. Tests
// write keys with plain HTTP calls and then check what arrives on the other side. Stored keys
// outlive the test that wrote them, so tests use different keys, and "/none" must stay unwritten.
extern char** environ;

namespace tavrik::config::remote {
namespace {

using config::internal::defaultRemoteProvider;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

// A loopback port nobody listens on right now.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still 0 from the zeroed addr, which makes the kernel choose a free one;
  // getsockname then reads back which.
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

// Owns the etcd child process and its folder. pid_ is above 0 only while there is a child that
// still has to be reaped. There is no destructor that ends the child, so Stop must run before the
// object is deleted, also after a failed Start.
class EtcdServer {
 public:
  // Starts etcd and waits (at most ten seconds) until it answers.
  bool Start() {
    temp_ = std::make_unique<test::TempDir>();
    dir_ = temp_->path();
    int client = FreePort();
    int peer = FreePort();
    url_ = "http://127.0.0.1:" + std::to_string(client);
    std::string peer_url = "http://127.0.0.1:" + std::to_string(peer);
    std::vector<std::string> args = {
        TAVRIK_ETCD_EXECUTABLE,
        "--name=test",
        "--data-dir=" + dir_ + "/data",
        "--listen-client-urls=" + url_,
        "--advertise-client-urls=" + url_,
        "--listen-peer-urls=" + peer_url,
        "--initial-advertise-peer-urls=" + peer_url,
        "--initial-cluster=test=" + peer_url,
    };
    // argv points into the strings of args, so args must stay unchanged until posix_spawn has
    // returned. The null pointer marks the end of the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Its log goes to a file in the data folder, shown when it fails.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string log = dir_ + "/etcd.log";
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added: descriptor 1 is the log by now, so copying it
    // to 2 sends stderr there too.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // posix_spawn returns the error number itself and does not search PATH, so the executable must
    // be given as a path. After a failure pid_ has no defined value, hence the reset to 0.
    int spawned =
        posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      pid_ = 0;
      return false;
    }
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      httplib::Client c(url_);
      c.set_connection_timeout(200ms);
      // A real key read rather than a bare connect: status 200 shows that the key API is serving,
      // not just that the port is open.
      if (auto res =
              c.Post("/v3/kv/range", "{\"key\":\"AA==\"}", "application/json");
          res && res->status == 200) {
        return true;
      }
      int status;
      // With WNOHANG, waitpid gives 0 while the child runs and its pid once it has exited. That
      // call also reaps it, so pid_ is cleared to keep Stop from signalling a pid that may be
      // reused.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {  // it gave up
        pid_ = 0;
        return false;
      }
      std::this_thread::sleep_for(20ms);
    }
    // On a timeout the child is still running and pid_ stays set, so Stop can end it.
    return false;
  }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status;
      // Waits for the exit, so that etcd no longer writes to its folder when temp_ is released
      // below.
      waitpid(pid_, &status, 0);
      pid_ = 0;
    }
    temp_.reset();
  }

  const std::string& Url() const { return url_; }

  std::string Log() const {
    std::ifstream in(dir_ + "/etcd.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The JSON is put together without escaping, which works because base64 text contains no quotes
  // or backslashes.
  void Put(const std::string& key, const std::string& value) const {
    Call("/v3/kv/put", "{\"key\":\"" + internal::Base64Encode(key) +
                           "\",\"value\":\"" + internal::Base64Encode(value) +
                           "\"}");
  }
  void Delete(const std::string& key) const {
    Call("/v3/kv/deleterange",
         "{\"key\":\"" + internal::Base64Encode(key) + "\"}");
  }

 private:
  // ASSERT_TRUE leaves only this function: a failed call marks the test as failed, but the caller
  // carries on. Each call has its own client, so the writer thread below shares no connection.
  void Call(const std::string& path, const std::string& body) const {
    httplib::Client c(url_);
    auto res = c.Post(path, body, "application/json");
    ASSERT_TRUE(res && res->status == 200);
  }

  pid_t pid_ = 0;
  std::unique_ptr<test::TempDir> temp_;
  std::string dir_;
  std::string url_;
};

// Checks the condition before the deadline, so it is tried at least once and returns at once if it
// already holds.
template <typename F>
bool Eventually(F done) {
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

class EtcdTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Leaves server_ null, which SetUp takes as a reason to skip; a non-null server_ with started_
    // false means that etcd failed to start.
    if (std::string(TAVRIK_ETCD_EXECUTABLE).empty()) return;
    // Another test process may take a port between FreePort and etcd's
    // bind: a few attempts with new ports.
    for (int attempt = 0; attempt < 3 && !started_; ++attempt) {
      // Only an earlier attempt is stopped here. The last failed one is kept, so SetUp can still
      // print its log.
      if (server_ != nullptr) {
        server_->Stop();
        delete server_;
      }
      server_ = new EtcdServer();
      started_ = server_->Start();
    }
  }
  static void TearDownTestSuite() {
    if (server_ == nullptr) return;
    server_->Stop();
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    if (server_ == nullptr) GTEST_SKIP() << "etcd is not installed";
    ASSERT_TRUE(started_) << "etcd did not start:\n" << server_->Log();
    Options options;
    // EtcdClient gives a read this timeout and a watch request watch_wait plus timeout, here 300 +
    // 500 = 800 ms.
    options.timeout = 500ms;
    options.watch_wait = 300ms;  // short, so streams are renewed in the tests
    options.retry_initial = 20ms;
    options.retry_max = 100ms;
    backend_ = NewBackend(options);
    SetRemoteConfig(backend_);
    cfg_->SetConfigType("json");
  }
  void TearDown() override {
    // Runs after a skipped SetUp as well, so it must not rely on backend_ being set. The registry
    // goes before the back-end is uninstalled.
    cfg_.reset();
    SetRemoteConfig(nullptr);
  }

  // Bypasses the registry and turns an error into text, so a test can compare either outcome with
  // one string.
  std::string Read(const std::string& endpoint, const std::string& key) {
    defaultRemoteProvider rp("etcd", endpoint, key, "");
    auto [reader, err] = backend_->Get(rp);
    if (err) return "error: " + err.Message();
    std::ostringstream text;
    text << reader->rdbuf();
    return text.str();
  }

  static EtcdServer* server_;
  static bool started_;
  std::shared_ptr<remoteConfigFactory> backend_;
  std::unique_ptr<Pellan> cfg_ = New();
};
EtcdServer* EtcdTest::server_ = nullptr;
bool EtcdTest::started_ = false;

TEST_F(EtcdTest, ReadsYamlAndJsonConfigurations) {
  server_->Put("/app/config.json", R"({"Server": {"Port": 8080}})");
  server_->Put("/app/config.yaml", "name: from-yaml\nlist: [a, b]\n");
  ASSERT_FALSE(
      cfg_->AddRemoteProvider("etcd", server_->Url(), "/app/config.json"));
  ASSERT_FALSE(cfg_->ReadRemoteConfig());
  // The stored names are "Server" and "Port": the lookup is expected to ignore case.
  EXPECT_EQ(cfg_->GetInt("server.port"), 8080);

  auto yaml = New();
  yaml->SetConfigType("yaml");
  ASSERT_FALSE(
      yaml->AddRemoteProvider("etcd", server_->Url(), "/app/config.yaml"));
  ASSERT_FALSE(yaml->ReadRemoteConfig());
  EXPECT_EQ(yaml->GetString("name"), "from-yaml");
  EXPECT_EQ(yaml->GetStringSlice("list").storage(),
            (std::vector<std::string>{"a", "b"}));
}

TEST_F(EtcdTest, FailurePaths) {
  std::string dead = "http://127.0.0.1:" + std::to_string(FreePort());
  EXPECT_EQ(Read(server_->Url(), "/none"),
            "error: key \"/none\" not found in etcd at " + server_->Url());
  // The address is expected twice: Describe() supplies the first, and the second opens the message
  // that came back from Send.
  EXPECT_THAT(Read(dead, "/k"),
              HasSubstr("error: etcd at " + dead + ": " + dead + ": "));
  // The whole message is compared and lacks the "etcd at" prefix that EtcdClient puts on its
  // errors, so the address is refused outside the client's requests.
  EXPECT_EQ(Read("127.0.0.1:2379", "/k"),
            "error: endpoint \"127.0.0.1:2379\" is not a URL of the form "
            "http://host:port");

  server_->Put("/k", R"({"v": 1})");
  // A comma separates endpoints: the first one refuses the connection and the next still answers.
  EXPECT_EQ(Read(dead + "," + server_->Url(), "/k"), R"({"v": 1})");

  // Through the registry: the provider that fails is passed over.
  ASSERT_FALSE(cfg_->AddRemoteProvider("etcd", dead, "/k"));
  ASSERT_FALSE(cfg_->AddRemoteProvider("etcd", server_->Url(), "/none"));
  EXPECT_EQ(cfg_->ReadRemoteConfig().Message(),
            "Remote Configurations Error: No Files Found");
  ASSERT_FALSE(cfg_->AddRemoteProvider("etcd", server_->Url(), "/k"));
  EXPECT_FALSE(cfg_->ReadRemoteConfig());
  EXPECT_EQ(cfg_->GetInt("v"), 1);
}

TEST_F(EtcdTest, ChannelWatchDeliversChangesIntoTheRegistry) {
  server_->Put("/live", R"({"v": 1})");
  ASSERT_FALSE(cfg_->AddRemoteProvider("etcd", server_->Url(), "/live"));
  ASSERT_FALSE(cfg_->ReadRemoteConfig());
  ASSERT_FALSE(cfg_->WatchRemoteConfigOnChannel());
  // No pause is needed before this write: a channel watch first delivers the value it finds, so 2
  // arrives whether the write lands before or after the watch begins.
  server_->Put("/live", R"({"v": 2})");
  EXPECT_TRUE(Eventually([&] { return cfg_->GetInt("v") == 2; }));

  // A value that does not parse is skipped; a removal delivers nothing; the
  // stream is renewed (watch_wait) without losing a change.
  server_->Put("/live", "{broken");
  server_->Delete("/live");
  // Gives a wrong delivery time to show; checked at once, v would still be 2 in any case.
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(cfg_->GetInt("v"), 2);
  server_->Put("/live", R"({"v": 3})");
  EXPECT_TRUE(Eventually([&] { return cfg_->GetInt("v") == 3; }));
}

TEST_F(EtcdTest, WatchOnceAndStoppingAChannelWatch) {
  server_->Put("/once", R"({"v": 1})");
  ASSERT_FALSE(cfg_->AddRemoteProvider("etcd", server_->Url(), "/once"));
  // The watch waits for a change after it has begun, and the test cannot
  // tell when that is: the new value is written again until it is seen.
  std::atomic<bool> seen = false;
  std::thread writer([&] {
    while (!seen) {
      std::this_thread::sleep_for(20ms);
      // Writing the same value again still makes a new revision in etcd, so every round counts as
      // a change.
      server_->Put("/once", R"({"v": 2})");
    }
  });
  // EXPECT and not ASSERT: returning before join would destroy a running thread object and end the
  // process.
  EXPECT_FALSE(cfg_->WatchRemoteConfig());
  seen = true;
  // The writer must be done before the second half, where a late write of 2 could turn up in place
  // of the expected 3.
  writer.join();
  EXPECT_EQ(cfg_->GetInt("v"), 2);

  // A long watch wait: stopping must cut the open stream short.
  Options slow;
  slow.watch_wait = 30s;
  auto backend = NewBackend(slow);
  defaultRemoteProvider rp("etcd", server_->Url(), "/once", "");
  RemoteWatch watch = backend->WatchChannel(rp);
  // The value as the watch starts, then the change.
  auto first = watch.responses->ReceiveFor(5s);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ((*first)->Value, R"({"v": 2})");
  EXPECT_FALSE((*first)->Error);
  server_->Put("/once", R"({"v": 3})");
  auto second = watch.responses->ReceiveFor(5s);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ((*second)->Value, R"({"v": 3})");
  std::this_thread::sleep_for(50ms);  // the stream is open again
  watch.quit->Send(true);
  auto start = std::chrono::steady_clock::now();
  // Drains until Receive gives no value, which marks the end of the watch. The 1 s bound is far
  // below the 30 s wait, so a stream left to run out would fail the test.
  while (watch.responses->Receive().has_value()) {
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST_F(EtcdTest, ChannelWatchRetriesWhileTheServerIsDown) {
  int port = FreePort();
  std::string dead = "http://127.0.0.1:" + std::to_string(port);
  defaultRemoteProvider rp("etcd", dead, "/k", "");
  RemoteWatch watch = backend_->WatchChannel(rp);
  // Failures are reported as responses with an error, again and again.
  for (int i = 0; i < 2; ++i) {
    auto response = watch.responses->ReceiveFor(5s);
    ASSERT_TRUE(response.has_value());
    EXPECT_THAT((*response)->Error.Message(), HasSubstr(dead));
  }
  watch.responses->Close();  // nobody listens any more: the watch ends
}

}  // namespace
}  // namespace tavrik::config::remote
