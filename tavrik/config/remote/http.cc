#include <httplib.h>

#include <cctype>
#include <string>

#include "tavrik/base/quote.h"
#include "tavrik/config/remote/internal.h"

namespace tavrik::config::remote::internal {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
    s.remove_prefix(1);
  }
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
    s.remove_suffix(1);
  }
  return s;
}

bool IsHostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ||
         c == '_';
}

// True for "host", "host:port", "[v6]" and "[v6]:port".
bool IsHostPort(std::string_view s) {
  std::string_view host = s;
  std::string_view port;
  if (s.starts_with('[')) {
    std::size_t close = s.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : s.substr(1, close - 1)) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' &&
          c != '.') {
        return false;
      }
    }
    std::string_view rest = s.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port = rest.substr(1);
      if (port.empty()) return false;
    }
  } else {
    std::size_t colon = s.find(':');
    if (colon != std::string_view::npos) {
      host = s.substr(0, colon);
      port = s.substr(colon + 1);
      if (port.empty()) return false;
    }
    if (host.empty()) return false;
    for (char c : host) {
      if (!IsHostChar(c)) return false;
    }
  }
  if (port.size() > 5) return false;
  int number = 0;
  for (char c : port) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    number = number * 10 + (c - '0');
  }
  return port.empty() || (number > 0 && number <= 65535);
}

constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

Result<std::vector<std::string>> ParseEndpoints(std::string_view text,
                                                bool allow_bare) {
  std::vector<std::string> out;
  std::string_view rest = text;
  for (;;) {
    std::size_t comma = rest.find(',');
    std::string_view item = Trim(rest.substr(0, comma));
    std::string_view original = item;
    if (item.ends_with('/')) item.remove_suffix(1);
    std::string url;
    std::size_t scheme_end = item.find("://");
    if (scheme_end != std::string_view::npos) {
      std::string_view scheme = item.substr(0, scheme_end);
      std::string_view hostport = item.substr(scheme_end + 3);
      if ((scheme == "http" || scheme == "https") && IsHostPort(hostport)) {
        url = std::string(item);
      }
    } else if (allow_bare && item.find(':') != std::string_view::npos &&
               IsHostPort(item)) {
      url = "http://" + std::string(item);
    }
    if (url.empty()) {
      return Error("endpoint " + Quote(original) +
                   " is not a URL of the form http://host:port");
    }
    out.push_back(std::move(url));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out;
}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    std::uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) |
                      (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                      static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64[(n >> 18) & 63];
    out += kBase64[(n >> 12) & 63];
    out += kBase64[(n >> 6) & 63];
    out += kBase64[n & 63];
  }
  if (i < bytes.size()) {
    std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size())
      n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kBase64[(n >> 18) & 63];
    out += kBase64[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

Result<std::string> Base64Decode(std::string_view text) {
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  std::size_t padding = 0;
  for (char c : text) {
    if (c == '=') {
      ++padding;
      continue;
    }
    std::size_t v = kBase64.find(c);
    if (v == std::string_view::npos || padding > 0) {
      return Error("malformed base64 text");
    }
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  if (padding > 2 || (text.size() % 4) != 0) {
    return Error("malformed base64 text");
  }
  return out;
}

std::string EscapePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : path) {
    auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~' ||
        c == '/') {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

bool Cancel::Attach(httplib::Client* client) {
  std::lock_guard lock(mu_);
  if (fired_) return false;
  active_ = client;
  return true;
}

void Cancel::Detach() {
  std::lock_guard lock(mu_);
  active_ = nullptr;
}

void Cancel::Fire() {
  {
    std::lock_guard lock(mu_);
    fired_ = true;
    if (active_ != nullptr) active_->stop();
  }
  cv_.notify_all();
}

bool Cancel::Fired() const {
  std::lock_guard lock(mu_);
  return fired_;
}

bool Cancel::SleepFor(std::chrono::milliseconds d) {
  std::unique_lock lock(mu_);
  return !cv_.wait_for(lock, d, [&] { return fired_; });
}

Result<std::shared_ptr<httplib::Response>> Send(
    const std::vector<std::string>& endpoints, const httplib::Request& req,
    std::chrono::milliseconds connect_timeout,
    std::chrono::milliseconds read_timeout, Cancel* cancel) {
  std::string failures;
  for (const std::string& endpoint : endpoints) {
    httplib::Client client(endpoint);
    client.set_connection_timeout(connect_timeout);
    client.set_read_timeout(read_timeout);
    client.set_write_timeout(connect_timeout);
    client.set_keep_alive(false);
    if (cancel != nullptr && !cancel->Attach(&client)) {
      return Error("canceled");
    }
    httplib::Result res = client.send(req);
    if (cancel != nullptr) cancel->Detach();
    if (res) return std::make_shared<httplib::Response>(*res);
    // A receiver that had what it wanted, or a cancelled request: no other
    // endpoint is tried.
    if (res.error() == httplib::Error::Canceled) return Error("canceled");
    if (!failures.empty()) failures += "; ";
    failures += endpoint + ": " + httplib::to_string(res.error());
    if (cancel != nullptr && cancel->Fired()) break;
  }
  return Error(failures);
}

}  // namespace tavrik::config::remote::internal
