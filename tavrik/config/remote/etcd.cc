// etcd through the v3 HTTP/JSON gateway: POST /v3/kv/range to read a key,
// POST /v3/watch for a stream of its changes. Keys and values travel as
// base64 texts, 64-bit numbers as decimal texts.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tavrik/config/remote/internal.h"

namespace tavrik::config::remote::internal {

namespace {

using nlohmann::json;

std::int64_t Int64Field(const json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end()) return 0;
  if (it->is_string()) {
    try {
      return std::stoll(it->get<std::string>());
    } catch (const std::exception&) {
      return 0;
    }
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  return 0;
}

// The text of a gateway error answer ({"error": ..., "message": ...}).
std::string ErrorText(const json& body) {
  if (body.is_object()) {
    if (auto it = body.find("message"); it != body.end() && it->is_string()) {
      return it->get<std::string>();
    }
    if (auto it = body.find("error"); it != body.end()) {
      if (it->is_string()) return it->get<std::string>();
      if (it->is_object()) return ErrorText(*it);
    }
  }
  return body.dump();
}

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
    auto [res, err] =
        Send(endpoints_, req, options_.timeout, options_.timeout, cancel);
    if (err) return Error(Describe() + ": " + err.Message());
    json body = json::parse(res->body, nullptr, false);
    if (res->status != 200) {
      return Error(Describe() + ": status " + std::to_string(res->status) +
                   ": " + ErrorText(body));
    }
    if (body.is_discarded() || !body.is_object()) {
      return Error(Describe() + ": malformed answer");
    }
    Versioned out;
    if (auto header = body.find("header"); header != body.end()) {
      out.version = Int64Field(*header, "revision");
    }
    auto kvs = body.find("kvs");
    if (kvs == body.end() || !kvs->is_array() || kvs->empty()) return out;
    const json& kv = kvs->front();
    auto value = kv.find("value");
    auto [text, b64_err] = Base64Decode(value != kv.end() && value->is_string()
                                            ? value->get<std::string>()
                                            : "");
    if (b64_err) return Error(Describe() + ": " + b64_err.Message());
    out.found = true;
    out.value = std::move(text);
    return out;
  }

  Result<std::optional<Versioned>> WaitChange(const std::string& key,
                                              std::int64_t version,
                                              Cancel* cancel) override {
    httplib::Request req = JsonPost(
        "/v3/watch", json{{"create_request",
                           {{"key", Base64Encode(key)},
                            {"start_revision", std::to_string(version + 1)}}}});
    // The stream is one JSON message per line; the first one that carries
    // events ends the request.
    std::string pending;
    bool opened = false;
    Error failure;
    std::optional<Versioned> change;
    req.content_receiver = [&](const char* data, std::size_t size,
                               std::uint64_t, std::uint64_t) {
      opened = true;
      pending.append(data, size);
      std::size_t newline;
      while ((newline = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, newline);
        pending.erase(0, newline + 1);
        if (!HandleMessage(line, &change, &failure)) return false;
      }
      return true;
    };
    auto [res, err] =
        Send(endpoints_, req, options_.timeout, options_.watch_wait, cancel);
    if (change.has_value()) return change;
    if (failure) return failure;
    if (cancel != nullptr && cancel->Fired()) return Error("canceled");
    // A stream that was open and then went quiet (or was cut) gives no
    // change; the caller watches again from the same revision.
    if (err) {
      if (opened) return std::optional<Versioned>();
      return Error(Describe() + ": " + err.Message());
    }
    if (res->status != 200) {
      return Error(Describe() + ": status " + std::to_string(res->status));
    }
    return std::optional<Versioned>();
  }

 private:
  // One message of the watch stream; false ends the stream.
  bool HandleMessage(const std::string& line, std::optional<Versioned>* change,
                     Error* failure) {
    json message = json::parse(line, nullptr, false);
    if (message.is_discarded() || !message.is_object()) return true;
    if (auto it = message.find("error"); it != message.end()) {
      *failure = Error(Describe() + ": watch: " + ErrorText(*it));
      return false;
    }
    auto result = message.find("result");
    if (result == message.end() || !result->is_object()) return true;
    if (auto it = result->find("canceled");
        it != result->end() && it->is_boolean() && it->get<bool>()) {
      std::string reason = "watch canceled";
      if (auto r = result->find("cancel_reason");
          r != result->end() && r->is_string()) {
        reason += ": " + r->get<std::string>();
      }
      *failure = Error(Describe() + ": " + reason);
      return false;
    }
    auto events = result->find("events");
    if (events == result->end() || !events->is_array() || events->empty()) {
      return true;
    }
    const json& last = events->back();
    Versioned out;
    auto kv = last.find("kv");
    if (kv != last.end() && kv->is_object()) {
      out.version = Int64Field(*kv, "mod_revision");
    }
    auto type = last.find("type");
    bool deleted = type != last.end() && type->is_string() &&
                   type->get<std::string>() == "DELETE";
    if (!deleted && kv != last.end() && kv->is_object()) {
      auto value = kv->find("value");
      auto [text, err] = Base64Decode(value != kv->end() && value->is_string()
                                          ? value->get<std::string>()
                                          : "");
      if (err) {
        *failure = Error(Describe() + ": " + err.Message());
        return false;
      }
      out.found = true;
      out.value = std::move(text);
    }
    *change = std::move(out);
    return false;
  }

  std::vector<std::string> endpoints_;
  Options options_;
};

}  // namespace

std::unique_ptr<KVClient> NewEtcdClient(std::vector<std::string> endpoints,
                                        const Options& options) {
  return std::make_unique<EtcdClient>(std::move(endpoints), options);
}

}  // namespace tavrik::config::remote::internal
