/*
 * Builds man(7) pages from a command tree, for a stream or for one file per command. Both entry
 * points call internal::Prepare first, because the help command and flags it defines belong in the
 * pages, then settle title and date and let Page assemble the whole text in memory. Page passes
 * the tree's own strings through Escape, Argument or Body so that they print literally, while the
 * Description and Sections of the extras go in as they are, being roff already.
 */
#include "tavrik/doc/man.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrik/doc/internal/pages.h"
#include "tavrik/flags/flag_set.h"
#include "tavrik/fs/os.h"

namespace tavrik::doc {
namespace {

using internal::ChildPages;
using internal::PageName;

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' ||
                        s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
    s.remove_prefix(1);
  }
  return s;
}

// The lines are views into text, which must outlive them. Trailing blanks and carriage returns go,
// so a line of spaces counts as empty; empty lines at the end are dropped, those at the start or
// between others are kept.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    lines.push_back(TrimRight(text.substr(0, nl)));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// `text` as roff input: backslashes, minus signs and quotes escaped (so
// that they print as typed), and every byte beyond ASCII as the code point
// it belongs to, \[uXXXX].
std::string Escape(std::string_view text, bool minus = true) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\') {
      out += "\\e";
    } else if (byte == '-' && minus) {
      out += "\\-";
    } else if (byte == '\'') {
      out += "\\(aq";
    } else if (byte == '`') {
      out += "\\(ga";
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
    } else {
      // The lead byte tells how many continuation bytes follow, and the mask below keeps its
      // payload bits. For C3 A9, extra is 1, C3 & 1F is 3, and 3 << 6 | 29 gives E9, written
      // \[u00E9].
      const std::size_t extra = byte >= 0xF8   ? 0
                                : byte >= 0xF0 ? 3
                                : byte >= 0xE0 ? 2
                                : byte >= 0xC0 ? 1
                                               : 0;
      // The length test also keeps the loop from reading past a sequence cut off at the end of the
      // text.
      bool valid = extra > 0 && i + extra < text.size();
      std::uint32_t cp = valid ? byte & (0x3Fu >> extra) : 0;
      for (std::size_t k = 1; valid && k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) valid = false;
        cp = (cp << 6) | (next & 0x3F);
      }
      if (!valid) {
        // Just this one byte is replaced and i has not moved past it, so the bytes after it are
        // read afresh and a plain character there is not lost.
        out += '?';
        continue;
      }
      i += extra;
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\[u%04X]", static_cast<unsigned>(cp));
      out += buf;
    }
  }
  return out;
}

// One line of text: escaped, and kept from starting with a control
// character.
std::string TextLine(std::string_view line) {
  std::string out = Escape(line);
  // A leading apostrophe is a control character too, but Escape has already turned it into \(aq,
  // so the dot is the one left to guard.
  if (!out.empty() && out[0] == '.') out.insert(0, "\\&");
  return out + "\n";
}

