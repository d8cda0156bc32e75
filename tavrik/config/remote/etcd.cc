// etcd through the v3 HTTP/JSON gateway: POST /v3/kv/range to read a key,
// POST /v3/watch for a stream of its changes. Keys and values travel as
// base64 texts, 64-bit numbers as decimal texts.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tavrik/config/remote/internal/backend.h"

namespace tavrik::config::remote::internal {

namespace {

using nlohmann::json;

httplib::Request JsonPost(std::string path, const json& body) {
  httplib::Request req;
  req.method = "POST";
  req.path = std::move(path);
  req.body = body.dump();
  req.headers.emplace("Content-Type", "application/json");
  return req;
}

class EtcdClient : public KVClient {
 public:
  EtcdClient(std::vector<std::string> endpoints, const Options& options)
      : endpoints_(std::move(endpoints)), options_(options) {}

  std::string Describe() const override {
    std::string out = "etcd at ";
    for (std::size_t i = 0; i < endpoints_.size(); ++i) {
      if (i > 0) out += ",";
      out += endpoints_[i];
    }
    return out;
  }

  Result<Versioned> Read(const std::string& key, Cancel* cancel) override {
    httplib::Request req =
        JsonPost("/v3/kv/range", json{{"key", Base64Encode(key)}});
    RequestLimits limits{options_.timeout, options_.timeout,
                         options_.max_response_bytes};
    auto [answer, err] = Send(endpoints_, req, limits, cancel);
    if (err) return Error(Describe() + ": " + err.Message());
    auto [v, parse_err] = ParseEtcdRange(answer.status, answer.body);
    if (parse_err) return Error(Describe() + ": " + parse_err.Message());
    return v;
  }

  Result<std::optional<Versioned>> WaitChange(const std::string& key,
                                              std::int64_t version,
                                              Cancel* cancel) override {
    auto [start, revision_err] = NextRevision(version);
    if (revision_err) return Error(Describe() + ": " + revision_err.Message());
    httplib::Request req = JsonPost(
        "/v3/watch", json{{"create_request",
                           {{"key", Base64Encode(key)},
                            {"start_revision", std::to_string(start)}}}});
    // The stream is one JSON message per line; the first one that carries
    // events ends the request.
    LineSplitter lines(options_.max_watch_line_bytes);
    bool opened = false;
    Error failure;
    std::optional<Versioned> change;
    auto on_line = [&](std::string_view line) {
      EtcdWatchMessage message = ParseEtcdWatchMessage(line);
      if (message.failure) {
        failure = Error(Describe() + ": " + message.failure.Message());
        return false;
      }
      if (!message.change.has_value()) return true;
      change = std::move(message.change);
      return false;
    };
    req.content_receiver = [&](const char* data, std::size_t size,
                               std::uint64_t, std::uint64_t) {
      opened = true;
      bool stopped = false;
      if (Error err =
              lines.Feed(std::string_view(data, size), on_line, &stopped)) {
        failure = Error(Describe() + ": " + err.Message());
        return false;
      }
      return !stopped;
    };
    // A watch waits by design: its wait plus the usual timeout.
    RequestLimits limits{options_.timeout,
                         options_.watch_wait + options_.timeout,
                         options_.max_response_bytes};
    auto [answer, err] = Send(endpoints_, req, limits, cancel);
    if (change.has_value()) return change;
    if (failure) return failure;
    if (cancel != nullptr && cancel->Fired()) return Error("canceled");
    // A stream that was open and then went quiet (or was cut) gives no
    // change; the caller watches again from the same revision.
    if (err) {
      if (opened) return std::optional<Versioned>();
      return Error(Describe() + ": " + err.Message());
    }
    if (answer.status != 200) {
      return Error(Describe() + ": status " + std::to_string(answer.status));
    }
    return std::optional<Versioned>();
  }

 private:
  std::vector<std::string> endpoints_;
  Options options_;
};

}  // namespace

std::unique_ptr<KVClient> NewEtcdClient(std::vector<std::string> endpoints,
                                        const Options& options) {
  return std::make_unique<EtcdClient>(std::move(endpoints), options);
}

}  // namespace tavrik::config::remote::internal
