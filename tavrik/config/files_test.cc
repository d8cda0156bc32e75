/*
 * Tests how a Pellan registry finds, reads, merges and writes its configuration files. Most tests
 * put a file into a temporary directory, point the fixture's registry `p` or a local one at it,
 * run one operation, and check values, messages or the exact bytes on disk. Settings given with
 * Set or SetDefault go out through the writers, and files come back through the readers, so a
 * second registry often checks what the first one wrote. The log counters, environment and working
 * directory are shared by the whole process, so tests that use them compare differences, set their
 * own values or restore what they changed. The full disk test works in a forked child, whose
 * mounts and limits do not touch the parent.
 */
#include "tavrik/config/files.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tavrik/config/internal/files.h"
#include "tavrik/config/internal/registry.h"
#include "tavrik/config/pellan.h"
#include "tavrik/config/test_util.h"
#include "tavrik/convert/format.h"
#include "tavrik/fs/errors.h"
#include "tavrik/fs/ioutil.h"
#include "tavrik/fs/test_dir.h"
#include "tavrik/logging/default_notepad.h"

namespace tavrik::config {
namespace {

using convert::AnyValue;
using convert::StringMap;

// The count belongs to the shared default notepad and includes what earlier tests logged, so
// callers take it before and after an operation and compare the difference.
std::uint64_t LogCount(logging::Threshold level) {
  return logging::defaultNotepad().LogCountForLevel(level);
}

// The operating system's files below `root`, seen as "/": shows that every
// access goes through the registry's file system.
class RootedFs final : public fs::Fs {
 public:
  // `root` must carry no trailing slash and the names passed in must be absolute, because At joins
  // the two as they are.
  explicit RootedFs(std::string root) : root_(std::move(root)) {}
  Error Chmod(const std::string& n, fs::FileMode m) override {
    return os_.Chmod(At(n), m);
  }
  Error Chtimes(const std::string& n, std::chrono::system_clock::time_point a,
                std::chrono::system_clock::time_point m) override {
    return os_.Chtimes(At(n), a, m);
  }
  Result<std::unique_ptr<fs::File>> Create(const std::string& n) override {
    return os_.Create(At(n));
  }
  Error Mkdir(const std::string& n, fs::FileMode m) override {
    return os_.Mkdir(At(n), m);
  }
  Error MkdirAll(const std::string& n, fs::FileMode m) override {
    return os_.MkdirAll(At(n), m);
  }
  std::string Name() const override { return "RootedFs"; }
  Result<std::unique_ptr<fs::File>> Open(const std::string& n) override {
    return os_.Open(At(n));
  }
  Result<std::unique_ptr<fs::File>> OpenFile(const std::string& n, int flag,
                                             fs::FileMode m) override {
    return os_.OpenFile(At(n), flag, m);
  }
  Error Remove(const std::string& n) override { return os_.Remove(At(n)); }
  Error RemoveAll(const std::string& n) override {
    return os_.RemoveAll(At(n));
  }
  // Both names are mapped. Mapping just one would move a file between the rooted tree and the real
  // one.
  Error Rename(const std::string& a, const std::string& b) override {
    return os_.Rename(At(a), At(b));
  }
  Result<fs::FileInfo> Stat(const std::string& n) override {
    return os_.Stat(At(n));
  }

 private:
  // Plain concatenation: root "/tmp/t" and name "/etc/app" give "/tmp/t/etc/app", while a relative
  // "x" would give "/tmp/tx", outside the root.
  std::string At(const std::string& name) { return root_ + name; }
  std::string root_;
  // Held as a private member, not a base, so that a caller sees no more of it than the fs::Fs
  // interface.
  fs::OsFs os_;
};

// gtest builds a new fixture for each test, so paths, names and settings given to `p` do not carry
// over to the next one.
class FilesTest : public fs::TempDirTest {
 protected:
  // Creates missing parents too, so "etc/app" takes one call. A failed ASSERT leaves this helper
  // but not the test that called it.
  void MakeDir(const std::string& name) {
    ASSERT_FALSE(os_.MkdirAll(Path(name), 0755));
  }
  // Uses EXPECT because ASSERT needs a function returning void; after a failed read the test goes
  // on with whatever bytes came back.
  std::string Read(const std::string& name) {
    auto [bytes, err] = fs::ReadFile(os_, Path(name));
    EXPECT_FALSE(err) << err.Message();
    return bytes;
  }

