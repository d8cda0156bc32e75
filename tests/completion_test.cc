// The completion scripts of a program on the framework, loaded and run by
// the real shells: bash with bash-completion, and zsh with compinit.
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

// The scripts of the test program and a working directory with a few files,
// shared by all tests.
class CompletionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new tavrik::test::TempDir;
    stdfs::create_directories(Work());
    stdfs::create_directories(dir_->path() + "/fpath");
    for (const char* name : {"a.yaml", "b.yml", "c.txt"}) {
      WriteAll(Work() + "/" + name, "");
    }
    Output bash = Shell(std::string(COMPLETION_APP) + " completion bash");
    ASSERT_EQ(bash.status, 0) << bash.err;
    WriteAll(BashScript(), bash.out);
    Output zsh = Shell(std::string(COMPLETION_APP) + " completion zsh");
    ASSERT_EQ(zsh.status, 0) << zsh.err;
    WriteAll(dir_->path() + "/fpath/_compapp", zsh.out);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static std::string Work() { return dir_->path() + "/work"; }
  static std::string BashScript() { return dir_->path() + "/compapp.bash"; }
  static std::string ZshDir() { return dir_->path() + "/fpath"; }

  // Runs `command` with /bin/sh in the working directory.
  static Output Shell(const std::string& command) {
    const std::string errPath = dir_->path() + "/stderr";
    const std::string full =
        "cd '" + Work() + "' && { " + command + "; } 2>'" + errPath + "'";
    Output result;
    FILE* pipe = ::popen(full.c_str(), "r");
    if (pipe == nullptr) return result;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) {
      result.out.append(buf, n);
    }
    int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = ReadAll(errPath);
    return result;
  }

  // Runs a bash script file made of `body`.
  static Output Bash(const std::string& body) {
    const std::string path = dir_->path() + "/driver.bash";
    WriteAll(path, body);
    return Shell("bash --norc --noprofile '" + path + "'");
  }

  static Output Zsh(const std::string& body) {
    const std::string path = dir_->path() + "/driver.zsh";
    WriteAll(path, body);
    return Shell("timeout 60 zsh -f '" + path + "'");
  }

  static tavrik::test::TempDir* dir_;
};

tavrik::test::TempDir* CompletionTest::dir_ = nullptr;

// A command line split into COMP_WORDS the way bash splits it: at blanks,
// and around "=" (one of the word-break characters).
std::vector<std::string> CompWords(const std::string& line) {
  std::vector<std::string> words(1);
  for (char ch : line) {
    if (ch == ' ') {
      if (!words.back().empty()) words.emplace_back();
    } else if (ch == '=') {
      if (!words.back().empty()) words.emplace_back();
      words.back() = "=";
      words.emplace_back();
    } else {
      words.back().push_back(ch);
    }
  }
  // Right after "=" the cursor belongs to the "=" word itself.
  if (words.size() > 1 && words.back().empty() &&
      words[words.size() - 2] == "=" && line.back() == '=') {
    words.pop_back();
  }
  return words;
}

