#include "tavrik/config/watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "tavrik/base/path.h"
#include "tavrik/base/result.h"
#include "tavrik/base/standard_streams.h"
#include "tavrik/config/internal/registry.h"

namespace tavrik::config {

namespace {

struct StandardLoggerSlot {
  std::mutex mu;
  logging::Logger logger{&StandardError(), "", logging::kStdFlags};
};

StandardLoggerSlot& LoggerSlot() {
  static StandardLoggerSlot& slot = *new StandardLoggerSlot();
  return slot;
}

Error ErrnoError(int err) { return Error(std::strerror(err)); }

// The file-change notifier over inotify. Next() blocks until events arrive,
// the notifier fails, or Wake() is called from another thread.
class Notifier {
 public:
  struct Woken {};
  // The kernel's queue overflowed: events were lost.
  struct Overflow {};
  using Next_t = std::variant<std::vector<FileEvent>, Error, Woken, Overflow>;

  static Result<std::unique_ptr<Notifier>> Create() {
    int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) return ErrnoError(errno);
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
      int err = errno;
      close(fd);
      return ErrnoError(err);
    }
    return std::unique_ptr<Notifier>(new Notifier(fd, wake));
  }

  ~Notifier() {
    close(fd_);
    close(wake_);
  }

  // Watches a directory (or file) for creations, writes, removals, renames
  // and attribute changes of its entries.
  Error Add(const std::string& name) {
    int wd = inotify_add_watch(fd_, name.c_str(),
                               IN_CREATE | IN_MODIFY | IN_MOVED_TO |
                                   IN_MOVED_FROM | IN_DELETE | IN_ATTRIB |
                                   IN_DELETE_SELF | IN_MOVE_SELF);
    if (wd < 0) return ErrnoError(errno);
    std::lock_guard lock(mu_);
    // The name keeps one trailing separator, so entry names join onto it.
    std::string base = name;
    if (!base.empty() && base.back() != '/') base += '/';
    watches_[wd] = std::move(base);
    return Error();
  }

  void Wake() {
    std::uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
  }

  Next_t Next() {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
      int n = poll(fds, 2, -1);
      if (n < 0) {
        if (errno == EINTR) continue;
        return ErrnoError(errno);
      }
      if (fds[1].revents != 0) {
        std::uint64_t count;
        (void)!read(wake_, &count, sizeof count);
        return Woken{};
      }
      if (fds[0].revents != 0) break;
    }
    alignas(
        inotify_event) char buf[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    ssize_t len = read(fd_, buf, sizeof buf);
    if (len < 0) {
      if (errno == EAGAIN || errno == EINTR) return std::vector<FileEvent>{};
      return ErrnoError(errno);
    }
    std::vector<FileEvent> events;
    std::lock_guard lock(mu_);
    for (ssize_t off = 0; off < len;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
      off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      // The events around a lost stretch tell nothing reliable.
      if ((ev->mask & IN_Q_OVERFLOW) != 0) return Overflow{};
      if ((ev->mask & IN_IGNORED) != 0) {
        watches_.erase(ev->wd);
        continue;
      }
      auto it = watches_.find(ev->wd);
      if (it == watches_.end()) continue;
      FileEvent out;
      out.Name = it->second;
      if (ev->len > 0) {
        out.Name += ev->name;  // NUL-terminated, padded
      } else if (out.Name.size() > 1) {
        out.Name.pop_back();  // the watched name itself
      }
      if ((ev->mask & (IN_CREATE | IN_MOVED_TO)) != 0)
        out.Op |= FileEvent::kCreate;
      if ((ev->mask & IN_MODIFY) != 0) out.Op |= FileEvent::kWrite;
      if ((ev->mask & (IN_DELETE | IN_DELETE_SELF)) != 0)
        out.Op |= FileEvent::kRemove;
      if ((ev->mask & (IN_MOVED_FROM | IN_MOVE_SELF)) != 0)
        out.Op |= FileEvent::kRename;
      if ((ev->mask & IN_ATTRIB) != 0) out.Op |= FileEvent::kChmod;
      if (out.Op != 0) events.push_back(std::move(out));
    }
    return events;
  }

 private:
  Notifier(int fd, int wake) : fd_(fd), wake_(wake) {}

