#include "tavrik/config/util.h"

#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "tavrik/base/csv.h"
#include "tavrik/base/unicode.h"
#include "tavrik/config/internal/conversions.h"

namespace tavrik::config {

using convert::AnyMap;
using convert::AnyValue;
using convert::Kind;
using convert::StringMap;

KeyPath::KeyPath(std::string_view key) : key_(key) {
  static_assert(kKeyDelim.size() == 1);
  const char* const text = key.data();
  const std::size_t n = key.size();
  // The common case first: up to eight segments, found eight bytes at a
  // time (the high bit of every delimiter byte of a word, the exact test
  // for a zero byte applied to the word xor delimiters), stored inline.
  constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 255;
  constexpr std::uint64_t kLow7 = kOnes * 0x7f;
  constexpr std::uint64_t kDelims = kOnes * static_cast<unsigned char>('.');
  std::string_view* const out = inline_.at;
  std::size_t count = 0;
  std::size_t start = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t t = internal::Load64(text + i) ^ kDelims;
    std::uint64_t delims = ~(((t & kLow7) + kLow7) | t | kLow7);
    if constexpr (std::endian::native != std::endian::little) {
      delims = __builtin_bswap64(delims);
    }
    while (delims != 0) {
      const std::size_t end =
          i + static_cast<std::size_t>(std::countr_zero(delims)) / 8;
      if (count + 1 == kInline) [[unlikely]] {
        splitSlowly();
        return;
      }
      std::construct_at(&out[count++], text + start, end - start);
      start = end + 1;
      delims &= delims - 1;
    }
  }
  for (; i < n; ++i) {
    if (text[i] != kKeyDelim[0]) continue;
    if (count + 1 == kInline) [[unlikely]] {
      splitSlowly();
      return;
    }
    std::construct_at(&out[count++], text + start, i - start);
    start = i + 1;
  }
  std::construct_at(&out[count++], text + start, n - start);
  size_ = count;
}

void KeyPath::splitSlowly() {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = key_.find(kKeyDelim, start);
    if (end == std::string_view::npos) {
      overflow_.push_back(key_.substr(start));
      break;
    }
    overflow_.push_back(key_.substr(start, end - start));
    start = end + 1;
  }
  size_ = overflow_.size();
}

KeyPath::KeyPath(const KeyPath& other) = default;
KeyPath& KeyPath::operator=(const KeyPath& other) = default;

std::string JoinPath(std::span<const std::string_view> path) {
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) out.append(kKeyDelim);
    out.append(path[i]);
  }
  return out;
}

std::string FoldKey(std::string_view key) { return unicode::ToLower(key); }

bool NeedsFolding(std::string_view key) {
  // Eight bytes at a time: any byte with the high bit set, or any byte
  // between 'A' and 'Z' (the test for a byte b with m < b < n, valid for
  // bytes below 0x80).
  constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 255;
  constexpr std::uint64_t kHigh = kOnes * 0x80;
  constexpr std::uint64_t kLow7 = kOnes * 0x7f;
  constexpr std::uint64_t kBelow = kOnes * (127 + ('Z' + 1));
  constexpr std::uint64_t kAbove = kOnes * (127 - ('A' - 1));
  std::size_t i = 0;
  for (; i + 8 <= key.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, key.data() + i, 8);
    if ((w & kHigh) != 0) return true;
    if (((kBelow - (w & kLow7)) & ~w & ((w & kLow7) + kAbove) & kHigh) != 0) {
      return true;
    }
  }
  for (; i < key.size(); ++i) {
    auto b = static_cast<unsigned char>(key[i]);
    if (b >= 0x80 || (b >= 'A' && b <= 'Z')) return true;
  }
  return false;
}
std::string_view FoldKeyInto(std::string_view key, std::string& buffer) {
  if (!NeedsFolding(key)) return key;
  buffer = FoldKey(key);
  return buffer;
}

AnyValue searchMap(const StringMap& source,
                   std::span<const std::string_view> path) {
  if (path.empty()) return source;
  AnyValue holder;
  const AnyValue* found = searchMapIn(source, path, holder);
  return found == nullptr ? AnyValue() : *found;
}

const AnyValue* searchMapIn(const StringMap& source,
                            std::span<const std::string_view> path,
                            AnyValue& holder) {
  const StringMap* current = &source;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const AnyValue* next = current->Find(MapKey{path[i]});
    if (next == nullptr) return nullptr;
    if (i + 1 == path.size()) return next;
    if (next->kind() == Kind::kStringMap) {
      current = &next->as_string_map();
    } else if (next->kind() == Kind::kAnyMap) {
      // Converted before `holder` lets go of the map it may hold now.
      StringMap converted = internal::ToStringMap(*next);
      holder = std::move(converted);
      current = &holder.as_string_map();
    } else {
      return nullptr;
    }
  }
  return nullptr;
}

