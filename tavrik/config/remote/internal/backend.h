// Pieces of the remote back-end: endpoint lists, the HTTP calls with their
// cancellation and bounds, the etcd and Consul clients and the reading of
// their answers, and keyring decryption.
#ifndef TAVRIK_CONFIG_REMOTE_INTERNAL_BACKEND_H_
#define TAVRIK_CONFIG_REMOTE_INTERNAL_BACKEND_H_

#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/base/result.h"
#include "tavrik/config/remote/remote.h"

namespace httplib {
struct Request;
}  // namespace httplib

namespace tavrik::config::remote::internal {

// The endpoints of a provider: each "scheme://host[:port]" (trimmed, a
// trailing "/" dropped). With `allow_bare`, "host:port" means http.
TAVRIK_EXPORT Result<std::vector<std::string>> ParseEndpoints(
    std::string_view text, bool allow_bare);

TAVRIK_EXPORT std::string Base64Encode(std::string_view bytes);
TAVRIK_EXPORT Result<std::string> Base64Decode(std::string_view text);
// Percent-encodes everything but unreserved characters and "/".
TAVRIK_EXPORT std::string EscapePath(std::string_view path);

// Lets another thread abort the HTTP request in progress and any waiting
// between requests. Once fired it stays fired.
class TAVRIK_EXPORT Cancel {
 public:
  // Registers what aborts the request about to start; false (and not
  // registered) when already fired. `abort` runs under this object's lock.
  bool Attach(std::function<void()> abort);
  void Detach();
  void Fire();
  bool Fired() const;
  // Sleeps for `d` unless fired meanwhile; false when fired.
  bool SleepFor(std::chrono::milliseconds d);

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::function<void()> abort_;
  bool fired_ = false;
};

// Keeps SIGPIPE away from this thread while it lives, whatever the
// program's signal settings: a write to a connection the peer closed then
// fails with EPIPE only. A SIGPIPE raised meanwhile is taken back before
// the thread's signal mask is restored.
class TAVRIK_EXPORT SigpipeBlock {
 public:
  SigpipeBlock();
  ~SigpipeBlock();
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

 private:
  sigset_t pipe_;
  sigset_t saved_;
  bool was_pending_ = false;
};

// The bounds of one HTTP request.
struct TAVRIK_EXPORT RequestLimits {
  std::chrono::milliseconds connect_timeout;
  // For the whole exchange with one endpoint: connecting, sending, and
  // receiving the head and the body.
  std::chrono::milliseconds deadline;
  // The largest body collected; a larger one (or a Content-Length above
  // it) is an error. A request with its own content receiver gets the
  // body in pieces and bounds it itself.
  std::size_t max_body;
};

// An answer: status, headers and the body collected.
struct TAVRIK_EXPORT HttpAnswer {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The first header of that name (compared ignoring case), or "".
  std::string Header(std::string_view name) const;
};

// Sends `req` to each endpoint in turn until one answers (with any
// status). The error names every endpoint that failed. A write to a
// connection the peer closed fails the request and never raises SIGPIPE.
TAVRIK_EXPORT Result<HttpAnswer> Send(const std::vector<std::string>& endpoints,
                                      const httplib::Request& req,
                                      const RequestLimits& limits,
                                      Cancel* cancel);

// Pauses between retries: a random part (one half to all) of the current
// delay, which doubles after each pause up to `max`.
class TAVRIK_EXPORT Backoff {
 public:
  Backoff(std::chrono::milliseconds initial, std::chrono::milliseconds max);
  // The pause to take now.
  std::chrono::milliseconds Next();
  void Reset() { current_ = initial_; }

 private:
  std::chrono::milliseconds initial_, max_, current_;
};

// A value at a key, with the store's version of it (etcd revision, Consul
// index).
struct TAVRIK_EXPORT Versioned {
  bool found = false;
  std::string value;
  std::int64_t version = 0;
};

// One kind of store.
class TAVRIK_EXPORT KVClient {
 public:
  virtual ~KVClient() = default;
  // The current value.
  virtual Result<Versioned> Read(const std::string& key, Cancel* cancel) = 0;
  // The first change after `version`, or nullopt when none came within the
  // watch wait.
  virtual Result<std::optional<Versioned>> WaitChange(const std::string& key,
                                                      std::int64_t version,
                                                      Cancel* cancel) = 0;
  // "etcd at http://..." for messages.
  virtual std::string Describe() const = 0;
};

TAVRIK_EXPORT std::unique_ptr<KVClient> NewEtcdClient(
    std::vector<std::string> endpoints, const Options& options);
TAVRIK_EXPORT std::unique_ptr<KVClient> NewConsulClient(
    std::vector<std::string> endpoints, const Options& options);

// Nesting deeper than this in a JSON answer is refused before it is parsed.
inline constexpr int kMaxJsonDepth = 1000;

// At most `max` bytes of `text`, noting the full length when it is cut:
// the form in which a server's text goes into an error message.
TAVRIK_EXPORT std::string Excerpt(std::string_view text, std::size_t max = 256);

// An error when `text` nests arrays and objects deeper than kMaxJsonDepth.
// Linear, and needs no stack.
[[nodiscard]] TAVRIK_EXPORT Error CheckJsonNesting(std::string_view text);

// An etcd range answer (POST /v3/kv/range): the value of the first key,
// and the store's revision.
TAVRIK_EXPORT Result<Versioned> ParseEtcdRange(int status,
                                               std::string_view body);

// What one message of an etcd watch stream says: nothing of interest, the
// last change it reports (found false for a deletion), or a failure (an
// error message, a cancelled watch, hostile nesting).
struct TAVRIK_EXPORT EtcdWatchMessage {
  std::optional<Versioned> change;
  Error failure;
};
TAVRIK_EXPORT EtcdWatchMessage ParseEtcdWatchMessage(std::string_view line);

// The revision a watch that has seen `revision` starts from; an error for
// the largest revision there is.
TAVRIK_EXPORT Result<std::int64_t> NextRevision(std::int64_t revision);

// A Consul KV answer (GET /v1/kv/<key>?raw): 200 with the value, 404 for
// none; the index comes from the X-Consul-Index header.
TAVRIK_EXPORT Result<Versioned> ParseConsulAnswer(int status,
                                                  std::string_view index,
                                                  std::string body);

// Splits a stream into lines ending in "\n", each at most `max_line`
// bytes. Each byte is looked at once however the stream is cut.
class TAVRIK_EXPORT LineSplitter {
 public:
  explicit LineSplitter(std::size_t max_line);
  // Passes each line completed by `data` (without its "\n") to `on_line`;
  // when that returns false, *stopped is set and the rest is dropped. A line
  // longer than the limit is an error.
  [[nodiscard]] Error Feed(std::string_view data,
                           const std::function<bool(std::string_view)>& on_line,
                           bool* stopped);

 private:
  Error TooLong() const;
  std::size_t max_line_;
  std::string pending_;  // the start of a line not yet ended
};

// The plain text of an ASCII-armoured OpenPGP message encrypted for a
// secret key held in the keyring file. The error never contains the text.
TAVRIK_EXPORT Result<std::string> Decrypt(const std::string& keyring,
                                          std::string_view armored);

}  // namespace tavrik::config::remote::internal

#endif  // TAVRIK_CONFIG_REMOTE_INTERNAL_BACKEND_H_
