#include "tavrik/config/remote/remote.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "tavrik/base/quote.h"
#include "tavrik/config/internal/remote_provider.h"
#include "tavrik/config/remote/internal/backend.h"

namespace tavrik::config::remote {

namespace {

using config::internal::defaultRemoteProvider;
using internal::Backoff;
using internal::Cancel;
using internal::KVClient;
using internal::Versioned;

Result<std::unique_ptr<KVClient>> ClientFor(const RemoteProvider& rp,
                                            const Options& options) {
  std::string provider = rp.Provider();
  if (provider != "etcd" && provider != "consul") {
    return Error(UnsupportedRemoteProviderError(provider));
  }
  auto [endpoints, err] =
      internal::ParseEndpoints(rp.Endpoint(), provider == "consul");
  if (err) return err;
  if (provider == "etcd") {
    return internal::NewEtcdClient(std::move(endpoints), options);
  }
  return internal::NewConsulClient(std::move(endpoints), options);
}

// The configuration text of a value: decrypted when the provider has a
// keyring.
Result<std::string> TextOf(const RemoteProvider& rp, std::string value) {
  std::string keyring = rp.SecretKeyring();
  if (keyring.empty()) return value;
  return internal::Decrypt(keyring, value);
}

Error NotFound(const KVClient& client, const RemoteProvider& rp) {
  return Error("key " + Quote(rp.Path()) + " not found in " +
               client.Describe());
}

std::unique_ptr<std::istream> Reader(std::string text) {
  return std::make_unique<std::istringstream>(std::move(text));
}

// An answer without a change that came sooner than this fraction of the
// watch wait counts as one "at once": the server did not hold the request.
bool CameAtOnce(std::chrono::steady_clock::time_point started,
                const Options& options) {
  return std::chrono::steady_clock::now() - started < options.watch_wait / 2;
}

// Sends the key's value, then every change of it, until cancelled or
// nobody listens. After a failure the value is read again (and sent) once
// the store answers. Sending the first value too means that a change made
// between the caller's own read and this watch is not lost. Failures, and
// answers without a new value that come at once, are followed by a pause
// that grows until a new value arrives.
void Follow(const RemoteProvider& rp, KVClient& client,
            const RemoteWatch& queues, Cancel& cancel, const Options& options) {
  Backoff backoff(options.retry_initial, options.retry_max);
  std::optional<std::int64_t> version;
  std::optional<std::string> last_value;  // as sent
  bool send_next_read = true;
  auto send = [&](std::string value, Error err) {
    return queues.responses->Send(std::make_shared<RemoteResponse>(
        RemoteResponse{std::move(value), std::move(err)}));
  };
  auto fail = [&](Error err) {
    version.reset();
    send_next_read = true;
    if (!send("", std::move(err))) return false;
    return cancel.SleepFor(backoff.Next());
  };
  // Sends a value unless it is the last one sent (a removal sends nothing);
  // *fresh tells whether it was a real change. False when nobody listens.
  auto deliver = [&](const Versioned& v, bool* fresh) {
    if (!v.found) {
      *fresh = last_value.has_value();
      last_value.reset();
      return true;
    }
    *fresh = v.value != last_value;
    if (!*fresh) return true;
    last_value = v.value;
    auto [text, err] = TextOf(rp, v.value);
    return send(std::move(text), std::move(err));
  };

  while (!cancel.Fired() && !queues.responses->Closed()) {
    if (!version.has_value()) {
      auto [v, err] = client.Read(rp.Path(), &cancel);
      if (err) {
        if (cancel.Fired() || !fail(err)) return;
        continue;
      }
      version = v.version;
      bool fresh = false;
      if (send_next_read) {
        last_value.reset();
        if (!deliver(v, &fresh)) return;
      }
      send_next_read = false;
      continue;
    }
    auto started = std::chrono::steady_clock::now();
    auto [change, err] = client.WaitChange(rp.Path(), *version, &cancel);
    if (err) {
      if (cancel.Fired() || !fail(err)) return;
      continue;
    }
    bool fresh = false;
    if (change.has_value()) {
      version = change->version;
      if (!deliver(*change, &fresh)) return;
    }
    if (fresh) {
      backoff.Reset();
    } else if (CameAtOnce(started, options) &&
               !cancel.SleepFor(backoff.Next())) {
      return;
    }
  }
}

// One WatchChannel: its queues, and what stops its request.
struct ChannelWatch {
  RemoteWatch queues;
  Cancel cancel;
};

// The watches of a back-end, each run by two detached threads: the worker
// that follows the key, and the one that waits on the stop queue and
// cancels the worker's request. The threads hold what they use, so a
// finished watch leaves nothing behind; the back-end stops the watches
// still running when it is destroyed and waits for their threads.
class Watches {
 public:
  void Add(const std::shared_ptr<ChannelWatch>& watch) {
    std::lock_guard lock(mu_);
    std::erase_if(live_, [](const std::weak_ptr<ChannelWatch>& w) {
      return w.expired();
    });
    live_.push_back(watch);
    threads_ += 2;
  }
  void ThreadDone() {
    std::lock_guard lock(mu_);
    if (--threads_ == 0) cv_.notify_all();
  }
  void StopAllAndWait() {
    std::vector<std::weak_ptr<ChannelWatch>> live;
    {
      std::lock_guard lock(mu_);
      live.swap(live_);
    }
    for (const auto& w : live) {
      if (std::shared_ptr<ChannelWatch> watch = w.lock()) {
        watch->queues.quit->Close();
        watch->cancel.Fire();
      }
    }
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return threads_ == 0; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::weak_ptr<ChannelWatch>> live_;
  int threads_ = 0;
};

class Backend : public remoteConfigFactory {
 public:
  explicit Backend(Options options) : options_(options) {}