namespace {

// The segments joined with ".", as a view when they lie one after another in
// one text (as the segments of a KeyPath do).
std::string_view JoinedView(std::span<const std::string_view> path,
                            std::string& buffer) {
  bool contiguous = true;
  for (std::size_t i = 1; i < path.size() && contiguous; ++i) {
    const char* end = path[i - 1].data() + path[i - 1].size();
    contiguous = path[i].data() == end + 1 && *end == '.';
  }
  if (contiguous) {
    const char* begin = path.front().data();
    const char* end = path.back().data() + path.back().size();
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
  }
  buffer = JoinPath(path);
  return buffer;
}

}  // namespace

AnyValue searchMapWithPathPrefixes(const StringMap& source,
                                   std::span<const std::string_view> path) {
  if (path.empty()) return source;
  AnyValue holder;
  const AnyValue* found = searchMapWithPathPrefixesIn(source, path, holder);
  return found == nullptr ? AnyValue() : *found;
}

namespace {

// searchMapWithPathPrefixesIn, told once whether the segments lie one after
// another in one text and whether their prefixes need folding.
const AnyValue* SearchPrefixes(const StringMap& source,
                               std::span<const std::string_view> path,
                               bool contiguous, bool fold, AnyValue& holder) {
  std::string joined;
  std::string folded;
  for (std::size_t i = path.size(); i > 0; --i) {
    std::string_view prefix;
    if (contiguous) {
      const char* begin = path.front().data();
      const char* end = path[i - 1].data() + path[i - 1].size();
      prefix = std::string_view(begin, static_cast<std::size_t>(end - begin));
    } else {
      joined = JoinPath(path.first(i));
      prefix = joined;
    }
    if (fold) {
      folded = FoldKey(prefix);
      prefix = folded;
    }
    const AnyValue* value = source.Find(MapKey{prefix});
    if (value == nullptr) continue;
    if (i == path.size()) return value;
    if (value->kind() == Kind::kStringMap) {
      const AnyValue* found = SearchPrefixes(
          value->as_string_map(), path.subspan(i), contiguous, fold, holder);
      if (found != nullptr && !found->is_nothing()) return found;
    } else if (value->kind() == Kind::kAnyMap) {
      // The converted map lives only for this search: its value is copied.
      AnyValue found = searchMapWithPathPrefixes(internal::ToStringMap(*value),
                                                 path.subspan(i));
      if (!found.is_nothing()) {
        holder = std::move(found);
        return &holder;
      }
    }
  }
  return nullptr;
}

}  // namespace

const AnyValue* searchMapWithPathPrefixesIn(
    const StringMap& source, std::span<const std::string_view> path,
    AnyValue& holder) {
  if (path.empty()) return nullptr;
  // JoinedView fills the buffer only when the segments do not lie one after
  // another.
  std::string buffer;
  std::string_view whole = JoinedView(path, buffer);
  bool contiguous = buffer.empty();
  return SearchPrefixes(source, path, contiguous, NeedsFolding(whole), holder);
}

StringMap deepSearch(StringMap m, std::span<const std::string_view> path) {
  for (std::string_view segment : path) {
    AnyValue* value = m.Find(segment);
    if (value != nullptr && value->kind() == Kind::kStringMap) {
      m = value->as_string_map();
      continue;
    }
    StringMap fresh;
    m.Set(std::string(segment), fresh);
    m = fresh;
  }
  return m;
}

// The walks below keep their own stack instead of recursing, so that a map
// nested however deep (a key of many segments given to Set) cannot exhaust
// the thread's stack.

StringMap copyAndInsensitiviseMap(const StringMap& m) {
  StringMap root;
  // Pairs of a map to copy and the new map that receives its entries.
  std::vector<std::pair<StringMap, StringMap>> pending = {{m, root}};
  while (!pending.empty()) {
    auto [from, to] = std::move(pending.back());
    pending.pop_back();
    for (const auto& [key, value] : from) {
      if (value.kind() == Kind::kStringMap || value.kind() == Kind::kAnyMap) {
        StringMap copy;
        to.Set(FoldKey(key), copy);
        pending.emplace_back(value.kind() == Kind::kStringMap
                                 ? value.as_string_map()
                                 : internal::ToStringMap(value),
                             copy);
      } else {
        to.Set(FoldKey(key), value);
      }
    }
  }
  return root;
}

AnyValue toCaseInsensitiveValue(const AnyValue& value) {
  switch (value.kind()) {
    case Kind::kStringMap:
      return copyAndInsensitiviseMap(value.as_string_map());
    case Kind::kAnyMap:
      return copyAndInsensitiviseMap(internal::ToStringMap(value));
    default:
      return value;
  }
}

void insensitiviseMap(const StringMap& m) {
  std::vector<StringMap> pending = {m};
  // Keys that need folding are collected first: re-inserting while iterating
  // could visit a moved entry twice.
  std::vector<std::string> renamed;
  while (!pending.empty()) {
    StringMap current = std::move(pending.back());
    pending.pop_back();
    StringMap::Storage& entries = current.storage();
    renamed.clear();
    for (auto& [key, value] : entries) {
      if (value.kind() == Kind::kStringMap) {
        pending.push_back(value.as_string_map());
      } else if (value.kind() == Kind::kAnyMap) {
        StringMap converted = internal::ToStringMap(value);
        value = converted;
        pending.push_back(std::move(converted));
      }
      if (NeedsFolding(key) && FoldKey(key) != key) renamed.push_back(key);
    }
    for (const std::string& key : renamed) {
      auto node = entries.extract(key);
      node.key() = FoldKey(key);
      entries.insert_or_assign(std::move(node.key()), std::move(node.mapped()));
    }
  }
}

