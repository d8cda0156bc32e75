// The remote clients against servers that misbehave: hostile answers, slow
// answers, answers that never end, and many watches that come and go.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tavrik/config/internal/remote_provider.h"
#include "tavrik/config/pellan.h"
#include "tavrik/config/remote/hostile_server.h"
#include "tavrik/config/remote/internal/backend.h"
#include "tavrik/config/remote/remote.h"

namespace tavrik::config::remote {
namespace {

using config::internal::defaultRemoteProvider;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing::HostileServer;
using ::testing::Not;

// An HTTP/1.1 answer with a body of known length.
std::string Answer(int status, std::string_view body,
                   std::string_view headers = "") {
  return "HTTP/1.1 " + std::to_string(status) +
         " X\r\nConnection: close\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n" + std::string(headers) + "\r\n" +
         std::string(body);
}

// An etcd range answer holding `value` at `revision`.
std::string EtcdValue(std::string_view value, std::string_view revision) {
  return R"({"header":{"revision":")" + std::string(revision) +
         R"("},"kvs":[{"value":")" + internal::Base64Encode(value) + R"("}]})";
}

bool IsWatch(const std::string& request) {
  return request.starts_with("POST /v3/watch");
}

template <typename F>
bool Eventually(F done, std::chrono::milliseconds patience = 5s) {
  auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

Options QuickOptions() {
  Options options;
  options.timeout = 500ms;
  options.watch_wait = 1s;
  options.retry_initial = 50ms;
  options.retry_max = 200ms;
  return options;
}

std::string ReadAll(std::istream& in) {
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class HostileTest : public ::testing::Test {
 protected:
  // The text of Get, or "error: " and its message.
  std::string Get(const std::string& provider, const std::string& url,
                  Options options = QuickOptions()) {
    auto backend = NewBackend(options);
    defaultRemoteProvider rp(provider, url, "/app.json", "");
    auto [reader, err] = backend->Get(rp);
    if (err) return "error: " + err.Message();
    return ReadAll(*reader);
  }
};

TEST_F(HostileTest, DeeplyNestedJsonIsAClearError) {
  const std::string deep =
      std::string(1000000, '[') + std::string(1000000, ']');
  for (int status : {500, 200}) {
    SCOPED_TRACE(status);
    HostileServer server([&](HostileServer::Connection& c) {
      if (c.ReadRequest().empty()) return;
      c.Write(Answer(status, R"({"error": )" + deep + "}"));
    });
    std::string prefix = "error: etcd at " + server.Url() + ": ";
    if (status != 200) prefix += "status 500: ";
    EXPECT_EQ(Get("etcd", server.Url()),
              prefix + "answer nested deeper than 1000 levels");
  }

  // In a watch stream.
  HostileServer server([&](HostileServer::Connection& c) {
    std::string request = c.ReadRequest();
    if (request.empty()) return;
    if (!IsWatch(request)) {
      c.Write(Answer(200, EtcdValue("a: 1\n", "5")));
      return;
    }
    c.Write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + deep + "\n");
    c.HoldOpen();
  });
  auto backend = NewBackend(QuickOptions());
  defaultRemoteProvider rp("etcd", server.Url(), "/app.yaml", "");
  auto [reader, err] = backend->Watch(rp);
  EXPECT_EQ(err.Message(), "etcd at " + server.Url() +
                               ": answer nested deeper than 1000 levels");
}

// Writing to a connection whose peer has gone raises SIGPIPE, which ends
// the process in its default action; the clients write with it blocked and
// take back what was raised.
TEST_F(HostileTest, WritingToAClosedConnectionRaisesNoSigpipe) {
  struct sigaction old_action {};
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ASSERT_EQ(sigaction(SIGPIPE, &default_action, &old_action), 0);
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  close(fds[1]);
  {
    internal::SigpipeBlock block;
    EXPECT_EQ(send(fds[0], "x", 1, 0), -1);
    EXPECT_EQ(errno, EPIPE);
  }
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
  close(fds[0]);

  // A request cancelled while it writes, with the server not reading.
  HostileServer server([](HostileServer::Connection& c) { c.Pause(3s); });
  httplib::Request req;
  req.method = "POST";
  req.path = "/v3/kv/range";
  req.body = std::string(32 << 20, 'x');  // more than the socket buffers hold
  internal::Cancel cancel;
  std::thread canceller([&] {
    std::this_thread::sleep_for(200ms);
    cancel.Fire();
  });
  auto [answer, err] =
      internal::Send({server.Url()}, req, {1s, 5s, 1 << 20}, &cancel);
  canceller.join();
  EXPECT_EQ(err.Message(), "canceled");
  sigaction(SIGPIPE, &old_action, nullptr);
}

TEST_F(HostileTest, AnswersAreBoundedInSize) {
  // Announced as 8 GiB: refused before anything is read.
  HostileServer huge([](HostileServer::Connection& c) {
    if (c.ReadRequest().empty()) return;
    c.Write(
        "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: "
        "8589934592\r\n\r\n");
    const std::string block(1 << 16, '0');
    while (c.Write(block)) {
    }
  });
  EXPECT_EQ(Get("consul", huge.Url()),
            "error: consul at " + huge.Url() + ": " + huge.Url() +
                ": answer larger than 67108864 bytes");

  // Without a length, cut off at the limit.
  HostileServer endless([](HostileServer::Connection& c) {
    if (c.ReadRequest().empty()) return;
    c.Write(
        "HTTP/1.1 200 OK\r\nConnection: close\r\nTransfer-Encoding: "
        "chunked\r\n\r\n");
    const std::string chunk = "10000\r\n" + std::string(1 << 16, 'v') + "\r\n";
    while (c.Write(chunk)) {
    }
  });
  Options small = QuickOptions();
  small.max_response_bytes = 1 << 20;
  EXPECT_EQ(Get("etcd", endless.Url(), small),
            "error: etcd at " + endless.Url() + ": " + endless.Url() +
                ": answer larger than 1048576 bytes");
}

// A watch stream line that never ends is an error once it passes the line
// limit; the watch then reads the value again, after a pause.
TEST_F(HostileTest, WatchLinesAreBounded) {
  std::atomic<int> watches = 0;
  HostileServer server([&](HostileServer::Connection& c) {
    std::string request = c.ReadRequest();
    if (request.empty()) return;
    if (!IsWatch(request)) {
      c.Write(Answer(200, EtcdValue("a: 1\n", "5")));
      return;
    }
    ++watches;
    c.Write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    const std::string block(1 << 14, 'w');
    while (c.Write(block)) {
    }
  });
  Options options = QuickOptions();
  options.max_watch_line_bytes = 1 << 16;
  auto backend = NewBackend(options);
  defaultRemoteProvider rp("etcd", server.Url(), "/app.yaml", "");
  RemoteWatch watch = backend->WatchChannel(rp);
  auto first = watch.responses->ReceiveFor(5s);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ((*first)->Value, "a: 1\n");
  auto second = watch.responses->ReceiveFor(5s);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ((*second)->Error.Message(),
            "etcd at " + server.Url() +
                ": watch stream line longer than 65536 bytes");
  // Read again after the pause, and watched again.
  auto third = watch.responses->ReceiveFor(5s);
  ASSERT_TRUE(third.has_value());
  EXPECT_EQ((*third)->Value, "a: 1\n");
  EXPECT_TRUE(Eventually([&] { return watches >= 2; }));
  watch.quit->Send(true);
}

// Servers that answer every watch at once without a change get requests at
// the pace of the back-off, not as fast as they answer.
TEST_F(HostileTest, WatchesBackOffFromAnswersThatComeAtOnce) {
  struct Case {
    const char* provider;
    HostileServer::Handler handler;
  };
  std::atomic<int> requests = 0;
  const Case kCases[] = {
      {"etcd",
       [&](HostileServer::Connection& c) {
         std::string request = c.ReadRequest();
         if (request.empty()) return;
         ++requests;
         c.Write(IsWatch(request) ? Answer(200, R"({"result":{"created":true}})"
                                                "\n")
                                  : Answer(200, EtcdValue("a: 1\n", "5")));
       }},
      {"consul",
       [&](HostileServer::Connection& c) {
         if (c.ReadRequest().empty()) return;
         ++requests;
         c.Write(Answer(200, "a: 1\n", "X-Consul-Index: 7\r\n"));
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.provider);
    requests = 0;
    HostileServer server(c.handler);
    auto backend = NewBackend(QuickOptions());
    defaultRemoteProvider rp(c.provider, server.Url(), "/app.yaml", "");
    RemoteWatch watch = backend->WatchChannel(rp);
    std::this_thread::sleep_for(1500ms);
    watch.quit->Send(true);
    while (watch.responses->Receive().has_value()) {
    }
    // Pauses of 25-50, 50-100, then 100-200 ms: about ten requests.
    EXPECT_GE(requests, 3);
    EXPECT_LE(requests, 40);
  }
}

TEST_F(HostileTest, TheLargestRevisionIsNotWatchedPast) {
  HostileServer server([&](HostileServer::Connection& c) {
    std::string request = c.ReadRequest();
    if (request.empty()) return;
    server.Record(request);
    c.Write(Answer(200, EtcdValue("a: 1\n", "9223372036854775807")));
  });
  auto backend = NewBackend(QuickOptions());
  defaultRemoteProvider rp("etcd", server.Url(), "/app.yaml", "");
  RemoteWatch watch = backend->WatchChannel(rp);
  auto first = watch.responses->ReceiveFor(5s);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ((*first)->Value, "a: 1\n");
  auto second = watch.responses->ReceiveFor(5s);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ((*second)->Error.Message(),
            "etcd at " + server.Url() +
                ": revision 9223372036854775807 has no successor");
  watch.quit->Send(true);
  for (const std::string& request : server.Requests()) {
    EXPECT_FALSE(IsWatch(request)) << request;
  }
}

// The timeout bounds a whole request, even when the server sends a byte
// before each read would time out.
TEST_F(HostileTest, TheTimeoutIsADeadlineForTheWholeRequest) {
  HostileServer server([](HostileServer::Connection& c) {
    if (c.ReadRequest().empty()) return;
    std::string head = "HTTP/1.1 200 OK\r\nX-Padding: ";
    for (char ch : head) {
      if (!c.Write(std::string(1, ch)) || !c.Pause(100ms)) return;
    }
    while (c.Write("p") && c.Pause(100ms)) {
    }
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Get("consul", server.Url()),
            "error: consul at " + server.Url() + ": " + server.Url() +
                ": no complete answer within 0.5s");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The number of threads of this process.
int ThreadCount() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
  }
  return -1;
}

// The process's address space, in kB.
long AddressSpace() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmSize:")) return std::stol(line.substr(7));
  }
  return -1;
}

