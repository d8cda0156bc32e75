// The floor of the flag benchmarks: what a program written by hand for one
// command line would do. A hash map from long name to definition, a table
// of shorthands, std::from_chars for numbers, and a usage renderer that
// produces the same bytes as FlagSet::FlagUsages for these flags (sorted by
// name, aligned columns, no defaults shown since every default is zero).
// It parses the grammar our parser accepts for these words: --name=value,
// --name value, grouped shorthands, booleans without a value, positionals.
#ifndef TAVRIK_BENCH_FLAGS_FLOOR_H_
#define TAVRIK_BENCH_FLAGS_FLOOR_H_

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavrik/base/strconv.h"

namespace floor_flags {

// Fills caller-owned variables from command-line words by way of a map of flag definitions. Define
// records each flag with a pointer to its target, and the flag's Kind must match the type Store
// casts that pointer to. Parse walks the words once, finds the definition by long name or
// shorthand and hands the text to Store, which converts it and marks the flag changed. Parsing
// stops at the first failure, and values stored by earlier words stay in place. Usage only reads
// the definitions.
enum class Kind { kBool, kString, kInt, kFloat, kStrings, kDuration };

struct Definition {
  std::string name;
  char shorthand = 0;
  std::string usage;
  Kind kind = Kind::kBool;
  // Not owned, and it must outlive parsing. The cast from void* is unchecked: kInt needs a
  // std::int64_t, kFloat a double and kDuration a std::chrono::nanoseconds.
  void* target = nullptr;
  bool changed = false;
};

// Together with std::equal_to<>, is_transparent lets Parse look up a string_view without building
// a std::string for each flag.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const {
    return std::hash<std::string_view>{}(s);
  }
};

class Set {
 public:
  void Define(std::string_view name, char shorthand, std::string_view usage,
              Kind kind, void* target) {
    auto [it, inserted] = byName_.try_emplace(std::string(name));
    Definition& d = it->second;
    d.name = name;
    d.shorthand = shorthand;
    d.usage = usage;
    d.kind = kind;
    d.target = target;
    // The table points into the map, which works because an unordered_map does not move its
    // elements when it grows. The cast keeps a negative char from becoming a negative index.
    if (shorthand != 0) shorthands_[static_cast<unsigned char>(shorthand)] = &d;
  }

  // False on any error (unknown flag, missing or bad value).
  bool Parse(const std::vector<std::string>& args) {
    positionals_.clear();
    for (std::size_t i = 0; i < args.size(); ++i) {
      std::string_view s = args[i];
      // A lone "-" is too short to be a flag and counts as a positional, as does an empty word.
      if (s.size() < 2 || s[0] != '-') {
        positionals_.emplace_back(s);
        continue;
      }
      if (s[1] == '-') {
        std::string_view name = s.substr(2);
        std::string_view value;
        bool hasValue = false;
        // Only the first '=' splits, so "--label=a=b" gives the name "label" and the value "a=b".
        if (auto eq = name.find('='); eq != std::string_view::npos) {
          value = name.substr(eq + 1);
          name = name.substr(0, eq);
          hasValue = true;
        }
        auto it = byName_.find(name);
        if (it == byName_.end()) return false;
        Definition& d = it->second;
        if (!hasValue && d.kind != Kind::kBool) {
          // The increment also consumes the value, so the outer loop does not read it again as a
          // flag or positional. The next word is taken even if it begins with a dash.
          if (++i == args.size()) return false;
          value = args[i];
        } else if (!hasValue) {
          // A boolean does not take the next word: in "--verbose file", "file" stays a positional.
          value = "true";
        }
        if (!Store(d, value)) return false;
        continue;
      }
      for (std::size_t j = 1; j < s.size(); ++j) {
        Definition* d = shorthands_[static_cast<unsigned char>(s[j])];
        if (d == nullptr) return false;
        if (d->kind == Kind::kBool) {
          if (!Store(*d, "true")) return false;
          continue;
        }
        // The first shorthand that needs a value takes the rest of the word and ends the group.
        // With a boolean v and an integer n, "-vn5" sets v and stores 5 in n, while "-vn 5" takes
        // the 5 from the next word.
        std::string_view value = s.substr(j + 1);
        if (value.empty()) {
          if (++i == args.size()) return false;
          value = args[i];
        }
        if (!Store(*d, value)) return false;
        break;
      }
    }
    return true;
  }

