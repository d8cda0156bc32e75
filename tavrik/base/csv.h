// One-record comma-separated values: reading the first record of a text and
// writing one record, in the RFC 4180 style that list-valued flags use.
#ifndef TAVRIK_BASE_CSV_H_
#define TAVRIK_BASE_CSV_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/base/result.h"

namespace tavrik {

// The reason of a CSVParseError for a double quote inside an unquoted field.
TAVRIK_EXPORT const Error& ErrBareQuote();  // "bare \" in non-quoted field"
// The reason for a quoted field that is not closed, or whose closing quote is
// followed by something other than a comma or a line end.
TAVRIK_EXPORT const Error&
ErrQuote();  // "extraneous or missing \" in quoted-field"
// Returned, by identity, when a text holds no record at all (only line
// ends); its message is "EOF".
TAVRIK_EXPORT const Error& ErrNoRecord();

// A malformed record: where (1-based line() and byte column()) and why
// (err(), also its Cause()). Its message reads
// "line 1, column 3: bare \" in non-quoted field".
class TAVRIK_EXPORT CSVParseError : public ErrorKind {
 public:
  CSVParseError(int line, int column, Error err)
      : line_(line), column_(column), err_(std::move(err)) {}
  std::string Message() const override;
  Error Cause() const override { return err_; }

  int line() const { return line_; }
  int column() const { return column_; }
  const Error& err() const { return err_; }

 private:
  int line_;
  int column_;
  Error err_;
};

// Reads the first record of `text`: fields separated by commas; a field that
// begins with a double quote runs to its closing quote, may hold commas and
// line breaks, and has each doubled quote read as one. White space around
// fields is kept. Empty lines before the record are skipped, and everything
// after the line break that ends it is ignored. A text without any record
// (empty, or only line ends) gives ErrNoRecord().
[[nodiscard]] TAVRIK_EXPORT Result<std::vector<std::string>> ReadCSVRecord(
    std::string_view text);

// Writes `fields` as one record without a closing line end. A field is
// quoted (inner quotes doubled) when it holds a comma, a double quote, a
// carriage return or a line feed, begins with white space, or is exactly
// "\."; an empty field is written as nothing.
TAVRIK_EXPORT std::string WriteCSVRecord(std::span<const std::string> fields);
TAVRIK_EXPORT void AppendCSVRecord(std::string& out,
                                   std::span<const std::string> fields);

}  // namespace tavrik

#endif  // TAVRIK_BASE_CSV_H_