  Pellan p;
};

// The order of directories outranks the order of extensions: "json" is tried before "yaml", yet
// a/config.yaml wins over b/config.json because "a" was added first.
TEST_F(FilesTest, SearchTakesEarlierDirectoryThenExtensionOrder) {
  MakeDir("a");
  MakeDir("b");
  WriteFile("a/config.yaml", "from: a-yaml\n");
  WriteFile("b/config.json", R"({"from": "b-json"})");
  p.AddConfigPath(Path("a"));
  p.AddConfigPath(Path("b"));
  ASSERT_FALSE(p.ReadInConfig());
  EXPECT_EQ(p.ConfigFileUsed(), Path("a/config.yaml"));
  EXPECT_EQ(p.GetString("from"), "a-yaml");

  // Within one directory json comes before yaml; a new name searches again.
  WriteFile("a/other.yaml", "from: a-other-yaml\n");
  WriteFile("a/other.json", R"({"from": "a-other-json"})");
  p.SetConfigName("other");
  // Setting the name already forgets the file found before; the next read then fills it in again.
  EXPECT_EQ(p.ConfigFileUsed(), "");
  ASSERT_FALSE(p.ReadInConfig());
  EXPECT_EQ(p.ConfigFileUsed(), Path("a/other.json"));
  EXPECT_EQ(p.GetString("from"), "a-other-json");
}

TEST_F(FilesTest, EveryAccessGoesThroughTheFileSystem) {
  MakeDir("etc/app");
  WriteFile("etc/app/config.toml", "n = 1\n");
  // The registry knows just "/etc/app"; the file really lies under dir_. An access that bypassed
  // RootedFs would look in the machine's own /etc/app and miss it.
  auto rooted = std::make_shared<RootedFs>(dir_);
  p.SetFs(rooted);
  p.AddConfigPath("/etc/app");
  ASSERT_FALSE(p.ReadInConfig());
  EXPECT_EQ(p.ConfigFileUsed(), "/etc/app/config.toml");
  EXPECT_EQ(p.GetInt("n"), 1);
  // Merges the file already found into itself, which leaves n at 1, as the written files below
  // show.
  ASSERT_FALSE(p.MergeInConfig());

  // Without the file system's link extension, the safe write creates the
  // file exclusively; either way no temporary file stays.
  ASSERT_FALSE(p.WriteConfigAs("/etc/app/out.yaml"));
  ASSERT_FALSE(p.SafeWriteConfigAs("/etc/app/safe.json"));
  EXPECT_EQ(Read("etc/app/out.yaml"), "n: 1\n");
  EXPECT_EQ(Read("etc/app/safe.json"), "{\n  \"n\": 1\n}");
  // The three entries are config.toml, out.yaml and safe.json; a temporary file left behind would
  // be a fourth.
  EXPECT_EQ(fs::ReadDir(os_, Path("etc/app")).value.size(), 3u);
}

TEST_F(FilesTest, SearchLogsEachDirectoryAndCandidate) {
  MakeDir("a");
  MakeDir("b");
  WriteFile("b/config.yaml", "k: v\n");
  p.AddConfigPath(Path("a"));
  p.AddConfigPath(Path("b"));
  // Taken after the paths are added, so that the differences hold just what ReadInConfig logs.
  std::uint64_t info = LogCount(logging::kLevelInfo);
  std::uint64_t debug = LogCount(logging::kLevelDebug);
  ASSERT_FALSE(p.ReadInConfig());
  // INFO: attempting, searching. DEBUG: two directories, 8 + 3 candidates,
  // found, reading.
  EXPECT_EQ(LogCount(logging::kLevelInfo) - info, 2u);
  // Directory "a" has no match, so all 8 extensions are tried there; in "b" json and toml miss and
  // yaml, the third, hits. That makes 2 + 11 + 1 + 1 = 15 entries.
  EXPECT_EQ(LogCount(logging::kLevelDebug) - debug, 2u + 11u + 1u + 1u);
}

TEST_F(FilesTest, FoundFileIsKeptEvenWhenPathsChange) {
  MakeDir("a");
  MakeDir("b");
  WriteFile("b/config.toml", "n = 1\n");
  p.AddConfigPath(Path("b"));
  ASSERT_FALSE(p.ReadInConfig());
  WriteFile("a/config.json", R"({"n": 2})");
  p.AddConfigPath(Path("a"));
  ASSERT_FALSE(p.ReadInConfig());
  EXPECT_EQ(p.ConfigFileUsed(), Path("b/config.toml"));
  EXPECT_EQ(p.GetInt("n"), 1);
}

TEST_F(FilesTest, NotFoundNamesTheNameAndTheDirectories) {
  // With nothing set, the name is "config" and the list of directories is empty: the working
  // directory is not searched on its own.
  Error err = p.ReadInConfig();
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), R"(Config File "config" Not Found in "[]")");
  ASSERT_NE(err.As<ConfigFileNotFoundError>(), nullptr);

  MakeDir("a");
  p.AddConfigPath(Path("a"));
  p.AddConfigPath("/nonexistent-tavrik-dir");
  p.SetConfigName("app");
  // A directory that does not exist does not fail the search by itself. It is listed in the error
  // with the others, in the order they were added.
  err = p.ReadInConfig();
  ASSERT_NE(err.As<ConfigFileNotFoundError>(), nullptr);
  EXPECT_EQ(err.As<ConfigFileNotFoundError>()->locations(),
            "[" + Path("a") + " /nonexistent-tavrik-dir]");
  EXPECT_EQ(err.Message(), "Config File \"app\" Not Found in \"[" + Path("a") +
                               " /nonexistent-tavrik-dir]\"");
  EXPECT_EQ(p.ConfigFileUsed(), "");
}

