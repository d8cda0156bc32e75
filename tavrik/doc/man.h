// Manual pages (man(7) macros) generated from a command tree: one page per
// command, with its name, synopsis, description, options, inherited
// options, examples and the pages of its parent and children.
//
//   tavrik::doc::GenManHeader header;
//   header.Source = "prog 1.0";
//   tavrik::doc::GenManTree(root, header, "man");  // man/prog.1, ...
#ifndef TAVRIK_DOC_MAN_H_
#define TAVRIK_DOC_MAN_H_

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/command/command.h"

namespace tavrik::doc {

// Hand-written parts of a page, for what the command tree cannot say.
struct TAVRIK_EXPORT ManExtras {
  // man(7) text that continues the DESCRIPTION section.
  std::string Description;
  // Whole sections (".SH ENVIRONMENT" and what follows), placed before
  // SEE ALSO.
  std::string Sections;
  // More references for SEE ALSO, such as "go(1)".
  std::vector<std::string> SeeAlso;
};

// The fields of a page's title line, and its hand-written parts.
struct TAVRIK_EXPORT GenManHeader {
  // Empty: the command path in upper case with "-" for spaces. Used for the
  // page of the command given; each descendant's page gets its own.
  std::string Title;
  // Empty: "1".
  std::string Section;
  // Empty: the day of SOURCE_DATE_EPOCH when that is set, else today, as
  // YYYY-MM-DD.
  std::string Date;
  // The package and version, such as "prog 1.0"; may stay empty.
  std::string Source;
  // The manual's name, such as "User Commands"; may stay empty.
  std::string Manual;
  // Called with each page's command; may be left empty.
  std::function<ManExtras(const Command&)> Extras;
};

// Writes the page of `cmd`; returns the stream's write error. Defines the
// help flag (and the root's help command) as dispatch would.
[[nodiscard]] TAVRIK_EXPORT Error GenMan(Command& cmd,
                                         const GenManHeader& header,
                                         std::ostream& out);

// Writes the page of `cmd` and of each descendant that runs or has such
// children, leaving out hidden and deprecated commands (and what is below
// them), into the existing folder `dir`. A page's file is its command path
// with "-" for spaces, a dot and the section: "prog-remote-add.1". Returns
// the first creation or write error.
[[nodiscard]] TAVRIK_EXPORT Error GenManTree(Command& cmd,
                                             const GenManHeader& header,
                                             const std::string& dir);

}  // namespace tavrik::doc

#endif  // TAVRIK_DOC_MAN_H_
