// Loads arbitrary bytes as a properties document; a loaded document must
// write and load back to the same keys and values.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/formats/round_trip.h"
#include "tavrik/formats/properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using tavrik::formats::fuzzing::Crash;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  tavrik::formats::Properties doc;
  if (doc.Load(text)) return 0;
  std::string written = doc.Write("#");
  tavrik::formats::Properties back;
  if (tavrik::Error err = back.Load(written))
    Crash("re-load failed", err.Message() + "\n" + written);
  // Comparing the key lists first means the loop over the keys of doc also covers those of back.
  if (back.Keys() != doc.Keys()) Crash("keys differ", written);
  for (const std::string& key : doc.Keys()) {
    if (back.GetRaw(key) != doc.GetRaw(key))
      Crash("values differ", key + "\n" + written);
    // Equal raw values are not enough: the expanded ones must match as well.
    if (back.Get(key) != doc.Get(key))
      Crash("expanded values differ", key + "\n" + written);
  }
  tavrik::convert::StringMap settings;
  tavrik::formats::PropertiesToSettings(doc, settings);
  // This second check goes through the codec with the converted settings. It passes quietly when
  // the codec cannot encode them, and otherwise compares the second and third writes, not the
  // first.
  tavrik::formats::fuzzing::CheckRoundTrip(tavrik::formats::PropertiesCodec(),
                                           settings);
  return 0;
}