TEST_F(FilesTest, DirectoryCandidateIsTakenAndFailsToRead) {
  // A directory with a candidate's name satisfies the search, so it becomes the file used. The
  // failure comes later, from reading it, and is therefore a file system error naming the path and
  // not a ConfigParseError.
  MakeDir("a/config.json");
  p.AddConfigPath(Path("a"));
  Error err = p.ReadInConfig();
  ASSERT_TRUE(err);
  EXPECT_EQ(p.ConfigFileUsed(), Path("a/config.json"));
  EXPECT_EQ(err.As<ConfigParseError>(), nullptr);
  EXPECT_NE(err.Message().find(Path("a/config.json")), std::string::npos)
      << err.Message();
}

TEST_F(FilesTest, TypeIsCheckedExactly) {
  WriteFile("settings.JSON", R"({"k": "v"})");
  p.SetConfigFile(Path("settings.JSON"));
  // The extension is used as spelled, and ReadInConfig checks it against SupportedExts before
  // parsing.
  Error err = p.ReadInConfig();
  ASSERT_NE(err.As<UnsupportedConfigError>(), nullptr);
  EXPECT_EQ(err.Message(), R"(Unsupported Config Type "JSON")");

  // The parser itself lower-cases the type.
  p.SetConfigType("JSON");
  // ReadConfig takes its text from a stream and does not apply the exact check, so "JSON" gets as
  // far as the parser.
  std::istringstream in(R"({"k": "v"})");
  ASSERT_FALSE(p.ReadConfig(in));
  EXPECT_EQ(p.GetString("k"), "v");

  // Without an extension or a set type, the type is the empty string. The contents are not used to
  // guess it, although "k: v" is valid YAML.
  Pellan bare;
  WriteFile("settings", "k: v\n");
  bare.SetConfigFile(Path("settings"));
  EXPECT_EQ(bare.ReadInConfig().Message(), R"(Unsupported Config Type "")");
  EXPECT_EQ(bare.MergeInConfig().Message(), R"(Unsupported Config Type "")");
}

TEST_F(FilesTest, MissingNamedFileGivesTheFileSystemError) {
  // A file named outright is opened without a search, so its absence shows as the file system's
  // own error.
  p.SetConfigFile(Path("absent.yaml"));
  Error err = p.ReadInConfig();
  ASSERT_TRUE(err);
  EXPECT_TRUE(fs::IsNotExist(err)) << err.Message();
}

// Each format read from a real file: nested keys are lower-cased at every
// level and reachable by dotted path.
TEST_F(FilesTest, ReadsEachFormat) {
  struct Case {
    const char* file;
    const char* text;
  };
  // The three properties cases cover the separators "=", ":" and a space. Their "a b" is one text,
  // which GetStringSlice splits into two items. In the TOML case List must stand before [Outer],
  // or it would become a key of that table.
  const Case kCases[] = {
      {"c.yaml", "Name: x\nOuter: {Inner: 1}\nList: [a, b]\n"},
      {"c.yml", "Name: x\nOuter:\n  Inner: 1\nList:\n  - a\n  - b\n"},
      {"c.json", R"({"Name": "x", "Outer": {"Inner": 1}, "List": ["a", "b"]})"},
      {"c.toml", "Name = \"x\"\nList = [\"a\", \"b\"]\n[Outer]\nInner = 1\n"},
      {"c.properties", "Name = x\nOuter.Inner = 1\nList = a b\n"},
      {"c.props", "Name: x\nOuter.Inner: 1\nList: a b\n"},
      {"c.prop", "Name x\nOuter.Inner 1\nList a b\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    WriteFile(c.file, c.text);
    // A new registry per case, so that a key missing from one format is not covered up by the
    // previous one.
    Pellan r;
    r.SetConfigFile(Path(c.file));
    ASSERT_FALSE(r.ReadInConfig());
    EXPECT_EQ(r.GetString("name"), "x");
    EXPECT_EQ(r.GetInt("outer.inner"), 1);
    EXPECT_EQ(r.GetString("OUTER.INNER"), "1");
    EXPECT_EQ(r.GetStringSlice("list").size(), 2u);
    // AllKeys gives the full paths of the leaves, so "outer" itself is absent. Sorting keeps the
    // check free of the order they come in.
    std::vector<std::string> keys = r.AllKeys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"list", "name", "outer.inner"}));
    EXPECT_TRUE(r.InConfig("name"));
    EXPECT_TRUE(r.InConfig("outer"));
    // InConfig compares the key as given with the stored lower-case one, unlike the getters above,
    // which accept "OUTER.INNER".
    EXPECT_FALSE(r.InConfig("Name"));
  }
}

TEST_F(FilesTest, PropertiesValuesAreExpandedTexts) {
  WriteFile("c.properties", "A.B = 1\nbase = /srv\ndir = ${base}/data\n");
  p.SetConfigFile(Path("c.properties"));
  ASSERT_FALSE(p.ReadInConfig());
  // The dotted key "A.B" becomes nested maps with lower-case keys. Its value stays the text "1",
  // since the format has no number type.
  AnyValue ab = p.Get("a.b");
  EXPECT_EQ(ab.kind(), convert::Kind::kString);
  EXPECT_EQ(p.GetString("a.b"), "1");
  EXPECT_EQ(p.GetString("dir"), "/srv/data");
}