// Registries with remote watches, made and destroyed in rounds: the
// watches' threads end with their registries, so threads and memory return
// to where the first round left them. Registries are destroyed at every
// stage of their watch, with SIGPIPE in its default action.
TEST_F(HostileTest, ManyRegistriesWithWatchesLeaveNothingBehind) {
  struct sigaction old_action {};
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ASSERT_EQ(sigaction(SIGPIPE, &default_action, &old_action), 0);
  HostileServer server(
      [](HostileServer::Connection& c) {
        std::string request = c.ReadRequest();
        if (request.empty()) return;
        if (request.find("index=") == std::string::npos) {
          c.Write(Answer(200, "a: 1\n", "X-Consul-Index: 7\r\n"));
        } else {
          c.HoldOpen();  // a blocking query that never answers
        }
      },
      1000);
  SetRemoteConfig(NewBackend(QuickOptions()));
  const int threads_before = ThreadCount();
  const long space_before = AddressSpace();
  constexpr int kRounds = 3;
  constexpr int kPerRound = 100;
  int threads_after_first = 0;
  long space_after_first = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::unique_ptr<Pellan>> registries;
    for (int i = 0; i < kPerRound; ++i) {
      auto cfg = New();
      cfg->SetConfigType("yaml");
      ASSERT_FALSE(cfg->AddRemoteProvider("consul", server.Url(), "app"));
      ASSERT_FALSE(cfg->WatchRemoteConfigOnChannel());
      registries.push_back(std::move(cfg));
      // Some go at once, some after their first value arrived.
      if (i % 3 == 0) registries.back().reset();
    }
    for (auto& cfg : registries) {
      if (cfg != nullptr) {
        EXPECT_TRUE(Eventually([&] { return cfg->GetInt("a") == 1; }));
      }
    }
    registries.clear();
    // The server's side of each connection ends when the client goes.
    EXPECT_TRUE(Eventually([&] { return ThreadCount() <= threads_before; }))
        << ThreadCount() << " threads, " << threads_before << " before";
    if (round == 0) {
      threads_after_first = ThreadCount();
      space_after_first = AddressSpace();
    }
  }
  // Still with the back-end that ran every watch.
  EXPECT_LE(ThreadCount(), threads_after_first);
  const long first = space_after_first - space_before;
  const long last = AddressSpace() - space_before;
  SetRemoteConfig(nullptr);
  // Within a tenth of the first round's growth. The sanitizers keep memory
  // of their own for each thread that ran (hundreds of MB over the rounds),
  // still well below the stacks of one round's watch threads (200 of 8 MiB)
  // that a leak would keep: with them the bound is 1 GiB.
  const long slack = kSanitized ? 1024L * 1024 : first / 10;
  EXPECT_LE(last, first + slack)
      << "address space grew by " << first << " kB in the first round, " << last
      << " kB in all";
  sigaction(SIGPIPE, &old_action, nullptr);
}

}  // namespace
}  // namespace tavrik::config::remote
