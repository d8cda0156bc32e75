/*
 * Checks the manual pages generated from the sample command tree, first as text in memory and then
 * as files on disk. Single pages are rendered through Page and compared fragment by fragment. The
 * tree test writes into a fresh temporary folder, compares file names and headings, and runs groff
 * and mandoc over each file where they are installed. The last test covers output that cannot be
 * written. Each test builds its own TestTree, so edits to a command in one test do not reach
 * another.
 */
#include "tavrik/doc/man.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tavrik/doc/test_tree.h"

namespace tavrik::doc {
namespace {

namespace stdfs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Binary mode keeps the bytes as written. A file that cannot be opened reads as an empty string,
// so the problem shows up in the caller's comparison.
std::string ReadFile(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An Error converts to true when something failed, hence EXPECT_FALSE. The check is not fatal, so
// the text written so far still reaches the caller.
std::string Page(Command& cmd, const GenManHeader& header) {
  std::ostringstream out;
  EXPECT_FALSE(GenMan(cmd, header, out));
  return out.str();
}

// Standard output and error of `command`, with its exit status.
std::pair<std::string, int> RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  char buf[4096];
  // Reads until fread returns 0, so the command can finish writing before the pipe is closed.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) {
    out.append(buf, n);
  }
  // pclose gives the status in the encoding of waitpid, not the bare exit code. Only the
  // comparison with 0 is portable: it means a normal exit with code 0.
  return {out, ::pclose(pipe)};
}

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) ==
         0;
}

TEST(ManTest, PageHoldsEverySection) {
  TestTree tree;
  // Each line aims at one rule of the page format. Lines indented by spaces or a tab become one
  // unfilled block, a leading dot must not be taken for a request, and backslash, curly quotes and
  // hyphens need escapes: `--flag` is expected as `\-\-flag`.
  tree.add.Long =
      "Adds a note.\n\n  prog add x\n\tprog add y\n.starts with a dot\n"
      "a \\ backslash, a ‘quote’ and --flag";
  GenManHeader header;
  header.Date = "2026-02-03";
  header.Source = "prog 1.0";
  header.Manual = "Prog Manual";
  // Only `add` receives extras, so the root page rendered later can show that they do not leak
  // into other commands.
  header.Extras = [](const Command& cmd) {
    ManExtras extras;
    if (cmd.Name() == "add") {
      extras.Description = "More on adding.\n";
      extras.Sections = ".SH FILES\nnone\n";
      extras.SeeAlso = {"git(1)"};
    }
    return extras;
  };
  const std::string page = Page(tree.add, header);
  // The description fragment ends with the OPTIONS heading that starts the next one, which fixes
  // their order. The last fragment places the extra section directly before SEE ALSO, and the
  // extra reference `git(1)` after the parent's.
  for (const char* part : {
           ".TH \"PROG-ADD\" \"1\" \"2026-02-03\" \"prog 1.0\" \"Prog "
           "Manual\"\n.nh\n.ad l\n",
           ".SH NAME\nprog\\-add \\- Add a note\n",
           ".SH SYNOPSIS\n.B prog add\nTEXT... [flags]\n",
           ".SH DESCRIPTION\nAdds a note.\n.PP\n.RS 4\n.nf\nprog add x\n"
           "prog add y\n.fi\n.RE\n.PP\n\\&.starts with a dot\n"
           "a \\e backslash, a \\[u2018]quote\\[u2019] and \\-\\-flag\n"
           ".PP\nMore on adding.\n.SH OPTIONS\n",
           ".SH OPTIONS\n.TP\n\\fB\\-h\\fP, \\fB\\-\\-help\\fP\nhelp for add\n"
           ".TP\n\\fB\\-t\\fP, \\fB\\-\\-tag\\fP \\fIstrings\\fP\ntag the "
           "note\n",
           ".SH OPTIONS INHERITED FROM PARENT COMMANDS\n.TP\n\\fB\\-c\\fP, "
           "\\fB\\-\\-config\\fP \\fIfile\\fP\nconfig file\n",
           ".SH EXAMPLES\n.RS 4\n.nf\n  prog add \\(aqbuy milk\\(aq\n",
           ".SH FILES\nnone\n.SH SEE ALSO\n.BR prog (1),\n.BR git (1)\n",
       }) {
    EXPECT_THAT(page, HasSubstr(part));
  }

  // The root both runs and has subcommands, so its synopsis has two forms split by `.br`. Its
  // references are sorted and leave out `secret`, `old` and `topic`; the last one has no comma.
  const std::string root = Page(tree.root, header);
  EXPECT_THAT(root, HasSubstr(".SH SYNOPSIS\n.B prog\n[flags]\n.br\n.B prog\n"
                              "[command]\n"));
  EXPECT_THAT(root, HasSubstr(".SH SEE ALSO\n.BR prog\\-add (1),\n"
                              ".BR prog\\-completion (1),\n"
                              ".BR prog\\-help (1),\n"
                              ".BR prog\\-remote (1)\n"));
  EXPECT_THAT(root, Not(HasSubstr("FILES")));
}