namespace {

// flattenAndMergeMap of `m`, whose entries' full names are built in `name`:
// it holds the map's prefix (with its delimiter) and is restored at the end.
void FlattenInto(std::unordered_set<std::string>& keys, const StringMap& m,
                 std::string& name) {
  struct Level {
    const StringMap::Storage* map;
    StringMap::const_iterator next;
    std::size_t base;  // the length of the map's prefix in `name`
  };
  // String-keyed copies of AnyMaps, alive while their level is walked.
  std::vector<StringMap> converted;
  std::vector<Level> stack = {{&m.storage(), m.storage().begin(), name.size()}};
  const std::size_t base = name.size();
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.map->end()) {
      stack.pop_back();
      continue;
    }
    const auto& [key, value] = *level.next++;
    name.resize(level.base);
    name.append(key);
    const bool is_map =
        value.kind() == Kind::kStringMap || value.kind() == Kind::kAnyMap;
    if (!is_map) {
      keys.insert(NeedsFolding(name) ? FoldKey(name) : name);
      continue;
    }
    // A name already in the set hides the whole subtree.
    if (!name.empty() && keys.contains(name)) continue;
    if (!name.empty()) name.append(kKeyDelim);
    const StringMap::Storage* inner;
    if (value.kind() == Kind::kStringMap) {
      inner = &value.as_string_map().storage();
    } else {
      converted.push_back(internal::ToStringMap(value));
      inner = &converted.back().storage();
    }
    stack.push_back(Level{inner, inner->begin(), name.size()});
  }
  name.resize(base);
}

}  // namespace

void flattenAndMergeMap(std::unordered_set<std::string>& keys,
                        const StringMap& m, std::string_view prefix) {
  std::string name(prefix);
  if (!name.empty()) {
    if (keys.contains(name)) return;
    name.append(kKeyDelim);
  }
  FlattenInto(keys, m, name);
}

std::size_t CountLeaves(const StringMap& m) {
  std::size_t count = 0;
  std::vector<const StringMap::Storage*> pending = {&m.storage()};
  while (!pending.empty()) {
    const StringMap::Storage* map = pending.back();
    pending.pop_back();
    for (const auto& entry : *map) {
      const AnyValue& value = entry.second;
      if (value.kind() == Kind::kStringMap) {
        pending.push_back(&value.as_string_map().storage());
      } else if (value.kind() == Kind::kAnyMap) {
        count += value.as_any_map().size();
      } else {
        ++count;
      }
    }
  }
  return count;
}

bool HasParentIn(const std::unordered_set<std::string>& keys,
                 std::string_view key) {
  KeyPath path(key);
  std::string parent;
  for (std::size_t i = 1; i < path.size(); ++i) {
    parent.assign(path.Prefix(i));
    if (keys.contains(parent)) return true;
  }
  return false;
}

std::uint64_t parseSizeInBytes(std::string_view size) {
  std::string_view text = unicode::TrimSpace(size);
  std::uint64_t multiplier = 1;
  if (text.size() >= 3 && (text.back() == 'b' || text.back() == 'B')) {
    char unit = text[text.size() - 2];
    if (unit >= 'A' && unit <= 'Z') unit = static_cast<char>(unit - 'A' + 'a');
    switch (unit) {
      case 'k':
        multiplier = std::uint64_t{1} << 10;
        break;
      case 'm':
        multiplier = std::uint64_t{1} << 20;
        break;
      case 'g':
        multiplier = std::uint64_t{1} << 30;
        break;
      default:
        break;
    }
    text.remove_suffix(multiplier == 1 ? 1 : 2);
    text = unicode::TrimSpace(text);
  }
  std::int64_t number = internal::ToInt(AnyValue(text));
  if (number < 0) number = 0;
  auto count = static_cast<std::uint64_t>(number);
  if (count > 1 && multiplier > 1 &&
      count > std::numeric_limits<std::uint64_t>::max() / multiplier) {
    return 0;
  }
  return count * multiplier;
}

std::vector<std::string> readAsCSV(std::string_view text) {
  auto [fields, err] = ReadCSVRecord(text);
  if (err) return {};
  return std::move(fields);
}

std::string Replacer::Replace(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (true) {
    bool matched = false;
    for (const auto& [from, to] : pairs_) {
      if (text.substr(i).starts_with(from)) {
        out.append(to);
        if (from.empty()) {
          if (i < text.size()) out.push_back(text[i]);
          ++i;
        } else {
          i += from.size();
        }
        matched = true;
        break;
      }
    }
    if (!matched) {
      if (i >= text.size()) break;
      out.push_back(text[i++]);
    } else if (i > text.size()) {
      break;
    }
  }
  return out;
}

}  // namespace tavrik::config
