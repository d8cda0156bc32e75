/*
 * Tests the remote back-end against a small Consul-like HTTP server run inside the test process,
 * and the endpoint parser and Base64 helpers on their own. The Consul fixture puts a back-end with
 * short time limits into the process-wide slot, so a test can go through a registry (add a
 * provider, then read or watch) or call the back-end directly to see its exact error. The keyring
 * tests build on that fixture with a gpg key pair made once for the suite. Tests that depend on
 * another thread poll with a deadline or time how long a call took.
 */
#include "tavrik/config/remote/remote.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "tavrik/base/test_temp_dir.h"
#include "tavrik/config/internal/remote_provider.h"
#include "tavrik/config/pellan.h"
#include "tavrik/config/remote/internal/backend.h"

namespace tavrik::config::remote {
namespace {

using config::internal::defaultRemoteProvider;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(EndpointsTest, ParsesListsAndRefusesWhatIsNotAUrl) {
  struct Case {
    std::string text;
    bool bare;
    std::vector<std::string> want;  // empty: an error
  };
  const Case kCases[] = {
      {"http://127.0.0.1:2379", false, {"http://127.0.0.1:2379"}},
      {" http://a:1/ , https://b.example:443",
       false,
       {"http://a:1", "https://b.example:443"}},
      {"http://[::1]:2379", false, {"http://[::1]:2379"}},
      {"http://host", false, {"http://host"}},
      {"localhost:8500", true, {"http://localhost:8500"}},
      {"localhost:8500", false, {}},
      {"localhost", true, {}},
      {"ftp://a:1", false, {}},
      {"http://a:1/v3", false, {}},
      {"http://a:99999", false, {}},
      {"http://:1", false, {}},
      {"http://a:1,", false, {}},
      {"", false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto [endpoints, err] = internal::ParseEndpoints(c.text, c.bare);
    if (c.want.empty()) {
      ASSERT_TRUE(err);
      EXPECT_THAT(err.Message(),
                  HasSubstr("is not a URL of the form http://host:port"));
    } else {
      ASSERT_FALSE(err) << err.Message();
      EXPECT_EQ(endpoints, c.want);
    }
  }
  EXPECT_EQ(internal::ParseEndpoints("etcd-1", false).error.Message(),
            "endpoint \"etcd-1\" is not a URL of the form http://host:port");
}

// The plain texts end in groups of one, two and three bytes, so both lengths of padding and none
// are covered. The last one, ff 00 80, is built with an explicit length of 3, as its zero byte
// would otherwise end the string.
TEST(Base64Test, RoundTripsAndRefusesMalformedText) {
  const std::pair<std::string, std::string> kCases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\x00\x80", 3), "/wCA"},
  };
  for (const auto& [plain, encoded] : kCases) {
    SCOPED_TRACE(encoded);
    EXPECT_EQ(internal::Base64Encode(plain), encoded);
    auto [decoded, err] = internal::Base64Decode(encoded);
    ASSERT_FALSE(err);
    EXPECT_EQ(decoded, plain);
  }
  // In turn: a length that is not a multiple of four, a character outside the alphabet, padding
  // before the end, and a lone character after a full group.
  for (const char* bad : {"Zg=", "Z!==", "Zg==Zg==", "Zm9vY"}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(internal::Base64Decode(bad).error);
  }
}

// A local stand-in for Consul's KV endpoints: GET /v1/kv/<key>?raw with
// X-Consul-Index, blocking while index=<n> equals the key's index (up to
// wait=<s>s). The key "slow" answers only after ten seconds.
class FakeConsul {
 public:
  FakeConsul() {
    server_.Get(R"(/v1/kv/(.*))",
                [this](const httplib::Request& req, httplib::Response& res) {
                  Serve(req, res);
                });
    // Bound and listening from here on; connections wait for the accept.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The port is bound before this thread starts, so Url() is right as soon as the constructor
    // returns.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  // Handlers blocked in Serve must be woken first: the join waits for the server to finish its
  // requests, and a blocking query could otherwise hold it up for its whole wait. The flag is set
  // under the lock so that a handler about to wait cannot miss it.
  ~FakeConsul() {
    {
      std::lock_guard lock(mu_);
      closing_ = true;
    }
    cv_.notify_all();
    server_.stop();
    thread_.join();
  }

  std::string Url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
  }