TEST(ManTest, TreeHasOnePagePerAvailableCommand) {
  TestTree tree;
  std::string pattern = ::testing::TempDir() + "tavrik-man-XXXXXX";
  // mkdtemp replaces the X characters in place, so `pattern` holds the real folder name only after
  // this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const stdfs::path dir = pattern;
  GenManHeader header;
  // The section number shows up in three places checked below: the file extension, the title line
  // and the references to other pages.
  header.Section = "7";
  header.Date = "2026-02-03";
  ASSERT_FALSE(GenManTree(tree.root, header, dir.string()));
  std::vector<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order, while ElementsAre compares by position. A hyphen sorts
  // before a dot, which is why `prog-completion-bash.7` precedes `prog-completion.7` and `prog.7`
  // comes last.
  std::sort(names.begin(), names.end());
  EXPECT_THAT(
      names,
      ElementsAre("prog-add.7", "prog-completion-bash.7",
                  "prog-completion-fish.7", "prog-completion-powershell.7",
                  "prog-completion-zsh.7", "prog-completion.7", "prog-help.7",
                  "prog-remote-add.7", "prog-remote.7", "prog.7"));
  EXPECT_THAT(ReadFile(dir / "prog-remote-add.7"),
              HasSubstr(".TH \"PROG-REMOTE-ADD\" \"7\""));
  EXPECT_THAT(ReadFile(dir / "prog-remote.7"),
              HasSubstr(".SH SEE ALSO\n.BR prog (7),\n.BR prog\\-remote\\-add "
                        "(7)\n"));

  // Every page is valid to both formatters.
  const bool groff = Installed("groff"), mandoc = Installed("mandoc");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = (dir / name).string();
    if (groff) {
      // With -z groff formats the page but prints no result, so any text captured here is a
      // diagnostic, and -ww turns all warnings on.
      EXPECT_EQ(RunCommand("groff -man -Tutf8 -ww -z '" + path + "'"),
                std::make_pair(std::string(), 0));
    }
    if (mandoc) {
      auto [lint, status] =
          RunCommand("mandoc -Tlint -W warning '" + path + "'");
      EXPECT_EQ(status, 0) << lint;
      EXPECT_EQ(lint, "");
    }
  }
  // A missing formatter skips its own checks without failing the test.
  if (!groff || !mandoc) std::puts("groff or mandoc missing: pages unchecked");
  stdfs::remove_all(dir);
}

TEST(ManTest, WriteErrors) {
  TestTree tree;
  std::ostringstream failed;
  // With badbit set beforehand, every write to the stream fails, so the error path runs without a
  // real device fault.
  failed.setstate(std::ios::badbit);
  EXPECT_EQ(GenMan(tree.root, {}, failed).Message(),
            "write: the output stream failed");
  EXPECT_TRUE(GenManTree(tree.root, {}, "/nonexistent/dir"));
}

}  // namespace
}  // namespace tavrik::doc
