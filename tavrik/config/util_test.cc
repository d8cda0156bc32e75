/*
 * Checks the configuration helpers, mostly with tables of cases: splitting, comparing and folding
 * keys, searching, folding and merging nested maps, parsing sizes and CSV, and replacing text.
 * SCOPED_TRACE names the table row, so a failure shows its input. Nested results are often
 * compared as GoSyntax text, which shows structure and values together. Copies of a StringMap
 * share their contents, and several tests rely on it: they keep one handle, change the map through
 * another and look at the first.
 */
#include "tavrik/config/util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tavrik/config/files.h"
#include "tavrik/config/internal/files.h"
#include "tavrik/config/internal/flag_bindings.h"
#include "tavrik/config/internal/keys.h"
#include "tavrik/config/internal/settings_maps.h"
#include "tavrik/config/internal/sizes.h"
#include "tavrik/convert/format.h"

namespace tavrik::config::internal {
namespace {

using convert::AnyMap;
using convert::AnyValue;
using convert::GoSyntax;
using convert::Kind;
using convert::StringMap;
using convert::ValueList;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Copies the segments into strings of their own, so that they compare directly with the expected
// vectors.
std::vector<std::string> Segments(const KeyPath& path) {
  return {path.segments().begin(), path.segments().end()};
}

// A key with n delimiters has n + 1 segments, and empty ones are kept: "" gives one empty segment
// and ".a." gives three.
TEST(KeyPathTest, SplitsAtEveryDelimiter) {
  struct Case {
    std::string key;
    std::vector<std::string> segments;
  };
  const Case kCases[] = {
      {"a.b.c", {"a", "b", "c"}},
      {"", {""}},
      {"a..b", {"a", "", "b"}},
      {".a.", {"", "a", ""}},
      {"a.b.c.d.e.f.g.h.i.j",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
      // Eight segments are held inline, the ninth moves them all.
      {"1.2.3.4.5.6.7.8", {"1", "2", "3", "4", "5", "6", "7", "8"}},
      {"1.2.3.4.5.6.7.8.", {"1", "2", "3", "4", "5", "6", "7", "8", ""}},
      // Delimiters on both sides of an eight-byte boundary; the byte 0xae
      // differs from "." only in its high bit.
      {"abcdefg.h.ijklmn.", {"abcdefg", "h", "ijklmn", ""}},
      {"\xae\xae\xae.\xae\xae\xae\xae\xae",
       {"\xae\xae\xae", "\xae\xae\xae\xae\xae"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    KeyPath path(c.key);
    EXPECT_EQ(Segments(path), c.segments);
    EXPECT_EQ(path.nested(), c.segments.size() > 1);
    for (std::size_t i = 1; i <= path.size(); ++i) {
      // Prefix counts segments, not bytes, and starts at 1. For "a..b" the first two segments are
      // "a" and "", so Prefix(2) is "a.".
      std::vector<std::string_view> first(c.segments.begin(),
                                          c.segments.begin() + i);
      EXPECT_EQ(path.Prefix(i), JoinPath(first));
    }
  }
}

TEST(KeyPathTest, CopiesKeepTheirOwnSegments) {
  // Eleven segments are too many for the inline storage, so copying and assigning meet the larger
  // form; "p.q" below covers the inline one.
  std::string key = "a.b.c.d.e.f.g.h.i.j.k";
  KeyPath original(key);
  KeyPath copy = original;
  // Starts with a single inline segment, so the assignment also has to change the target's form of
  // storage.
  KeyPath assigned("x");
  assigned = original;
  EXPECT_EQ(Segments(copy), Segments(original));
  EXPECT_EQ(Segments(assigned), Segments(original));
  KeyPath small("p.q");
  KeyPath small_copy = small;
  EXPECT_THAT(Segments(small_copy), ElementsAre("p", "q"));
}

TEST(MapKeyTest, OrdersAsStdStringDoes) {
  // Every pair of these: equal texts, prefixes, and texts differing in the
  // first, a middle or the last byte, at lengths on both sides of the word
  // sizes, with bytes above 0x7f (which must sort after ASCII).
  std::vector<std::string> texts = {"", "a", "b", "ab", "ba", "abc", "abd"};
  for (std::size_t n : {4, 5, 7, 8, 9, 15, 16, 17, 24}) {
    std::string base(n, 'k');
    texts.push_back(base);
    for (std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
      for (char c : {'a', 'z', '\x80', '\xff'}) {
        std::string changed = base;
        changed[at] = c;
        texts.push_back(changed);
      }
    }
    // The base is a proper prefix of this text. At length 7 it also equals the base of length 8,
    // so equal contents held in separate strings are compared too.
    texts.push_back(base + "k");
  }
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      // Each of the nine lengths adds 14 texts to the first 7, which makes 133 texts and 17689
      // pairs; ASSERT stops at the first wrong one.
      ASSERT_EQ(KeyLess(a, b), a < b)
          << GoSyntax(AnyValue(a)) << " " << GoSyntax(AnyValue(b));
      ASSERT_EQ(KeyEqual(a, b), a == b)
          << GoSyntax(AnyValue(a)) << " " << GoSyntax(AnyValue(b));
    }
  }
  // Insertion orders the map by comparing strings, while the lookups below compare a string with a
  // MapKey. std::less<> permits the mixed comparison, and both orders must agree or find would
  // take a wrong branch.
  std::map<std::string, int, std::less<>> m;
  for (const std::string& t : texts) m.emplace(t, 0);
  for (const std::string& t : texts) {
    auto it = m.find(MapKey{t});
    ASSERT_NE(it, m.end());
    EXPECT_EQ(it->first, t);
  }
  // The longest text has 25 bytes, so this one is absent although every run of k in the map is a
  // prefix of it.
  EXPECT_EQ(m.find(MapKey{std::string(30, 'k')}), m.end());
}

TEST(FindDelimTest, FindsTheFirstDelimiterAtEveryPosition) {
  // A delimiter at each position of keys on both sides of the word size,
  // alone and followed by a second one; bytes above 0x7f are no delimiters.
  for (std::size_t n : {0, 1, 7, 8, 9, 16, 17}) {
    const std::string plain(n, '\xae');
    // Without a delimiter the result is the length of the key, which is 0 for an empty key.
    EXPECT_EQ(FindDelim(plain), n);
    for (std::size_t at = 0; at < n; ++at) {
      std::string key = plain;
      key[at] = '.';
      EXPECT_EQ(FindDelim(key), at) << n;
      // Adds a second delimiter at the end, but only behind the first one, which must still be the
      // one found.
      if (at + 1 < n) key[n - 1] = '.';
      EXPECT_EQ(FindDelim(key), at) << n;
    }
  }
}

TEST(FoldKeyTest, FoldsOnlyWhatNeedsIt) {
  struct Case {
    std::string key;
    // Also true for bytes above 0x7f that are lower case already, such as the last letter of
    // "caf\xc3\xa9"; the check does not decode them.
    bool needs_folding;
  };
  const Case kCases[] = {
      {"", false},
      {"abc", false},
      {"server.http.port", false},  // two whole words of eight bytes
      {"server.http.porT", true},   // the last byte of the second word
      {"Server", true},
      {"aaaaaaaZ", true},
      {"aaaaaaaaA", true},  // in the tail after a word
      {"AZ", true},
      {"@[`{0123456789_-.~", false},  // the neighbours of 'A'-'Z' and 'a'-'z'
      {"caf\xc3\xa9", true},
      {"abcdefg\x80", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(NeedsFolding(c.key), c.needs_folding);
    // FoldKeyInto returns a view, so the buffer is declared first and lives as long as the view is
    // used.
    std::string buffer;
    std::string_view folded = FoldKeyInto(c.key, buffer);
    EXPECT_EQ(folded, FoldKey(c.key));
    // Nothing to fold: the key itself, not a copy.
    EXPECT_EQ(folded.data() == c.key.data(), !c.needs_folding);
  }
  std::string buffer;
  // The two bytes c3 84 are a capital A with diaeresis and become c3 a4, its small form, so
  // folding goes beyond ASCII.
  EXPECT_EQ(FoldKeyInto("\xc3\x84RGER.X", buffer), "\xc3\xa4rger.x");
}

TEST(SearchMapTest, FollowsNestedMapsExactly) {
  AnyMap inner_any{{AnyValue("c"), AnyValue(3)}};
  StringMap source{{"a", StringMap{{"b", 1}}},
                   {"x", AnyValue(inner_any)},
                   {"p", 5},
                   {"Up", 6}};
  struct Case {
    std::string key;
    std::string want;  // %#v of the result
  };
  const Case kCases[] = {
      {"a.b", "1"},     {"x.c", "3"},  // through an AnyMap
      {"p.q", "<nil>"},                // a plain value before the last segment
      {"a.z", "<nil>"}, {"up", "<nil>"},  // no folding
      {"Up", "6"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    KeyPath path(c.key);
    EXPECT_EQ(GoSyntax(searchMap(source, path.segments())), c.want);
  }
  // With no segments to follow, the result is the whole map and not nil.
  AnyValue whole = searchMap(source, {});
  ASSERT_EQ(whole.kind(), Kind::kStringMap);
  EXPECT_TRUE(whole.as_string_map() == source);
}

TEST(SearchMapWithPathPrefixesTest, TriesLongestPrefixFirst) {
  StringMap source{
      {"a.b", 1},
      {"a", StringMap{{"b", 2}, {"c", 3}}},
      {"m", StringMap{{"n.o", 4}}},
      {"s.t", 7},  // plain: no path below
      {"s", StringMap{{"t", StringMap{{"u", 8}}}}},
  };
  struct Case {
    std::string key;
    std::string want;
  };
  // For "s.t.u" the prefix "s.t" holds the plain 7 with "u" still to go, so the search falls back
  // to "s" and finds 8 below it. "a.b" gives the 1 of the dotted key, not the nested 2, and
  // "m.n.o" finds the dotted key "n.o" one level down.
  const Case kCases[] = {
      {"a.b", "1"},   {"a.c", "3"},       {"m.n.o", "4"},
      {"s.t.u", "8"}, {"a.b.x", "<nil>"}, {"q", "<nil>"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    KeyPath path(c.key);
    EXPECT_EQ(GoSyntax(searchMapWithPathPrefixes(source, path.segments())),
              c.want);
  }
  // Segments that do not lie in one text are joined, and prefixes folded.
  std::vector<std::string_view> loose = {"A", "B"};
  // The two segments become "a.b", which again hits the dotted key before the nested one.
  EXPECT_EQ(GoSyntax(searchMapWithPathPrefixes(source, loose)), "1");
}

TEST(DeepSearchTest, CreatesAndReplacesIntermediateMaps) {
  StringMap existing{{"k", 1}};
  StringMap root{{"keep", existing},
                 {"plain", 5},
                 {"any", AnyMap{{AnyValue("z"), AnyValue(1)}}}};
  const std::vector<std::string_view> kPaths[] = {
      {"keep"}, {"plain", "x"}, {"any"}, {"new", "deeper"}};
  // Set acts on the returned handle, yet the leaf appears in root, because the handle shares its
  // contents with the map stored there.
  for (const auto& path : kPaths) deepSearch(root, path).Set("leaf", true);

  // The map under "keep" was entered and not copied: the leaf set through root is visible through
  // the old handle as well.
  EXPECT_TRUE(root.Find("keep")->as_string_map() == existing);
  // The plain 5 gave way to a map. The AnyMap under "any" was replaced by a new map and not
  // converted, so its entry "z" is gone.
  EXPECT_EQ(GoSyntax(root),
            "map[string]interface {}{\"any\":map[string]interface "
            "{}{\"leaf\":true}, \"keep\":map[string]interface {}{\"k\":1, "
            "\"leaf\":true}, \"new\":map[string]interface "
            "{}{\"deeper\":map[string]interface {}{\"leaf\":true}}, "
            "\"plain\":map[string]interface {}{\"x\":map[string]interface "
            "{}{\"leaf\":true}}}");
}

TEST(CaseFoldingTest, CopyLowerCasesEveryNestedMapButNotLists) {
  StringMap in_list{{"KeepMe", 1}};
  StringMap original{
      {"Outer", StringMap{{"Inner", 1}}},
      {"Any",
       AnyMap{{AnyValue("Key"), AnyMap{{AnyValue("Deep"), AnyValue(2)}}}}},
      {"List", ValueList{AnyValue(in_list)}},
      {"ÄÖ", 3},
  };
  StringMap copy = copyAndInsensitiviseMap(original);
  EXPECT_EQ(GoSyntax(copy),
            "map[string]interface {}{\"any\":map[string]interface "
            "{}{\"key\":map[string]interface {}{\"deep\":2}}, "
            "\"list\":[]interface {}{map[string]interface {}{\"KeepMe\":1}}, "
            "\"outer\":map[string]interface {}{\"inner\":1}, \"äö\":3}");
  // The argument is untouched.
  EXPECT_TRUE(original.Contains("Outer"));
  // The inner level is checked too, because a copy that shared its nested maps with the original
  // would fold them here as well.
  EXPECT_TRUE(original.Find("Outer")->as_string_map().Contains("Inner"));

  AnyValue folded =
      toCaseInsensitiveValue(AnyMap{{AnyValue("A"), AnyValue(1)}});
  // The AnyMap must come back as a StringMap, and as_string_map below depends on that kind.
  ASSERT_EQ(folded.kind(), Kind::kStringMap);
  EXPECT_TRUE(folded.as_string_map().Contains("a"));
  AnyValue list = ValueList{AnyValue(in_list)};
  EXPECT_TRUE(toCaseInsensitiveValue(list) == list);  // the same list
}

TEST(CaseFoldingTest, InsensitiviseMapFoldsInPlace) {
  StringMap nested{{"B", 1}};
  StringMap in_list{{"KeepMe", 1}};
  StringMap m{
      {"A", nested},
      {"Any", AnyMap{{AnyValue("X"), AnyMap{{AnyValue("Y"), AnyValue(2)}}}}},
      {"L", ValueList{AnyValue(in_list)}},
      {"same", 3}};
  insensitiviseMap(m);
  // The AnyMaps come out as StringMaps at both levels, while the map inside the list keeps its
  // capitals.
  EXPECT_EQ(GoSyntax(m),
            "map[string]interface {}{\"a\":map[string]interface {}{\"b\":1}, "
            "\"any\":map[string]interface {}{\"x\":map[string]interface "
            "{}{\"y\":2}}, \"l\":[]interface {}{map[string]interface "
            "{}{\"KeepMe\":1}}, \"same\":3}");
  // Nested maps are folded in place, not replaced.
  EXPECT_TRUE(m.Find("a")->as_string_map() == nested);
  // Whoever holds a handle to a nested map sees its keys change, as this one does.
  EXPECT_TRUE(nested.Contains("b"));
}

TEST(AllKeysHelpersTest, HigherPlainValuesHideLowerSubtrees) {
  // The set gathers the keys of all sources merged so far, and what is in it hides later entries.
  // Sources must therefore be merged from the highest priority to the lowest.
  std::unordered_set<std::string> keys;
  // A default AnyValue still counts as a leaf, so "B.C" is listed, folded to "b.c".
  flattenAndMergeMap(
      keys, StringMap{{"a", 1}, {"B", StringMap{{"C", AnyValue()}}}}, "");
  EXPECT_THAT(keys, UnorderedElementsAre("a", "b.c"));

  // "a" is a member: the lower source's subtree below it is hidden.
  flattenAndMergeMap(keys,
                     StringMap{{"a", StringMap{{"x", 1}}},
                               {"b", StringMap{{"d", 2}}},
                               {"e", AnyMap{{AnyValue("f"), AnyValue(3)}}}},
                     "");
  // "a.x" is missing because "a" is in the set. "b" itself is not, only "b.c", so "b.d" joins it.
  EXPECT_THAT(keys, UnorderedElementsAre("a", "b.c", "b.d", "e.f"));

  // These keys are full paths already. "a" hides "a.z" and "b.c" hides "b.c.q", while no shorter
  // path in the set leads to "g.h".
  std::map<std::string, int> flat{{"a.z", 0}, {"b.c.q", 0}, {"g.h", 0}};
  mergeFlatMap(keys, flat);
  EXPECT_THAT(keys, UnorderedElementsAre("a", "b.c", "b.d", "e.f", "g.h"));
}

TEST(AllKeysHelpersTest, CountLeavesMatchesWhatFlatteningAdds) {
  const StringMap m{{"a", StringMap{{"b", 1}, {"c", StringMap{{"d", 2}}}}},
                    {"e", "x"},
                    {"empty", StringMap{}},
                    {"list", ValueList{AnyValue(1), AnyValue(2)}}};
  std::unordered_set<std::string> keys;
  flattenAndMergeMap(keys, m, "");
  // The empty map adds nothing, and the list is one leaf whatever its number of elements.
  EXPECT_EQ(keys.size(), 4u);  // a.b, a.c.d, e, list
  // The two numbers are comparable because the set started empty, so no earlier key could hide a
  // leaf.
  EXPECT_EQ(CountLeaves(m), keys.size());
  EXPECT_EQ(CountLeaves(StringMap{}), 0u);
  EXPECT_EQ(
      CountLeaves(StringMap{{"any", AnyMap{{AnyValue("z"), AnyValue(1)},
                                           {AnyValue("y"), AnyValue(2)}}}}),
      2u);
}

// Runs `fn` on a new thread whose stack has `bytes` bytes.
void OnSmallStack(std::size_t bytes, std::function<void()> fn) {
  pthread_attr_t attr;
  // ASSERT returns from this function only: after a failure `fn` may not have run, and the caller
  // goes on with its results unset.
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  // pthread_create takes a plain function pointer, so the lambda captures nothing and gets `fn`
  // through its argument.
  auto run = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &fn), 0);
  // The thread uses `fn` by address, so it must end before this function returns. Joining also
  // makes its writes visible to the caller.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// The walks over settings, and merging, keep their own stack: a map nested
// thousands of levels deep is walked on a thread stack of 128 KiB.
TEST(SettingsWalksTest, NeedNoThreadStackForDepth) {
  // 128 KiB shared among 3000 levels is about 43 bytes each, too little for a walk that calls
  // itself once per level.
  constexpr int kDepth = 3000;
  StringMap root;
  // A second handle on root's contents. The loop moves it to each new inner map, so setting
  // through it extends the tree below root.
  StringMap level = root;
  std::string key;
  for (int i = 0; i < kDepth; ++i) {
    StringMap inner;
    level.Set("Level", inner);
    level = inner;
    key += "level.";
  }
  // An AnyMap at the very bottom makes the folding walks convert a map at full depth too.
  level.Set("Leaf", AnyMap{{AnyValue("X"), AnyValue(1)}});
  key += "leaf.x";
  StringMap copy;
  std::unordered_set<std::string> keys;
  std::size_t leaves = 0;
  OnSmallStack(128 << 10, [&] {
    // Taken while root still has its capitals, so the copying walk has folding of its own to do.
    copy = copyAndInsensitiviseMap(root);
    insensitiviseMap(root);
    flattenAndMergeMap(keys, root, "");
    leaves = CountLeaves(root);
    // Both trees now have the same lower-case keys, so the merge has to descend through every
    // level.
    mergeMaps(copy, root, nullptr);
  });
  EXPECT_THAT(keys, UnorderedElementsAre(key));
  EXPECT_EQ(leaves, 1u);
  for (const StringMap& m : {root, copy}) {
    StringMap walk = m;
    for (int i = 0; i < kDepth; ++i) {
      // ASSERT, because the result of Find is dereferenced next.
      ASSERT_TRUE(walk.Contains("level"));
      walk = walk.Find("level")->as_string_map();
    }
    ASSERT_TRUE(walk.Contains("leaf"));
    EXPECT_TRUE(walk.Find("leaf")->as_string_map().Contains("x"));
  }
}

TEST(ParseSizeInBytesTest, Table) {
  struct Case {
    std::string text;
    std::uint64_t want;
  };
  // The unit may be in either case and have spaces around it. The number may carry a base prefix:
  // 0x10 is 16 and gives 16384, while 010 is octal 8 and gives 8192. The last row is the largest
  // count of GB that fits: (2^34 - 1) * 2^30 = 2^64 - 2^30.
  const Case kCases[] = {
      {"1KB", 1024},
      {" 5 mb ", 5242880},
      {"1GB", 1073741824},
      {"10b", 10},
      {"5b", 0},  // two bytes: "5b" is read as a number
      {"-3MB", 0},
      {"0x10kb", 16384},
      {"010kb", 8192},
      {"1 kB", 1024},
      {"42", 42},
      {"", 0},
      {"kb", 0},
      {"x kb", 0},
      {"17179869184 GB", 0},  // 2^34 * 2^30 overflows
      {"17179869183 GB", 18446744072635809792u},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    // Negative, unreadable and overflowing sizes all give 0, so a caller cannot tell them from an
    // empty text.
    EXPECT_EQ(parseSizeInBytes(c.text), c.want);
  }
}

TEST(ReadAsCSVTest, FirstRecordOnly) {
  struct Case {
    std::string text;
    std::vector<std::string> want;
  };
  // Blank lines before the first record are skipped, a line break inside quotes does not end it,
  // and spaces around fields are kept.
  const Case kCases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a,b", {"a", "b"}},
      {"a,,b,", {"a", "", "b", ""}},
      {"\"a,b\",c", {"a,b", "c"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"multi\nline\",x", {"multi\nline", "x"}},
      {"a,b\nc,d", {"a", "b"}},
      {"\n\na,b", {"a", "b"}},
      {" a , b ", {" a ", " b "}},
      {"\"open", {}},  // unterminated quote
      {"a\"b", {}},    // bare quote
      {"\"a\"b", {}},  // text after the closing quote
      {"\n", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    // Malformed text gives an empty vector, not the fields read before the error, and so looks the
    // same as empty text.
    EXPECT_EQ(readAsCSV(c.text), c.want);
  }
}

TEST(ReplacerTest, AppliesPairsInOrderWithoutRescanning) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string in;
    std::string want;
  };
  // In "aab" with ab to b and b to c, the first "a" is copied, "ab" becomes "b", and that "b" is
  // not turned into "c". An empty old text inserts before each byte and once more at the end,
  // hence "-a-b-".
  const Case kCases[] = {
      {{{".", "_"}}, "db.host.name", "db_host_name"},
      {{{".", "_"}, {"-", "_"}}, "a-b.c", "a_b_c"},
      // Replaced text is not scanned again.
      {{{"a", "aa"}}, "aba", "aabaa"},
      {{{"ab", "b"}, {"b", "c"}}, "aab", "ab"},
      // At one position the first pair in list order wins.
      {{{"a", "1"}, {"ab", "2"}}, "ab", "1b"},
      {{{"ab", "2"}, {"a", "1"}}, "ab", "2"},
      {{{"", "-"}}, "ab", "-a-b-"},
      {{}, "same", "same"},
      {{{"x", "y"}}, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Replacer(c.pairs).Replace(c.in), c.want);
  }
}

}  // namespace
}  // namespace tavrik::config::internal