  int fd_;
  int wake_;
  std::mutex mu_;
  std::map<int, std::string> watches_;
};

// The directory part of a path, trailing separator included ("" for a bare
// file name).
std::string DirPart(const std::string& p) {
  std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

}  // namespace

logging::Logger StandardLogger() {
  StandardLoggerSlot& slot = LoggerSlot();
  std::lock_guard lock(slot.mu);
  return slot.logger;
}

void SetStandardLogger(logging::Logger logger) {
  StandardLoggerSlot& slot = LoggerSlot();
  std::lock_guard lock(slot.mu);
  slot.logger = std::move(logger);
}

BackgroundThreads::~BackgroundThreads() {
  std::vector<std::jthread> threads;
  {
    std::lock_guard lock(mu_);
    threads.swap(threads_);
  }
  for (std::jthread& t : threads) t.request_stop();
  // Joined as the vector goes.
}

void BackgroundThreads::Start(std::function<void(std::stop_token)> body) {
  std::lock_guard lock(mu_);
  threads_.emplace_back(std::move(body));
}

BackgroundThreads& Pellan::background() {
  internal::Registry::Hold hold(registry_->lock);
  if (background_ == nullptr)
    background_ = std::make_shared<BackgroundThreads>();
  return *background_;
}

void Pellan::OnConfigChange(std::function<void(const FileEvent&)> run) {
  internal::Registry::Hold hold(registry_->lock);
  registry_->onConfigChange = std::move(run);
}

void Pellan::WatchConfig() {
  background().Start([this](std::stop_token stop) {
    // Named members, not a structured binding: clang 14 cannot capture those.
    auto created = Notifier::Create();
    auto& notifier = created.value;
    const Error& err = created.error;
    if (err) {
      StandardLogger().Println(err.Message());
      StandardError().flush();
      std::fflush(nullptr);
      std::_Exit(1);
    }
    auto [filename, file_err] = getConfigFile();
    if (file_err) {
      StandardLogger().Println("error:", file_err.Message());
      return;
    }
    const std::string configFile = path::Clean(filename);
    const std::string configDir = DirPart(configFile);

    // The event thread. Declared after the notifier, so it is stopped and
    // joined before the notifier closes.
    std::jthread events([this, &notifier, &configFile](std::stop_token stop) {
      std::stop_callback wake(stop, [&notifier] { notifier->Wake(); });
      while (!stop.stop_requested()) {
        Notifier::Next_t next = notifier->Next();
        if (Error* failure = std::get_if<Error>(&next)) {
          StandardLogger().Println("error:", failure->Message());
          continue;
        }
        auto changed = [this](const FileEvent& event) {
          if (Error read_err = ReadInConfig()) {
            StandardLogger().Println("error:", read_err.Message());
          }
          std::function<void(const FileEvent&)> callback;
          {
            internal::Registry::Hold hold(registry_->lock);
            callback = registry_->onConfigChange;
          }
          if (callback) callback(event);
        };
        if (std::holds_alternative<Notifier::Overflow>(next)) {
          // A change may be among the lost events: the file is read again
          // and the change reported as a write. The watch is set up again
          // in case the directory went away meanwhile.
          StandardLogger().Println("error:", "queue or buffer overflow");
          (void)notifier->Add(DirPart(configFile));
          changed(FileEvent{configFile, FileEvent::kWrite});
          continue;
        }
        auto* batch = std::get_if<std::vector<FileEvent>>(&next);
        if (batch == nullptr) continue;  // woken
        for (const FileEvent& event : *batch) {
          if (path::Clean(event.Name) != configFile) continue;
          if ((event.Op & (FileEvent::kWrite | FileEvent::kCreate)) == 0) {
            continue;
          }
          changed(event);
        }
      }
    });
    // A directory that cannot be watched (for example "" for a bare file
    // name) gives no events; that is not reported.
    (void)notifier->Add(configDir);

    std::mutex mu;
    std::condition_variable_any forever;
    std::unique_lock lock(mu);
    forever.wait(lock, stop, [] { return false; });
  });
}

void OnConfigChange(std::function<void(const FileEvent&)> run) {
  Global().OnConfigChange(std::move(run));
}

void WatchConfig() { Global().WatchConfig(); }

}  // namespace tavrik::config
