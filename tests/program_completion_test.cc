// The completion scripts that ask the program at every TAB, loaded and run
// by the real shells: bash with bash-completion, zsh on a pseudo-terminal
// and fish. The program is the notes program, installed as bin/my-notes.v2
// (a name with "-" and ".") and completed in a folder with a few files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tavrik/base/test_temp_dir.h"

namespace {

namespace stdfs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;

constexpr const char* kBashCompletion =
    "/usr/share/bash-completion/bash_completion";

struct Output {
  std::string out;
  std::string err;
  int status = -1;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) ==
         0;
}

// `word` in single quotes for the shells.
std::string Quoted(const std::string& word) {
  std::string out = "'";
  for (char ch : word) {
    if (ch == '\'') {
      out += "'\\''";
    } else {
      out += ch;
    }
  }
  return out + "'";
}

// Splits the replies a driver printed: one per line, cases ended by "@@".
std::vector<std::vector<std::string>> Replies(const std::string& out) {
  std::vector<std::vector<std::string>> replies(1);
  for (const std::string& line : Lines(out)) {
    if (line == "@@") {
      replies.emplace_back();
    } else {
      replies.back().push_back(line);
    }
  }
  replies.pop_back();
  return replies;
}

class ProgramCompletionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new tavrik::test::TempDir;
    for (const char* sub :
         {"/bin", "/fpath", "/work/books/b1", "/work/books/b2", "/work/sub"}) {
      stdfs::create_directories(dir_->path() + sub);
    }
    for (const char* name : {"a.yaml", "b.yml", "c.txt"}) {
      WriteAll(Work() + "/" + name, "");
    }
    stdfs::copy_file(NOTES_APP, Program());
    for (const char* shell : {"bash", "zsh", "fish"}) {
      Output script = Shell(Quoted(Program()) + " completion " + shell);
      ASSERT_EQ(script.status, 0) << script.err;
      WriteAll(Script(shell), script.out);
    }
    Output plain =
        Shell(Quoted(Program()) + " completion bash --no-descriptions");
    ASSERT_EQ(plain.status, 0) << plain.err;
    WriteAll(Script("bash-plain"), plain.out);
    stdfs::copy_file(Script("zsh"), dir_->path() + "/fpath/_my-notes.v2");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static std::string Work() { return dir_->path() + "/work"; }
  static std::string Program() { return dir_->path() + "/bin/my-notes.v2"; }
  static std::string Script(const std::string& shell) {
    return dir_->path() + "/script." + shell;
  }

  // Runs `command` with /bin/sh in the working folder, the program's folder
  // first on PATH.
  static Output Shell(const std::string& command) {
    const std::string errPath = dir_->path() + "/stderr";
    const std::string full =
        "cd " + Quoted(Work()) + " && PATH=" + Quoted(dir_->path() + "/bin") +
        ":\"$PATH\" && { " + command + "; } 2>" + Quoted(errPath);
    Output result;
    FILE* pipe = ::popen(full.c_str(), "r");
    if (pipe == nullptr) return result;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) {
      result.out.append(buf, n);
    }
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = ReadAll(errPath);
    return result;
  }

  // Runs the script file made of `body` with `shell`.
  static Output RunScript(const std::string& shell, const std::string& body) {
    const std::string path = dir_->path() + "/driver." + shell;
    WriteAll(path, body);
    return Shell("timeout 60 " + shell + " " + Quoted(path));
  }

  // Nothing the completion ran may have left the hook's file or run a
  // positional word as a command.
  static void ExpectNothingRan() {
    for (const char* name : {"hook-ran", "pwned"}) {
      EXPECT_FALSE(stdfs::exists(Work() + "/" + name)) << name;
      stdfs::remove(Work() + "/" + name);
    }
  }

  static tavrik::test::TempDir* dir_;
};

tavrik::test::TempDir* ProgramCompletionTest::dir_ = nullptr;

// ---- bash ----

