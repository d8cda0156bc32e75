// A misbehaving HTTP server for tests of the remote clients: it listens on
// 127.0.0.1 only, hands each connection to a scripted handler, and is
// bounded both in time (every connection is cut after a lifetime) and in
// the number of connections it accepts.
#ifndef TAVRIK_CONFIG_REMOTE_HOSTILE_SERVER_H_
#define TAVRIK_CONFIG_REMOTE_HOSTILE_SERVER_H_

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrik::config::remote::testing {

class HostileServer {
 public:
  // One accepted connection, as the handler sees it.
  class Connection {
   public:
    Connection(int fd, HostileServer& server) : fd_(fd), server_(server) {}

    // Reads one request: its head (request line and headers) and a body of
    // the length the head gives. Empty when the peer closed first or the
    // server is closing.
    std::string ReadRequest() {
      std::string data;
      std::size_t head_end;
      while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
        if (!ReadSome(data)) return "";
      }
      std::size_t body = 0;
      std::size_t at = data.find("Content-Length: ");
      if (at != std::string::npos && at < head_end) {
        body = std::stoul(data.substr(at + 16));
      }
      while (data.size() < head_end + 4 + body) {
        if (!ReadSome(data)) return "";
      }
      return data;
    }

    // Writes all of `bytes`; false once the peer is gone or the server is
    // closing.
    bool Write(std::string_view bytes) {
      while (!bytes.empty()) {
        if (server_.Closing()) return false;
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
      }
      return true;
    }

    // Sleeps, ending early (false) when the server closes.
    bool Pause(std::chrono::milliseconds d) { return server_.Wait(d); }

    // Holds the connection open until the client closes it or the server
    // closes.
    void HoldOpen() {
      std::string ignored;
      while (ReadSome(ignored)) ignored.clear();
    }

   private:
    bool ReadSome(std::string& data) {
      char buf[4096];
      while (!server_.Closing()) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return false;
        data.append(buf, static_cast<std::size_t>(n));
        return true;
      }
      return false;
    }

    int fd_;
    HostileServer& server_;
  };

  using Handler = std::function<void(Connection&)>;

  explicit HostileServer(
      Handler handler, int max_connections = 500,
      std::chrono::seconds lifetime = std::chrono::seconds(20))
      : handler_(std::move(handler)),
        max_connections_(max_connections),
        deadline_(std::chrono::steady_clock::now() + lifetime) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) !=
            0 ||
        ::listen(listen_fd_, 64) != 0) {
      return;
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }

  ~HostileServer() {
    {
      std::lock_guard lock(mu_);
      closing_ = true;
    }
    cv_.notify_all();
    if (acceptor_.joinable()) acceptor_.join();
    for (Served& c : connections_) c.thread.join();
    ::close(listen_fd_);
  }

  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  std::string Url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
  }
  int Accepted() const { return accepted_; }
  // Requests that handlers chose to keep, for the test to look at.
  void Record(std::string request) {
    std::lock_guard lock(mu_);
    requests_.push_back(std::move(request));
  }
  std::vector<std::string> Requests() {
    std::lock_guard lock(mu_);
    return requests_;
  }

 private:
  bool Closing() {
    std::lock_guard lock(mu_);
    return closing_ || std::chrono::steady_clock::now() > deadline_;
  }
  bool Wait(std::chrono::milliseconds d) {
    std::unique_lock lock(mu_);
    auto until = std::min(std::chrono::steady_clock::now() + d, deadline_);
    cv_.wait_until(lock, until, [&] { return closing_; });
    return !closing_ && std::chrono::steady_clock::now() < deadline_;
  }

  // A connection's thread; finished ones are joined as new ones come.
  struct Served {
    std::thread thread;
    std::atomic<bool> done = false;
  };

  void Accept() {
    while (!Closing()) {
      connections_.remove_if([](Served& c) {
        if (!c.done) return false;
        c.thread.join();
        return true;
      });
      if (accepted_ >= max_connections_) break;
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++accepted_;
      Served& served = connections_.emplace_back();
      served.thread = std::thread([this, fd, &served] {
        Connection connection(fd, *this);
        handler_(connection);
        ::close(fd);
        served.done = true;
      });
    }
  }

  Handler handler_;
  const int max_connections_;
  const std::chrono::steady_clock::time_point deadline_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<int> accepted_ = 0;
  std::mutex mu_;
  std::condition_variable cv_;
  bool closing_ = false;
  std::vector<std::string> requests_;
  std::thread acceptor_;
  std::list<Served> connections_;  // used by the acceptor only
};

}  // namespace tavrik::config::remote::testing

#endif  // TAVRIK_CONFIG_REMOTE_HOSTILE_SERVER_H_