// A key of many dotted segments would nest a map per segment: refused at
// the nesting limit of the other readers.
TEST_F(FilesTest, PropertiesKeyNestedTooDeepIsAParseError) {
  // One segment plus 100000 more, far beyond the limit of 1000, so that a reader nesting maps
  // without a check would also recurse that deeply.
  std::string key = "k";
  for (int i = 0; i < 100000; ++i) key += ".k";
  WriteFile("good.properties", "keep = yes\n");
  WriteFile("deep.properties", "a = 1\n" + key + " = 1\n");
  p.SetConfigFile(Path("good.properties"));
  ASSERT_FALSE(p.ReadInConfig());
  p.SetConfigFile(Path("deep.properties"));
  Error err = p.ReadInConfig();
  ASSERT_NE(err.As<ConfigParseError>(), nullptr);
  EXPECT_EQ(err.Message(), "While parsing config: " + Path("deep.properties") +
                               ": properties: line 2, column 1: nesting "
                               "exceeds 1000 levels");
  // The settings of the file read before survive the failed one, and "a = 1" from its valid part
  // does not stop that.
  EXPECT_EQ(p.GetString("keep"), "yes");
}

TEST_F(FilesTest, FailedParseKeepsOrClearsAsDocumented) {
  WriteFile("good.json", R"({"keep": true})");
  WriteFile("bad.json", R"({"keep": )");
  p.SetConfigFile(Path("good.json"));
  ASSERT_FALSE(p.ReadInConfig());
  p.SetConfigFile(Path("bad.json"));
  Error err = p.ReadInConfig();
  ASSERT_NE(err.As<ConfigParseError>(), nullptr);
  // The message leads to the place: file, line and column.
  EXPECT_TRUE(err.Message().starts_with(
      "While parsing config: " + Path("bad.json") + ": json: line 1"))
      << err.Message();
  EXPECT_TRUE(p.GetBool("keep"));

  // bad.json is still the file in use, so the merge fails on the same text and also leaves the old
  // settings alone.
  err = p.MergeInConfig();
  ASSERT_NE(err.As<ConfigParseError>(), nullptr);
  EXPECT_TRUE(p.GetBool("keep"));

  // ReadConfig starts from an empty map whatever happens.
  std::istringstream in(R"({"keep": )");
  EXPECT_TRUE(p.ReadConfig(in).As<ConfigParseError>() != nullptr);
  EXPECT_FALSE(p.IsSet("keep"));
}

TEST_F(FilesTest, ReadConfigWithUnparsedTypeReadsNothing) {
  p.SetConfigType("ini");
  // Values given with Set live apart from the configuration map, so the map checked below is still
  // empty. A type without a parser gives no error, just no settings.
  p.Set("x", 1);
  std::istringstream in("a = 1\n");
  ASSERT_FALSE(p.ReadConfig(in));
  EXPECT_FALSE(p.IsSet("a"));
  EXPECT_TRUE(internal::ConfigMap(p).empty());
}

TEST_F(FilesTest, MergeConfigMergesNestedMapsAndKeepsKinds) {
  p.SetConfigType("json");
  std::istringstream base(R"({"a": 5, "b": {"d": 3}, "s": "old"})");
  ASSERT_FALSE(p.ReadConfig(base));
  // Traced against the base: "A" matches a and replaces 5 with 1; "B" merges into b, giving c = 2
  // beside d = 3; "s" is a number against a text, so "old" stays and an error is logged; "n" is
  // new and is added. MergeConfig itself still succeeds.
  std::istringstream more(R"({"A": 1, "B": {"C": 2}, "s": 7, "n": "new"})");
  std::uint64_t errors = LogCount(logging::kLevelError);
  ASSERT_FALSE(p.MergeConfig(more));
  EXPECT_EQ(LogCount(logging::kLevelError) - errors, 1u);  // "s": kinds
  EXPECT_EQ(p.GetInt("a"), 1);
  EXPECT_EQ(p.GetInt("b.c"), 2);
  EXPECT_EQ(p.GetInt("b.d"), 3);
  EXPECT_EQ(p.GetString("s"), "old");
  EXPECT_EQ(p.GetString("n"), "new");
}

TEST_F(FilesTest, MergeInConfigKeepsIntegersAgainstFloats) {
  WriteFile("c.yaml", "port: 80\nname: a\n");
  WriteFile("c.json", R"({"port": 8080, "name": "b"})");
  p.SetConfigFile(Path("c.yaml"));
  ASSERT_FALSE(p.ReadInConfig());
  p.SetConfigFile(Path("c.json"));
  ASSERT_FALSE(p.MergeInConfig());
  // JSON reads 8080 as a floating-point number while YAML stored 80 as an integer. The kinds
  // differ, so 80 stays; the two names are both texts, so "b" replaces "a".
  EXPECT_EQ(p.Get("port").kind(), convert::Kind::kInt);
  EXPECT_EQ(p.GetInt("port"), 80);
  EXPECT_EQ(p.GetString("name"), "b");
}

