// A small command tree that the documentation tests write pages for.
#ifndef TAVRIK_DOC_TEST_TREE_H_
#define TAVRIK_DOC_TEST_TREE_H_

#include <string>
#include <vector>

#include "tavrik/command/command.h"

namespace tavrik::doc {

// prog [-c FILE] [-v]: add (with an example), remote with add under it, and
// completion; hidden, deprecated and help-topic commands that get no page.
struct TestTree {
  Command root, add, remote, remoteAdd, secret, old, topic;

  TestTree() {
    auto nothing = [](Command&, const std::vector<std::string>&) {};
    root.Use = "prog";
    root.Short = "Keep notes";
    root.Long =
        "Keep notes in plain files.\n\nEvery note is one file; "
        "--config names another store.\n";
    root.Run = nothing;
    root.PersistentFlags().StringP("config", "c", "", "config `file`");
    root.Flags().BoolP("verbose", "v", false, "talk more");

    add.Use = "add TEXT...";
    add.Short = "Add a note";
    add.Example = "  prog add 'buy milk'\n  prog add -t home call mom";
    add.Run = nothing;
    add.Flags().StringSliceP("tag", "t", {}, "tag the note");

    remote.Use = "remote";
    remote.Short = "Manage remotes";
    remoteAdd.Use = "add NAME URL";
    remoteAdd.Short = "Add a remote";
    remoteAdd.Run = nothing;
    remote.AddCommand(&remoteAdd);

    secret.Use = "secret";
    secret.Hidden = true;
    secret.Run = nothing;
    old.Use = "old";
    old.Deprecated = "use add";
    old.Run = nothing;
    topic.Use = "topic";
    topic.Short = "Not a command";

    root.AddCommand(&add, &remote, &secret, &old, &topic);
    root.AddCompletionCommand();
  }
};

}  // namespace tavrik::doc

#endif  // TAVRIK_DOC_TEST_TREE_H_
