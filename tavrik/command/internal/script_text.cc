/*
 * Builds and delivers completion scripts: a template is filled from key and value pairs, names and
 * words are made fit for the shell, and the finished string goes to a stream or a file. The
 * functions share no state, so the caller chooses the order.
 */
#include "tavrik/command/internal/script_text.h"

#include "tavrik/fs/os.h"

namespace tavrik::command::internal {

std::string FillScript(
    std::string_view text,
    std::initializer_list<std::pair<std::string_view, std::string_view>>
        fills) {
  std::string out;
  out.reserve(text.size() + 256);
  while (!text.empty()) {
    const std::size_t at = text.find('@');
    out.append(text.substr(0, at));
    if (at == std::string_view::npos) break;
    // Drops the text already copied, so that text[0] is the "@" under test.
    text.remove_prefix(at);
    bool filled = false;
    for (const auto& [key, value] : fills) {
      // The size test comes first because it keeps the index of the closing "@" in range.
      if (text.size() > key.size() + 1 && text.substr(1, key.size()) == key &&
          text[key.size() + 1] == '@') {
        out.append(value);
        // Inserted values are not scanned again, so an "@" inside a value stays as it is.
        text.remove_prefix(key.size() + 2);
        filled = true;
        break;
      }
    }
    // Only this "@" is passed over; the next one may still open a key, so "@@X@" with X filled as
    // 1 gives "@1".
    if (!filled) {
      out.push_back('@');
      text.remove_prefix(1);
    }
  }
  return out;
}

std::string ShellIdentifier(std::string_view name) {
  std::string out(name);
  for (char& ch : out) {
    const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                       (ch >= '0' && ch <= '9') || ch == '_';
    if (!plain) ch = '_';
  }
  return out;
}

std::string SingleQuoted(std::string_view s) {
  // An empty string must become '' or the shell would see no word.
  bool plain = !s.empty();
  for (char ch : s) {
    const bool safe =
        (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
        (ch >= '0' && ch <= '9') ||
        std::string_view("_.,+-/:%").find(ch) != std::string_view::npos;
    if (!safe) plain = false;
  }
  if (plain) return std::string(s);
  std::string out = "'";
  for (char ch : s) {
    if (ch == '\'') {
      // Closes the quote, adds an escaped quote and reopens: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += ch;
    }
  }
  out += '\'';
  return out;
}

Error WriteScript(std::ostream& out, const std::string& script) {
  out.write(script.data(), static_cast<std::streamsize>(script.size()));
  // Flushing before the test lets errors held back by buffering show up.
  out.flush();
  if (!out) return Error("write: the output stream failed");
  return Error();
}

Error WriteScriptFile(const std::string& filename, const std::string& script) {
  fs::OsFs os;
  auto [file, err] = os.Create(filename);
  if (err) return err;
  Error written = file->Write(script).error;
  Error closed = file->Close();  // Not reported.
  static_cast<void>(closed);
  return written;
}

}  // namespace tavrik::command::internal
