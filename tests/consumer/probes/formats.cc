// Uses tavrik::formats: reads YAML (yaml-cpp).
#include <iostream>

#include "tavrik/convert/convert.h"
#include "tavrik/formats/codec.h"

int main() {
  tavrik::convert::StringMap settings;
  // Decode fills settings and returns an error that tests true on failure, so n is read only after
  // success.
  if (tavrik::formats::CodecFor("yaml")->Decode("n: 1\n", settings)) return 1;
  std::cout << "formats " << tavrik::convert::ToString(settings["n"]) << "\n";
  return 0;
}
