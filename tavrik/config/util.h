// Replacer: the substring replacements SetEnvKeyReplacer applies to every
// environment variable name the registry reads.
#ifndef TAVRIK_CONFIG_UTIL_H_
#define TAVRIK_CONFIG_UTIL_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrik/base/export.h"

namespace tavrik::config {

// An ordered list of substring replacements. At each position of the text
// the first pair (in list order) whose old text matches there is applied and
// scanning resumes after the matched text, so replaced text is never scanned
// again. An empty old text matches at every position.
//
//   Replacer r({{".", "_"}, {"-", "_"}});
//   r.Replace("db.host-name");  // "db_host_name"
class TAVRIK_EXPORT Replacer {
 public:
  Replacer() = default;
  explicit Replacer(std::vector<std::pair<std::string, std::string>> pairs)
      : pairs_(std::move(pairs)) {}
  Replacer(std::initializer_list<std::pair<std::string, std::string>> pairs)
      : pairs_(pairs) {}

  std::string Replace(std::string_view text) const;
  const std::vector<std::pair<std::string, std::string>>& pairs() const {
    return pairs_;
  }

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
};
}  // namespace tavrik::config

#endif  // TAVRIK_CONFIG_UTIL_H_
