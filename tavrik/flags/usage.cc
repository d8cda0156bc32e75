// The aligned usage text of a flag set.
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "tavrik/base/quote.h"
#include "tavrik/flags/flag_set.h"

namespace tavrik::flags {
namespace {

// True when the flag's default is its type's zero value, so the usage line
// leaves the default out. Keyed on type names, so value types defined
// elsewhere are covered as soon as they exist.
bool defaultIsZeroValue(const Flag& flag, std::string_view type) {
  if (dynamic_cast<const boolFlag*>(flag.Value.get()) != nullptr) {
    return flag.DefValue == "false";
  }
  const std::string& def = flag.DefValue;
  if (type == "duration") return def == "0" || def == "0s";
  if (type == "int" || type == "int8" || type == "int32" || type == "int64" ||
      type == "uint" || type == "uint8" || type == "uint16" ||
      type == "uint32" || type == "uint64" || type == "count" ||
      type == "float32" || type == "float64") {
    return def == "0";
  }
  if (type == "string") return def.empty();
  if (type == "ip" || type == "ipMask" || type == "ipNet") {
    return def == "<nil>";
  }
  if (type == "intSlice" || type == "stringSlice" || type == "stringArray") {
    return def == "[]";
  }
  // Every other type: judged by what the flag holds now.
  const std::string current = flag.Value->String();
  return current == "false" || current == "<nil>" || current.empty() ||
         current == "0";
}

std::string_view PlaceholderForType(std::string_view type) {
  if (type == "bool") return "";
  if (type == "float64") return "float";
  if (type == "int64") return "int";
  if (type == "uint64") return "uint";
  if (type == "stringSlice") return "strings";
  if (type == "intSlice") return "ints";
  if (type == "uintSlice") return "uints";
  if (type == "boolSlice") return "bools";
  return type;
}

// Splits off the first piece of `s` no wider than `i` bytes, breaking at the
// last blank or tab; a text shorter than i + slop, or one that cannot be
// broken, stays whole. Returns the piece and the rest.
std::pair<std::string_view, std::string_view> wrapN(std::size_t i,
                                                    std::size_t slop,
                                                    std::string_view s) {
  if (s.size() < i + slop) return {s, {}};
  const std::size_t w = s.substr(0, i).find_last_of(" \t");
  if (w == std::string_view::npos || w == 0) return {s, {}};
  return {s.substr(0, w), s.substr(w + 1)};
}

// Appends `s` wrapped into the columns from `i` to `w` (0: no wrapping).
void wrap(std::string& out, int i, int w, std::string_view s) {
  if (w == 0) {
    out += s;
    return;
  }
  std::string prefix;
  int room = w - i;
  if (room < 24) {
    i = 16;
    room = w - i;
    prefix.assign("\n").append(16, ' ');
  }
  if (room < 24) {
    out += s;
    return;
  }
  constexpr int kSlop = 5;
  room -= kSlop;
  out += prefix;
  auto [piece, rest] = wrapN(static_cast<std::size_t>(room), kSlop, s);
  out += piece;
  while (!rest.empty()) {
    std::tie(piece, rest) = wrapN(static_cast<std::size_t>(room), kSlop, rest);
    out += '\n';
    out.append(static_cast<std::size_t>(i), ' ');
    out += piece;
  }
}

}  // namespace

std::pair<std::string, std::string> UnquoteUsage(const Flag& flag) {
  const std::string& usage = flag.Usage;
  if (std::size_t start = usage.find('`'); start != std::string::npos) {
    if (std::size_t end = usage.find('`', start + 1);
        end != std::string::npos) {
      std::string name = usage.substr(start + 1, end - start - 1);
      std::string text;
      text.reserve(usage.size() - 2);
      text.append(usage, 0, start).append(name).append(usage, end + 1);
      return {std::move(name), std::move(text)};
    }
  }
  return {std::string(PlaceholderForType(flag.Value->Type())), usage};
}

std::string FlagSet::FlagUsages() { return FlagUsagesWrapped(0); }

std::string FlagSet::FlagUsagesWrapped(int cols) {
  struct Line {
    std::string left;
    std::string right;
  };
  std::vector<Line> lines;
  lines.reserve(formal_.size());
  std::size_t maxlen = 0;

  VisitAll([&](Flag& flag) {
    if (!flag.Deprecated.empty() || flag.Hidden) return;
    Line line;
    if (!flag.Shorthand.empty() && flag.ShorthandDeprecated.empty()) {
      line.left.append("  -").append(flag.Shorthand).append(", --");
    } else {
      line.left.append("      --");
    }
    line.left.append(flag.Name);

    auto [varname, usage] = UnquoteUsage(flag);
    if (!varname.empty()) line.left.append(" ").append(varname);

    const std::string type = flag.Value->Type();
    if (!flag.NoOptDefVal.empty()) {
      if (type == "string") {
        line.left.append("[=\"").append(flag.NoOptDefVal).append("\"]");
      } else if ((type == "bool" && flag.NoOptDefVal == "true") ||
                 (type == "count" && flag.NoOptDefVal == "+1")) {
        // The usual no-option value of these types goes unmentioned.
      } else {
        line.left.append("[=").append(flag.NoOptDefVal).append("]");
      }
    }
    // The column is measured with its separator.
    if (line.left.size() + 1 > maxlen) maxlen = line.left.size() + 1;

    line.right = std::move(usage);
    if (!defaultIsZeroValue(flag, type)) {
      line.right.append(" (default ");
      if (type == "string") {
        AppendQuoted(line.right, flag.DefValue);
      } else {
        line.right.append(flag.DefValue);
      }
      line.right.append(")");
    }
    lines.push_back(std::move(line));
  });

  std::string out;
  std::size_t total = 0;
  for (const Line& line : lines) total += maxlen + line.right.size() + 3;
  out.reserve(total);
  for (const Line& line : lines) {
    out += line.left;
    out.append(maxlen - line.left.size() + 2, ' ');
    wrap(out, static_cast<int>(maxlen) + 2, cols, line.right);
    out += '\n';
  }
  return out;
}

}  // namespace tavrik::flags