std::string BashWord(const std::string& word) {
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

struct BashCase {
  const char* line;
  std::vector<std::string> expected;  // COMPREPLY, in any order
};

const std::vector<BashCase>& BashCases() {
  static const std::vector<BashCase> cases = {
      // Available subcommands only: no help, hidden or deprecated command.
      {"compapp ", {"deploy", "remote", "serve"}},
      {"compapp h", {}},
      {"compapp i", {}},
      {"compapp l", {}},
      {"compapp c", {}},
      {"compapp remote ", {"add", "remove"}},
      // Flags after "-"; value flags carry "=".
      {"compapp -", {"--config=", "--verbose", "-c", "-v"}},
      {"compapp --co", {"--config="}},
      {"compapp remote add -", {"--config=", "-c"}},
      // A local non-persistent flag ends the subcommands.
      {"compapp --verbose ", {}},
      // File-extension completion, long with "=", short, inherited.
      {"compapp --config=", {"a.yaml", "b.yml"}},
      {"compapp --config=a", {"a.yaml"}},
      {"compapp -c ", {"a.yaml", "b.yml"}},
      {"compapp serve --config ", {"a.yaml", "b.yml"}},
      // Required flags come first, until one is given.
      {"compapp serve -", {"--port=", "-p", "--tls"}},
      {"compapp serve ", {"--port=", "-p", "--tls"}},
      {"compapp serve --tls -",
       {"--name=", "--port=", "--tls", "--config=", "-p", "-c"}},
      {"compapp serve --tls --na", {"--name="}},
      {"compapp serve --tls --name=", {}},
      // Positional words from ValidArgs, then ArgAliases; quoting intact.
      {"compapp deploy ",
       {"$(touch pwned)", "prod", "say \"hi\"", "staging", "two words"}},
      {"compapp deploy st", {"staging"}},
      {"compapp deploy produ", {"production"}},
      {"compapp deploy prod ", {}},
  };
  return cases;
}

// A driver that loads bash-completion and the script, then completes every
// case and prints each COMPREPLY entry on a line, cases ended by "@@".
std::string BashDriver(const std::string& script, bool withInitCompletion) {
  std::string body = std::string("source ") + kBashCompletion + "\n";
  body += "source " + BashWord(script) + "\n";
  if (!withInitCompletion) body += "unset -f _init_completion\n";
  for (const BashCase& c : BashCases()) {
    const std::vector<std::string> words = CompWords(c.line);
    body += "COMP_WORDS=(";
    for (const std::string& w : words) body += BashWord(w) + " ";
    body += ")\n";
    body += "COMP_CWORD=" + std::to_string(words.size() - 1) + "\n";
    body += "COMP_LINE=" + BashWord(c.line) + "\n";
    body += "COMP_POINT=${#COMP_LINE}\n";
    body += "COMPREPLY=()\n__start_compapp\n";
    body +=
        "if ((${#COMPREPLY[@]})); then printf '%s\\n' \"${COMPREPLY[@]}\"; "
        "fi\necho @@\n";
  }
  return body;
}

// compopt refuses to run outside a real completion; everything else on
// standard error is a fault of the script.
std::string UnexpectedErrors(const std::string& err) {
  std::string out;
  for (const std::string& line : Lines(err)) {
    if (line.find("compopt: not currently executing completion function") ==
        std::string::npos) {
      out += line + "\n";
    }
  }
  return out;
}

TEST_F(CompletionTest, BashParsesTheScript) {
  if (!Installed("bash")) GTEST_SKIP() << "bash is not installed";
  Output r = Shell("bash -n '" + BashScript() + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

TEST_F(CompletionTest, ShellcheckFindsNoErrorInTheBashScript) {
  if (!Installed("shellcheck")) GTEST_SKIP() << "shellcheck is not installed";
  Output r = Shell("shellcheck -s bash -S error '" + BashScript() + "'");
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(CompletionTest, BashCompletesPartialCommandLines) {
  if (!Installed("bash") || !stdfs::exists(kBashCompletion)) {
    GTEST_SKIP() << "bash or bash-completion is not installed";
  }
  for (bool withInit : {true, false}) {
    SCOPED_TRACE(withInit ? "with _init_completion"
                          : "with the script's own fallback");
    stdfs::remove(Work() + "/pwned");
    Output r = Bash(BashDriver(BashScript(), withInit));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(UnexpectedErrors(r.err), "");
    std::vector<std::vector<std::string>> replies(1);
    for (const std::string& line : Lines(r.out)) {
      if (line == "@@") {
        replies.emplace_back();
      } else {
        replies.back().push_back(line);
      }
    }
    replies.pop_back();
    ASSERT_EQ(replies.size(), BashCases().size()) << r.out;
    for (std::size_t i = 0; i < replies.size(); ++i) {
      SCOPED_TRACE(BashCases()[i].line);
      std::vector<std::string> got = replies[i];
      std::vector<std::string> want = BashCases()[i].expected;
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      EXPECT_EQ(got, want);
    }
    // A positional word is offered, never run.
    EXPECT_FALSE(stdfs::exists(Work() + "/pwned"));
  }
}

TEST_F(CompletionTest, BashRegistersTheStartFunction) {
  if (!Installed("bash") || !stdfs::exists(kBashCompletion)) {
    GTEST_SKIP() << "bash or bash-completion is not installed";
  }
  Output r = Bash(std::string("source ") + kBashCompletion + "\nsource " +
                  BashWord(BashScript()) + "\ncomplete -p compapp\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "complete -o default -F __start_compapp compapp\n");
}

TEST_F(CompletionTest, ZshParsesTheScript) {
  if (!Installed("zsh")) GTEST_SKIP() << "zsh is not installed";
  Output r = Shell("zsh -n '" + ZshDir() + "/_compapp'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

TEST_F(CompletionTest, ZshLoadsTheScriptWithCompinit) {
  if (!Installed("zsh")) GTEST_SKIP() << "zsh is not installed";
  Output r = Zsh("fpath=(" + ZshDir() +
                 " $fpath)\n"
                 "autoload -Uz compinit\n"
                 "compinit -u -d " +
                 dir_->path() +
                 "/zcompdump\n"
                 "print -r -- ${_comps[compapp]}\n"
                 "autoload +X _compapp\n"
                 "whence -w _compapp\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "_compapp\n_compapp: function\n");
}

// Completes `line` in an interactive zsh on a pseudo-terminal and returns
// the words the completion system was given, one per line.
std::string ZshCompletionDriver(const std::string& fpath,
                                const std::string& dump,
                                const std::string& capture,
                                const std::vector<std::string>& lines) {
  std::string body =
      "zmodload zsh/zpty || exit 2\n"
      "zpty -b z zsh -f -i\n"
      "zpty -w z \"PS1='> '; fpath=(" +
      fpath + " \\$fpath); autoload -Uz compinit; compinit -u -d " + dump +
      "; print RE''ADY\"\n"
      "zpty -r z line '*READY*'\n"
      // Every word handed to compadd that matches what is typed.
      "zpty -w z 'compadd() { local -a got; builtin compadd -O got \"$@\"; "
      "print -rl -- $got >> " +
      capture + "; builtin compadd \"$@\"; }'\n";
  int n = 0;
  for (const std::string& line : lines) {
    const std::string mark = "DONE" + std::to_string(n++);
    body += "zpty -n -w z $'" + line + "\\t'\n";
    body += "zpty -w z $'\\x15print " + mark.substr(0, 2) + "\"\"" +
            mark.substr(2) + " >> " + capture + "; print " + mark.substr(0, 2) +
            "\"\"" + mark.substr(2) + "'\n";
    body += "zpty -r z line '*" + mark + "*'\n";
  }
  body += "zpty -d z\n";
  return body;
}

TEST_F(CompletionTest, ZshOffersCommandNamesByLevel) {
  if (!Installed("zsh")) GTEST_SKIP() << "zsh is not installed";
  const std::string capture = dir_->path() + "/zsh-words";
  stdfs::remove(capture);
  Output r =
      Zsh(ZshCompletionDriver(ZshDir(), dir_->path() + "/zcompdump-i", capture,
                              {"compapp ", "compapp remote ", "compapp se"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(Lines(ReadAll(capture)),
              ElementsAreArray<std::string>(
                  {// Level 1: every child of the root, as the zsh script
                   // lists hidden and deprecated commands too.
                   "completion", "deploy", "help", "internal", "legacy",
                   "remote", "serve", "DONE0",
                   // Level 2: the children of remote.
                   "add", "remove", "DONE1",
                   // A prefix narrows level 1.
                   "serve", "DONE2"}));
}

}  // namespace