// A command line split into COMP_WORDS as readline splits it: at blanks
// outside quotes, and with "=" and ":" (word-break characters) as words of
// their own.
std::vector<std::string> CompWords(const std::string& line) {
  std::vector<std::string> words(1);
  char quote = 0;
  for (char ch : line) {
    if (quote != 0) {
      words.back() += ch;
      if (ch == quote) quote = 0;
    } else if (ch == '\'' || ch == '"') {
      quote = ch;
      words.back() += ch;
    } else if (ch == ' ') {
      if (!words.back().empty()) words.emplace_back();
    } else if (ch == '=' || ch == ':') {
      if (!words.back().empty()) words.emplace_back();
      words.back() = std::string(1, ch);
      words.emplace_back();
    } else {
      words.back() += ch;
    }
  }
  return words;
}

struct BashCase {
  std::string line;
  std::vector<std::string> reply;  // COMPREPLY, sorted unless keepOrder
  std::vector<std::string> compopt;
  bool keepOrder = false;
};

// Loads bash-completion and `script`, records compopt (which works only
// inside a real completion), completes every case and prints each COMPREPLY
// entry and each compopt call on a line, cases ended by "@@".
std::string BashDriver(const std::string& script,
                       const std::vector<BashCase>& cases,
                       const std::string& compType) {
  std::string body = std::string("source ") + kBashCompletion + "\n";
  body += "source " + Quoted(script) + "\n";
  body += "compopt() { local IFS=' '; calls+=(\"compopt $*\"); }\n";
  for (const BashCase& c : cases) {
    const std::vector<std::string> words = CompWords(c.line);
    body += "COMP_WORDS=(";
    for (const std::string& w : words) body += Quoted(w) + " ";
    body += ")\nCOMP_CWORD=" + std::to_string(words.size() - 1) + "\n";
    body += "COMP_LINE=" + Quoted(c.line) + "\nCOMP_POINT=${#COMP_LINE}\n";
    body += "COMP_TYPE=" + compType + "\n";
    body += "COMPREPLY=()\ncalls=()\n__my_notes_v2_complete\n";
    body +=
        "if ((${#COMPREPLY[@]})); then printf '%s\\n' \"${COMPREPLY[@]}\"; "
        "fi\n";
    body +=
        "if ((${#calls[@]})); then printf '%s\\n' \"${calls[@]}\"; fi\n"
        "echo @@\n";
  }
  return body;
}

TEST_F(ProgramCompletionTest, BashCompletesFromTheProgram) {
  if (!Installed("bash") || !stdfs::exists(kBashCompletion)) {
    GTEST_SKIP() << "bash or bash-completion is not installed";
  }
  const std::vector<BashCase> cases = {
      {"my-notes.v2 r", {"remote", "rm"}, {}},
      {"my-notes.v2 remote ", {"add", "remove"}, {}},
      // A function's candidates in its order, escaped; the colon is a word
      // break, so bash replaces only what follows it.
      {"my-notes.v2 rm ",
       {"n10", "n2", "n1:a", "two\\ words"},
       {"compopt -o nosort"},
       true},
      {"my-notes.v2 rm n1:", {"a"}, {"compopt -o nosort"}, true},
      {"my-notes.v2 rm 'two", {"two words"}, {"compopt -o nosort"}, true},
      // Flag values: a function, after "=" and after a space.
      {"my-notes.v2 add --tag=w", {"work"}, {}},
      {"my-notes.v2 add --tag ", {"home", "urgent", "work"}, {}},
      {"my-notes.v2 list -f ", {"json", "text", "yaml"}, {}},
      // Extensions, directories, directories below a folder.
      {"my-notes.v2 -c ",
       {"a.yaml", "b.yml", "books", "sub"},
       {"compopt -o filenames"}},
      {"my-notes.v2 --config=a", {"a.yaml"}, {"compopt -o filenames"}},
      {"my-notes.v2 add --dir ", {"books", "sub"}, {"compopt -o filenames"}},
      {"my-notes.v2 add --in ", {"b1", "b2"}, {"compopt -o filenames"}},
      // No space after a candidate that wants more.
      {"my-notes.v2 set colou", {"colour="}, {"compopt -o nospace"}},
      // Flag names, without the given ones.
      {"my-notes.v2 add --t", {"--tag", "--title"}, {}},
      {"my-notes.v2 add --title x --t", {"--tag"}, {}},
      // Positional words quoted, never run.
      {"my-notes.v2 deploy ",
       {"\\$\\(touch\\ pwned\\)", "prod", "say\\ \\\"hi\\\"", "staging"},
       {}},
      {"my-notes.v2 deploy \"$(touch pwned)\" ",
       {"\\$\\(touch\\ pwned\\)", "prod", "say\\ \\\"hi\\\"", "staging"},
       {}},
      // File names by default (bash's "-o default"), none where the
      // program says so, nothing at all on an error.
      {"my-notes.v2 open ", {}, {}},
      {"my-notes.v2 completion bash ", {}, {"compopt +o default"}},
      {"my-notes.v2 nosuch ", {}, {}},
      // The program called by a path.
      {"../bin/my-notes.v2 remote a", {"add"}, {}},
  };
  Output r = RunScript("bash", BashDriver(Script("bash"), cases, "37"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto replies = Replies(r.out);
  ASSERT_EQ(replies.size(), cases.size()) << r.out;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].line);
    std::vector<std::string> reply, calls;
    for (const std::string& line : replies[i]) {
      (line.starts_with("compopt ") ? calls : reply).push_back(line);
    }
    std::vector<std::string> want = cases[i].reply;
    if (!cases[i].keepOrder) {
      std::sort(reply.begin(), reply.end());
      std::sort(want.begin(), want.end());
    }
    EXPECT_EQ(reply, want);
    EXPECT_THAT(calls, UnorderedElementsAreArray(cases[i].compopt));
  }
  ExpectNothingRan();
}

