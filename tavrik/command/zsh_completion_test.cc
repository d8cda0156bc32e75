/*
 * Builds small command trees, generates the zsh script for each and compares it with the expected
 * text, in full or, for odd names, in fragments. The trees grow from a lone root to three levels,
 * which covers the position numbers, the grouping by parent name and the escaping. The commands
 * are locals linked by pointer, so they have to live until the script has been generated.
 */
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tavrik/command/command.h"

namespace tavrik {
namespace {

using Args = std::vector<std::string>;

void Nothing(Command&, const Args&) {}

// A set Error tests as true, so EXPECT_FALSE demands success. It does not stop the test, and the
// text is still returned and compared.
std::string Script(Command& root) {
  std::ostringstream out;
  EXPECT_FALSE(root.GenZshCompletion(out));
  return out.str();
}

// The depth is 0 here, so no level case is written and file names are offered from position 1,
// which is depth + 1.
TEST(ZshCompletionTest, RootWithoutChildren) {
  Command root;
  root.Use = "prog";
  EXPECT_EQ(Script(root), R"(#compdef prog

_arguments \
  '1: :_files'
case $state in
  *)
    _arguments '*: :_files'
  ;;
esac
)");
}

TEST(ZshCompletionTest, OneLevelWithTheHelpCommand) {
  Command root, add, init;
  root.Use = "prog";
  // Only the first word of Use may appear in the list; "[name]" must not.
  add.Use = "add [name]";
  add.Run = &Nothing;
  init.Use = "init";
  init.Run = &Nothing;
  // Added out of order on purpose: the expected list is sorted.
  root.AddCommand(&init, &add);
  const std::string before = R"(#compdef prog

_arguments \
  '1: :->level1' \
  '2: :_files'
case $state in
  level1)
    case $words[1] in
      prog)
        _arguments '1: :(add init)'
      ;;
      *)
        _arguments '*: :_files'
      ;;
    esac
  ;;
  *)
    _arguments '*: :_files'
  ;;
esac
)";
  EXPECT_EQ(Script(root), before);
  root.InitDefaultHelpCmd();
  std::string after = before;
  // 10 is the length of "(add init)". The second script must show the new command, so the tree has
  // to be read afresh on each call.
  after.replace(after.find("(add init)"), 10, "(add help init)");
  EXPECT_EQ(Script(root), after);
}

// prog
// ├── db (hidden): dump, load
// ├── local: db: push
// ├── old (deprecated): x
// └── remote: add, db: sync
TEST(ZshCompletionTest, LevelsGroupChildrenByParentName) {
  // The longest path, prog, local, db, push, has three steps below the root, hence three levels
  // and file names at position 4. Commands without children, such as dump, get no case of their
  // own.
  Command root, db, dump, load, local, localDb, push, old, x, remote, add,
      remoteDb, sync;
  root.Use = "prog";
  db.Use = "db";
  db.Hidden = true;
  dump.Use = "dump";
  load.Use = "load";
  db.AddCommand(&load, &dump);
  local.Use = "local";
  localDb.Use = "db";
  push.Use = "push";
  localDb.AddCommand(&push);
  local.AddCommand(&localDb);
  old.Use = "old";
  old.Deprecated = "gone";
  x.Use = "x";
  old.AddCommand(&x);
  remote.Use = "remote";
  remoteDb.Use = "db";
  sync.Use = "sync";
  remoteDb.AddCommand(&sync);
  add.Use = "add";
  remote.AddCommand(&remoteDb, &add);
  root.AddCommand(&remote, &old, &local, &db);
  // Hidden and deprecated commands are listed; at level 3 the children of
  // the two commands named db fall into one case.
  EXPECT_EQ(Script(root), R"(#compdef prog

_arguments \
  '1: :->level1' \
  '2: :->level2' \
  '3: :->level3' \
  '4: :_files'
case $state in
  level1)
    case $words[1] in
      prog)
        _arguments '1: :(db local old remote)'
      ;;
      *)
        _arguments '*: :_files'
      ;;
    esac
  ;;
  level2)
    case $words[2] in
      db)
        _arguments '2: :(dump load)'
      ;;
      local)
        _arguments '2: :(db)'
      ;;
      old)
        _arguments '2: :(x)'
      ;;
      remote)
        _arguments '2: :(add db)'
      ;;
      *)
        _arguments '*: :_files'
      ;;
    esac
  ;;
  level3)
    case $words[3] in
      db)
        _arguments '3: :(push sync)'
      ;;
      *)
        _arguments '*: :_files'
      ;;
    esac
  ;;
  *)
    _arguments '*: :_files'
  ;;
esac
)");
}

TEST(ZshCompletionTest, NamesWithShellCharactersAreEscaped) {
  Command root, odd, child;
  root.Use = "prog";
  odd.Use = "it's";
  child.Use = "a(b)";
  // The child gives `odd` a case of its own at level 2, so its name is tested both as a list item
  // and as a pattern.
  odd.AddCommand(&child);
  root.AddCommand(&odd);
  const std::string script = Script(root);
  // The list needs it\'s, and the shell quoting must be left to write the quote, which gives
  // it\'\''s.
  EXPECT_THAT(script,
              ::testing::HasSubstr("        _arguments '1: :(it\\'\\''s)'\n"));
  // As a pattern the name stands outside quotes, so one backslash is enough. Bare parentheses in
  // a(b) would otherwise clash with those around the list.
  EXPECT_THAT(script, ::testing::HasSubstr("      it\\'s)\n"
                                           "        _arguments '2: "
                                           ":(a\\(b\\))'\n"));
}

}  // namespace
}  // namespace tavrik