TEST(MergeMapsTest, AnyMapsMergeThroughStringKeys) {
  // Nested maps may have keys that are not strings; the merge turns them into text, so 2 becomes
  // "2".
  convert::AnyMap src;
  src.Set(AnyValue("x"), AnyValue(1));
  src.Set(AnyValue(2), AnyValue("two"));
  convert::AnyMap tgt;
  tgt.Set(AnyValue("y"), AnyValue(3));
  StringMap s{{"m", AnyValue(src)}};
  StringMap t{{"M", AnyValue(tgt)}};
  internal::mergeMaps(s, t, nullptr);
  // "m" matches "M" ignoring case, so no second entry appears and the target's spelling stays.
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(convert::FormatValue(*t.Find("M")), "map[2:two x:1 y:3]");
}

TEST(MergeMapsTest, MirrorReceivesStoredEntries) {
  StringMap src{{"new", AnyValue(1)}, {"Old", AnyValue(2)}};
  StringMap tgt{{"old", AnyValue(0)}};
  convert::AnyMap mirror;
  internal::mergeMaps(src, tgt, &mirror);
  EXPECT_EQ(convert::FormatValue(AnyValue(tgt)), "map[new:1 old:2]");
  // The mirror gets the keys as the target stores them: the value of "Old" arrives under "old".
  EXPECT_EQ(convert::FormatValue(AnyValue(mirror)), "map[new:1 old:2]");

  // Of two target keys that match ignoring case the first in order wins.
  StringMap both{{"K", AnyValue(1)}, {"k", AnyValue(2)}};
  // The first match wins even over an exact one: "K" takes the 9 while "k", spelled just like the
  // source key, keeps 2.
  internal::mergeMaps(StringMap{{"k", AnyValue(9)}}, both, nullptr);
  EXPECT_EQ(convert::FormatValue(AnyValue(both)), "map[K:9 k:2]");
}

TEST_F(FilesTest, WriteConfigAsJsonIsIndentedWithMode0644) {
  p.Set("Name", "x");
  // Defaults are written along with set values, and the dotted key comes out as a nested object.
  p.SetDefault("outer.inner", 1);
  ASSERT_FALSE(p.WriteConfigAs(Path("out.json")));
  EXPECT_EQ(Read("out.json"),
            "{\n  \"name\": \"x\",\n  \"outer\": {\n    \"inner\": 1\n  }\n}");
  struct stat st {};
  ASSERT_EQ(::stat(Path("out.json").c_str(), &st), 0);
  // A new file asks for 0644 and the umask takes its bits away: 022 leaves 0644, 077 leaves 0600.
  EXPECT_EQ(st.st_mode & 0777, 0644u & ~Umask());

  // A second write truncates.
  Pellan small;
  // The new text is shorter than the old one, so any leftover tail of the old file would show in
  // the comparison.
  small.Set("a", true);
  ASSERT_FALSE(small.WriteConfigAs(Path("out.json")));
  EXPECT_EQ(Read("out.json"), "{\n  \"a\": true\n}");
}

TEST_F(FilesTest, SafeWriteRefusesExistingFiles) {
  WriteFile("keep.yaml", "old: 1\n");
  p.Set("new", 2);
  Error err = p.SafeWriteConfigAs(Path("keep.yaml"));
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), "File: " + Path("keep.yaml") +
                               " exists. Use WriteConfig to overwrite.");
  EXPECT_EQ(Read("keep.yaml"), "old: 1\n");

  ASSERT_FALSE(p.SafeWriteConfigAs(Path("fresh.yaml")));
  Pellan back;
  back.SetConfigFile(Path("fresh.yaml"));
  ASSERT_FALSE(back.ReadInConfig());
  EXPECT_EQ(back.GetInt("new"), 2);

  // WriteConfig and SafeWriteConfig use the configuration file.
  p.SetConfigFile(Path("keep.yaml"));
  // The file exists, so the safe form refuses and the plain form overwrites. The old key is gone
  // afterwards because `p` never read this file.
  EXPECT_TRUE(p.SafeWriteConfig());
  ASSERT_FALSE(p.WriteConfig());
  EXPECT_EQ(Read("keep.yaml"), "new: 2\n");
}

