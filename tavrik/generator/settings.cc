#include "tavrik/generator/settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <vector>

#include "tavrik/config/files.h"
#include "tavrik/config/pellan.h"
#include "tavrik/generator/helpers.h"
#include "tavrik/generator/licenses.h"
#include "tavrik/generator/root.h"

namespace tavrik::generator {

Result<std::string> HomeDir() {
  if (const char* home = std::getenv("HOME");
      home != nullptr && *home != '\0') {
    return std::string(home);
  }
  uid_t uid = ::getuid();
  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested)
                                         : 1024);
  while (true) {
    passwd entry;
    passwd* found = nullptr;
    int rc = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc == 0 && found != nullptr && found->pw_dir != nullptr &&
        *found->pw_dir != '\0') {
      return std::string(found->pw_dir);
    }
    std::string reason =
        rc != 0 ? std::strerror(rc)
                : "no home directory for user ID " + std::to_string(uid);
    return Error("can't find the home directory: $HOME is not set and " +
                 reason);
  }
}

void initConfig() {
  if (!cfgFile().empty()) {
    config::SetConfigFile(cfgFile());
  } else {
    auto [home, err] = HomeDir();
    if (err) er(err);
    config::AddConfigPath(home);
    config::SetConfigName(".tavrik");
  }
  config::AutomaticEnv();
  if (!config::ReadInConfig()) {
    std::cout << "Using config file: " << config::ConfigFileUsed() << '\n';
  }
}

License getLicense() {
  if (!userLicense().empty()) return findLicense(userLicense());
  if (config::IsSet("license.header") || config::IsSet("license.text")) {
    License custom;
    custom.Header = config::GetString("license.header");
    custom.Text = config::GetString("license.text");
    return custom;
  }
  if (config::IsSet("license"))
    return findLicense(config::GetString("license"));
  return Licenses().find("apache")->second;
}

std::string copyrightLine() {
  std::string author = config::GetString("author");
  std::string year = config::GetString("year");
  if (year.empty()) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    year = std::to_string(local.tm_year + 1900);
  }
  return "Copyright \xc2\xa9 " + year + " " + author;
}

}  // namespace tavrik::generator
