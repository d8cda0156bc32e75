#include "tavrik/generator/settings.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string_view>
#include <vector>

#include "tavrik/base/standard_streams.h"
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
  // The account database is read directly: tavrik is linked statically, and
  // the C library's account lookup would load name-service modules built
  // for the shared C library, which can crash a static program.
  const std::string uid = std::to_string(::getuid());
  std::ifstream passwd("/etc/passwd");
  if (!passwd) {
    return Error(
        "can't find the home directory: $HOME is not set and "
        "/etc/passwd cannot be read");
  }
  // name:password:uid:gid:comment:home:shell
  for (std::string line; std::getline(passwd, line);) {
    std::vector<std::string_view> fields;
    std::string_view rest = line;
    for (std::size_t colon;
         (colon = rest.find(':')) != std::string_view::npos;) {
      fields.push_back(rest.substr(0, colon));
      rest.remove_prefix(colon + 1);
    }
    // No colon follows the last field, so it is added after the loop. Empty fields are kept, which
    // holds the indexes steady: "u:x:1000:1000::/home/u:/bin/sh" gives seven fields, with
    // fields[2] "1000" and fields[5] "/home/u".
    fields.push_back(rest);
    if (fields.size() >= 6 && fields[2] == uid && !fields[5].empty()) {
      // The fields are views into line, so the result has to be a copy.
      return std::string(fields[5]);
    }
  }
  return Error(
      "can't find the home directory: $HOME is not set and "
      "no home directory for user ID " +
      uid);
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
    WriteStandardOutput("Using config file: " + config::ConfigFileUsed() +
                        '\n');
  }
}

// The first source that is set wins: the --license flag, then a custom header or text, then the
// license key, then apache. One of the two custom keys is enough to select a custom license.
License getLicense() {
  if (!userLicense().empty()) return findLicense(userLicense());
  if (config::IsSet("license.header") || config::IsSet("license.text")) {
    return License::Custom(config::GetString("license.text"),
                           config::GetString("license.header"));
  }
  if (config::IsSet("license"))
    return findLicense(config::GetString("license"));
  return findLicense("apache");
}

std::string copyrightLine() {
  std::string author = config::GetString("author");
  std::string year = config::GetString("year");
  if (year.empty()) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // tm_year counts from 1900, so 131 becomes "2031".
    year = std::to_string(local.tm_year + 1900);
  }
  return "Copyright \xc2\xa9 " + year + " " + author;
}

}  // namespace tavrik::generator
