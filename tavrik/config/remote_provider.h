// Remote providers: places in a key/value store (etcd or Consul) from which
// the registry reads settings into its key/value map, once or continuously.
// The store is reached through a back-end (remoteConfigFactory) installed in
// the process-wide slot RemoteConfig. Nothing here fills that slot: a C++
// program links tavrik::remote and calls tavrik::config::remote::Install()
// (see tavrik/config/remote/remote.h); until then every remote read fails
// with the enabling message.
//
//   tavrik::config::remote::Install();
//   auto& cfg = tavrik::config::Global();
//   cfg.SetConfigType("yaml");
//   if (auto err = cfg.AddRemoteProvider("etcd", "http://127.0.0.1:2379",
//                                         "/config/app.yaml")) { ... }
//   if (auto err = cfg.ReadRemoteConfig()) { ... }
#ifndef TAVRIK_CONFIG_REMOTE_PROVIDER_H_
#define TAVRIK_CONFIG_REMOTE_PROVIDER_H_

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/base/result.h"
#include "tavrik/config/pellan.h"

namespace tavrik::config {

// The provider names AddRemoteProvider accepts, in this order.
inline constexpr std::array<std::string_view, 2> SupportedRemoteProviders = {
    "etcd", "consul"};

// The import path quoted in the enabling message.
inline constexpr std::string_view kRemoteImportPath =
    "tavrik.dev/pellan/remote";

// One value delivered by a back-end's watch: the configuration text, or the
// error that stopped the back-end from getting one.
struct TAVRIK_EXPORT RemoteResponse {
  std::string Value;
  tavrik::Error Error;
};

// A queue between threads, like a buffered channel: Send never blocks,
// Receive blocks until a value arrives or the queue is closed and drained.
// Any thread may close it; values sent before closing can still be
// received.
template <typename T>
class Channel {
 public:
  Channel() = default;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  // False (and the value dropped) when the queue is closed.
  bool Send(T value) {
    {
      std::lock_guard lock(mu_);
      if (closed_) return false;
      items_.push_back(std::move(value));
    }
    cv_.notify_one();
    return true;
  }

  // The next value; nullopt once the queue is closed and empty.
  std::optional<T> Receive() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return closed_ || !items_.empty(); });
    return PopLocked();
  }

  // As Receive, but gives up after `timeout` (nullopt then too).
  template <typename Rep, typename Period>
  std::optional<T> ReceiveFor(std::chrono::duration<Rep, Period> timeout) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, timeout, [&] { return closed_ || !items_.empty(); });
    return PopLocked();
  }

  // The next value if one is waiting.
  std::optional<T> TryReceive() {
    std::lock_guard lock(mu_);
    return PopLocked();
  }

  // Wakes every receiver; later sends are dropped. Closing twice is
  // harmless.
  void Close() {
    {
      std::lock_guard lock(mu_);
      closed_ = true;
    }
    cv_.notify_all();
  }

  bool Closed() const {
    std::lock_guard lock(mu_);
    return closed_;
  }

 private:
  std::optional<T> PopLocked() {
    if (items_.empty()) return std::nullopt;
    T value = std::move(items_.front());
    items_.pop_front();
    return value;
  }

  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<T> items_;
  bool closed_ = false;
};

using RemoteResponseChannel = Channel<std::shared_ptr<RemoteResponse>>;

// What WatchChannel gives: the queue of responses, and a queue on which a
// value asks the back-end to stop (it then closes the response queue).
struct TAVRIK_EXPORT RemoteWatch {
  std::shared_ptr<RemoteResponseChannel> responses;
  std::shared_ptr<Channel<bool>> quit;
};

// A back-end for remote key/value stores. Get and Watch give a reader over
// the configuration text stored at the provider's path, in the registry's
// configuration type; Watch first waits for the value to change. The
// back-end is used from several threads at once.
class TAVRIK_EXPORT remoteConfigFactory {
 public:
  virtual ~remoteConfigFactory() = default;
  virtual Result<std::unique_ptr<std::istream>> Get(
      const RemoteProvider& rp) = 0;
  virtual Result<std::unique_ptr<std::istream>> Watch(
      const RemoteProvider& rp) = 0;
  virtual RemoteWatch WatchChannel(const RemoteProvider& rp) = 0;
};

// The installed back-end; null until SetRemoteConfig installs one.
TAVRIK_EXPORT std::shared_ptr<remoteConfigFactory> RemoteConfig();
// Installs (or, with null, removes) the process-wide back-end.
TAVRIK_EXPORT void SetRemoteConfig(
    std::shared_ptr<remoteConfigFactory> factory);

// A provider name outside SupportedRemoteProviders:
// "Unsupported Remote Provider Type \"redis\"".
class TAVRIK_EXPORT UnsupportedRemoteProviderError : public ErrorKind {
 public:
  explicit UnsupportedRemoteProviderError(std::string provider)
      : provider_(std::move(provider)) {}
  std::string Message() const override;
  const std::string& provider() const { return provider_; }

 private:
  std::string provider_;
};

// A remote read that failed: "Remote Configurations Error: " and the text.
class TAVRIK_EXPORT RemoteConfigError : public ErrorKind {
 public:
  explicit RemoteConfigError(std::string text) : text_(std::move(text)) {}
  std::string Message() const override;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The text of the RemoteConfigError reported while no back-end is
// installed. For C++ programs: link tavrik::remote and call
// tavrik::config::remote::Install().
TAVRIK_EXPORT std::string RemoteEnableText();

// Free functions on the global registry.
[[nodiscard]] TAVRIK_EXPORT Error AddRemoteProvider(std::string_view provider,
                                                    std::string_view endpoint,
                                                    std::string_view path);
[[nodiscard]] TAVRIK_EXPORT Error
AddSecureRemoteProvider(std::string_view provider, std::string_view endpoint,
                        std::string_view path, std::string_view secretkeyring);
[[nodiscard]] TAVRIK_EXPORT Error ReadRemoteConfig();
[[nodiscard]] TAVRIK_EXPORT Error WatchRemoteConfig();
[[nodiscard]] TAVRIK_EXPORT Error WatchRemoteConfigOnChannel();

}  // namespace tavrik::config

#endif  // TAVRIK_CONFIG_REMOTE_PROVIDER_H_
