// Reads arbitrary bytes as a JSON file; what is accepted must write and read
// back. The fast reader and the detailed one must agree on every text: both
// refuse it, or both read the same value (the detailed reader ends the text
// at a NUL byte, so texts holding one are only checked for a crash).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/formats/round_trip.h"
#include "fuzz/formats/same_value.h"
#include "tavrik/formats/internal/json_reader.h"
#include "tavrik/formats/json_codec.h"

namespace {

void CheckReadersAgree(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return;
  tavrik::convert::AnyValue fast;
  bool fast_ok = tavrik::formats::internal::ReadJsonValue(text, fast);
  auto [detailed, err] = tavrik::formats::internal::ParseJsonDetailed(text);
  if (fast_ok != !err) {
    tavrik::formats::fuzzing::Crash(fast_ok
                                        ? "only the fast reader accepts"
                                        : "only the detailed reader accepts",
                                    err ? err.Message() : std::string());
  }
  if (fast_ok && !tavrik::formats::fuzzing::SameValue(fast, detailed)) {
    tavrik::formats::fuzzing::Crash("the readers' values differ", "");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckReadersAgree(text);
  tavrik::convert::StringMap settings;
  if (tavrik::formats::DecodeJson(text, settings)) return 0;
  tavrik::formats::fuzzing::CheckRoundTrip(tavrik::formats::JsonCodec(),
                                           settings);
  return 0;
}
