// Watching the configuration file: Pellan::WatchConfig re-reads the file
// whenever it is written or created again (also when an editor saves by
// renaming a new file over it) and then calls the OnConfigChange callback
// on the watcher's event thread. Problems are reported on the standard
// logger ("error:" lines on standard error with the local date and time).
// The watcher runs until the registry is destroyed; the callback must not
// destroy the registry itself.
//
//   cfg.OnConfigChange([](const tavrik::config::FileEvent& e) {
//     std::cerr << "config changed: " << e.Name << "\n";
//   });
//   cfg.WatchConfig();
#ifndef TAVRIK_CONFIG_WATCH_H_
#define TAVRIK_CONFIG_WATCH_H_

#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "tavrik/base/export.h"
#include "tavrik/config/pellan.h"
#include "tavrik/logging/logger.h"

namespace tavrik::config {

// The logger the watcher writes to: standard error, each line headed by
// the local date and time ("2009/01/23 01:23:23 ").
TAVRIK_EXPORT logging::Logger StandardLogger();
// Replaces the standard logger (for example to capture its lines).
TAVRIK_EXPORT void SetStandardLogger(logging::Logger logger);

// The threads a registry started (file watchers, the remote watch). They
// run until the registry is destroyed: then each is asked to stop and all
// are joined, so none outlives the registry it uses.
class TAVRIK_EXPORT BackgroundThreads {
 public:
  BackgroundThreads() = default;
  BackgroundThreads(const BackgroundThreads&) = delete;
  BackgroundThreads& operator=(const BackgroundThreads&) = delete;
  ~BackgroundThreads();

  // Runs `body` on a new thread; its stop token is signalled on
  // destruction.
  void Start(std::function<void(std::stop_token)> body);

 private:
  std::mutex mu_;
  std::vector<std::jthread> threads_;
};

// Free functions on the global registry.
TAVRIK_EXPORT void OnConfigChange(std::function<void(const FileEvent&)> run);
TAVRIK_EXPORT void WatchConfig();

}  // namespace tavrik::config

#endif  // TAVRIK_CONFIG_WATCH_H_
