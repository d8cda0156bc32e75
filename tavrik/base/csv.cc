/*
 * Reads one CSV record in a single forward scan and writes one back with quotes only where they
 * are needed. The reader moves a byte index through the text and keeps the current line number and
 * its start offset in step, so that a failure can be turned into a line and column. The writer
 * doubles inner quotes, which the reader folds back into one.
 */
#include "tavrik/base/csv.h"

#include <fmt/core.h>

#include "tavrik/base/unicode.h"

namespace tavrik {

// The object is created once and never destroyed, so callers can hold the reference and compare
// against it at any time.
const Error& ErrBareQuote() {
  static const Error* const kErr = new Error("bare \" in non-quoted field");
  return *kErr;
}

const Error& ErrQuote() {
  static const Error* const kErr =
      new Error("extraneous or missing \" in quoted-field");
  return *kErr;
}

const Error& ErrNoRecord() {
  static const Error* const kErr = new Error("EOF");
  return *kErr;
}

std::string CSVParseError::Message() const {
  return fmt::format("line {}, column {}: {}", line_, column_, err_.Message());
}

namespace {

// A line end at `i`: "\n" or "\r\n"; returns its length, or 0.
std::size_t LineEndAt(std::string_view text, std::size_t i) {
  if (i >= text.size()) return 0;
  if (text[i] == '\n') return 1;
  // A carriage return without a line feed is no line end, so "a\rb" stays one field.
  if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return 2;
  return 0;
}

}  // namespace

Result<std::vector<std::string>> ReadCSVRecord(std::string_view text) {
  std::vector<std::string> fields;
  int line = 1;
  std::size_t line_start = 0;  // byte offset where the current line begins
  std::size_t i = 0;
  // Empty lines before the record do not count as one.
  while (std::size_t n = LineEndAt(text, i)) {
    i += n;
    ++line;
    line_start = i;
  }
  if (i >= text.size()) return {std::move(fields), ErrNoRecord()};

  // Reads line and line_start as they are when it is called, and drops the fields gathered so far.
  // For x, "y" the quote is at offset 3, giving column 4.
  auto fail = [&](std::size_t at, const Error& why) {
    return Result<std::vector<std::string>>(
        {}, CSVParseError(line, static_cast<int>(at - line_start) + 1, why));
  };
  while (true) {
    // The field is added before looking for more text, so "a," yields "a" and an empty field.
    std::string& field = fields.emplace_back();
    if (i < text.size() && text[i] == '"') {
      ++i;
      while (true) {
        if (i >= text.size()) return fail(i, ErrQuote());
        const char c = text[i];
        if (c == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field.push_back(c);
        ++i;
        // Line breaks inside quotes belong to the field but still move the error position.
        if (c == '\n') {
          ++line;
          line_start = i;
        }
      }
      if (i < text.size() && text[i] != ',' && LineEndAt(text, i) == 0) {
        return fail(i, ErrQuote());
      }
    } else {
      while (i < text.size() && text[i] != ',' && LineEndAt(text, i) == 0) {
        if (text[i] == '"') return fail(i, ErrBareQuote());
        field.push_back(text[i++]);
      }
    }
    if (i >= text.size() || text[i] != ',') break;
    ++i;
  }
  return fields;
}

namespace {

bool FieldNeedsQuotes(std::string_view field) {
  // Returning here also keeps DecodeRune from being given an empty field.
  if (field.empty()) return false;
  if (field == "\\.") return true;
  if (field.find_first_of(",\"\r\n") != std::string_view::npos) return true;
  // Only the first rune counts, so trailing space does not cause quoting.
  return unicode::IsSpace(unicode::DecodeRune(field).rune);
}

}  // namespace

void AppendCSVRecord(std::string& out, std::span<const std::string> fields) {
  bool first = true;
  for (const std::string& field : fields) {
    if (!first) out.push_back(',');
    first = false;
    if (!FieldNeedsQuotes(field)) {
      out += field;
      continue;
    }
    out.push_back('"');
    for (char c : field) {
      if (c == '"') out.push_back('"');
      out.push_back(c);
    }
    out.push_back('"');
  }
}

std::string WriteCSVRecord(std::span<const std::string> fields) {
  std::string out;
  AppendCSVRecord(out, fields);
  return out;
}

}  // namespace tavrik
