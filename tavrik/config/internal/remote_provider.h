// The provider record behind AddRemoteProvider and AddSecureRemoteProvider.
#ifndef TAVRIK_CONFIG_INTERNAL_REMOTE_PROVIDER_H_
#define TAVRIK_CONFIG_INTERNAL_REMOTE_PROVIDER_H_

#include <string>
#include <utility>

#include "tavrik/base/export.h"
#include "tavrik/config/pellan.h"

namespace tavrik::config::internal {

// The provider record that AddRemoteProvider and AddSecureRemoteProvider
// store.
class TAVRIK_EXPORT defaultRemoteProvider final : public RemoteProvider {
 public:
  // Takes each string by value and moves it in, so a temporary costs no copy. Nothing is checked:
  // empty strings are kept as given. All four parameters share one type, so two swapped arguments
  // still compile.
  defaultRemoteProvider(std::string provider, std::string endpoint,
                        std::string path, std::string secretKeyring)
      : provider_(std::move(provider)),
        endpoint_(std::move(endpoint)),
        path_(std::move(path)),
        secretKeyring_(std::move(secretKeyring)) {}

  // This and the getters below return copies, which stay valid after the record is gone.
  std::string Endpoint() const override { return endpoint_; }
  std::string Path() const override { return path_; }
  std::string Provider() const override { return provider_; }
  std::string SecretKeyring() const override { return secretKeyring_; }

 private:
  // Filled in by the constructor; the getters only copy from these.
  std::string provider_;
  std::string endpoint_;
  std::string path_;
  std::string secretKeyring_;
};

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_REMOTE_PROVIDER_H_
