// The HCL printer: canonical text from a syntax tree.
#include <algorithm>
#include <ostream>
#include <string>

#include "tavrik/formats/hcl.h"

namespace tavrik::formats::hcl {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The end (one past the closing brace) of the "${...}" section starting at
// `i`, as the reader finds it; npos when the text has no such end.
std::size_t InterpolationEnd(std::string_view s, std::size_t i) {
  // The opening "${" counts as depth 1 and the scan starts behind it. In "${a{b}c}" the depth goes
  // 1, 2, 1, 0, so the last brace ends the section. A backslash hides the next character, so "\}"
  // does not close anything.
  int depth = 1;
  for (std::size_t j = i + 2; j < s.size(); ++j) {
    char c = s[j];
    if (c == '\\') {
      if (j + 1 >= s.size()) return std::string_view::npos;
      ++j;
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}' && --depth == 0) return j + 1;
  }
  return std::string_view::npos;
}

// A quoted string that reads back as `s`. "${...}" sections are copied as
// they are (the reader keeps them verbatim); a "${" without its end is
// written with an escaped "$".
void AppendQuoted(std::string& out, std::string_view s) {
  out += '"';
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '$' && i + 1 < s.size() && s[i + 1] == '{') {
      std::size_t end = InterpolationEnd(s, i);
      if (end != std::string_view::npos) {
        out.append(s.substr(i, end - i));
        i = end;
      } else {
        out += "\\u0024";
        ++i;
      }
      continue;
    }
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20 || u == 0x7f) {
          out += "\\u00";
          out += kHex[u >> 4];
          out += kHex[u & 15];
        } else {
          out += c;
        }
    }
    ++i;
  }
  out += '"';
}

// Keeps an identifier bare and a quoted key as it was written; a key from JSON has no raw form and
// is quoted.
std::string KeyText(const ObjectKey& key) {
  if (!key.raw.empty()) return key.raw;
  std::string out;
  AppendQuoted(out, key.text);
  return out;
}

std::string Keys(const ObjectItem& item) {
  std::string out;
  for (const ObjectKey& k : item.keys) {
    if (!out.empty()) out += ' ';
    out += KeyText(k);
  }
  return out;
}

std::string LiteralText(const Literal& lit) {
  // The written form wins, so heredocs and hexadecimal integers keep their look. Strings from JSON
  // have no text and are quoted from the value.
  if (!lit.text.empty()) return lit.text;
  const convert::AnyValue& v = lit.value;
  if (v.is_text()) {
    std::string out;
    AppendQuoted(out, v.as_text());
    return out;
  }
  if (v.kind() == convert::Kind::kBool) return v.as_bool() ? "true" : "false";
  if (v.is_signed()) return std::to_string(v.as_int());
  return "\"\"";
}

bool IsHeredoc(const Node& n) {
  return n.kind == Node::Kind::kLiteral &&
         n.literal.type == Literal::Type::kHeredoc;
}

// Declared ahead because lists and their elements ask each other.
bool Multiline(const Node& n);

bool ListMultiline(const Node& n) {
  for (const Node& e : n.list) {
    // Even an empty object spreads its list over several lines, although {} alone counts as one
    // line.
    if (e.kind == Node::Kind::kObject || Multiline(e)) return true;
  }
  return false;
}

bool Multiline(const Node& n) {
  switch (n.kind) {
    case Node::Kind::kLiteral:
      // Besides heredocs, a quoted string can hold a raw line break, for instance in a "${...}"
      // section that is copied as it is.
      return IsHeredoc(n) ||
             LiteralText(n.literal).find('\n') != std::string::npos;
    case Node::Kind::kList:
      return ListMultiline(n);
    case Node::Kind::kObject:
      return !n.items.empty() || !n.trailing_comments.empty();
  }
  return false;
}

class Printer {
 public:
  std::string& out() { return out_; }