TEST_F(ProgramCompletionTest, BashListsDescriptionsOnlyWhenItListsSeveral) {
  if (!Installed("bash") || !stdfs::exists(kBashCompletion)) {
    GTEST_SKIP() << "bash or bash-completion is not installed";
  }
  const std::vector<BashCase> cases = {{"my-notes.v2 rm n", {}, {}},
                                       {"my-notes.v2 rm n2", {}, {}}};
  // COMP_TYPE 63: bash lists the candidates after a second TAB.
  Output described = RunScript("bash", BashDriver(Script("bash"), cases, "63"));
  ASSERT_EQ(described.status, 0) << described.err;
  EXPECT_THAT(Replies(described.out),
              ElementsAreArray<std::vector<std::string>>(
                  {{"n10   (buy milk)", "n2    (call mom)", "n1:a  (colon)",
                    "compopt -o nosort"},
                   {"n2", "compopt -o nosort"}}));
  Output plain =
      RunScript("bash", BashDriver(Script("bash-plain"), cases, "63"));
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_THAT(Replies(plain.out),
              ElementsAreArray<std::vector<std::string>>(
                  {{"n10", "n2", "n1:a", "compopt -o nosort"},
                   {"n2", "compopt -o nosort"}}));
}

TEST_F(ProgramCompletionTest, BashRegistersForTheProgramName) {
  if (!Installed("bash") || !stdfs::exists(kBashCompletion)) {
    GTEST_SKIP() << "bash or bash-completion is not installed";
  }
  Output r = RunScript("bash", std::string("source ") + kBashCompletion +
                                   "\nsource " + Quoted(Script("bash")) +
                                   "\ncomplete -p my-notes.v2\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "complete -o default -F __my_notes_v2_complete my-notes.v2\n");
}

// ---- zsh ----

struct ZshCase {
  std::string line;
  // The command line after one TAB.
  std::string buffer;
  // What the completion system offered, "value -- description" when a
  // description was shown; empty: not checked (a single match).
  std::vector<std::string> offered;
};

// Types every case's line and a TAB into an interactive zsh on a
// pseudo-terminal, then ^X, bound to a widget that records the command line
// and clears it. A wrapper of compadd records the matches and the display
// strings handed to it.
std::string ZshDriver(const std::string& setup, const std::string& capture,
                      const std::vector<ZshCase>& cases) {
  std::string body =
      "zmodload zsh/zpty || exit 2\n"
      "zpty -b z zsh -f -i\n"
      "zpty -w z " +
      Quoted("PS1='> '; " + setup + "; print RE''ADY") +
      "\n"
      "zpty -r z line '*READY*'\n";
  const std::string widgets =
      "compadd() { local -a got; builtin compadd -O got \"$@\"; "
      "local i; for ((i = 1; i < $#; i++)); do "
      "if [[ ${@[i]} == -d ]]; then local n=${@[i+1]}; "
      "got=(\"${(@P)n}\"); fi; done; "
      "(( $#got )) && print -rl -- \"${got[@]}\" >> " +
      capture +
      "; builtin compadd \"$@\"; }; "
      "_buffer() { print -r -- \"BUFFER:$BUFFER\" >> " +
      capture + "; BUFFER=''; }; zle -N _buffer; bindkey '^X' _buffer";
  body += "zpty -w z " + Quoted(widgets) + "\n";
  int n = 0;
  for (const ZshCase& c : cases) {
    const std::string mark = "DONE" + std::to_string(n++);
    body += "zpty -n -w z " + Quoted(c.line) + "$'\\t\\x18'\n";
    body += "zpty -w z " +
            Quoted("print " + mark.substr(0, 2) + "''" + mark.substr(2) +
                   " >> " + capture + "; print " + mark.substr(0, 2) + "''" +
                   mark.substr(2)) +
            "\n";
    body += "zpty -r z line '*" + mark + "*'\n";
  }
  body += "zpty -d z\n";
  return body;
}

// The records of each case: the offered lines and the BUFFER line.
std::vector<std::vector<std::string>> ZshRecords(const std::string& text) {
  std::vector<std::vector<std::string>> records(1);
  for (const std::string& line : Lines(text)) {
    if (line.starts_with("DONE")) {
      records.emplace_back();
    } else {
      records.back().push_back(line);
    }
  }
  records.pop_back();
  return records;
}

void ExpectZshCases(const std::vector<ZshCase>& cases,
                    const std::string& capture) {
  const auto records = ZshRecords(ReadAll(capture));
  ASSERT_EQ(records.size(), cases.size()) << ReadAll(capture);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].line);
    std::vector<std::string> offered;
    std::string buffer;
    for (const std::string& line : records[i]) {
      if (line.starts_with("BUFFER:")) {
        buffer = line.substr(7);
      } else if (std::find(offered.begin(), offered.end(), line) ==
                 offered.end()) {
        // _describe hands every match over more than once.
        offered.push_back(line);
      }
    }
    EXPECT_EQ(buffer, cases[i].buffer);
    if (!cases[i].offered.empty()) {
      EXPECT_EQ(offered, cases[i].offered);
    }
  }
}

