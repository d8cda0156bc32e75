/*
 * Helpers of the HCL lexer for positions, error values and token descriptions. The NUL check shows
 * how they combine: a byte offset becomes a line and column, which go into a ParseError.
 */
#include "tavrik/formats/internal/hcl_lexer.h"

#include "tavrik/base/quote.h"
#include "tavrik/formats/codec.h"

namespace tavrik::formats::hcl::internal {

Error SyntaxError(int line, int column, std::string reason) {
  return ParseError("hcl", line, column, std::move(reason));
}

void LineColumn(std::string_view text, std::size_t offset, int& line,
                int& column) {
  line = 1;
  std::size_t line_start = 0;
  if (offset > text.size()) offset = text.size();
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  column = static_cast<int>(offset - line_start) + 1;
}

Error CheckNul(std::string_view text) {
  std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) return {};
  int line, column;
  LineColumn(text, nul, line, column);
  return SyntaxError(line, column, "unexpected NUL character");
}

bool IsJson(std::string_view text) {
  // Blank or empty text is not JSON.
  std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '{';
}

std::string Describe(const Token& t) {
  switch (t.type) {
    case Tok::kEof:
      return "end of file";
    case Tok::kComment:
      return "comment";
    default:
      return Quote(t.view.size() > 40
                       ? std::string(t.view.substr(0, 40)) + "..."
                       : std::string(t.view));
  }
}

}  // namespace tavrik::formats::hcl::internal
