// `tavrik init --lang c++` and `tavrik add` in a C++ project: the files
// compared byte for byte, where the project goes, how the language is
// chosen, the project's own author and license, and every refusal. (That
// the projects build and run is generator_cpp_build.sh's part.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "generator_support.h"

namespace tavrik::e2e {
namespace {

namespace fs = std::filesystem;

// A sandbox without any Go: no GOPATH and a Go tool that cannot run, so
// anything that asked for the workspace would fail.
class CppSandbox : public GeneratorSandbox {
 public:
  // The base constructor has already filled the environment, so this can take GOPATH out again. A
  // test that passes here shows that its C++ commands need no Go workspace.
  CppSandbox() {
    env().erase("GOPATH");
    env()["TAVRIK_GO_EXECUTABLE"] = root() + "/no-go-here";
  }
};

std::string CppGolden(const std::string& name) { return Golden("cpp/" + name); }

// The text init prints on success. `dir` is the absolute project directory and `app` the name of
// the built program, which is the last part of that path.
std::string CppReady(const std::string& dir, const std::string& app) {
  return "Your Tavrik application is ready at\n" + dir +
         ".\n\nBuild it there with `cmake -S . -B build && cmake --build "
         "build` and run `build/" +
         app +
         "`.\n"
         "Add commands to it by running `tavrik add [cmdname]`.\n";
}

// Every file below `dir`, relative and sorted.
std::vector<std::string> FilesBelow(const std::string& dir) {
  std::vector<std::string> files;
  // A missing directory counts as one without files, so tests can use the empty result to state
  // that nothing was written.
  if (!fs::exists(dir)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      files.push_back(fs::relative(entry.path(), dir).string());
    }
  }
  // The iterator gives entries in no fixed order, and callers compare against fixed lists.
  // Directories are not listed, so an empty one goes unnoticed.
  std::sort(files.begin(), files.end());
  return files;
}

// In the byte order that FilesBelow sorts by: the dot first, then capitals, then small letters. A
// new file has to be entered at its sorted place or the comparisons fail.
const std::vector<std::string> kProjectFiles = {
    ".tavrik-project.yaml", "CMakeLists.txt", "LICENSE",    "README.md",
    "src/cmd/root.cc",      "src/cmd/root.h", "src/main.cc"};

// Runs `init --lang c++` with `extra` arguments in the sandbox's root.
RunResult InitCpp(CppSandbox& box, std::vector<std::string> extra) {
  // `extra` holds further flags as well as the project's directory, and may hold neither.
  std::vector<std::string> args = {"init", "--lang", "c++", "-a", kAuthor};
  args.insert(args.end(), extra.begin(), extra.end());
  return box.Tavrik(args);
}

TEST(GeneratorCppTest, InitWritesTheProject) {
  CppSandbox box;
  RunResult r = InitCpp(box, {"-l", "none", "todo"});
  const std::string dir = box.root() + "/todo";
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, CppReady(dir, "todo"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(FilesBelow(dir), kProjectFiles);
  EXPECT_EQ(ReadFile(dir + "/LICENSE"), "");
  EXPECT_EQ(ReadFile(dir + "/CMakeLists.txt"), CppGolden("CMakeLists.txt"));
  EXPECT_EQ(ReadFile(dir + "/README.md"), CppGolden("README.md"));
  EXPECT_EQ(ReadFile(dir + "/src/main.cc"), CppGolden("main.cc"));
  EXPECT_EQ(ReadFile(dir + "/src/cmd/root.h"), CppGolden("root.h"));
  EXPECT_EQ(ReadFile(dir + "/src/cmd/root.cc"), CppGolden("root.cc"));
  EXPECT_EQ(ReadFile(dir + "/.tavrik-project.yaml"),
            CppGolden("tavrik-project.yaml"));

  // No --lang is given: the .tavrik-project.yaml written by init is what marks the directory as a
  // C++ project.
  r = box.TavrikIn(dir, {"add", "serve"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "serve created at " + dir + "/src/cmd/serve.cc\n");
  EXPECT_EQ(ReadFile(dir + "/src/cmd/serve.cc"), CppGolden("serve.cc"));
}

// Without the library, root.cc, the linked targets and the README's mention of --config all have
// to change together; a leftover in any of them would describe or link something the program does
// not use.
TEST(GeneratorCppTest, WithoutPellan) {
  CppSandbox box;
  RunResult r = InitCpp(box, {"-l", "none", "--pellan=false", "todo"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string dir = box.root() + "/todo";
  EXPECT_EQ(ReadFile(dir + "/src/cmd/root.cc"), CppGolden("root.cc.nopellan"));
  const std::string cmake = ReadFile(dir + "/CMakeLists.txt");
  // The closing parenthesis directly after the target shows that no further library follows it.
  EXPECT_NE(cmake.find("PRIVATE tavrik::command)\n"), std::string::npos);
  EXPECT_EQ(cmake.find("tavrik::config"), std::string::npos);
  EXPECT_EQ(ReadFile(dir + "/README.md").find("--config"), std::string::npos);
}

// The expected heading is built once with a placeholder for the comment marker and then checked in
// both comment styles, // for the sources and # for CMake.
TEST(GeneratorCppTest, TheLicenseHeadsEveryFileButTheReadme) {
  struct Case {
    std::string license;
    std::string notice;  // the first line of the notice, "" for none
  };
  const Case kCases[] = {
      {"none", ""},
      {"mit",
       "Permission is hereby granted, free of charge, to any person "
       "obtaining a copy"},
      {"gpl3",
       "This program is free software: you can redistribute it "
       "and/or modify"},
      {"bsd", "All rights reserved."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.license);
    CppSandbox box;
    ASSERT_EQ(InitCpp(box, {"-l", c.license, "todo"}).status, 0);
    const std::string dir = box.root() + "/todo";
    const std::string copyright = "Copyright \u00a9 2031 " + kAuthor;
    const std::string gap = c.notice.empty()     ? "\n\n\n"
                            : c.license == "bsd" ? "\n{} " + c.notice + "\n"
                                                 : "\n{}\n{} " + c.notice;
    for (const std::string marker : {"//", "#"}) {
      std::string head = marker + " " + copyright + gap;
      // Each round replaces the first placeholder left, and the markers contain no braces, so the
      // loop ends when none remain.
      for (std::size_t at; (at = head.find("{}")) != std::string::npos;) {
        head.replace(at, 2, marker);
      }
      const std::string file =
          marker == "#" ? "/CMakeLists.txt" : "/src/cmd/root.cc";
      EXPECT_TRUE(ReadFile(dir + file).starts_with(head))
          << file << ":\n"
          << ReadFile(dir + file).substr(0, 300);
      if (marker == "//") {
        EXPECT_TRUE(ReadFile(dir + "/src/main.cc").starts_with(head));
        EXPECT_TRUE(ReadFile(dir + "/src/cmd/root.h").starts_with(head));
      }
    }
    EXPECT_TRUE(ReadFile(dir + "/README.md").starts_with("# todo\n\n"));
    // The license file is the one a Go project gets.
    GeneratorSandbox go;
    // The same author and license go to a Go project, so the two LICENSE files can be compared
    // whole, whatever the license.
    ASSERT_EQ(go.Tavrik({"init", "-a", kAuthor, "-l", c.license, "app"}).status,
              0);
    EXPECT_EQ(ReadFile(dir + "/LICENSE"), ReadFile(go.src() + "/app/LICENSE"));
  }
}

// A relative path is taken from the working directory, missing parents are created, and without an
// argument the working directory itself becomes the project.
TEST(GeneratorCppTest, WhereTheProjectGoes) {
  CppSandbox box;
  const std::string root = box.root();
  // A directory that holds only these two entries still accepts a new project, so init can run in
  // a fresh repository.
  box.dir().WriteFile("dots/.git/HEAD", "ref\n");
  box.dir().WriteFile("dots/.gitignore", "build/\n");
  fs::create_directories(root + "/here");
  struct Case {
    std::vector<std::string> args;
    std::string cwd;  // relative to the sandbox's root
    std::string dir, app;
  };
  // Paths are tidied before use: neither x nor abs exists, yet ./x/../dotted gives dotted and
  // abs/../absolute gives absolute. The application takes its name from the last part of the
  // result.
  const Case kCases[] = {
      {{"todo"}, "", root + "/todo", "todo"},
      {{"./x/../dotted"}, "", root + "/dotted", "dotted"},
      {{"nested/deeper/app"}, "", root + "/nested/deeper/app", "app"},
      {{root + "/abs/../absolute"}, "here", root + "/absolute", "absolute"},
      {{}, "here", root + "/here", "here"},
      {{"dots"}, "", root + "/dots", "dots"},
      {{"my-app.v2"}, "", root + "/my-app.v2", "my-app.v2"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dir);
    std::vector<std::string> args = {"init", "--lang", "c++"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = box.TavrikIn(root + "/" + c.cwd, args);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, CppReady(c.dir, c.app));
    EXPECT_TRUE(Exists(c.dir + "/src/cmd/root.cc"));
    // The name keeps its dashes and dots here, because Use is a string and not an identifier.
    EXPECT_NE(ReadFile(c.dir + "/src/cmd/root.cc")
                  .find("c->Use = \"" + c.app + "\";"),
              std::string::npos);
  }
  // Where an identifier is needed, "-" and "." read as "_".
  EXPECT_NE(ReadFile(root + "/my-app.v2/src/cmd/root.h")
                .find("#ifndef MY_APP_V2_CMD_ROOT_H_\n"),
            std::string::npos);
  // The repository that was there before must survive init.
  EXPECT_TRUE(Exists(root + "/dots/.git/HEAD"));
}

TEST(GeneratorCppTest, InitRefusals) {
  CppSandbox box;
  const std::string root = box.root();
  // Three kinds of occupied target: a directory with content, a file with content and an empty
  // file. The last shows that an empty file is not taken for an empty directory.
  box.dir().WriteFile("full/notes.txt", "mine\n");
  box.dir().WriteFile("file", "mine\n");
  box.dir().WriteFile("empty", "");
  const std::string app_rule =
      ": with \"-\" and \".\" read as \"_\" it must give a C++ identifier "
      "(letters, digits and _, not starting with a digit) that is not a "
      "keyword";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Only the last part of a path has to be a valid name, which is why the message for x/not_eq
  // speaks of not_eq. That word is refused because C++ reserves it as another spelling of !=.
  const Case kCases[] = {
      {{"my app"}, "invalid application name \"my app\"" + app_rule},
      {{"class"}, "invalid application name \"class\"" + app_rule},
      {{"x/not_eq"}, "invalid application name \"not_eq\"" + app_rule},
      {{"1app"}, "invalid application name \"1app\"" + app_rule},
      {{"a+b"}, "invalid application name \"a+b\"" + app_rule},
      {{"/"}, "invalid application name \"/\"" + app_rule},
      {{""}, "can't create project with blank name"},
      {{"a", "b"}, "please provide only one argument"},
      {{"full"},
       "Tavrik will not create a new project in a non empty directory: " +
           root + "/full"},
      {{"file"}, root + "/file is not a directory"},
      {{"empty"}, root + "/empty is not a directory"},
      {{"-l", "nope", "lic"}, "unknown license: nope"},
      {{"--lang", "rust", "r"}, "unknown language: rust (use go or c++)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"init", "--lang", "c++"};
    // The case's arguments come last, so a second --lang overrides the first; the "rust" case
    // depends on that.
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = box.Tavrik(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error: " + c.message + "\n");
    EXPECT_EQ(r.err, "");
  }
  // Nothing was written; the directory made for the unknown license was
  // removed again.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(root)) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  // "go" and "home" belong to the sandbox and the other three were made above. A directory called
  // lic, r or a would mean that a refused run left something behind.
  EXPECT_EQ(left,
            (std::vector<std::string>{"empty", "file", "full", "go", "home"}));
  EXPECT_EQ(FilesBelow(root + "/full"),
            (std::vector<std::string>{"notes.txt"}));
}

// The flag comes before TAVRIK_LANG, which comes before the configuration file, and Go is the
// default. "c++" and "cpp" mean the same, and capitals are accepted.
TEST(GeneratorCppTest, ChoosingTheLanguage) {
  struct Case {
    std::string name;
    std::vector<std::string> flags;
    std::map<std::string, std::string> env;
    std::string config;  // ~/.tavrik.yaml, "" for none
    bool cpp;
  };
  const Case kCases[] = {
      {"the default", {}, {}, "", false},
      {"--lang c++", {"--lang", "c++"}, {}, "", true},
      {"--lang cpp", {"--lang", "cpp"}, {}, "", true},
      {"--lang=C++", {"--lang=C++"}, {}, "", true},
      {"TAVRIK_LANG", {}, {{"TAVRIK_LANG", "cpp"}}, "", true},
      {"the configuration file", {}, {}, "lang: c++\n", true},
      {"the flag before the environment",
       {"--lang", "go"},
       {{"TAVRIK_LANG", "c++"}},
       "",
       false},
      {"the environment before the file",
       {},
       {{"TAVRIK_LANG", "go"}},
       "lang: c++\n",
       false},
      // The locale's LANG is not the setting "lang".
      {"LANG", {}, {{"LANG", "c++"}, {"LC_ALL", "C"}}, "", false},
      {"LANG beside the file",
       {},
       {{"LANG", "en_US.UTF-8"}},
       "lang: c++\n",
       true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // This sandbox keeps its GOPATH, because the cases that end in Go need a workspace.
    GeneratorSandbox box;
    for (const auto& [k, v] : c.env) box.env()[k] = v;
    if (!c.config.empty()) box.dir().WriteFile("home/.tavrik.yaml", c.config);
    std::vector<std::string> args = {"init", "app"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    RunResult r = box.Tavrik(args);
    EXPECT_EQ(r.status, 0) << r.out;
    // The two languages put the project in different places: C++ below the working directory, Go
    // below the source path. Checking both shows that exactly one project was made.
    EXPECT_EQ(Exists(box.root() + "/app/src/cmd/root.cc"), c.cpp);
    EXPECT_EQ(Exists(box.src() + "/app/main.go"), !c.cpp);
  }

  // An unknown name from any source ends the run and writes nothing.
  struct Unknown {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string config;
    std::string name;
  };
  // The message repeats the name from whichever source won. The last case shows that add checks
  // the language as well as init.
  const Unknown kUnknown[] = {
      {{"init", "--lang", "rust", "app"}, {}, "", "rust"},
      {{"init", "app"}, {{"TAVRIK_LANG", "c"}}, "", "c"},
      {{"init", "app"}, {}, "lang: java\n", "java"},
      {{"add", "--lang", "rust", "serve"}, {}, "", "rust"},
  };
  for (const Unknown& c : kUnknown) {
    SCOPED_TRACE(c.name);
    GeneratorSandbox box;
    for (const auto& [k, v] : c.env) box.env()[k] = v;
    if (!c.config.empty()) box.dir().WriteFile("home/.tavrik.yaml", c.config);
    RunResult r = box.Tavrik(c.args);
    EXPECT_EQ(r.status, 1);
    // Only the end is compared, because a run that reads a configuration file may name it on a
    // line before the error.
    EXPECT_TRUE(r.out.ends_with("Error: unknown language: " + c.name +
                                " (use go or c++)\n"))
        << r.out;
    EXPECT_FALSE(Exists(box.root() + "/app"));
    EXPECT_FALSE(Exists(box.src() + "/app"));
  }
}

// The commands added here build on each other: serveConfig needs serve as its parent, and the
// later refusal needs serve.cc to exist.
TEST(GeneratorCppTest, AddInACppProject) {
  CppSandbox box;
  ASSERT_EQ(InitCpp(box, {"todo"}).status, 0);
  const std::string dir = box.root() + "/todo";
  const std::string cmd = dir + "/src/cmd";
  // Found from the project's root and from below it, without --lang.
  RunResult r = box.TavrikIn(dir, {"add", "serve"});
  EXPECT_EQ(r.status, 0) << r.out;
  r = box.TavrikIn(cmd, {"add", "serve-config", "-p", "serveCmd"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "serveConfig created at " + cmd + "/serveConfig.cc\n");
  const std::string nested = ReadFile(cmd + "/serveConfig.cc");
  // In C++ the parent is named by its function, not by a variable as in Go. The new file declares
  // that function itself, so serve needs no header.
  EXPECT_NE(nested.find("\ntavrik::Command& serveCmd();\n"), std::string::npos);
  // The comma expression yields true whatever AddCommand returns, so the registration can stand
  // where a value is needed.
  EXPECT_NE(nested.find("(serveCmd().AddCommand(&serveConfigCmd()), true);"),
            std::string::npos);
  // --package names the project's directory from elsewhere.
  r = box.Tavrik({"add", "-t", "todo", "status"});
  EXPECT_EQ(r.out, "status created at " + cmd + "/status.cc\n");

  // A command that exists is left alone.
  const std::string before = ReadFile(cmd + "/serve.cc");
  r = box.TavrikIn(dir, {"add", "-a", "Someone Else", "serve"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Error: " + cmd + "/serve.cc already exists\n");
  EXPECT_EQ(ReadFile(cmd + "/serve.cc"), before);

  // Outside any C++ project, --lang c++ has nothing to add to.
  r = box.Tavrik({"add", "--lang", "c++", "x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Error: " + box.root() +
                       " is not inside a C++ project made by tavrik init (no "
                       ".tavrik-project.yaml there or above)\n");
  // The full list also shows that the refused command x left no file.
  EXPECT_EQ(FilesBelow(cmd),
            (std::vector<std::string>{"root.cc", "root.h", "serve.cc",
                                      "serveConfig.cc", "status.cc"}));
}

TEST(GeneratorCppTest, AddRefusesNamesThatMakeNoIdentifier) {
  CppSandbox box;
  ASSERT_EQ(InitCpp(box, {"todo"}).status, 0);
  const std::string dir = box.root() + "/todo";
  const std::string rule =
      ": it must give a C++ identifier (letters, digits and _, not starting "
      "with a digit) that is not a keyword";
  // A refused parent has its own wording, since -p names an existing command's function and not a
  // new command.
  const std::string parent_rule =
      ": it must name a command's function, a C++ identifier (letters, digits "
      "and _, not starting with a digit) that is not a keyword";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case kCases[] = {
      {{"class"}, "invalid command name \"class\"" + rule},
      {{"delete"}, "invalid command name \"delete\"" + rule},
      {{"../x"}, "invalid command name \"../x\"" + rule},
      {{"a/b"}, "invalid command name \"a/b\"" + rule},
      {{"/tmp/x"}, "invalid command name \"/tmp/x\"" + rule},
      {{"x y"}, "invalid command name \"x y\"" + rule},
      {{"caf\u00e9"}, "invalid command name \"caf\u00e9\"" + rule},
      {{""}, "add needs a name for the command"},
      {{}, "add needs a name for the command"},
      {{"x", "-p", "root); abort(); ("},
       "invalid parent name \"root); abort(); (\"" + parent_rule},
      {{"x", "-p", "int"}, "invalid parent name \"int\"" + parent_rule},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"add"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = box.TavrikIn(dir, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error: " + c.message + "\n");
  }
  // After all refusals the project holds just what init wrote. The check below covers "/tmp/x"
  // being joined to the sandbox's root.
  EXPECT_EQ(FilesBelow(dir), kProjectFiles);
  EXPECT_EQ(FilesBelow(box.root() + "/tmp"), std::vector<std::string>{});
}

// The first line of the notice under the copyright line of an added
// command: "Copyright © YEAR AUTHOR" and the notice's first words.
std::string Head(const std::string& file) {
  // Skips the leading "// " of the first line, then the slashes, spaces and line breaks before the
  // notice, and keeps at most 20 characters of it. "Permission is hereby granted" is cut to
  // "Permission is hereby". The file must have a notice, or the first line of code would be taken
  // for one.
  std::string text = ReadFile(file);
  std::size_t copyright_end = text.find('\n');
  std::size_t notice = text.find_first_not_of("/\n ", copyright_end);
  return text.substr(3, copyright_end - 3) + " | " +
         text.substr(notice, text.find('\n', notice) - notice).substr(0, 20);
}

// The author and license stored by init are what add falls back on when no flag, environment
// variable or user's file sets them. Each falls back by itself: in the last case the notice is the
// user's and the author still the project's.
TEST(GeneratorCppTest, AddUsesTheProjectsAuthorAndLicense) {
  CppSandbox box;
  ASSERT_EQ(InitCpp(box, {"-l", "mit", "todo"}).status, 0);
  const std::string dir = box.root() + "/todo";
  const std::string year = "Copyright \u00a9 2031 ";
  struct Case {
    std::string name;
    std::vector<std::string> flags;
    std::map<std::string, std::string> env;
    std::string config;  // ~/.tavrik.yaml
    std::string head;
  };
  const Case kCases[] = {
      {"the project's", {}, {}, "", year + kAuthor + " | Permission is hereby"},
      {"flags",
       {"-a", "Flag Author", "-l", "bsd"},
       {},
       "",
       year + "Flag Author | All rights reserved."},
      {"the environment",
       {},
       {{"AUTHOR", "Env Author"}, {"LICENSE", "gpl3"}},
       "",
       year + "Env Author | This program is free"},
      {"the user's file",
       {},
       {},
       "author: File Author\nlicense: apache\n",
       year + "File Author | Licensed under the A"},
      {"a custom notice in the user's file",
       {},
       {},
       "license:\n  header: Our own notice.\n",
       year + kAuthor + " | Our own notice."},
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The project stays in `box`, while each case runs with the environment of a new sandbox, so
    // variables set for one case do not reach the next.
    CppSandbox run;
    // The configuration file is written into the home directory of `box`, so the run has to look
    // there.
    run.env()["HOME"] = box.home();
    for (const auto& [k, v] : c.env) run.env()[k] = v;
    // Clears the file of the case before; on the first round there is none, and remove then just
    // returns false.
    fs::remove(box.home() + "/.tavrik.yaml");
    if (!c.config.empty()) box.dir().WriteFile("home/.tavrik.yaml", c.config);
    // A new name each time, cmd1, cmd2 and so on, because add refuses a command that exists.
    const std::string name = "cmd" + std::to_string(++n);
    std::vector<std::string> args = {"add", name};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    RunResult r = run.TavrikIn(dir, args);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Head(dir + "/src/cmd/" + name + ".cc"), c.head);
  }
}

// init copies a custom notice into the project, so commands added later carry it even for a user
// without that configuration.
TEST(GeneratorCppTest, ACustomNoticeIsTheProjectsToo) {
  CppSandbox box;
  // Once YAML has read the escapes, the header is two lines: one with double quotes in it, and one
  // indented by two spaces. Both have to survive being stored in the project's own file and read
  // back.
  box.dir().WriteFile("home/.tavrik.yaml",
                      "license:\n  header: \"Ours: \\\"quoted\\\"\\n  second "
                      "line\"\n  text: \"{{ .copyright }}\\nAll ours.\\n\"\n");
  ASSERT_EQ(InitCpp(box, {"todo"}).status, 0);
  const std::string dir = box.root() + "/todo";
  EXPECT_EQ(ReadFile(dir + "/LICENSE"),
            "Copyright \u00a9 2031 " + kAuthor + "\nAll ours.\n");
  // With the user's file gone, the notice can only come from the project.
  fs::remove(box.home() + "/.tavrik.yaml");
  RunResult r = box.TavrikIn(dir, {"add", "serve"});
  ASSERT_EQ(r.status, 0) << r.out;
  // Every line of the notice gets its own marker and a space, and its own indentation is kept,
  // which makes three spaces before "second".
  EXPECT_TRUE(ReadFile(dir + "/src/cmd/serve.cc")
                  .starts_with("// Copyright \u00a9 2031 " + kAuthor +
                               "\n// Ours: \"quoted\"\n//   second line\n\n"));
  // A license named in the environment still comes first.
  box.env()["LICENSE"] = "mit";
  r = box.TavrikIn(dir, {"add", "other"});
  ASSERT_EQ(r.status, 0) << r.out;
  // The license from the environment replaces the project's custom notice, but the author is still
  // the project's.
  EXPECT_EQ(Head(dir + "/src/cmd/other.cc"),
            "Copyright \u00a9 2031 " + kAuthor + " | Permission is hereby");
}

}  // namespace
}  // namespace tavrik::e2e