TEST_F(ProgramCompletionTest, ZshCompletesFromTheProgram) {
  if (!Installed("zsh")) GTEST_SKIP() << "zsh is not installed";
  const std::string capture = dir_->path() + "/zsh-capture";
  stdfs::remove(capture);
  const std::vector<ZshCase> cases = {
      {"my-notes.v2 r",
       "my-notes.v2 r",
       {"remote", "rm", "remote  -- Manage remotes",
        "rm      -- Remove notes"}},
      {"my-notes.v2 rem", "my-notes.v2 remote ", {}},
      // The program's order is kept.
      {"my-notes.v2 rm n",
       "my-notes.v2 rm n",
       {"n10", "n2", "n1:a", "n10   -- buy milk", "n2    -- call mom",
        "n1:a  -- colon"}},
      {"my-notes.v2 rm tw", "my-notes.v2 rm two\\ words ", {}},
      {"my-notes.v2 add --tag=w", "my-notes.v2 add --tag=work ", {}},
      {"my-notes.v2 add --in b1", "my-notes.v2 add --in b1/", {}},
      {"my-notes.v2 add --dir s", "my-notes.v2 add --dir sub/", {}},
      {"my-notes.v2 -c ",
       "my-notes.v2 -c ",
       {"a.yaml", "b.yml", "books", "sub"}},
      {"my-notes.v2 set colou", "my-notes.v2 set colour=", {}},
      {"my-notes.v2 deploy sa", "my-notes.v2 deploy say\\ \\\"hi\\\" ", {}},
      {"my-notes.v2 open c", "my-notes.v2 open c.txt ", {}},
      {"my-notes.v2 completion bash ", "my-notes.v2 completion bash ", {}},
      {"../bin/my-notes.v2 remote a", "../bin/my-notes.v2 remote add ", {}},
  };
  Output r = RunScript(
      "zsh -f",
      ZshDriver("PATH=" + Quoted(dir_->path() + "/bin") + ":$PATH; fpath=(" +
                    Quoted(dir_->path() + "/fpath") +
                    " $fpath); autoload -Uz compinit; compinit -u "
                    "-d " +
                    Quoted(dir_->path() + "/zcompdump"),
                capture, cases));
  ASSERT_EQ(r.status, 0) << r.err;
  ExpectZshCases(cases, capture);
  ExpectNothingRan();
}

