// Pieces of the remote back-end: endpoint lists, the HTTP calls with their
// cancellation, the etcd and Consul clients, and keyring decryption.
#ifndef TAVRIK_CONFIG_REMOTE_INTERNAL_H_
#define TAVRIK_CONFIG_REMOTE_INTERNAL_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/result.h"
#include "tavrik/config/remote/remote.h"

namespace httplib {
class Client;
struct Request;
struct Response;
}  // namespace httplib

namespace tavrik::config::remote::internal {

// The endpoints of a provider: each "scheme://host[:port]" (trimmed, a
// trailing "/" dropped). With `allow_bare`, "host:port" means http.
Result<std::vector<std::string>> ParseEndpoints(std::string_view text,
                                                bool allow_bare);

std::string Base64Encode(std::string_view bytes);
Result<std::string> Base64Decode(std::string_view text);
// Percent-encodes everything but unreserved characters and "/".
std::string EscapePath(std::string_view path);

// Lets another thread abort the HTTP request in progress and any waiting
// between requests. Once fired it stays fired.
class Cancel {
 public:
  // Registers the client of the request about to start; false (and not
  // registered) when already fired.
  bool Attach(httplib::Client* client);
  void Detach();
  void Fire();
  bool Fired() const;
  // Sleeps for `d` unless fired meanwhile; false when fired.
  bool SleepFor(std::chrono::milliseconds d);

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  httplib::Client* active_ = nullptr;
  bool fired_ = false;
};

// Sends `req` to each endpoint in turn until one answers (with any
// status). The error names every endpoint that failed. `read_timeout`
// bounds each wait for data.
Result<std::shared_ptr<httplib::Response>> Send(
    const std::vector<std::string>& endpoints, const httplib::Request& req,
    std::chrono::milliseconds connect_timeout,
    std::chrono::milliseconds read_timeout, Cancel* cancel);

// A value at a key, with the store's version of it (etcd revision, Consul
// index).
struct Versioned {
  bool found = false;
  std::string value;
  std::int64_t version = 0;
};

// One kind of store.
class KVClient {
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

std::unique_ptr<KVClient> NewEtcdClient(std::vector<std::string> endpoints,
                                        const Options& options);
std::unique_ptr<KVClient> NewConsulClient(std::vector<std::string> endpoints,
                                          const Options& options);

// The plain text of an ASCII-armoured OpenPGP message encrypted for a
// secret key held in the keyring file. The error never contains the text.
Result<std::string> Decrypt(const std::string& keyring,
                            std::string_view armored);

}  // namespace tavrik::config::remote::internal

#endif  // TAVRIK_CONFIG_REMOTE_INTERNAL_H_
