// The back-end of the registry's remote providers: etcd (through its v3
// HTTP/JSON gateway) and Consul (through its KV HTTP API), with values
// optionally encrypted for a secret keyring (OpenPGP, ASCII-armoured).
// Nothing is installed on its own: a program calls Install() once.
//
//   tavrik::config::remote::Install();
//   auto& cfg = tavrik::config::Global();
//   cfg.SetConfigType("json");
//   (void)cfg.AddRemoteProvider("etcd",
//   "http://10.0.0.1:2379,http://10.0.0.2:2379",
//                               "/config/app.json");
//   if (auto err = cfg.ReadRemoteConfig()) { ... }
//
// Endpoints: one or more URLs "http://host:port" (or https) separated by
// commas, tried in order until one answers; Consul also takes "host:port".
// The provider's path is the etcd key or the Consul key (a leading "/" is
// dropped for Consul). With a secret keyring, the keyring file must hold
// the secret key (without passphrase) the value was encrypted for; a value
// that does not decrypt is an error. Nothing read is ever logged.
#ifndef TAVRIK_CONFIG_REMOTE_REMOTE_H_
#define TAVRIK_CONFIG_REMOTE_REMOTE_H_

#include <chrono>
#include <memory>

#include "tavrik/config/remote_provider.h"

namespace tavrik::config::remote {

struct Options {
  // Connecting to an endpoint, and any plain request.
  std::chrono::milliseconds timeout{std::chrono::seconds(5)};
  // How long one watch request waits for a change before it is renewed
  // (Consul's blocking-query "wait"; the idle limit of an etcd watch
  // stream).
  std::chrono::milliseconds watch_wait{std::chrono::seconds(60)};
  // Back-off of WatchChannel after a failure: doubled from `retry_initial`
  // up to `retry_max`, reset by a success.
  std::chrono::milliseconds retry_initial{100};
  std::chrono::milliseconds retry_max{std::chrono::seconds(10)};
};

// A new back-end. Its WatchChannel threads end when their stop queue gets
// a value or is closed, when the response queue is closed, or when the
// back-end is destroyed.
std::shared_ptr<remoteConfigFactory> NewBackend(Options options = {});

// Puts NewBackend(options) into the RemoteConfig slot.
void Install(Options options = {});

}  // namespace tavrik::config::remote

#endif  // TAVRIK_CONFIG_REMOTE_REMOTE_H_
