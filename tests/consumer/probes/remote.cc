// Uses tavrik::remote: installs the back-end and asks an address where
// nothing listens (cpp-httplib and GPGME are linked).
#include <iostream>

#include "tavrik/config/pellan.h"
#include "tavrik/config/remote/remote.h"

int main() {
  tavrik::config::remote::Install();
  tavrik::config::Pellan cfg;
  cfg.SetConfigType("json");
  if (cfg.AddRemoteProvider("etcd", "http://127.0.0.1:1", "/probe")) return 1;
  std::cout << "remote " << (cfg.ReadRemoteConfig() ? "unreachable" : "read") << "\n";
  return 0;
}