  // Writes the items one after another, each ending its own line. Column widths are worked out
  // once, at the first item of a run, and hold until the next run starts.
  void Items(const Node& object, int indent) {
    const std::vector<ObjectItem>& items = object.items;
    std::size_t run_start = 0;
    std::size_t key_width = 0, line_width = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const ObjectItem& item = items[i];
      bool multi = Multiline(item.value);
      if (i > 0 &&
          (item.blank_before || multi || Multiline(items[i - 1].value)))
        out_ += '\n';
      // The run of one-line assignments this item starts or continues.
      if (i == 0 || !Aligned(items, i) || !Aligned(items, i - 1) ||
          !Continues(items[i])) {
        run_start = i;
        key_width = line_width = 0;
        for (std::size_t j = i; j < items.size() && Aligned(items, j) &&
                                (j == i || Continues(items[j]));
             ++j) {
          key_width = std::max(key_width, Keys(items[j]).size());
        }
        // A second pass, since it needs the final key width. With `a = 1 # x` and `long = 22 # y`
        // the key width is 4 and the lines are 4 + 3 + 1 = 8 and 4 + 3 + 2 = 9 wide, so the first
        // comment is moved one column right. Items without a comment do not count.
        for (std::size_t j = i; j < items.size() && Aligned(items, j) &&
                                (j == i || Continues(items[j]));
             ++j) {
          if (!items[j].line_comment.empty()) {
            line_width = std::max(
                line_width, key_width + 3 + Inline(items[j].value).size());
          }
        }
      }
      (void)run_start;
      for (const std::string& c : item.lead_comments) {
        Indent(indent);
        Comment(c, indent);
        out_ += '\n';
      }
      std::size_t line_begin = out_.size();
      Indent(indent);
      // Taken after the indent, because line_width does not include it either.
      std::size_t text_begin = out_.size();
      std::string keys = Keys(item);
      out_ += keys;
      // Only an object may go without "=". A literal or list gets one even when `assign` is false,
      // and Aligned makes the same choice.
      if (item.value.kind == Node::Kind::kObject && !item.assign) {
        out_ += ' ';
        Value(item.value, indent);
      } else {
        if (Aligned(items, i))
          out_.append(key_width - std::min(key_width, keys.size()), ' ');
        out_ += " = ";
        Value(item.value, indent);
      }
      if (!item.line_comment.empty()) {
        // Text after a heredoc's closing marker would keep it from ending the heredoc, so the
        // comment goes on the next line.
        if (IsHeredoc(item.value)) {
          out_ += '\n';
          Indent(indent);
        } else {
          std::size_t width = out_.size() - text_begin;
          if (Aligned(items, i) && line_width > width)
            out_.append(line_width - width, ' ');
          out_ += ' ';
        }
        Comment(item.line_comment, indent);
      }
      (void)line_begin;
      out_ += '\n';
    }
    if (!object.trailing_comments.empty()) {
      // Sets the comments apart from the last item, so they do not look like part of it.
      if (!items.empty()) out_ += '\n';
      for (const std::string& c : object.trailing_comments) {
        Indent(indent);
        Comment(c, indent);
        out_ += '\n';
      }
    }
  }

 private:
  // A one-line assignment, whose "=" lines up with its neighbours'.
  static bool Aligned(const std::vector<ObjectItem>& items, std::size_t i) {
    const ObjectItem& item = items[i];
    return (item.assign || item.value.kind != Node::Kind::kObject) &&
           !Multiline(item.value);
  }
  // Whether an item may continue the run of the item before it.
  static bool Continues(const ObjectItem& item) {
    return !item.blank_before && item.lead_comments.empty();
  }

  // Measures a value by printing it with a separate Printer, leaving out_ untouched. Indent 0 is
  // enough, as only one-line values are measured.
  std::string Inline(const Node& n) {
    Printer p;
    p.Value(n, 0);
    return std::move(p.out_);
  }

  void Indent(int n) { out_.append(static_cast<std::size_t>(n) * 2, ' '); }

  // Block comments keep their lines; "#" and "//" comments are one line.
  void Comment(const std::string& c, int) { out_ += c; }

  // The caller has already indented the first line; `indent` is the level of that line and serves
  // the lines that follow, such as the closing brace.
  void Value(const Node& n, int indent) {
    switch (n.kind) {
      case Node::Kind::kLiteral:
        out_ += LiteralText(n.literal);
        return;
      case Node::Kind::kList:
        List(n, indent);
        return;
      case Node::Kind::kObject:
        // An object holding only comments must take the long form, or they would be lost.
        if (n.items.empty() && n.trailing_comments.empty()) {
          out_ += "{}";
          return;
        }
        out_ += "{\n";
        Items(n, indent + 1);
        Indent(indent);
        out_ += '}';
        return;
    }
  }

  void List(const Node& n, int indent) {
    if (n.list.empty()) {
      out_ += "[]";
      return;
    }
    if (!ListMultiline(n)) {
      out_ += '[';
      for (std::size_t i = 0; i < n.list.size(); ++i) {
        if (i > 0) out_ += ", ";
        Value(n.list[i], indent);
      }
      out_ += ']';
      return;
    }
    out_ += "[\n";
    for (const Node& e : n.list) {
      Indent(indent + 1);
      Value(e, indent + 1);
      if (IsHeredoc(e)) {
        // The closing marker must stay alone on its line.
        out_ += '\n';
        Indent(indent + 1);
      }
      // The last element gets a comma too, which the reader accepts.
      out_ += ",\n";
    }
    Indent(indent);
    out_ += ']';
  }

  std::string out_;
};

}  // namespace

// The root is written without braces, so an empty tree gives empty text.
std::string Print(const File& file) {
  Printer printer;
  printer.Items(file.root, 0);
  return std::move(printer.out());
}

// The text is complete before anything is written. The stream is not flushed, so a failure that
// shows up only on flushing is not reported here.
Error Print(const File& file, std::ostream& out) {
  std::string text = Print(file);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) return Error("hcl: writing the printed text failed");
  return {};
}

}  // namespace tavrik::formats::hcl
