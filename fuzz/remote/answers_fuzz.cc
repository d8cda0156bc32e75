// Feeds arbitrary bytes to the readers of etcd and Consul answers, as a
// hostile server would send them. The first byte picks the reader and the
// status. Nothing may crash, an error message quotes at most a bounded part
// of what the server sent, and a well-formed etcd answer built around the
// bytes gives them back as the value.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrik/config/remote/internal/backend.h"

namespace {

using namespace tavrik::config::remote::internal;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
  }
}

// Room for the fixed words of a message around the quoted text.
constexpr std::size_t kMaxMessage = 1024;

void CheckError(const tavrik::Error& err) {
  Check(err.Message().size() <= kMaxMessage, "error message too long");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const int choice = data[0] & 3;
  const int status = (data[0] & 4) != 0 ? 200 : (data[0] & 8) != 0 ? 404 : 500;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (choice) {
    case 0: {
      auto [v, err] = ParseEtcdRange(status, text);
      CheckError(err);
      Check(err || status == 200, "a failing status was accepted");
      break;
    }
    case 1: {
      EtcdWatchMessage message = ParseEtcdWatchMessage(text);
      CheckError(message.failure);
      Check(!(message.failure && message.change.has_value()),
            "a watch message both failed and changed");
      break;
    }
    case 2: {
      std::size_t newline = text.find('\n');
      std::string_view index = text.substr(0, newline);
      std::string body(newline == std::string_view::npos
                           ? std::string_view()
                           : text.substr(newline + 1));
      auto [v, err] = ParseConsulAnswer(status, index, body);
      CheckError(err);
      if (!err && status == 200) {
        Check(v.found && v.value == body, "the Consul value was not kept");
      }
      break;
    }
    default: {
      // The bytes as the value and the revision of a well-formed answer.
      std::string body = R"({"header":{"revision":")" + std::to_string(size) +
                         R"("},"kvs":[{"value":")" + Base64Encode(text) +
                         R"("}]})";
      auto [v, err] = ParseEtcdRange(200, body);
      Check(!err, "a well-formed answer failed");
      Check(v.found && v.value == text, "the etcd value changed");
      Check(v.version == static_cast<std::int64_t>(size),
            "the revision changed");
      break;
    }
  }
  return 0;
}