// A field of the title line, in double quotes; minus signs stay hyphens
// there (dates, versions).
std::string Argument(std::string_view s) {
  // An empty field still yields a pair of quotes, which keeps the later fields of .TH in their
  // positions.
  std::string out = "\"";
  for (char ch : Escape(s, /*minus=*/false)) {
    // A bare quote would end the argument early. Replacing it after Escape keeps the new backslash
    // from being escaped again.
    if (ch == '"') {
      out += "\\(dq";
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// Free text as man(7) body: blank lines part paragraphs, and runs of
// indented lines (commands to type, say) are shown as they are.
std::string Body(std::string_view text) {
  std::string out;
  // display means a .nf block is open; paragraph means a .PP is owed before the next text line.
  // Owing it rather than writing it at once makes several blank lines count as one and leaves none
  // at the start or end.
  bool display = false, paragraph = false;
  std::string_view indent;
  for (std::string_view line : SplitLines(text)) {
    if (line.empty()) {
      if (display) out += ".fi\n.RE\n";
      display = false;
      paragraph = !out.empty();
      continue;
    }
    if (line[0] == ' ' || line[0] == '\t') {
      if (!display) {
        if (!out.empty()) out += ".PP\n";
        out += ".RS 4\n.nf\n";
        display = true;
        paragraph = false;
        // The first line of a block sets the indent taken off the others, so deeper lines keep
        // their surplus: two spaces before "a" and four before "b" give "a" and "  b". A line that
        // lacks this indent loses all its leading blanks.
        indent = line.substr(0, line.size() - TrimLeft(line).size());
      }
      out += TextLine(line.starts_with(indent) ? line.substr(indent.size())
                                               : TrimLeft(line));
      continue;
    }
    if (display) {
      out += ".fi\n.RE\n";
      display = false;
      paragraph = true;
    }
    if (paragraph) out += ".PP\n";
    paragraph = false;
    out += TextLine(line);
  }
  if (display) out += ".fi\n.RE\n";
  return out;
}

// The usage line help prints for `flag`, split into the flag part
// ("-c, --config string") and the text; empty for flags help leaves out.
std::pair<std::string, std::string> FlagUsage(flags::Flag& flag) {
  // A temporary set holding this one flag lets the flag library do the formatting.
  // shared_from_this requires that a shared_ptr already owns the flag.
  auto one = flags::NewFlagSet("", flags::HandleByReturn);
  one->AddFlag(flag.shared_from_this());
  const std::string usage = one->FlagUsages();
  std::string_view line = TrimLeft(usage);
  // Words within the flag part are one space apart, so the first run of three spaces marks where
  // the text begins. Without one, the whole line is the flag part.
  const std::size_t gap = line.find("   ");
  if (gap == std::string_view::npos) return {std::string(TrimRight(line)), ""};
  return {std::string(line.substr(0, gap)),
          std::string(TrimLeft(line.substr(gap)))};
}

// "-c, --config string" with the flags in bold and the value in italics.
std::string FlagTag(std::string_view synopsis) {
  std::string out;
  while (!synopsis.empty()) {
    const std::size_t space = synopsis.find(' ');
    std::string_view word = synopsis.substr(0, space);
    synopsis = space == std::string_view::npos ? std::string_view()
                                               : synopsis.substr(space + 1);
    if (!out.empty()) out += ' ';
    // The comma is set aside so that it stays outside the bold: "-c, --config string" becomes
    // \fB\-c\fP, \fB\-\-config\fP \fIstring\fP.
    const bool comma = word.ends_with(',');
    if (comma) word.remove_suffix(1);
    out += word.starts_with("-") ? "\\fB" : "\\fI";
    out += Escape(word);
    out += "\\fP";
    if (comma) out += ',';
  }
  return out;
}

std::string Options(flags::FlagSet& set) {
  std::string out;
  set.VisitAll([&](flags::Flag& flag) {
    const auto [synopsis, text] = FlagUsage(flag);
    if (synopsis.empty()) return;
    out += ".TP\n" + FlagTag(synopsis) + "\n";
    out += text.empty() ? std::string("\n") : Body(text);
  });
  return out;
}

std::string Today() {
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    // The variable counts only if all of it is a number; an empty value or trailing characters
    // leave the current time in place. The day is then taken in UTC, so the local zone does not
    // change it.
    if (end != epoch && *end == '\0') now = static_cast<std::time_t>(seconds);
  }
  std::tm day{};
  gmtime_r(&now, &day);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &day);
  return buf;
}

std::string Upper(std::string s) {
  // Changes ASCII letters alone, which leaves multibyte characters whole and the result
  // independent of the locale.
  for (char& ch : s) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return s;
}

// The synopsis line "path rest" with the path in bold.
std::string SynopsisLine(const Command& cmd, std::string_view line) {
  const std::string path = cmd.CommandPath();
  std::string out = ".B " + Escape(path) + "\n";
  // The path is cut from the line because it was just printed in bold; a line that does not start
  // with it is kept whole.
  std::string_view rest =
      line.starts_with(path) ? line.substr(path.size()) : line;
  rest = TrimLeft(rest);
  if (!rest.empty()) out += TextLine(rest);
  return out;
}

std::string Page(Command& cmd, const GenManHeader& header,
                 const std::string& title, const std::string& date) {
  const std::string section = header.Section.empty() ? "1" : header.Section;
  std::string out;
  if (!cmd.DisableAutoGenTag) {
    out += ".\\\" Generated from the command tree of " +
           Escape(cmd.Root()->Name()) + ".\n";
  }
  // .nh and .ad l turn off hyphenation and justification, so commands and flags are not split or
  // stretched.
  out += ".TH " + Argument(title) + " " + Argument(section) + " " +
         Argument(date) + " " + Argument(header.Source) + " " +
         Argument(header.Manual) + "\n.nh\n.ad l\n";

  out += ".SH NAME\n" + Escape(PageName(cmd));
  if (!cmd.Short.empty()) out += " \\- " + Escape(cmd.Short);
  out += "\n";

  out += ".SH SYNOPSIS\n";
  if (cmd.Runnable()) out += SynopsisLine(cmd, cmd.UseLine());
  if (cmd.HasAvailableSubCommands()) {
    // Without the break, filling would run the two synopsis forms together on one line.
    if (cmd.Runnable()) out += ".br\n";
    out += SynopsisLine(cmd, cmd.CommandPath() + " [command]");
  }

  // Calling an empty std::function throws, hence the test.
  const ManExtras extras = header.Extras ? header.Extras(cmd) : ManExtras();
  const std::string& description = cmd.Long.empty() ? cmd.Short : cmd.Long;
  if (!description.empty() || !extras.Description.empty()) {
    out += ".SH DESCRIPTION\n" + Body(description);
    if (!description.empty() && !extras.Description.empty()) out += ".PP\n";
    out += extras.Description;
  }

  if (cmd.HasAvailableLocalFlags()) {
    out += ".SH OPTIONS\n" + Options(cmd.LocalFlags());
  }
  if (cmd.HasAvailableInheritedFlags()) {
    out += ".SH OPTIONS INHERITED FROM PARENT COMMANDS\n" +
           Options(cmd.InheritedFlags());
  }
  if (cmd.HasExample()) {
    out += ".SH EXAMPLES\n.RS 4\n.nf\n";
    for (std::string_view line : SplitLines(cmd.Example)) out += TextLine(line);
    out += ".fi\n.RE\n";
  }
  out += extras.Sections;

  // "name (section)" of the parent's and children's pages, then the extras'
  // "name(section)".
  std::vector<std::pair<std::string, std::string>> related;
  if (cmd.HasParent()) related.emplace_back(PageName(*cmd.Parent()), section);
  for (const Command* child : ChildPages(cmd)) {
    related.emplace_back(PageName(*child), section);
  }
  for (std::string_view page : extras.SeeAlso) {
    // For "go(1)", open is 2 and the section is the 5 - 2 - 2 = 1 character after it. A reference
    // without a closing parenthesis at its end gets an empty section and is printed as a bare
    // name.
    const std::size_t open = page.rfind('(');
    if (open == std::string_view::npos || !page.ends_with(")")) {
      related.emplace_back(std::string(page), std::string());
    } else {
      related.emplace_back(
          std::string(page.substr(0, open)),
          std::string(page.substr(open + 1, page.size() - open - 2)));
    }
  }
  if (!related.empty()) {
    out += ".SH SEE ALSO\n";
    for (std::size_t i = 0; i < related.size(); ++i) {
      const auto& [name, sec] = related[i];
      // .BR alternates bold and roman, so the name is bold and the section is not.
      out += sec.empty() ? ".B " + Escape(name)
                         : ".BR " + Escape(name) + " (" + Escape(sec) + ")";
      out += i + 1 < related.size() ? ",\n" : "\n";
    }
  }
  return out;
}

std::string DefaultTitle(const Command& cmd) { return Upper(PageName(cmd)); }

Error Write(std::ostream& out, const std::string& text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Flushing before the test brings out errors that buffering would hide until later. A stream
  // that had failed before the call is reported as well.
  out.flush();
  if (!out) return Error("write: the output stream failed");
  return {};
}

}  // namespace

