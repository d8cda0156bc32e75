/*
 * Keeps a registry's list of remote providers and loads configuration from them through the
 * back-end held in a process-wide slot. Adding a provider only records it; no request is made
 * until a read or a watch. A read or a one-time watch tries the providers in the order they were
 * added and stops at the first whose text can be merged into the key/value store, while the
 * channel watch follows the first provider alone on a background thread. The slot must be filled
 * before any of these can load something. The free functions do the same on the global registry.
 */
#include "tavrik/config/remote_provider.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <stop_token>
#include <thread>

#include "tavrik/base/quote.h"
#include "tavrik/config/internal/registry.h"
#include "tavrik/config/internal/remote_provider.h"
#include "tavrik/config/watch.h"
#include "tavrik/logging/default_notepad.h"

namespace tavrik::config {

namespace {

struct RemoteSlot {
  std::mutex mu;
  std::shared_ptr<remoteConfigFactory> factory;
};

// Made on first use, so code that runs during static initialisation finds it ready.
RemoteSlot& Slot() {
  // Never destroyed: watch threads may still use the back-end at exit.
  static RemoteSlot& slot = *new RemoteSlot();
  return slot;
}

bool IsSupportedRemoteProvider(std::string_view provider) {
  return std::find(SupportedRemoteProviders.begin(),
                   SupportedRemoteProviders.end(),
                   provider) != SupportedRemoteProviders.end();
}

std::string ReadAll(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

}  // namespace

// The caller gets its own share of the back-end, so one that is replaced during a request lives
// until that request is done.
std::shared_ptr<remoteConfigFactory> RemoteConfig() {
  RemoteSlot& slot = Slot();
  std::lock_guard lock(slot.mu);
  return slot.factory;
}

// A null factory empties the slot; reads then fail with the text of RemoteEnableText.
void SetRemoteConfig(std::shared_ptr<remoteConfigFactory> factory) {
  RemoteSlot& slot = Slot();
  std::lock_guard lock(slot.mu);
  slot.factory = std::move(factory);
}

std::string UnsupportedRemoteProviderError::Message() const {
  return "Unsupported Remote Provider Type " + Quote(provider_);
}

std::string RemoteConfigError::Message() const {
  return "Remote Configurations Error: " + text_;
}

std::string RemoteEnableText() {
  return "Enable the remote features by doing a blank import of the "
         "pellan/remote package: '_ " +
         std::string(kRemoteImportPath) + "'";
}

Error Pellan::AddRemoteProvider(std::string_view provider,
                                std::string_view endpoint,
                                std::string_view path) {
  return AddSecureRemoteProvider(provider, endpoint, path, "");
}

// The provider's name is checked first, so an unsupported one is an error even when the endpoint
// is empty too.
Error Pellan::AddSecureRemoteProvider(std::string_view provider,
                                      std::string_view endpoint,
                                      std::string_view path,
                                      std::string_view secretkeyring) {
  if (!IsSupportedRemoteProvider(provider)) {
    return UnsupportedRemoteProviderError(std::string(provider));
  }
  // With a supported name, an empty endpoint adds nothing and still reports success.
  if (provider.empty() || endpoint.empty()) return Error();
  logging::INFO().Printf("adding {}:{} to remote provider list", provider,
                         endpoint);
  internal::Registry::Hold hold(registry_->lock);
  auto& providers = registry_->remoteProviders;
  // All four fields must match: the same endpoint with another path or keyring is an entry of its
  // own. Adding an entry twice is no error and keeps its first place in the order.
  bool present =
      std::any_of(providers.begin(), providers.end(), [&](const auto& rp) {
        return rp->Provider() == provider && rp->Endpoint() == endpoint &&
               rp->Path() == path && rp->SecretKeyring() == secretkeyring;
      });
  if (!present) {
    providers.push_back(std::make_shared<internal::defaultRemoteProvider>(
        std::string(provider), std::string(endpoint), std::string(path),
        std::string(secretkeyring)));
  }
  return Error();
}

// Returns a copy of the list, so callers can make slow requests without holding the registry's
// lock. The entries themselves are shared.
std::vector<std::shared_ptr<RemoteProvider>> Pellan::RemoteProviders() const {
  internal::Registry::Hold hold(registry_->lock);
  return registry_->remoteProviders;
}

Error Pellan::mergeRemoteText(std::string_view text) {
  // Parsed into a fresh map first, so that a text that does not parse
  // leaves the key/value store as it was.
  StringMap parsed;
  if (Error err = unmarshalReader(text, parsed)) return err;
  // Sets only the keys the new text has; others stay. With a=1 and b=2 stored, the text "a: 3"
  // gives a=3 and b=2, so a key removed from the remote text keeps its last value.
  internal::UpdateKVStore(*this, [&](StringMap& kvstore) {
    for (const auto& [key, value] : parsed) kvstore.Set(key, value);
  });
  return Error();
}

Error Pellan::getKeyValueConfig(bool watch) {
  std::shared_ptr<remoteConfigFactory> factory = RemoteConfig();
  std::vector<std::shared_ptr<RemoteProvider>> providers = RemoteProviders();
  // Without a back-end a read always gets the hint to enable one, but a watch with no providers
  // falls through to "No Files Found".
  if (factory == nullptr && (!watch || !providers.empty())) {
    return RemoteConfigError(RemoteEnableText());
  }
  for (const auto& rp : providers) {
    // Watch blocks until the provider has a new value or fails, so a later provider gets its turn
    // only after the earlier ones failed.
    auto [reader, err] = watch ? factory->Watch(*rp) : factory->Get(*rp);
    if (err || reader == nullptr) continue;
    // A text that does not parse counts as a failed provider, and the next one is tried. The
    // reasons are dropped; the caller sees just the general error below.
    if (mergeRemoteText(ReadAll(*reader))) continue;
    return Error();
  }
  return RemoteConfigError("No Files Found");
}

Error Pellan::ReadRemoteConfig() { return getKeyValueConfig(false); }

Error Pellan::WatchRemoteConfig() { return getKeyValueConfig(true); }

// Returns once the watch has begun; values arrive later on the background thread. Failures after
// that point are not reported to the caller.
Error Pellan::WatchRemoteConfigOnChannel() {
  std::vector<std::shared_ptr<RemoteProvider>> providers = RemoteProviders();
  if (providers.empty()) return RemoteConfigError("No Files Found");
  std::shared_ptr<remoteConfigFactory> factory = RemoteConfig();
  if (factory == nullptr) return RemoteConfigError(RemoteEnableText());
  RemoteWatch watch = factory->WatchChannel(*providers.front());
  // A back-end that gives no response queue leaves nothing to follow, which is not an error.
  if (watch.responses == nullptr) return Error();
  // The queues are captured by value, which shares them with the back-end and keeps them alive for
  // as long as the thread runs.
  background().Start([this, watch](std::stop_token stop) {
    // Stopping (when the registry goes away) closes the response queue,
    // which wakes the receive below, and asks the back-end to stop too.
    std::stop_callback on_stop(stop, [&watch] {
      if (watch.quit != nullptr) watch.quit->Send(true);
      watch.responses->Close();
    });
    // Ends when the back-end closes its queue.
    while (std::optional<std::shared_ptr<RemoteResponse>> response =
               watch.responses->Receive()) {
      // Null responses are skipped, and a text that does not parse is dropped without ending the
      // watch, so a later valid value still gets in.
      if (*response == nullptr) continue;
      (void)mergeRemoteText((*response)->Value);
    }
  });
  return Error();
}

Error AddRemoteProvider(std::string_view provider, std::string_view endpoint,
                        std::string_view path) {
  return Global().AddRemoteProvider(provider, endpoint, path);
}
Error AddSecureRemoteProvider(std::string_view provider,
                              std::string_view endpoint, std::string_view path,
                              std::string_view secretkeyring) {
  return Global().AddSecureRemoteProvider(provider, endpoint, path,
                                          secretkeyring);
}
Error ReadRemoteConfig() { return Global().ReadRemoteConfig(); }
Error WatchRemoteConfig() { return Global().WatchRemoteConfig(); }
Error WatchRemoteConfigOnChannel() {
  return Global().WatchRemoteConfigOnChannel();
}

}  // namespace tavrik::config
