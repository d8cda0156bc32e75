// Reads arbitrary bytes as one CSV record. A rejected text must say where
// (a line and column inside the text) and why; an accepted record must be
// written and read back to the same fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/csv.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tavrik;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto [fields, err] = ReadCSVRecord(text);
  if (err) {
    Check(fields.empty());
    if (err == ErrNoRecord()) {
      Check(text.find_first_not_of("\r\n") == std::string_view::npos);
      return 0;
    }
    const CSVParseError* parse = err.As<CSVParseError>();
    Check(parse != nullptr);
    Check(parse->line() >= 1 && parse->column() >= 1);
    Check(static_cast<std::size_t>(parse->column()) <= text.size() + 1);
    Check(parse->err() == ErrQuote() || parse->err() == ErrBareQuote());
    return 0;
  }
  Check(!fields.empty());

  // A record of one empty field is written as nothing, which reads as no
  // record at all; every other record survives the round trip, followed by
  // anything after a line end.
  if (fields.size() == 1 && fields[0].empty()) return 0;
  const std::string written = WriteCSVRecord(fields);
  auto [back, back_err] = ReadCSVRecord(written);
  Check(!back_err && back == fields);
  auto [again, again_err] = ReadCSVRecord(written + "\nx,\"");
  Check(!again_err && again == fields);
  return 0;
}
