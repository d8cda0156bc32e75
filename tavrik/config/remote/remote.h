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
// that does not decrypt is an error. Nothing read is ever logged. Answers
// are bounded (see Options), JSON nested deeper than 1000 levels is
// refused, and no write to a closed connection raises SIGPIPE.
#ifndef TAVRIK_CONFIG_REMOTE_REMOTE_H_
#define TAVRIK_CONFIG_REMOTE_REMOTE_H_

#include <chrono>
#include <cstddef>
#include <memory>

#include "tavrik/base/export.h"
#include "tavrik/config/remote_provider.h"

namespace tavrik::config::remote {

struct TAVRIK_EXPORT Options {
  // Connecting to an endpoint, and the whole of any plain request: a server
  // that answers slowly, however steadily, fails the request then.
  std::chrono::milliseconds timeout{std::chrono::seconds(5)};
  // How long one watch request waits for a change before it is renewed
  // (Consul's blocking-query "wait"; the idle limit of an etcd watch
  // stream). A watch request ends at the latest after this plus `timeout`.
  std::chrono::milliseconds watch_wait{std::chrono::seconds(60)};
  // Back-off of the watches after a failure, or after an answer without a
  // change that came at once: a random pause of one half to all of a delay
  // that doubles from `retry_initial` up to `retry_max`, back to
  // `retry_initial` after a change.
  std::chrono::milliseconds retry_initial{100};
  std::chrono::milliseconds retry_max{std::chrono::seconds(10)};
  // The largest answer body read; a larger one fails the request.
  std::size_t max_response_bytes = std::size_t{64} << 20;
  // The longest message line of an etcd watch stream.
  std::size_t max_watch_line_bytes = std::size_t{64} << 20;
};

// A new back-end. Its WatchChannel threads end soon (their request is
// interrupted) when their stop queue gets a value or is closed, when the
// back-end is destroyed, and otherwise when the response queue is closed
// and the request under way ends.
TAVRIK_EXPORT std::shared_ptr<remoteConfigFactory> NewBackend(
    Options options = {});

// Puts NewBackend(options) into the RemoteConfig slot.
TAVRIK_EXPORT void Install(Options options = {});

}  // namespace tavrik::config::remote

#endif  // TAVRIK_CONFIG_REMOTE_REMOTE_H_
