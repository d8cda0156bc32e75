#include "tavrik/config/remote/remote.h"

#include <algorithm>
#include <sstream>
#include <stop_token>
#include <thread>
#include <vector>

#include "tavrik/base/quote.h"
#include "tavrik/config/remote/internal.h"

namespace tavrik::config::remote {

namespace {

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

// One WatchChannel: the worker that follows the key, and the thread that
// waits on the stop queue and cancels the worker's request.
struct ChannelWatch {
  RemoteWatch queues;
  std::shared_ptr<Cancel> cancel = std::make_shared<Cancel>();
  std::jthread stopper;
  std::jthread worker;
};

class Backend : public remoteConfigFactory {
 public:
  explicit Backend(Options options) : options_(options) {}

  ~Backend() override {
    std::vector<std::unique_ptr<ChannelWatch>> watches;
    {
      std::lock_guard lock(mu_);
      watches.swap(watches_);
    }
    for (auto& w : watches) {
      w->queues.quit->Close();
      w->cancel->Fire();
    }
    // Each thread is joined as its watch goes.
  }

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
    for (;;) {
      auto [change, wait_err] = client->WaitChange(rp.Path(), version, nullptr);
      if (wait_err) return wait_err;
      if (!change.has_value()) continue;
      version = change->version;
      if (!change->found) continue;  // removed: wait for it to come back
      auto [text, text_err] = TextOf(rp, std::move(change->value));
      if (text_err) return text_err;
      return Reader(std::move(text));
    }
  }

  RemoteWatch WatchChannel(const RemoteProvider& rp) override {
    auto watch = std::make_unique<ChannelWatch>();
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
    watch->stopper =
        std::jthread([quit = watch->queues.quit, cancel = watch->cancel] {
          quit->Receive();  // a value, or the queue closed
          cancel->Fire();
        });
    watch->worker = std::jthread(
        [this, queues = watch->queues, cancel = watch->cancel, provider,
         client = std::shared_ptr<KVClient>(std::move(client))] {
          Follow(*provider, *client, queues, *cancel);
          queues.responses->Close();
        });
    RemoteWatch queues = watch->queues;
    std::lock_guard lock(mu_);
    watches_.push_back(std::move(watch));
    return queues;
  }

 private:
  // Sends the key's value, then every change of it, until cancelled or
  // nobody listens. After a failure the value is read again (and sent) once
  // the store answers. Sending the first value too means that a change made
  // between the caller's own read and this watch is not lost.
  void Follow(const RemoteProvider& rp, KVClient& client,
              const RemoteWatch& queues, Cancel& cancel) {
    std::chrono::milliseconds backoff = options_.retry_initial;
    std::optional<std::int64_t> version;
    bool send_next_read = true;
    auto send = [&](std::string value, Error err) {
      return queues.responses->Send(std::make_shared<RemoteResponse>(
          RemoteResponse{std::move(value), std::move(err)}));
    };
    auto fail = [&](Error err) {
      version.reset();
      send_next_read = true;
      if (!send("", std::move(err))) return false;
      bool slept = cancel.SleepFor(backoff);
      backoff = std::min(backoff * 2, options_.retry_max);
      return slept;
    };
    auto deliver = [&](const Versioned& v) {
      if (!v.found) return true;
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
        if (send_next_read && !deliver(v)) return;
        send_next_read = false;
        backoff = options_.retry_initial;
        continue;
      }
      auto [change, err] = client.WaitChange(rp.Path(), *version, &cancel);
      if (err) {
        if (cancel.Fired() || !fail(err)) return;
        continue;
      }
      backoff = options_.retry_initial;
      if (!change.has_value()) continue;
      version = change->version;
      if (!deliver(*change)) return;
    }
  }

  Options options_;
  std::mutex mu_;
  std::vector<std::unique_ptr<ChannelWatch>> watches_;
};

}  // namespace

std::shared_ptr<remoteConfigFactory> NewBackend(Options options) {
  return std::make_shared<Backend>(options);
}

void Install(Options options) { SetRemoteConfig(NewBackend(options)); }

}  // namespace tavrik::config::remote
