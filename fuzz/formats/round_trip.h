// Shared check of the format fuzz targets: a settings map that a reader
// accepted is written, read back, written and read again; the second and
// third writes must agree (the first may normalise, for example invalid
// UTF-8), and every read of our own output must succeed.
#ifndef TAVRIK_FUZZ_FORMATS_ROUND_TRIP_H_
#define TAVRIK_FUZZ_FORMATS_ROUND_TRIP_H_

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tavrik/formats/codec.h"

namespace tavrik::formats::fuzzing {

[[noreturn]] inline void Crash(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

inline void CheckRoundTrip(const Codec& codec,
                           const convert::StringMap& decoded) {
  auto [first, err1] = codec.Encode(decoded);
  if (err1) return;  // values this writer cannot represent
  convert::StringMap second_map;
  if (Error err = codec.Decode(first, second_map))
    Crash("re-read of written text failed", err.Message() + "\n" + first);
  auto [second, err2] = codec.Encode(second_map);
  if (err2) Crash("second write failed", err2.Message());
  convert::StringMap third_map;
  if (Error err = codec.Decode(second, third_map))
    Crash("second re-read failed", err.Message() + "\n" + second);
  auto [third, err3] = codec.Encode(third_map);
  if (err3) Crash("third write failed", err3.Message());
  if (second != third) Crash("writes differ", second + "\n----\n" + third);
}

}  // namespace tavrik::formats::fuzzing

#endif  // TAVRIK_FUZZ_FORMATS_ROUND_TRIP_H_
