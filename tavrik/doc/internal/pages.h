// What the manual and Markdown generators share: which commands of a tree
// get a page, the file name of a page, and the usage lines of flags.
#ifndef TAVRIK_DOC_INTERNAL_PAGES_H_
#define TAVRIK_DOC_INTERNAL_PAGES_H_

#include <string>
#include <vector>

#include "tavrik/command/command.h"

namespace tavrik::doc::internal {

// True when `cmd` gets a page: it is neither hidden nor deprecated, and it
// runs or has children that do (so the help command has one, additional
// help topics have none).
bool HasPage(const Command& cmd);

// Prepares `cmd` and its descendants for documentation as dispatch would
// for running them: the root's help command and every page's help flag.
void Prepare(Command& cmd);

// `cmd` first, then every descendant with a page, depth first, children in
// name order; descendants of a command without a page have none either.
std::vector<Command*> Pages(Command& cmd);

// The command path with "-" for every space: "prog-remote-add".
std::string PageName(const Command& cmd);

// The children of `cmd` that have a page, in name order.
std::vector<Command*> ChildPages(Command& cmd);

}  // namespace tavrik::doc::internal

#endif  // TAVRIK_DOC_INTERNAL_PAGES_H_