  // Every write takes the next number of one counter shared by all keys, even when the value stays
  // the same. The counter starts at 10, so the first write gets index 11.
  void Put(const std::string& key, const std::string& value) {
    {
      std::lock_guard lock(mu_);
      kv_[key] = value;
      index_[key] = ++last_index_;
    }
    cv_.notify_all();
  }
  std::vector<std::string> Paths() {
    std::lock_guard lock(mu_);
    return paths_;
  }

 private:
  // Runs on the server's threads and holds the lock except while it waits, so Put and other
  // requests can go on during a blocking query.
  void Serve(const httplib::Request& req, httplib::Response& res) {
    std::string key = req.matches[1];
    std::unique_lock lock(mu_);
    // Recorded before any check, so refused requests show up too. The query is cut down to a
    // marker, which lets a test tell a plain read from a watch request without knowing the index.
    paths_.push_back(req.path + (req.has_param("index") ? "?index" : ""));
    if (!req.has_param("raw")) {
      res.status = 400;
      return;
    }
    if (key == "slow") {
      // Far longer than the fixture's 300 ms timeout, so the client gives up first; closing the
      // server ends the wait early.
      cv_.wait_for(lock, 10s, [&] { return closing_; });
    }
    if (req.has_param("index")) {
      std::int64_t since = std::stoll(req.get_param_value("index"));
      std::string wait = req.get_param_value("wait");
      // std::stoi stops at the unit, so "1s" gives 1.
      auto limit = std::chrono::seconds(wait.empty() ? 300 : std::stoi(wait));
      // A key never written has index 0, as the lookup inserts it. If the limit passes first, the
      // answer repeats the old index and value.
      cv_.wait_for(lock, limit,
                   [&] { return closing_ || index_[key] != since; });
    }
    res.set_header("X-Consul-Index", std::to_string(index_[key]));
    auto it = kv_.find(key);
    if (it == kv_.end()) {
      res.status = 404;
      return;
    }
    res.set_content(it->second, "application/octet-stream");
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  // Guards the closing flag, the values, the indexes and the recorded paths, which the test's
  // thread and the server's threads share.
  std::mutex mu_;
  std::condition_variable cv_;
  bool closing_ = false;
  std::map<std::string, std::string> kv_;
  std::map<std::string, std::int64_t> index_;
  std::int64_t last_index_ = 10;
  std::vector<std::string> paths_;
};

// Polls every 2 ms and gives up after about 5 s. The condition is tested once more after the last
// sleep, so a change that arrives during it still counts.
template <typename F>
bool Eventually(F done) {
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

class ConsulTest : public ::testing::Test {
 protected:
  ConsulTest() {
    Options options;
    // Short limits keep the failing and waiting paths quick: a watch request ends after 1.3 s at
    // the latest, and the back-off delays run 20, 40, 80 and then 100 ms.
    options.timeout = 300ms;
    options.watch_wait = 1s;
    options.retry_initial = 20ms;
    options.retry_max = 100ms;
    backend_ = NewBackend(options);
    SetRemoteConfig(backend_);
    cfg_->SetConfigType("yaml");
  }
  // The registry goes first, which stops its background watch while the back-end and the server
  // still exist. Emptying the slot leaves the fixture's own pointer, so the back-end is then
  // destroyed before the server, which is declared ahead of it.
  ~ConsulTest() override {
    cfg_.reset();
    SetRemoteConfig(nullptr);
  }

  // Asks the back-end directly, because the registry replaces a provider's error with "No Files
  // Found". Success and failure both come back as text, the latter after "error: ".
  std::string Read(const std::string& endpoint, const std::string& key,
                   const std::string& keyring = "") {
    defaultRemoteProvider rp("consul", endpoint, key, keyring);
    auto [reader, err] = backend_->Get(rp);
    if (err) return "error: " + err.Message();
    std::ostringstream text;
    text << reader->rdbuf();
    return text.str();
  }

  FakeConsul consul_;
  std::shared_ptr<remoteConfigFactory> backend_;
  std::unique_ptr<Pellan> cfg_ = New();
};

// The leading "/" of the path is dropped in the request, and one plain request is enough. "Server"
// and "Port" are found as "server.port", as keys ignore case.
TEST_F(ConsulTest, ReadsTheRawValueIntoTheRegistry) {
  consul_.Put("app/config.yaml", "Server:\n  Port: 8080\nname: x\n");
  ASSERT_FALSE(
      cfg_->AddRemoteProvider("consul", consul_.Url(), "/app/config.yaml"));
  ASSERT_FALSE(cfg_->ReadRemoteConfig());
  EXPECT_EQ(cfg_->GetInt("server.port"), 8080);
  EXPECT_EQ(cfg_->GetString("name"), "x");
  EXPECT_EQ(consul_.Paths(),
            std::vector<std::string>{"/v1/kv/app/config.yaml"});
}

TEST_F(ConsulTest, FailurePaths) {
  // Relies on nothing listening on port 1 of this machine.
  std::string dead = "http://127.0.0.1:1";
  EXPECT_EQ(Read(consul_.Url(), "none"),
            "error: key \"none\" not found in consul at " + consul_.Url());
  EXPECT_THAT(Read(dead, "k"),
              HasSubstr("error: consul at " + dead + ": " + dead + ": "));
  EXPECT_EQ(Read("consul!", "k"),
            "error: endpoint \"consul!\" is not a URL of the form "
            "http://host:port");

  // An endpoint that is down, then one that answers.
  consul_.Put("k", "v: 1\n");
  EXPECT_EQ(Read(dead + "," + consul_.Url(), "k"), "v: 1\n");

  // A server that answers too slowly is bounded by the timeout.
  auto start = std::chrono::steady_clock::now();
  EXPECT_THAT(Read(consul_.Url(), "slow"), HasSubstr("error: "));
  // Well above the 300 ms timeout and well below the server's ten seconds, so it shows that the
  // client ended the request.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);

  // Through the registry: nothing readable.
  ASSERT_FALSE(cfg_->AddRemoteProvider("consul", consul_.Url(), "none"));
  EXPECT_EQ(cfg_->ReadRemoteConfig().Message(),
            "Remote Configurations Error: No Files Found");
}

TEST_F(ConsulTest, ChannelWatchDeliversChangesAndStops) {
  consul_.Put("w", "v: 1\n");
  ASSERT_FALSE(cfg_->AddRemoteProvider("consul", consul_.Url(), "w"));
  ASSERT_FALSE(cfg_->ReadRemoteConfig());
  ASSERT_FALSE(cfg_->WatchRemoteConfigOnChannel());
  // May land before the watch's own first read or during its blocking query; it is delivered
  // either way, since the watch sends the first value it reads too.
  consul_.Put("w", "v: 2\n");
  EXPECT_TRUE(Eventually([&] { return cfg_->GetInt("v") == 2; }));
  consul_.Put("w", "v: [broken\n");  // ignored
  consul_.Put("w", "v: 3\n");
  EXPECT_TRUE(Eventually([&] { return cfg_->GetInt("v") == 3; }));

  // A watch of the back-end's own stops once its stop queue gets a value.
  defaultRemoteProvider rp("consul", consul_.Url(), "w", "");
  RemoteWatch watch = backend_->WatchChannel(rp);
  auto initial = watch.responses->ReceiveFor(5s);  // the value as it starts
  ASSERT_TRUE(initial.has_value());
  EXPECT_EQ((*initial)->Value, "v: 3\n");
  std::this_thread::sleep_for(50ms);  // now in a blocking query
  auto start = std::chrono::steady_clock::now();
  // The thread waiting on this queue cancels the blocking query; the worker then returns and
  // closes the response queue, which ends the loop below.
  watch.quit->Send(true);
  while (watch.responses->Receive().has_value()) {
  }
  // Sooner than the blocking query's wait (1s) would end on its own.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
}

TEST_F(ConsulTest, WatchOnceWaitsForTheNextValue) {
  consul_.Put("once", "v: 1\n");
  ASSERT_FALSE(cfg_->AddRemoteProvider("consul", consul_.Url(), "once"));
  // The watch waits for a change after it has begun, and the test cannot
  // tell when that is: the new value is written again until it is seen.
  std::atomic<bool> seen = false;
  // Each write raises the index although the text is the same, so a watch that begins after the
  // first "v: 2" still sees a change.
  std::thread writer([&] {
    while (!seen) {
      std::this_thread::sleep_for(20ms);
      consul_.Put("once", "v: 2\n");
    }
  });
  // EXPECT rather than ASSERT: returning here would destroy the writer while it is still joinable,
  // which ends the process.
  EXPECT_FALSE(cfg_->WatchRemoteConfig());
  seen = true;
  writer.join();
  EXPECT_EQ(cfg_->GetInt("v"), 2);
}

// Runs a command; its exit status.
int Shell(const std::string& command) { return std::system(command.c_str()); }

// A key pair made with gpg in a throw-away home folder: the secret and
// public keyrings exported to files, and messages encrypted for the key.
class KeyringTest : public ConsulTest {
 protected:
  static void SetUpTestSuite() {
    // Leaves the folder pointer null, which SetUp takes as the sign to skip.
    if (std::string(TAVRIK_GPG_EXECUTABLE).empty()) return;
    dir_ = new test::TempDir;
    std::string gpg = std::string(TAVRIK_GPG_EXECUTABLE) +
                      " --batch --quiet --homedir " + dir_->path() + " ";
    ASSERT_EQ(Shell(gpg + "--passphrase '' --quick-gen-key 'Test <t@x>' "
                          "future-default default never 2>/dev/null"),
              0);
    ASSERT_EQ(
        Shell(gpg + "--export-secret-keys > " + dir_->path() + "/secret.gpg"),
        0);
    ASSERT_EQ(Shell(gpg + "--export > " + dir_->path() + "/public.gpg"), 0);
    std::ofstream(dir_->path() + "/plain.yaml") << "password: s3cret\n";
    // The armoured form is the one the back-end takes for encrypted values.
    ASSERT_EQ(
        Shell(gpg + "--armor --trust-model always -r t@x -o " + dir_->path() +
              "/cipher.asc --encrypt " + dir_->path() + "/plain.yaml"),
        0);
    // The gpg commands start an agent for this home folder that would outlive them.
    Shell("gpgconf --homedir " + dir_->path() +
          " --kill gpg-agent 2>/dev/null");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (dir_ == nullptr) GTEST_SKIP() << "gpg is not installed";
  }
  static std::string File(const std::string& name) {
    std::ifstream in(dir_->path() + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Static because each test gets a fixture object of its own, while the key pair is made once.
  static test::TempDir* dir_;
};
test::TempDir* KeyringTest::dir_ = nullptr;

TEST_F(KeyringTest, DecryptsWithTheSecretKeyring) {
  consul_.Put("secret", File("cipher.asc"));
  ASSERT_FALSE(cfg_->AddSecureRemoteProvider("consul", consul_.Url(), "secret",
                                             dir_->path() + "/secret.gpg"));
  ASSERT_FALSE(cfg_->ReadRemoteConfig());
  EXPECT_EQ(cfg_->GetString("password"), "s3cret");
}

// Covers a value that was never encrypted, a keyring with only the public key, and a keyring file
// that does not exist. The first error must not quote the value, which may be a secret stored in
// the clear by mistake.
TEST_F(KeyringTest, ValuesThatDoNotDecryptAreErrorsWithoutTheirText) {
  consul_.Put("plain", "password: s3cret\n");
  std::string err = Read(consul_.Url(), "plain", dir_->path() + "/secret.gpg");
  EXPECT_THAT(err, HasSubstr("error: keyring \"" + dir_->path() +
                             "/secret.gpg\": the value does not decrypt"));
  EXPECT_THAT(err, Not(HasSubstr("s3cret")));

  consul_.Put("secret", File("cipher.asc"));
  EXPECT_EQ(Read(consul_.Url(), "secret", dir_->path() + "/public.gpg"),
            "error: keyring \"" + dir_->path() +
                "/public.gpg\": it holds no secret key");
  EXPECT_THAT(Read(consul_.Url(), "secret", dir_->path() + "/absent.gpg"),
              HasSubstr("error: keyring \"" + dir_->path() +
                        "/absent.gpg\": cannot read it"));
}

}  // namespace
}  // namespace tavrik::config::remote
