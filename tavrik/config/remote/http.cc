/*
 * Carries an HTTP request to a list of endpoints and turns what comes back into one size-limited
 * answer or one error. Send tries the endpoints in order through SendOnce, which runs a blocking
 * client while a Watchdog thread stops that client at the deadline or when the caller's Cancel
 * fires. Cancel reaches the watchdog only between Attach and Detach, so a request attaches before
 * it sends and detaches before its watchdog goes. Beside this stand helpers for endpoint lists,
 * base64, path escaping and randomised retry pauses.
 */
#include <fmt/core.h>
#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <random>
#include <string>
#include <thread>

#include "tavrik/base/quote.h"
#include "tavrik/config/remote/internal/backend.h"

namespace tavrik::config::remote::internal {

namespace {

std::string_view Trim(std::string_view s) {
  // The cast matters here and below: std::isspace is undefined for negative values, which a plain
  // char may hold for bytes above 127.
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
    s.remove_prefix(1);
  }
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
    s.remove_suffix(1);
  }
  return s;
}

bool IsHostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ||
         c == '_';
}

// True for "host", "host:port", "[v6]" and "[v6]:port".
bool IsHostPort(std::string_view s) {
  std::string_view host = s;
  std::string_view port;
  if (s.starts_with('[')) {
    std::size_t close = s.find(']');
    // Refuses a missing bracket and the empty "[]".
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : s.substr(1, close - 1)) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' &&
          c != '.') {
        return false;
      }
    }
    std::string_view rest = s.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port = rest.substr(1);
      if (port.empty()) return false;
    }
  } else {
    // Splits at the first colon, so an IPv6 address without brackets fails: "fe80::1" gives the
    // port ":1", which is not all digits.
    std::size_t colon = s.find(':');
    if (colon != std::string_view::npos) {
      host = s.substr(0, colon);
      port = s.substr(colon + 1);
      if (port.empty()) return false;
    }
    if (host.empty()) return false;
    for (char c : host) {
      if (!IsHostChar(c)) return false;
    }
  }
  // At most five digits keep the number at or below 99999, so the sum cannot overflow. Ports 0 and
  // 65536 are refused below; an absent port passes.
  if (port.size() > 5) return false;
  int number = 0;
  for (char c : port) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    number = number * 10 + (c - '0');
  }
  return port.empty() || (number > 0 && number <= 65535);
}

constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