TEST_F(ProgramCompletionTest, ZshCompletesWithTheScriptSourced) {
  if (!Installed("zsh")) GTEST_SKIP() << "zsh is not installed";
  const std::string capture = dir_->path() + "/zsh-sourced";
  stdfs::remove(capture);
  const std::vector<ZshCase> cases = {
      {"my-notes.v2 rem", "my-notes.v2 remote ", {}},
      {"my-notes.v2 remote a", "my-notes.v2 remote add ", {}},
  };
  Output r = RunScript(
      "zsh -f", ZshDriver("PATH=" + Quoted(dir_->path() + "/bin") +
                              ":$PATH; autoload -Uz compinit; compinit -u -d " +
                              Quoted(dir_->path() + "/zcompdump-sourced") +
                              "; source " + Quoted(Script("zsh")),
                          capture, cases));
  ASSERT_EQ(r.status, 0) << r.err;
  ExpectZshCases(cases, capture);
}

// ---- fish ----

TEST_F(ProgramCompletionTest, FishCompletesFromTheProgram) {
  if (!Installed("fish")) GTEST_SKIP() << "fish is not installed";
  const struct {
    std::string line;
    std::vector<std::string> want;  // in fish's order
  } cases[] = {
      {"my-notes.v2 r", {"remote\tManage remotes", "rm\tRemove notes"}},
      {"my-notes.v2 rm ",
       {"n10\tbuy milk", "n2\tcall mom", "n1:a\tcolon", "two words\tspaced"}},
      {"my-notes.v2 rm 'two", {"two words\tspaced"}},
      {"my-notes.v2 add --tag=w", {"--tag=work\tjob things"}},
      {"my-notes.v2 list --format ", {"json", "text", "yaml"}},
      {"my-notes.v2 -c ", {"a.yaml", "b.yml", "books/", "sub/"}},
      {"my-notes.v2 -c=b", {"-c=b.yml", "-c=books/"}},
      {"my-notes.v2 add --in ", {"b1/\tDirectory", "b2/\tDirectory"}},
      {"my-notes.v2 add --dir s", {"sub/\tDirectory"}},
      // One candidate that takes no space gets a second that extends it.
      {"my-notes.v2 set colou", {"colour=", "colour=."}},
      {"my-notes.v2 deploy s", {"say \"hi\"", "staging\tthe staging cluster"}},
      {"my-notes.v2 open c", {"c.txt"}},
      {"my-notes.v2 completion bash ", {}},
      {"my-notes.v2 nosuch ", {}},
      {"../bin/my-notes.v2 remote a", {"add\tAdd a remote"}},
  };
  std::string body =
      "set -gx PATH " + Quoted(dir_->path() + "/bin") + " $PATH\n";
  body += "source " + Quoted(Script("fish")) + "\n";
  for (const auto& c : cases) {
    body += "complete -C " + Quoted(c.line) + "\necho @@\n";
  }
  Output r = RunScript("fish --no-config", body);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto replies = Replies(r.out);
  ASSERT_EQ(replies.size(), std::size(cases)) << r.out;
  for (std::size_t i = 0; i < replies.size(); ++i) {
    SCOPED_TRACE(cases[i].line);
    EXPECT_EQ(replies[i], cases[i].want);
  }
  ExpectNothingRan();
}

// ---- shellcheck ----

TEST_F(ProgramCompletionTest, ShellcheckFindsNothingInTheBashScripts) {
  if (!Installed("shellcheck")) GTEST_SKIP() << "shellcheck is not installed";
  for (const char* script : {"bash", "bash-plain"}) {
    SCOPED_TRACE(script);
    Output r = Shell("shellcheck -s bash -S warning " + Quoted(Script(script)));
    EXPECT_EQ(r.status, 0) << r.out;
  }
}

}  // namespace
