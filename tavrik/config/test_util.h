// Test helpers: environment variables restored at the end of a test, and a
// registry whose every source can be filled by name.
#ifndef TAVRIK_CONFIG_TEST_UTIL_H_
#define TAVRIK_CONFIG_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavrik/base/unicode.h"
#include "tavrik/config/internal/registry.h"
#include "tavrik/config/internal/settings_maps.h"
#include "tavrik/config/pellan.h"
#include "tavrik/flags/flag_set.h"

namespace tavrik::config::testing {

// Sets variables for the lifetime of the guard; each is restored (or
// unset) afterwards, in reverse order.
class EnvGuard {
 public:
  EnvGuard() = default;
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;
  ~EnvGuard() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second.has_value()) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

  void Set(const std::string& name, const std::string& value) {
    Save(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void Unset(const std::string& name) {
    Save(name);
    unsetenv(name.c_str());
  }

 private:
  void Save(const std::string& name) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(
        name, old == nullptr ? std::nullopt : std::optional<std::string>(old));
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The sources of a lookup, highest precedence first.
enum Source {
  kOverride,
  kFlagChanged,
  kAutoEnv,
  kBoundEnv,
  kConfig,
  kKVStore,
  kDefault,
  kFlagDefault,
  kSourceCount,
};

inline const char* SourceName(int s) {
  static const char* const kNames[] = {
      "override", "changed flag", "automatic env", "bound env",
      "config",   "kvstore",      "default",       "flag default"};
  return kNames[s];
}

// A registry plus whatever a source needs to stay alive (flag sets,
// environment variables).
class Sources {
 public:
  Pellan p;

  // Stores the text `value` for `key` in source `s`.
  void Put(int s, const std::string& key, const std::string& value) {
    switch (s) {
      case kOverride:
        p.Set(key, value);
        break;
      case kFlagChanged:
      case kFlagDefault: {
        auto set =
            std::make_unique<flags::FlagSet>("test", flags::HandleByReturn);
        set->String("f", s == kFlagChanged ? "unused default" : value, "");
        if (s == kFlagChanged) {
          ASSERT_FALSE(set->Set("f", value));
        }
        ASSERT_FALSE(p.BindQuillet(key, set->Lookup("f")));
        sets_.push_back(std::move(set));
        break;
      }
      case kAutoEnv:
        p.AutomaticEnv();
        env_.Set(unicode::ToUpper(key), value);
        break;
      case kBoundEnv: {
        std::string name = "TAVRIK_BOUND_" + unicode::ToUpper(key);
        env_.Set(name, value);
        ASSERT_FALSE(p.BindEnv(key, name));
        break;
      }
      case kConfig:
        internal::UpdateConfig(
            p, [&](convert::StringMap& m) { PutNested(m, key, value); });
        break;
      case kKVStore:
        internal::UpdateKVStore(
            p, [&](convert::StringMap& m) { PutNested(m, key, value); });
        break;
      case kDefault:
        p.SetDefault(key, value);
        break;
      default:
        FAIL() << "no source " << s;
    }
  }

  EnvGuard& env() { return env_; }

 private:
  static void PutNested(convert::StringMap& m, const std::string& key,
                        const std::string& value) {
    internal::KeyPath path(key);
    auto segments = path.segments();
    internal::deepSearch(m, segments.first(segments.size() - 1))
        .Set(std::string(segments.back()), value);
  }

  EnvGuard env_;
  std::vector<std::unique_ptr<flags::FlagSet>> sets_;
};

}  // namespace tavrik::config::testing

#endif  // TAVRIK_CONFIG_TEST_UTIL_H_