TEST_F(FilesTest, WriteErrors) {
  struct Case {
    std::string name;
    std::string message;
  };
  // These names are relative to the working directory. That leaves no stray files, because the
  // extension is checked before anything is created. "out." has a dot but an empty extension and
  // counts as having none.
  const Case kCases[] = {
      {"out", "Filename: out requires valid extension."},
      {"out.", "Filename: out. requires valid extension."},
      {"out.ini", R"(Unsupported Config Type "ini")"},
      {"out.JSON", R"(Unsupported Config Type "JSON")"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(p.WriteConfigAs(c.name).Message(), c.message);
    EXPECT_EQ(p.SafeWriteConfigAs(c.name).Message(), c.message);
  }
  // The parent directory is not created on demand.
  Error err = p.WriteConfigAs(Path("missing/out.json"));
  EXPECT_TRUE(fs::IsNotExist(err)) << err.Message();
  // With no file set, WriteConfig has to find one, and a registry without search paths finds none.
  EXPECT_EQ(Pellan().WriteConfig().As<ConfigFileNotFoundError>() != nullptr,
            true);
}

// A value the writer rejects fails the write before the file is touched.
TEST_F(FilesTest, WriteMarshalErrorsKeepTheOldFile) {
  // One segment plus 1000 more makes 1001 nested levels, one above the limit of 1000.
  std::string deep = "a";
  for (int i = 0; i < 1000; ++i) deep += ".a";
  struct Case {
    const char* file;
    std::string key;
    AnyValue value;
  };
  // Each value has no form in its format: JSON and HCL have no NaN or infinity, TOML texts must be
  // UTF-8 and its integers fit a signed 64-bit number, and the properties texts hold a reference
  // to itself and one that is never closed.
  const Case kCases[] = {
      {"nan.json", "bad", std::numeric_limits<double>::quiet_NaN()},
      {"inf.hcl", "bad", std::numeric_limits<double>::infinity()},
      {"utf8.toml", "bad", std::string("\xff\xfe")},
      {"big.toml", "bad",
       AnyValue::Uint64(std::numeric_limits<std::uint64_t>::max())},
      {"deep.yaml", deep, 1},
      {"loop.properties", "bad", "${bad}"},
      {"open.properties", "bad", "${unclosed"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    WriteFile(c.file, "old: 1\n");
    Pellan w;
    w.Set(c.key, c.value);
    Error err = w.WriteConfigAs(Path(c.file));
    ASSERT_NE(err.As<ConfigMarshalError>(), nullptr) << err.Message();
    EXPECT_TRUE(err.Message().starts_with("While marshaling config: "))
        << err.Message();
    EXPECT_EQ(Read(c.file), "old: 1\n");
    w.SetConfigFile(Path(c.file));
    EXPECT_TRUE(w.WriteConfig().As<ConfigMarshalError>());
    EXPECT_EQ(Read(c.file), "old: 1\n");
  }
  // One file per case and nothing else: the failed writes left no temporary files.
  EXPECT_EQ(fs::ReadDir(os_, dir_).value.size(), std::size(kCases));
}

TEST_F(FilesTest, WriteKeepsPermissionsAndFollowsSymbolicLinks) {
  MakeDir("real");
  WriteFile("real/app.yaml", "old: 1\n");
  // Differs from the 0644 of a new file, so a write that replaced the file without copying its
  // mode would show.
  ASSERT_FALSE(os_.Chmod(Path("real/app.yaml"), 0600));
  // The link's target is relative to the directory holding the link, so it resolves to
  // real/app.yaml inside the temporary directory.
  ASSERT_EQ(::symlink("real/app.yaml", Path("app.yaml").c_str()), 0);
  p.Set("new", 2);
  p.SetConfigFile(Path("app.yaml"));
  ASSERT_FALSE(p.WriteConfig());
  EXPECT_EQ(Read("real/app.yaml"), "new: 2\n");
  EXPECT_TRUE(os_.Lstat(Path("app.yaml")).value.IsSymlink());
  EXPECT_EQ(os_.Stat(Path("real/app.yaml")).value.Perm(), 0600u);
  EXPECT_EQ(fs::ReadDir(os_, Path("real")).value.size(), 1u);
}

// Runs `body` in a child process in which writing to `dir` soon fails for
// want of space: a tiny tmpfs mounted there (in a mount namespace of the
// child's own), or else a limit on the size of any file. The child's exit
// status is the result; its standard error explains a failure.
enum class FullDisk { kTmpfs, kFileSizeLimit };
// `body` returns an empty string for success or else the reason. Expectations that fail in the
// child would not reach the parent's gtest, so the reason travels through a pipe and the exit
// status sums it up: 0 passed, 1 failed, 77 no limit could be set.
void InFullDisk(const std::string& dir,
                const std::function<std::string(FullDisk)>& body) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fds[0]);
    FullDisk mode = FullDisk::kTmpfs;
    // Mounts are made private first; otherwise the tmpfs could propagate out of the child's
    // namespace and appear in the parent's.
    auto mount_tmpfs = [&] {
      return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ==
                 0 &&
             ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=128k") == 0;
    };
    // A mount namespace alone needs privileges. If that or the mount fails, a user namespace is
    // added, in which an ordinary user may be allowed to mount.
    if (!((::unshare(CLONE_NEWNS) == 0 && mount_tmpfs()) ||
          (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && mount_tmpfs()))) {
      // SIGXFSZ would by default kill the child at the limit. Ignored, it lets the write fail with
      // an error that the writer can report.
      mode = FullDisk::kFileSizeLimit;
      ::signal(SIGXFSZ, SIG_IGN);
      // The limit of 16384 bytes holds for each file by itself: the small first file fits and the
      // 40000-byte value written later does not.
      rlimit limit{16384, 16384};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(77);
    }
    // The child leaves through _exit, so the destructors and exit handlers it copied from the
    // parent do not run a second time.
    std::string failure = body(mode);
    (void)!::write(pipe_fds[1], failure.data(), failure.size());
    ::_exit(failure.empty() ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::string failure;
  char buf[512];
  // Read before waiting, so that a long message cannot block the child on a full pipe. The end is
  // seen because the parent has closed its own writing end; otherwise read would wait forever.
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) {
    failure.append(buf, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Fails when a signal ended the child, in which case there is no exit status to look at.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) {
    GTEST_SKIP() << "neither a tmpfs nor a file size limit can be set";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << failure;
}

TEST_F(FilesTest, AFullDiskKeepsTheOldFileWhole) {
  MakeDir("disk");
  const std::string file = Path("disk/app.yaml");
  InFullDisk(Path("disk"), [&](FullDisk mode) -> std::string {
    Pellan w;
    // Written while there is still room; this small file is what must survive.
    w.Set("name", "old");
    if (Error err = w.WriteConfigAs(file))
      return "first write: " + err.Message();
    if (mode == FullDisk::kTmpfs) {
      // Fill what is left of the disk.
      auto [filler, err] = os_.Create(Path("disk/filler"));
      if (err) return "filler: " + err.Message();
      // Blocks are written until one is refused, so that even a small new file beside the old one
      // finds no space.
      const std::string block(4096, 'x');
      while (!filler->Write(block).error) {
      }
    }
    // Larger than the 16384-byte limit, so this also fails in the mode that has no filler.
    w.Set("big", std::string(40000, 'b'));
    Error err = w.WriteConfigAs(file);
    // A failed write to the file is reported with the same error type as a value the writer
    // rejects.
    if (err.As<ConfigMarshalError>() == nullptr) {
      return "expected a marshal error, got \"" + err.Message() + "\"";
    }
    const char* reason =
        mode == FullDisk::kTmpfs ? "no space left on device" : "file too large";
    if (err.Message().find(reason) == std::string::npos) {
      return "unexpected error: " + err.Message();
    }
    auto [bytes, read_err] = fs::ReadFile(os_, file);
    // The old text must be intact, neither cut off nor partly replaced. Writing straight into the
    // file would have truncated it before the space ran out.
    if (bytes != "name: old\n") {
      return "the file now holds " + std::to_string(bytes.size()) + " bytes";
    }
    auto [entries, dir_err] = fs::ReadDir(os_, Path("disk"));
    for (const fs::FileInfo& entry : entries) {
      // A partly written temporary file must be removed on failure too. The filler exists just in
      // the tmpfs mode.
      if (entry.name != "app.yaml" && entry.name != "filler") {
        return "left behind: " + entry.name;
      }
    }
    return "";
  });
}

// Every writer's output reads back as the same settings.
TEST_F(FilesTest, WrittenFilesReadBack) {
  p.Set("name", "x");
  p.Set("outer.inner", "deep");
  p.Set("flag", true);
  for (const char* file : {"rt.json", "rt.toml", "rt.yaml", "rt.yml",
                           "rt.properties", "rt.props", "rt.prop", "rt.hcl"}) {
    SCOPED_TRACE(file);
    ASSERT_FALSE(p.WriteConfigAs(Path(file)));
    Pellan back;
    back.SetConfigFile(Path(file));
    ASSERT_FALSE(back.ReadInConfig());
    EXPECT_EQ(back.GetString("name"), "x");
    // Properties files bring the flag back as the text "true", which GetBool converts.
    EXPECT_TRUE(back.GetBool("flag"));
    AnyValue outer = back.Get("outer");
    if (std::string_view(file) == "rt.hcl") {
      // HCL decodes an object under a key as a list holding one map.
      EXPECT_EQ(convert::FormatValue(outer), "[map[inner:deep]]");
    } else {
      EXPECT_EQ(back.GetString("outer.inner"), "deep");
    }
  }
}

// HCL files: blocks and labels nest as lists of maps, integers stay int.
TEST_F(FilesTest, ReadsHcl) {
  WriteFile("c.hcl",
            "# settings\nName = \"x\"\nPort = 8080\nList = [\"a\", \"b\"]\n"
            "Server \"web\" {\n  Host = \"h\"\n}\n");
  p.SetConfigFile(Path("c.hcl"));
  ASSERT_FALSE(p.ReadInConfig());
  EXPECT_EQ(p.GetString("name"), "x");
  EXPECT_EQ(p.Get("port").kind(), convert::Kind::kInt);
  EXPECT_EQ(p.GetStringSlice("list").size(), 2u);
  // Keys of maps inside lists keep their case.
  EXPECT_EQ(convert::FormatValue(p.Get("server")), "[map[web:[map[Host:h]]]]");

  WriteFile("bad.hcl", "Name = \n");
  p.SetConfigFile(Path("bad.hcl"));
  Error err = p.ReadInConfig();
  ASSERT_NE(err.As<ConfigParseError>(), nullptr);
  EXPECT_TRUE(err.Message().starts_with(
      "While parsing config: " + Path("bad.hcl") + ": hcl"))
      << err.Message();
  EXPECT_EQ(p.GetString("name"), "x");
}

TEST_F(FilesTest, PropertiesWriteKeepsDocumentKeysAndComments) {
  WriteFile("in.properties",
            "# the host\nhost = a\n\n# port\n# of the server\nport = 1\n");
  p.SetConfigFile(Path("in.properties"));
  ASSERT_FALSE(p.ReadInConfig());
  // A key already in the loaded document changes in place and keeps its comment; the keys set
  // below are new and follow in sorted order.
  p.Set("port", 2);
  p.Set("z.y", "new");
  p.Set("a", "first");
  // A list has no text form here, so its key is written with an empty value.
  p.Set("tags", convert::StringList{"x", "y"});
  // The space in the key and the line break in the value are escaped, since either would otherwise
  // end its part of the entry.
  p.Set("tab key", "line\nbreak");
  ASSERT_FALSE(p.WriteConfigAs(Path("out.properties")));
  EXPECT_EQ(Read("out.properties"),
            "#the host\nhost = a\n\n#port\n#of the server\nport = 2\n"
            "a = first\ntab\\ key = line\\nbreak\ntags = \nz.y = new\n");
}

// Keys read from a properties file stay in the document for later writes,
// until a properties text fails to load.
TEST_F(FilesTest, PropertiesDocumentOutlivesOtherReads) {
  WriteFile("in.properties", "old = 1\n");
  p.SetConfigFile(Path("in.properties"));
  ASSERT_FALSE(p.ReadInConfig());
  p.SetConfigType("json");
  std::istringstream json(R"({"new": 2})");
  ASSERT_FALSE(p.ReadConfig(json));
  ASSERT_FALSE(p.WriteConfigAs(Path("a.properties")));
  // The JSON read replaced the settings, so "old" comes just from the document kept since the
  // first read; "new" is added after it.
  EXPECT_EQ(Read("a.properties"), "old = 1\nnew = 2\n");

  p.SetConfigType("properties");
  std::istringstream broken("x = \\u12\n");
  EXPECT_NE(p.ReadConfig(broken).As<ConfigParseError>(), nullptr);
  p.Set("new", 3);
  ASSERT_FALSE(p.WriteConfigAs(Path("b.properties")));
  EXPECT_EQ(Read("b.properties"), "new = 3\n");
}

TEST(AbsPathifyTest, ExpandsVariablesAndResolves) {
  testing::EnvGuard env;
  env.Set("HOME", "/home/u");
  env.Set("DATA", "/srv");
  // Cleared so that the machine's own environment cannot change the result; an unset variable
  // expands to nothing, leaving "/x".
  env.Unset("TAVRIK_UNSET_VAR");
  // The relative cases resolve against wherever the test is run from, so the expected values are
  // built from it.
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  struct Case {
    std::string in;
    std::string want;
  };
  const Case kCases[] = {
      {"$HOME/.app", "/home/u/.app"},
      {"$HOME", "/home/u"},
      {"$DATA/x", "/srv/x"},
      {"$DATA", "/srv"},
      {"$TAVRIK_UNSET_VAR/x", "/x"},
      {"/a//b/./c/../d/", "/a/b/d"},
      {"rel", std::string(cwd) + "/rel"},
      {"./rel/../other", std::string(cwd) + "/other"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(internal::absPathify(c.in), c.want);
  }
}

TEST(AddConfigPathTest, AbsoluteUniqueDirectories) {
  testing::EnvGuard env;
  env.Set("HOME", "/home/u");
  Pellan p;
  // The empty path is ignored. The next two resolve to the same directory once the variable is
  // expanded and the trailing slash removed, so it is added once. The not-found error serves to
  // show the resulting list.
  p.AddConfigPath("");
  p.AddConfigPath("$HOME/.app");
  p.AddConfigPath("/home/u/.app/");
  p.AddConfigPath("/etc/app");
  Error err = p.ReadInConfig();
  ASSERT_NE(err.As<ConfigFileNotFoundError>(), nullptr);
  EXPECT_EQ(err.As<ConfigFileNotFoundError>()->locations(),
            "[/home/u/.app /etc/app]");
}

// Without a working directory a relative path resolves to "", which is
// still added.
TEST_F(FilesTest, RelativePathWithoutWorkingDirectory) {
  char saved[4096];
  ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
  MakeDir("gone");
  ASSERT_EQ(::chdir(Path("gone").c_str()), 0);
  // Removing the directory the process stands in leaves it without a working directory, so
  // resolving "rel" fails.
  ASSERT_EQ(::rmdir(Path("gone").c_str()), 0);
  std::uint64_t errors = LogCount(logging::kLevelError);
  std::string result = internal::absPathify("rel");
  p.AddConfigPath("rel");
  // Restored before the checks, since the working directory belongs to the process and later tests
  // need a valid one.
  ASSERT_EQ(::chdir(saved), 0);
  EXPECT_EQ(result, "");
  // The path is resolved twice, by the direct call and inside AddConfigPath; the two together log
  // four errors.
  EXPECT_EQ(LogCount(logging::kLevelError) - errors, 4u);
  // The list holds one empty path, which prints the same as no path at all.
  EXPECT_EQ(p.ReadInConfig().Message(),
            R"(Config File "config" Not Found in "[]")");
}

}  // namespace
}  // namespace tavrik::config