Error GenMan(Command& cmd, const GenManHeader& header, std::ostream& out) {
  internal::Prepare(cmd);
  const std::string title =
      header.Title.empty() ? DefaultTitle(cmd) : header.Title;
  return Write(out, Page(cmd, header, title,
                         header.Date.empty() ? Today() : header.Date));
}

Error GenManTree(Command& cmd, const GenManHeader& header,
                 const std::string& dir) {
  internal::Prepare(cmd);
  // Taken once before the loop, so a run that passes midnight still dates its pages alike.
  const std::string date = header.Date.empty() ? Today() : header.Date;
  const std::string section = header.Section.empty() ? "1" : header.Section;
  fs::OsFs os;
  for (Command* page : internal::Pages(cmd)) {
    const std::string title = page == &cmd && !header.Title.empty()
                                  ? header.Title
                                  : DefaultTitle(*page);
    const std::string path = dir + "/" + PageName(*page) + "." + section;
    auto [file, err] = os.Create(path);
    // The first failure ends the run, and pages written before it stay in the folder.
    if (err) return err;
    Error written = file->Write(Page(*page, header, title, date)).error;
    // Closes before looking at the write result, so the file is closed on failure too; a write
    // error takes precedence over a close error.
    Error closed = file->Close();
    if (written) return written;
    if (closed) return closed;
  }
  return {};
}

}  // namespace tavrik::doc