  ~Backend() override { watches_->StopAllAndWait(); }

  Result<std::unique_ptr<std::istream>> Get(const RemoteProvider& rp) override {
    auto [client, err] = ClientFor(rp, options_);
    if (err) return err;
    auto [v, read_err] = client->Read(rp.Path(), nullptr);
    if (read_err) return read_err;
    if (!v.found) return NotFound(*client, rp);
    auto [text, text_err] = TextOf(rp, std::move(v.value));
    if (text_err) return text_err;
    return Reader(std::move(text));
  }

  Result<std::unique_ptr<std::istream>> Watch(
      const RemoteProvider& rp) override {
    auto [client, err] = ClientFor(rp, options_);
    if (err) return err;
    auto [v, read_err] = client->Read(rp.Path(), nullptr);
    if (read_err) return read_err;
    std::int64_t version = v.version;
    Backoff backoff(options_.retry_initial, options_.retry_max);
    for (;;) {
      auto started = std::chrono::steady_clock::now();
      auto [change, wait_err] = client->WaitChange(rp.Path(), version, nullptr);
      if (wait_err) return wait_err;
      if (change.has_value()) {
        version = change->version;
        // A removed value is waited for until it comes back.
        if (change->found) {
          auto [text, text_err] = TextOf(rp, std::move(change->value));
          if (text_err) return text_err;
          return Reader(std::move(text));
        }
      }
      if (CameAtOnce(started, options_)) {
        std::this_thread::sleep_for(backoff.Next());
      }
    }
  }

  RemoteWatch WatchChannel(const RemoteProvider& rp) override {
    auto watch = std::make_shared<ChannelWatch>();
    watch->queues = {std::make_shared<RemoteResponseChannel>(),
                     std::make_shared<Channel<bool>>()};
    auto [client, err] = ClientFor(rp, options_);
    if (err) {
      watch->queues.responses->Send(
          std::make_shared<RemoteResponse>(RemoteResponse{"", err}));
      watch->queues.responses->Close();
      return watch->queues;
    }
    auto provider = std::make_shared<defaultRemoteProvider>(
        rp.Provider(), rp.Endpoint(), rp.Path(), rp.SecretKeyring());
    watches_->Add(watch);
    std::thread([watch, watches = watches_] {
      watch->queues.quit->Receive();  // a value, or the queue closed
      watch->cancel.Fire();
      watches->ThreadDone();
    }).detach();
    std::thread([watch, watches = watches_, provider, options = options_,
                 client = std::shared_ptr<KVClient>(std::move(client))] {
      Follow(*provider, *client, watch->queues, watch->cancel, options);
      watch->queues.responses->Close();
      watch->queues.quit->Close();  // ends the other thread
      watches->ThreadDone();
    }).detach();
    return watch->queues;
  }

 private:
  Options options_;
  std::shared_ptr<Watches> watches_ = std::make_shared<Watches>();
};

}  // namespace

std::shared_ptr<remoteConfigFactory> NewBackend(Options options) {
  return std::make_shared<Backend>(options);
}

void Install(Options options) { SetRemoteConfig(NewBackend(options)); }

}  // namespace tavrik::config::remote
