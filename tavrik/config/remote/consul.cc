// Consul through its KV HTTP API: GET /v1/kv/<key>?raw answers the stored
// bytes with the key's index in the X-Consul-Index header; adding
// index=<n>&wait=<seconds>s makes it a blocking query that answers once
// the index moves past n or the wait is over.
#include <httplib.h>

#include <string>

#include "tavrik/config/remote/internal/backend.h"

namespace tavrik::config::remote::internal {

namespace {

class ConsulClient : public KVClient {
 public:
  ConsulClient(std::vector<std::string> endpoints, const Options& options)
      : endpoints_(std::move(endpoints)), options_(options) {}

  std::string Describe() const override {
    std::string out = "consul at ";
    for (std::size_t i = 0; i < endpoints_.size(); ++i) {
      if (i > 0) out += ",";
      out += endpoints_[i];
    }
    return out;
  }

  Result<Versioned> Read(const std::string& key, Cancel* cancel) override {
    return Query(key, "", options_.timeout, cancel);
  }

  Result<std::optional<Versioned>> WaitChange(const std::string& key,
                                              std::int64_t version,
                                              Cancel* cancel) override {
    auto seconds = std::max<std::int64_t>(
        1, std::chrono::duration_cast<std::chrono::seconds>(options_.watch_wait)
               .count());
    std::string query = "&index=" + std::to_string(version) +
                        "&wait=" + std::to_string(seconds) + "s";
    // The server may add up to 1/16 of the wait; the deadline leaves room
    // for that.
    auto [v, err] =
        Query(key, query,
              options_.watch_wait + options_.watch_wait / 16 + options_.timeout,
              cancel);
    if (err) return err;
    // An index that did not move means the wait ended without a change;
    // one that went backwards (a restored server) counts as a change.
    if (v.version == version) return std::optional<Versioned>();
    return std::optional<Versioned>(std::move(v));
  }

 private:
  Result<Versioned> Query(const std::string& key, const std::string& query,
                          std::chrono::milliseconds deadline, Cancel* cancel) {
    std::string_view name = key;
    while (name.starts_with('/')) name.remove_prefix(1);
    httplib::Request req;
    req.method = "GET";
    req.path = "/v1/kv/" + EscapePath(name) + "?raw" + query;
    RequestLimits limits{options_.timeout, deadline,
                         options_.max_response_bytes};
    auto [answer, err] = Send(endpoints_, req, limits, cancel);
    if (err) return Error(Describe() + ": " + err.Message());
    auto [v, parse_err] = ParseConsulAnswer(
        answer.status, answer.Header("X-Consul-Index"), std::move(answer.body));
    if (parse_err) return Error(Describe() + ": " + parse_err.Message());
    return v;
  }

  std::vector<std::string> endpoints_;
  Options options_;
};

}  // namespace

std::unique_ptr<KVClient> NewConsulClient(std::vector<std::string> endpoints,
                                          const Options& options) {
  return std::make_unique<ConsulClient>(std::move(endpoints), options);
}

}  // namespace tavrik::config::remote::internal
