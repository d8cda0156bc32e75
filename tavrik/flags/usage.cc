// The aligned usage text of a flag set.
#include <string>
#include <string_view>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

#include "tavrik/base/quote.h"
#include "tavrik/flags/internal/bool.h"
#include "tavrik/flags/flag_set.h"
#include "tavrik/flags/internal/string.h"

namespace tavrik::flags {
namespace {

using internal::boolValue;
using internal::stringValue;

// True when the value implements boolFlag. The cross-cast is slow, so the
// two value types of this library are recognised by their exact type first.
bool IsBoolFlagValue(const Value& value) {
  const std::type_info& type = typeid(value);
  if (type == typeid(boolValue)) return true;
  if (type == typeid(stringValue)) return false;
  return dynamic_cast<const boolFlag*>(&value) != nullptr;
}

// True when the flag's default is its type's zero value, so the usage line
// leaves the default out. Keyed on type names, so value types defined
// elsewhere are covered as soon as they exist.
bool defaultIsZeroValue(const Flag& flag, std::string_view type) {
  if (IsBoolFlagValue(*flag.Value)) return flag.DefValue == "false";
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

// The placeholder rule as views: `name` is the placeholder, and the help
// text is `before` + `name` + `after` when `quoted`, else all of Usage.
struct UsageParts {
  bool quoted = false;
  std::string_view before, name, after;
};

UsageParts SplitUsage(const std::string& usage) {
  UsageParts parts;
  const std::size_t start = usage.find('`');
  if (start == std::string::npos) return parts;
  const std::size_t end = usage.find('`', start + 1);
  if (end == std::string::npos) return parts;
  const std::string_view u(usage);
  parts.quoted = true;
  parts.before = u.substr(0, start);
  parts.name = u.substr(start + 1, end - start - 1);
  parts.after = u.substr(end + 1);
  return parts;
}

}  // namespace

std::pair<std::string, std::string> UnquoteUsage(const Flag& flag) {
  const UsageParts parts = SplitUsage(flag.Usage);
  if (parts.quoted) {
    std::string text;
    text.reserve(flag.Usage.size() - 2);
    text.append(parts.before).append(parts.name).append(parts.after);
    return {std::string(parts.name), std::move(text)};
  }
  return {std::string(PlaceholderForType(flag.Value->Type())), flag.Usage};
}

std::string FlagSet::FlagUsages() { return FlagUsagesWrapped(0); }

std::string FlagSet::FlagUsagesWrapped(int cols) {
  // First pass: the left columns, side by side in one buffer, and what each
  // right column needs; the texts are views into the records, which do not
  // change while the block is built.
  struct Line {
    const Flag* flag;
    std::size_t leftStart, leftLen;
    UsageParts usage;
    bool stringType;
    bool showDefault;
  };
  std::vector<Line> lines;
  lines.reserve(formal_.size());
  std::string lefts;
  std::size_t maxlen = 0;
  std::size_t total = 0;

  VisitAll([&](Flag& flag) {
    if (!flag.Deprecated.empty() || flag.Hidden) return;
    Line& line = lines.emplace_back();
    line.flag = &flag;
    line.leftStart = lefts.size();
    const std::string type = flag.Value->Type();
    line.stringType = type == "string";
    line.usage = SplitUsage(flag.Usage);

    if (!flag.Shorthand.empty() && flag.ShorthandDeprecated.empty()) {
      lefts.append("  -").append(flag.Shorthand).append(", --");
    } else {
      lefts.append("      --");
    }
    lefts.append(flag.Name);
    const std::string_view placeholder =
        line.usage.quoted ? line.usage.name : PlaceholderForType(type);
    if (!placeholder.empty()) lefts.append(" ").append(placeholder);
    if (!flag.NoOptDefVal.empty()) {
      if (line.stringType) {
        lefts.append("[=\"").append(flag.NoOptDefVal).append("\"]");
      } else if ((type == "bool" && flag.NoOptDefVal == "true") ||
                 (type == "count" && flag.NoOptDefVal == "+1")) {
        // The usual no-option value of these types goes unmentioned.
      } else {
        lefts.append("[=").append(flag.NoOptDefVal).append("]");
      }
    }
    line.leftLen = lefts.size() - line.leftStart;
    // The column is measured with its separator.
    if (line.leftLen + 1 > maxlen) maxlen = line.leftLen + 1;
    line.showDefault = !defaultIsZeroValue(flag, type);
    total += flag.Usage.size() + flag.DefValue.size() + 16;
  });

  std::string out;
  out.reserve(total + lines.size() * (maxlen + 3));
  std::string right;
  for (const Line& line : lines) {
    const Flag& flag = *line.flag;
    out.append(lefts, line.leftStart, line.leftLen);
    out.append(maxlen - line.leftLen + 2, ' ');

    // Without wrapping the help column is written straight into the block.
    std::string& target = cols == 0 ? out : right;
    if (cols != 0) right.clear();
    if (line.usage.quoted) {
      target.append(line.usage.before)
          .append(line.usage.name)
          .append(line.usage.after);
    } else {
      target.append(flag.Usage);
    }
    if (line.showDefault) {
      target.append(" (default ");
      if (line.stringType) {
        AppendQuoted(target, flag.DefValue);
      } else {
        target.append(flag.DefValue);
      }
      target.append(")");
    }
    if (cols != 0) wrap(out, static_cast<int>(maxlen) + 2, cols, right);
    out += '\n';
  }
  return out;
}

}  // namespace tavrik::flags
