// Reading what the stores answer: etcd's JSON bodies and watch messages,
// Consul's raw values and index headers, and the line splitting of a watch
// stream. Nothing here trusts the server: JSON nesting is checked before it
// is parsed, numbers are range-checked, and texts quoted into errors are cut
// short.
#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tavrik/base/quote.h"
#include "tavrik/config/remote/internal/backend.h"

namespace tavrik::config::remote::internal {

namespace {

using nlohmann::json;

// A decimal number in a JSON string or number; nullopt when it is neither,
// or out of range.
std::optional<std::int64_t> Int64Field(const json& object, const char* name) {
  auto it = object.find(name);
  // A missing field counts as 0, since protobuf's JSON mapping may leave out fields that hold
  // their default. Only a field that is present but unusable gives nullopt.
  if (it == object.end()) return std::int64_t{0};
  if (it->is_number_integer()) {
    // The library keeps large positive literals as unsigned, and get<std::int64_t>() converts
    // without a range check, so a value above the int64 maximum has to be refused before that
    // call.
    if (it->is_number_unsigned() &&
        it->get<std::uint64_t>() >
            static_cast<std::uint64_t>(
                std::numeric_limits<std::int64_t>::max()))
      return std::nullopt;
    return it->get<std::int64_t>();
  }
  if (!it->is_string()) return std::nullopt;
  const std::string& text = it->get_ref<const std::string&>();
  std::int64_t value = 0;
  auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text and fit: "12" passes, while "", "12x" and
  // "9223372036854775808" give nullopt.
  if (ec != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

// The text of a gateway error answer ({"error": ..., "message": ...}): its
// message, else its error (a text, or an object holding one), else the
// body as it came.
std::string ErrorText(const json& body, std::string_view raw) {
  const json* at = &body;
  // {"error": {"message": ...}} and the like, a few levels at most.
  for (int level = 0; level < 4 && at->is_object(); ++level) {
    // At each level "message" wins over "error". For {"error":{"error":"inner"}} level 0 finds no
    // message and steps into the inner object, and level 1 returns "inner".
    if (auto it = at->find("message"); it != at->end() && it->is_string()) {
      return Excerpt(it->get_ref<const std::string&>());
    }
    auto it = at->find("error");
    if (it == at->end()) break;
    if (it->is_string()) return Excerpt(it->get_ref<const std::string&>());
    at = &*it;
  }
  return Excerpt(raw);
}

Result<std::string> DecodeValue(const json& kv) {
  auto value = kv.find("value");
  // An absent value stands for an empty one, again a default left out. It is no error, and both
  // callers still report the key as found.
  if (value == kv.end()) return std::string();
  if (!value->is_string()) return Error("malformed value in the answer");
  return Base64Decode(value->get_ref<const std::string&>());
}

}  // namespace

std::string Excerpt(std::string_view text, std::size_t max) {
  if (text.size() <= max) return std::string(text);
  // The limit covers the quoted bytes only and the note comes on top: 306 bytes under the default
  // limit become the first 256 followed by "... (306 bytes)".
  return std::string(text.substr(0, max)) + "... (" +
         std::to_string(text.size()) + " bytes)";
}

// Keeps one counter of open brackets and ignores those inside strings. It does not check that
// brackets match or that the text is JSON; that is left to json::parse, which both callers run
// only after this check has passed.
Error CheckJsonNesting(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Steps over the escaped character, so that \" does not end the string and the brackets
        // after it stay uncounted.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) {
        return Errorf("answer nested deeper than {} levels", kMaxJsonDepth);
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return Error();
}

Result<Versioned> ParseEtcdRange(int status, std::string_view body) {
  if (Error err = CheckJsonNesting(body)) {
    return status == 200 ? err : Errorf("status {}: {}", status, err);
  }
  // With exceptions turned off, bad input comes back as a discarded value. The status is looked at
  // before that, so a plain-text error page is quoted with its status instead of being reported as
  // malformed JSON.
  json answer = json::parse(body, nullptr, false);
  if (status != 200) {
    return Errorf(
        "status {}: {}", status,
        answer.is_discarded() ? Excerpt(body) : ErrorText(answer, body));
  }
  if (answer.is_discarded()) return Error("malformed JSON answer");
  if (!answer.is_object()) return Error("malformed answer");
  Versioned out;
  if (auto header = answer.find("header");
      header != answer.end() && header->is_object()) {
    std::optional<std::int64_t> revision = Int64Field(*header, "revision");
    if (!revision.has_value()) return Error("malformed revision in the answer");
    out.version = *revision;
  }
  auto kvs = answer.find("kvs");
  // No entries means the key does not exist. The version is already filled in, so the caller still
  // learns the revision at which the key was missing.
  if (kvs == answer.end() || !kvs->is_array() || kvs->empty()) return out;
  if (!kvs->front().is_object()) return Error("malformed answer");
  auto [text, b64_err] = DecodeValue(kvs->front());
  if (b64_err) return b64_err;
  out.found = true;
  out.value = std::move(text);
  return out;
}

EtcdWatchMessage ParseEtcdWatchMessage(std::string_view line) {
  EtcdWatchMessage out;
  // Deep nesting is hostile; other lines that are no JSON object are
  // skipped.
  if (Error err = CheckJsonNesting(line)) {
    out.failure = err;
    return out;
  }
  json message = json::parse(line, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return out;
  // Failures are looked for before events: an error or a cancelled watch ends the parsing, and
  // events in the same message are not reported.
  if (auto it = message.find("error"); it != message.end()) {
    out.failure = Error("watch: " + ErrorText(*it, line));
    return out;
  }
  auto result = message.find("result");
  if (result == message.end() || !result->is_object()) return out;
  if (auto it = result->find("canceled");
      it != result->end() && it->is_boolean() && it->get<bool>()) {
    std::string reason = "watch canceled";
    if (auto r = result->find("cancel_reason");
        r != result->end() && r->is_string()) {
      reason += ": " + Excerpt(r->get_ref<const std::string&>());
    }
    out.failure = Error(reason);
    return out;
  }
  auto events = result->find("events");
  if (events == result->end() || !events->is_array() || events->empty()) {
    return out;
  }
  // Later events supersede earlier ones, so only the last is read: a message with revisions 3 and
  // 4 yields the value at 4.
  const json& last = events->back();
  if (!last.is_object()) {
    out.failure = Error("malformed watch event");
    return out;
  }
  Versioned change;
  auto kv = last.find("kv");
  bool has_kv = kv != last.end() && kv->is_object();
  if (has_kv) {
    std::optional<std::int64_t> revision = Int64Field(*kv, "mod_revision");
    if (!revision.has_value()) {
      out.failure = Error("malformed revision in a watch event");
      return out;
    }
    change.version = *revision;
  }
  auto type = last.find("type");
  // A missing type counts as a put. A deletion keeps its mod_revision but leaves found false and
  // the value empty.
  bool deleted = type != last.end() && type->is_string() &&
                 type->get_ref<const std::string&>() == "DELETE";
  if (!deleted && has_kv) {
    auto [text, b64_err] = DecodeValue(*kv);
    if (b64_err) {
      out.failure = b64_err;
      return out;
    }
    change.found = true;
    change.value = std::move(text);
  }
  out.change = std::move(change);
  return out;
}

Result<std::int64_t> NextRevision(std::int64_t revision) {
  if (revision == std::numeric_limits<std::int64_t>::max()) {
    return Errorf("revision {} has no successor", revision);
  }
  // A negative revision is treated as 0, so the result is at least 1: 41 gives 42 and -5 gives 1.
  // The check above keeps the addition from overflowing.
  return std::max<std::int64_t>(revision, 0) + 1;
}

Result<Versioned> ParseConsulAnswer(int status, std::string_view index,
                                    std::string body) {
  Versioned out;
  // The index is read before the status is judged, so a 404 still carries its version, and a
  // malformed index is an error whatever the status. An empty index leaves the version at 0.
  if (!index.empty()) {
    auto [end, ec] =
        std::from_chars(index.data(), index.data() + index.size(), out.version);
    if (ec != std::errc() || end != index.data() + index.size() ||
        out.version < 0) {
      // A number has few digits: a longer text is cut short, before quoting
      // (which may spell out each byte in four).
      return Error("malformed X-Consul-Index " + Quote(Excerpt(index, 32)));
    }
  }
  if (status == 404) return out;
  if (status != 200) return Errorf("status {}: {}", status, Excerpt(body));
  out.found = true;
  out.value = std::move(body);
  return out;
}

LineSplitter::LineSplitter(std::size_t max_line) : max_line_(max_line) {}

// Between calls pending_ holds the unfinished tail, which has no "\n" and is never longer than
// max_line_. Only the new data is searched for a newline, so the tail is not scanned again.
Error LineSplitter::Feed(std::string_view data,
                         const std::function<bool(std::string_view)>& on_line,
                         bool* stopped) {
  *stopped = false;
  for (;;) {
    std::size_t newline = data.find('\n');
    if (newline == std::string_view::npos) break;
    std::string_view line;
    if (pending_.empty()) {
      line = data.substr(0, newline);
    } else {
      // Checked before appending, so pending_ never grows past the limit. A line of exactly
      // max_line_ bytes is accepted.
      if (pending_.size() + newline > max_line_) return TooLong();
      pending_.append(data.substr(0, newline));
      line = pending_;
    }
    if (line.size() > max_line_) return TooLong();
    data.remove_prefix(newline + 1);
    bool go_on = on_line(line);
    // The line may be a view into pending_, so clearing has to wait until on_line has returned.
    // For the same reason on_line must copy whatever it wants to keep.
    pending_.clear();
    if (!go_on) {
      *stopped = true;
      return Error();
    }
  }
  // The unfinished tail is held to the limit too, so a stream that never sends "\n" fails instead
  // of filling memory. Lines completed earlier in this call have already been delivered by then.
  if (pending_.size() + data.size() > max_line_) return TooLong();
  pending_.append(data);
  return Error();
}

Error LineSplitter::TooLong() const {
  return Errorf("watch stream line longer than {} bytes", max_line_);
}

}  // namespace tavrik::config::remote::internal
