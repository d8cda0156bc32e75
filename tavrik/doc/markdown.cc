/*
 * Builds every page as a complete string before writing it, which keeps layout apart from output
 * errors. Page puts together the sections that apply to a command, in a fixed order; GenMarkdown
 * sends one such page to a stream, and GenMarkdownTree creates one file for each command listed by
 * internal::Pages. Both entry points call internal::Prepare before a page is built. File names and
 * links both come from PageName, so they agree.
 */
#include "tavrik/doc/markdown.h"

#include <sstream>
#include <string>
#include <string_view>

#include "tavrik/doc/internal/pages.h"
#include "tavrik/fs/os.h"

namespace tavrik::doc {
namespace {

using internal::ChildPages;
using internal::PageName;

// Trailing newlines are dropped so that the closing fence follows the last line directly: "a\n\n"
// and "a" give the same block.
void AppendCodeBlock(std::string& out, std::string_view text) {
  while (text.ends_with('\n')) text.remove_suffix(1);
  out += "```\n";
  out += text;
  out += "\n```\n\n";
}

// A list item linking to the page of `cmd`.
void AppendLink(std::string& out, const Command& cmd) {
  out += "* [" + cmd.CommandPath() + "](" + PageName(cmd) + ".md)";
  if (!cmd.Short.empty()) out += " - " + cmd.Short;
  out += '\n';
}

std::string Page(Command& cmd) {
  std::string out = "# " + cmd.CommandPath() + "\n\n";
  if (!cmd.Short.empty()) out += cmd.Short + "\n\n";

  out += "## Synopsis\n\n";
  std::string synopsis;
  // A command that runs and also has available subcommands gets two lines, its use line and the
  // `[command]` form.
  if (cmd.Runnable()) synopsis += cmd.UseLine() + "\n";
  if (cmd.HasAvailableSubCommands()) {
    synopsis += cmd.CommandPath() + " [command]\n";
  }
  AppendCodeBlock(out, synopsis);

  if (!cmd.Long.empty()) {
    std::string_view text = cmd.Long;
    while (text.ends_with('\n')) text.remove_suffix(1);
    out += "## Description\n\n";
    out += text;
    out += "\n\n";
  }
  if (cmd.HasExample()) {
    out += "## Examples\n\n";
    AppendCodeBlock(out, cmd.Example);
  }
  if (cmd.HasAvailableLocalFlags()) {
    out += "## Options\n\n";
    AppendCodeBlock(out, cmd.LocalFlags().FlagUsages());
  }
  if (cmd.HasAvailableInheritedFlags()) {
    out += "## Options inherited from parent commands\n\n";
    AppendCodeBlock(out, cmd.InheritedFlags().FlagUsages());
  }

  const std::vector<Command*> children = ChildPages(cmd);
  if (cmd.HasParent() || !children.empty()) {
    out += "## See also\n\n";
    if (cmd.HasParent()) AppendLink(out, *cmd.Parent());
    for (const Command* child : children) AppendLink(out, *child);
    out += '\n';
  }
  if (!cmd.DisableAutoGenTag) {
    out +=
        "*Generated from the command tree of " + cmd.Root()->Name() + ".*\n\n";
  }
  // Every section ends with a blank line, so whichever came last leaves two newlines. Dropping one
  // ends the page with a single newline.
  out.pop_back();
  return out;
}

Error Write(std::ostream& out, const std::string& text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Flushing first lets a failure of buffered output show in the stream state tested next.
  out.flush();
  if (!out) return Error("write: the output stream failed");
  return {};
}

}  // namespace

Error GenMarkdown(Command& cmd, std::ostream& out) {
  internal::Prepare(cmd);
  return Write(out, Page(cmd));
}

Error GenMarkdownTree(Command& cmd, const std::string& dir) {
  internal::Prepare(cmd);
  fs::OsFs os;
  for (Command* page : internal::Pages(cmd)) {
    const std::string path = dir + "/" + PageName(*page) + ".md";
    auto [file, err] = os.Create(path);
    if (err) return err;
    Error written = file->Write(Page(*page)).error;
    // The file is closed even after a failed write, and the write error is reported ahead of a
    // close error. The first failure ends the loop, leaving the pages already written in place.
    Error closed = file->Close();
    if (written) return written;
    if (closed) return closed;
  }
  return {};
}

}  // namespace tavrik::doc
