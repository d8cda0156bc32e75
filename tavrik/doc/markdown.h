// Markdown pages generated from a command tree: one page per command, with
// its synopsis, description, examples, options and links to the pages of
// its parent and children.
//
//   tavrik::doc::GenMarkdownTree(root, "docs/cli");  // docs/cli/prog.md, ...
#ifndef TAVRIK_DOC_MARKDOWN_H_
#define TAVRIK_DOC_MARKDOWN_H_

#include <ostream>
#include <string>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/command/command.h"

namespace tavrik::doc {

// Writes the page of `cmd`; returns the stream's write error. Defines the
// help flag (and the root's help command) as dispatch would.
[[nodiscard]] TAVRIK_EXPORT Error GenMarkdown(Command& cmd, std::ostream& out);

// Writes the page of `cmd` and of each descendant that runs or has such
// children, leaving out hidden and deprecated commands (and what is below
// them), into the existing folder `dir`. A page's file is its command path
// with "-" for spaces and ".md": "prog-remote-add.md". Returns the first
// creation or write error.
[[nodiscard]] TAVRIK_EXPORT Error GenMarkdownTree(Command& cmd,
                                                  const std::string& dir);

}  // namespace tavrik::doc

#endif  // TAVRIK_DOC_MARKDOWN_H_
