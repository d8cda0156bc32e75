// Splits arbitrary bytes into watch-stream lines, fed in pieces of sizes
// taken from the input, and compares the result with a plain split of the
// whole text: the same lines, an error exactly when a line is longer than
// the limit, and nothing after the line at which the receiver stops.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/config/remote/internal/backend.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 3) return 0;
  const std::size_t max_line = 1 + data[0] % 64;
  const std::size_t stop_at = data[1];  // the receiver stops at this line
  const std::uint8_t piece_seed = data[2];
  std::string_view text(reinterpret_cast<const char*>(data) + 3, size - 3);

  // What a plain split of the whole text gives.
  std::vector<std::string> want;
  bool want_error = false;
  bool want_stop = false;
  for (std::size_t start = 0;;) {
    std::size_t newline = text.find('\n', start);
    std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    if (end - start > max_line) {
      want_error = true;
      break;
    }
    if (newline == std::string_view::npos) break;
    want.emplace_back(text.substr(start, end - start));
    if (want.size() == stop_at + 1) {
      want_stop = true;
      break;
    }
    start = newline + 1;
  }

  tavrik::config::remote::internal::LineSplitter lines(max_line);
  std::vector<std::string> got;
  bool got_error = false;
  bool got_stop = false;
  std::uint32_t state = piece_seed;
  for (std::size_t at = 0; at < text.size() && !got_error && !got_stop;) {
    state = state * 1103515245u + 12345u;
    std::size_t piece = 1 + (state >> 16) % 97;
    std::string_view chunk = text.substr(at, piece);
    at += chunk.size();
    tavrik::Error err = lines.Feed(
        chunk,
        [&](std::string_view line) {
          got.emplace_back(line);
          return got.size() != stop_at + 1;
        },
        &got_stop);
    got_error = static_cast<bool>(err);
  }
  Check(got == want, "the lines differ");
  Check(got_error == want_error, "the length error differs");
  Check(got_stop == want_stop, "the stop differs");
  return 0;
}
