// Decryption of values with a secret keyring, through GPGME. Each keyring
// file is imported once into a private GnuPG home folder (mode 0700 under
// the temporary folder), removed again when the process ends; the user's
// own GnuPG home is never touched.
#include <gpgme.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "tavrik/base/quote.h"
#include "tavrik/config/remote/internal/backend.h"

namespace tavrik::config::remote::internal {

namespace {

std::string GpgText(gpgme_error_t err) { return gpgme_strerror(err); }

// Owns a GPGME context.
struct Context {
  gpgme_ctx_t ctx = nullptr;
  ~Context() {
    if (ctx != nullptr) gpgme_release(ctx);
  }
};

// Owns a GPGME data buffer.
struct Data {
  gpgme_data_t data = nullptr;
  ~Data() {
    if (data != nullptr) gpgme_data_release(data);
  }
};

class Keyrings {
 public:
  ~Keyrings() {
    std::error_code ignored;
    // The agent GnuPG started for a home folder ends once the folder is
    // gone.
    for (const auto& [keyring, home] : homes_) {
      std::filesystem::remove_all(home, ignored);
    }
  }

  Result<std::string> Decrypt(const std::string& keyring,
                              std::string_view armored) {
    std::lock_guard lock(mu_);
    std::call_once(init_, [] { gpgme_check_version(nullptr); });
    std::string where = "keyring " + Quote(keyring);
    auto [home, err] = HomeFor(keyring);
    if (err) return Error(where + ": " + err.Message());

    Context c;
    if (Error e = NewContext(home, c)) return Error(where + ": " + e.Message());
    Data cipher, plain;
    if (gpgme_error_t e = gpgme_data_new_from_mem(&cipher.data, armored.data(),
                                                  armored.size(), 0)) {
      return Error(where + ": " + GpgText(e));
    }
    if (gpgme_error_t e = gpgme_data_new(&plain.data)) {
      return Error(where + ": " + GpgText(e));
    }
    if (gpgme_error_t e = gpgme_op_decrypt(c.ctx, cipher.data, plain.data)) {
      return Error(where + ": the value does not decrypt: " + GpgText(e));
    }
    std::size_t size = 0;
    char* bytes = gpgme_data_release_and_get_mem(plain.data, &size);
    plain.data = nullptr;
    std::string out(bytes == nullptr ? "" : std::string(bytes, size));
    gpgme_free(bytes);
    return out;
  }

 private:
  static Error NewContext(const std::string& home, Context& c) {
    if (gpgme_error_t e = gpgme_new(&c.ctx)) return Error(GpgText(e));
    if (gpgme_error_t e = gpgme_set_protocol(c.ctx, GPGME_PROTOCOL_OpenPGP)) {
      return Error(GpgText(e));
    }
    if (gpgme_error_t e = gpgme_ctx_set_engine_info(
            c.ctx, GPGME_PROTOCOL_OpenPGP, nullptr, home.c_str())) {
      return Error(GpgText(e));
    }
    // Never ask anyone for a passphrase: a protected key fails instead.
    (void)gpgme_set_pinentry_mode(c.ctx, GPGME_PINENTRY_MODE_LOOPBACK);
    return Error();
  }

  // The home folder holding the keyring's keys, importing them first.
  Result<std::string> HomeFor(const std::string& keyring) {
    if (auto it = homes_.find(keyring); it != homes_.end()) return it->second;
    std::error_code ec;
    std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    std::string pattern = (tmp / "tavrik-gpg-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      return Error("cannot make a GnuPG home folder");
    }
    std::string home = pattern;
    Error err = Import(home, keyring);
    if (err) {
      std::filesystem::remove_all(home, ec);
      return err;
    }
    homes_[keyring] = home;
    return home;
  }

  static Error Import(const std::string& home, const std::string& keyring) {
    Context c;
    if (Error e = NewContext(home, c)) return e;
    Data keys;
    if (gpgme_error_t e =
            gpgme_data_new_from_file(&keys.data, keyring.c_str(), 1)) {
      return Error("cannot read it: " + GpgText(e));
    }
    if (gpgme_error_t e = gpgme_op_import(c.ctx, keys.data)) {
      return Error("cannot import it: " + GpgText(e));
    }
    gpgme_import_result_t result = gpgme_op_import_result(c.ctx);
    if (result == nullptr || result->secret_read == 0) {
      return Error("it holds no secret key");
    }
    return Error();
  }

  std::mutex mu_;
  std::once_flag init_;
  std::map<std::string, std::string> homes_;
};

Keyrings& TheKeyrings() {
  static Keyrings keyrings;
  return keyrings;
}

}  // namespace

Result<std::string> Decrypt(const std::string& keyring,
                            std::string_view armored) {
  return TheKeyrings().Decrypt(keyring, armored);
}

}  // namespace tavrik::config::remote::internal
