// Reads arbitrary bytes as a JSON file; what is accepted must write and read
// back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/formats/round_trip.h"
#include "tavrik/formats/json_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  tavrik::convert::StringMap settings;
  if (tavrik::formats::DecodeJson(text, settings)) return 0;
  tavrik::formats::fuzzing::CheckRoundTrip(tavrik::formats::JsonCodec(),
                                           settings);
  return 0;
}