Result<std::vector<std::string>> ParseEndpoints(std::string_view text,
                                                bool allow_bare) {
  std::vector<std::string> out;
  std::string_view rest = text;
  for (;;) {
    std::size_t comma = rest.find(',');
    std::string_view item = Trim(rest.substr(0, comma));
    std::string_view original = item;
    // Drops one closing slash only; a slash left over is no host or port character, so URLs with a
    // path are refused. The error message still quotes the item as it was written.
    if (item.ends_with('/')) item.remove_suffix(1);
    std::string url;
    std::size_t scheme_end = item.find("://");
    if (scheme_end != std::string_view::npos) {
      std::string_view scheme = item.substr(0, scheme_end);
      std::string_view hostport = item.substr(scheme_end + 3);
      if ((scheme == "http" || scheme == "https") && IsHostPort(hostport)) {
        url = std::string(item);
      }
    } else if (allow_bare && item.find(':') != std::string_view::npos &&
               IsHostPort(item)) {
      url = "http://" + std::string(item);
    }
    if (url.empty()) {
      return Error("endpoint " + Quote(original) +
                   " is not a URL of the form http://host:port");
    }
    out.push_back(std::move(url));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out;
}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    std::uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) |
                      (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                      static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64[(n >> 18) & 63];
    out += kBase64[(n >> 12) & 63];
    out += kBase64[(n >> 6) & 63];
    out += kBase64[n & 63];
  }
  // One or two bytes are left over. The single byte 97 ('a') gives the indexes 24 and 16, so "YQ"
  // and then two padding signs: "YQ==".
  if (i < bytes.size()) {
    std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size())
      n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kBase64[(n >> 18) & 63];
    out += kBase64[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Collects six bits per character and emits a byte whenever eight are there. "YQ==" brings 24 and
// 16, so acc is 1552 with 12 bits; shifted right by 4 that is 97, 'a'. Older bits fall off the top
// of acc, which is harmless as only the newest are read.
Result<std::string> Base64Decode(std::string_view text) {
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  std::size_t padding = 0;
  for (char c : text) {
    if (c == '=') {
      ++padding;
      continue;
    }
    std::size_t v = kBase64.find(c);
    // Padding may only stand at the end, so a letter after '=' is an error.
    if (v == std::string_view::npos || padding > 0) {
      return Error("malformed base64 text");
    }
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  if (padding > 2 || (text.size() % 4) != 0) {
    return Error("malformed base64 text");
  }
  return out;
}

// Works byte by byte and keeps slashes, so path segments survive: "/my app" becomes "/my%20app". A
// '%' is escaped as well, so an already escaped path would be escaped twice.
std::string EscapePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : path) {
    auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~' ||
        c == '/') {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

// Returns false once Fire has run, so the caller knows not to start. There is one slot: a second
// Attach replaces the first callback.
bool Cancel::Attach(std::function<void()> abort) {
  std::lock_guard lock(mu_);
  if (fired_) return false;
  abort_ = std::move(abort);
  return true;
}

// Waits for a callback that Fire is running, since both hold the lock. After it returns, whatever
// the callback refers to may be destroyed.
void Cancel::Detach() {
  std::lock_guard lock(mu_);
  abort_ = nullptr;
}

void Cancel::Fire() {
  {
    std::lock_guard lock(mu_);
    fired_ = true;
    if (abort_) abort_();
  }
  cv_.notify_all();
}

bool Cancel::Fired() const {
  std::lock_guard lock(mu_);
  return fired_;
}

// True after the full pause, false when fired; returns at once if that happened earlier.
bool Cancel::SleepFor(std::chrono::milliseconds d) {
  std::unique_lock lock(mu_);
  return !cv_.wait_for(lock, d, [&] { return fired_; });
}

SigpipeBlock::SigpipeBlock() {
  sigemptyset(&pipe_);
  sigaddset(&pipe_, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  // A SIGPIPE already pending belongs to someone else, so the destructor must leave it in place.
  was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
}

SigpipeBlock::~SigpipeBlock() {
  sigset_t pending;
  sigpending(&pending);
  if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
    const timespec zero{0, 0};
    // The signal has to be taken before the old mask returns, or unblocking would deliver it. The
    // zero timeout keeps this from waiting; an interrupted call is repeated.
    while (sigtimedwait(&pipe_, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

// Compares names without regard to case and gives the first match. An absent header and an empty
// one both yield "".
std::string HttpAnswer::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key.size() == name.size() &&
        std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      return value;
    }
  }
  return "";
}

Backoff::Backoff(std::chrono::milliseconds initial,
                 std::chrono::milliseconds max)
    : initial_(std::max(initial, std::chrono::milliseconds(1))),
      max_(std::max(max, initial_)),
      current_(initial_) {}

// Picks a random pause between half and all of the current step, then doubles the step up to the
// maximum. With 100 and 300 ms the ranges are 50-100, 100-200, then 150-300. The randomness keeps
// clients from retrying in step.
std::chrono::milliseconds Backoff::Next() {
  thread_local std::minstd_rand random(std::random_device{}());
  std::chrono::milliseconds pause(std::uniform_int_distribution<std::int64_t>(
      current_.count() / 2, current_.count())(random));
  current_ = std::min(current_ * 2, max_);
  return pause;
}

namespace {

// Stops a client's request once its deadline has passed or once asked to
// (Abort). The client's own timeouts bound each wait for data only, so a
// server that drips one byte at a time would hold a request for ever. A
// stop that comes before the request has its connection may be lost, so
// stopping repeats until the request is over.
class Watchdog {
 public:
  Watchdog(httplib::Client& client,
           std::chrono::steady_clock::time_point deadline)
      : client_(client), deadline_(deadline), thread_([this] { Run(); }) {}
  ~Watchdog() { (void)Finish(); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void Abort() {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    cv_.notify_all();
  }

  // Ends the watch (the request is over); true when the deadline passed.
  bool Finish() {
    {
      std::lock_guard lock(mu_);
      finished_ = true;
    }
    cv_.notify_all();
    // Finish runs again from the destructor, hence the joinable check. After the join, expired_
    // can be read without the lock.
    if (thread_.joinable()) thread_.join();
    return expired_;
  }

 private:
  void Run() {
    // Stopping a TLS client may write its closing message.
    SigpipeBlock no_sigpipe;
    std::unique_lock lock(mu_);
    // False only when the deadline came with neither flag set, so an aborted request does not
    // count as expired.
    if (!cv_.wait_until(lock, deadline_,
                        [&] { return finished_ || stopping_; })) {
      expired_ = true;
    }
    while (!finished_) {
      // Unlocked during stop, so that Finish and Abort are not held up by it.
      lock.unlock();
      client_.stop();
      lock.lock();
      cv_.wait_for(lock, std::chrono::milliseconds(10),
                   [&] { return finished_; });
    }
  }

  httplib::Client& client_;
  const std::chrono::steady_clock::time_point deadline_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool finished_ = false;
  bool stopping_ = false;
  bool expired_ = false;
  // Declared last so that the flags, mutex and condition variable exist before the thread starts
  // using them.
  std::thread thread_;
};

std::string Seconds(std::chrono::milliseconds d) {
  return fmt::format("{:g}s", static_cast<double>(d.count()) / 1000);
}

// One exchange with one endpoint. `try_others` is false when no other
// endpoint should be tried (cancelled, or the answer was refused).
Result<HttpAnswer> SendOnce(const std::string& endpoint,
                            const httplib::Request& request,
                            const RequestLimits& limits, Cancel* cancel,
                            bool* try_others) {
  *try_others = false;
  // For the whole life of the client: closing a TLS connection writes too.
  SigpipeBlock no_sigpipe;
  httplib::Client client(endpoint);
  client.set_connection_timeout(limits.connect_timeout);
  client.set_read_timeout(limits.deadline);
  client.set_write_timeout(limits.deadline);
  client.set_keep_alive(false);

  HttpAnswer answer;
  bool too_large = false;
  httplib::Request req = request;
  // A caller with its own content_receiver takes the body itself; max_body is then not applied
  // here and answer.body stays empty.
  const bool collect = !req.content_receiver;
  req.response_handler = [&](const httplib::Response& res) {
    answer.status = res.status;
    for (const auto& [key, value] : res.headers) {
      answer.headers.emplace_back(key, value);
    }
    // A body announced as too large is refused before any of it is read.
    std::string length = res.get_header_value("Content-Length");
    std::uint64_t n = 0;
    auto [end, ec] =
        std::from_chars(length.data(), length.data() + length.size(), n);
    // A missing or unreadable length fails to parse and is let through; the receiver below then
    // counts the bytes.
    if (collect && ec == std::errc() && n > limits.max_body) {
      too_large = true;
      return false;
    }
    return request.response_handler ? request.response_handler(res) : true;
  };
  if (collect) {
    req.content_receiver = [&](const char* data, std::size_t size,
                               std::uint64_t, std::uint64_t) {
      // The body never exceeds max_body, so the subtraction cannot wrap. With a limit of 10 and 6
      // bytes held, 4 more are taken and 5 are refused.
      if (size > limits.max_body - answer.body.size()) {
        too_large = true;
        return false;
      }
      answer.body.append(data, size);
      return true;
    };
  }

  // Declared after the client, so it is destroyed first and its thread never touches a dead
  // client. The deadline covers connecting as well.
  Watchdog watchdog(client, std::chrono::steady_clock::now() + limits.deadline);
  if (cancel != nullptr && !cancel->Attach([&] { watchdog.Abort(); })) {
    return Error("canceled");
  }
  httplib::Error failure;
  {
    httplib::Result res = client.send(req);
    failure = res ? httplib::Error::Success : res.error();
    if (res) answer.status = res->status;
  }
  // Must come before the watchdog is destroyed, because the attached callback refers to it.
  if (cancel != nullptr) cancel->Detach();
  bool expired = watchdog.Finish();
  // Tested first because refusing data makes the client report Canceled, which would otherwise
  // hide the real reason.
  if (too_large) {
    return Errorf("{}: answer larger than {} bytes", endpoint, limits.max_body);
  }
  // Tested before expired, so an answer completed just as the deadline passed is still returned.
  if (failure == httplib::Error::Success) return answer;
  if (expired) {
    *try_others = true;
    return Errorf("{}: no complete answer within {}", endpoint,
                  Seconds(limits.deadline));
  }
  // A receiver that had what it wanted, or a cancelled request: no other
  // endpoint is tried.
  if (failure == httplib::Error::Canceled ||
      (cancel != nullptr && cancel->Fired())) {
    return Error("canceled");
  }
  *try_others = true;
  return Error(endpoint + ": " + httplib::to_string(failure));
}

}  // namespace

Result<HttpAnswer> Send(const std::vector<std::string>& endpoints,
                        const httplib::Request& req,
                        const RequestLimits& limits, Cancel* cancel) {
  std::string failures;
  // Each endpoint gets the full deadline anew, so the total wait can grow with the list. Any
  // complete answer ends the loop, whatever its status, even a 500.
  for (const std::string& endpoint : endpoints) {
    bool try_others = false;
    auto [answer, err] = SendOnce(endpoint, req, limits, cancel, &try_others);
    if (!err) return std::move(answer);
    if (!try_others) {
      // Cancellation is returned as the bare "canceled", without earlier failures, so its message
      // stays the same. A refused answer is appended to them, as in "first; second".
      if (failures.empty() || err.Message() == "canceled") return err;
      return Error(failures + "; " + err.Message());
    }
    if (!failures.empty()) failures += "; ";
    failures += err.Message();
  }
  return Error(failures);
}

}  // namespace tavrik::config::remote::internal