  const std::vector<std::string>& Positionals() const { return positionals_; }

  std::string Usage() const {
    std::vector<const Definition*> sorted;
    sorted.reserve(byName_.size());
    for (const auto& entry : byName_) sorted.push_back(&entry.second);
    // The map has no fixed order, so sorting is what makes the output repeatable.
    std::sort(sorted.begin(), sorted.end(),
              [](const Definition* a, const Definition* b) {
                return a->name < b->name;
              });
    std::vector<std::string> columns;
    columns.reserve(sorted.size());
    std::size_t width = 0;
    for (const Definition* d : sorted) {
      std::string col;
      if (d->shorthand != 0) {
        col = "  -";
        col += d->shorthand;
        col += ", --";
      } else {
        col = "      --";
      }
      col += d->name;
      if (const char* placeholder = Placeholder(d->kind); *placeholder) {
        col += ' ';
        col += placeholder;
      }
      width = std::max(width, col.size());
      columns.push_back(std::move(col));
    }
    std::string out;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      out += columns[i];
      // The longest column gets three spaces and shorter ones more. With "  -h, --help" (12) and "
      // --version" (15), the padding is 6 and 3.
      out.append(width - columns[i].size() + 3, ' ');
      out += sorted[i]->usage;
      out += '\n';
    }
    return out;
  }

 private:
  static const char* Placeholder(Kind kind) {
    switch (kind) {
      case Kind::kBool:
        return "";
      case Kind::kString:
        return "string";
      case Kind::kInt:
        return "int";
      case Kind::kFloat:
        return "float";
      case Kind::kStrings:
        return "strings";
      case Kind::kDuration:
        return "duration";
    }
    return "";
  }

  static bool Store(Definition& d, std::string_view value) {
    const char* end = value.data() + value.size();
    switch (d.kind) {
      case Kind::kBool:
        *static_cast<bool*>(d.target) = value == "true";
        break;
      case Kind::kString:
        static_cast<std::string*>(d.target)->assign(value);
        break;
      case Kind::kInt: {
        auto r = std::from_chars(value.data(), end,
                                 *static_cast<std::int64_t*>(d.target));
        // Requiring the parse to reach the end rejects trailing text: "12x" stops at the x and
        // fails, as does an empty value.
        if (r.ec != std::errc() || r.ptr != end) return false;
        break;
      }
      case Kind::kFloat: {
        auto r =
            std::from_chars(value.data(), end, *static_cast<double*>(d.target));
        if (r.ec != std::errc() || r.ptr != end) return false;
        break;
      }
      case Kind::kStrings: {
        auto& list = *static_cast<std::vector<std::string>*>(d.target);
        // The first use replaces the default list, and later ones append to it.
        if (!d.changed) list.clear();
        for (std::size_t start = 0;;) {
          std::size_t comma = value.find(',', start);
          // At the last item comma is npos and substr cuts the oversized count to what is left:
          // "a,b" gives "a", then "b". An empty value adds one empty string.
          list.emplace_back(value.substr(start, comma - start));
          if (comma == std::string_view::npos) break;
          start = comma + 1;
        }
        break;
      }
      case Kind::kDuration: {
        auto [nanos, err] = tavrik::ParseDuration(value);
        if (err) return false;
        *static_cast<std::chrono::nanoseconds*>(d.target) =
            std::chrono::nanoseconds(nanos);
        break;
      }
    }
    d.changed = true;
    return true;
  }

  std::unordered_map<std::string, Definition, NameHash, std::equal_to<>>
      byName_;
  Definition* shorthands_[256] = {};
  std::vector<std::string> positionals_;
};

}  // namespace floor_flags

#endif  // TAVRIK_BENCH_FLAGS_FLOOR_H_
