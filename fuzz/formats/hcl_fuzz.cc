// Parses arbitrary bytes as HCL (or JSON); the one-pass decoder must agree
// with decoding the tree, the printed tree must parse again and decode like
// the original, and the decoded settings must write and read back through the
// codec.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/formats/round_trip.h"
#include "tavrik/formats/hcl.h"
#include "tavrik/formats/test_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  namespace hcl = tavrik::formats::hcl;
  using tavrik::formats::fuzzing::Crash;
  using tavrik::formats::testing::Dump;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto [file, err] = hcl::Parse(text);
  // The codec's one-pass decoder must agree with decoding the tree.
  tavrik::convert::StringMap one_pass;
  tavrik::Error one_pass_err =
      tavrik::formats::HclCodec().Decode(text, one_pass);
  if (err) {
    if (!one_pass_err || one_pass_err.Message() != err.Message()) {
      Crash("one-pass decoder disagrees on an error", err.Message());
    }
    return 0;
  }
  if (one_pass_err) Crash("one-pass decoder failed", one_pass_err.Message());
  tavrik::convert::StringMap decoded;
  if (tavrik::Error derr = hcl::Decode(file, decoded))
    Crash("decode failed", derr.Message());
  if (Dump(decoded) != Dump(one_pass))
    Crash("one-pass decoding differs", Dump(one_pass));
  std::string printed = hcl::Print(file);
  auto [again, err2] = hcl::Parse(printed);
  if (err2)
    Crash("printed text does not parse", err2.Message() + "\n" + printed);
  tavrik::convert::StringMap redecoded;
  if (tavrik::Error derr = hcl::Decode(again, redecoded))
    Crash("re-decode failed", derr.Message());
  if (Dump(decoded) != Dump(redecoded)) Crash("decodings differ", printed);
  if (hcl::Print(again) != printed)
    Crash("printing is not idempotent", printed);
  tavrik::formats::fuzzing::CheckRoundTrip(tavrik::formats::HclCodec(),
                                           decoded);
  return 0;
}
