#include "tavrik/generator/templates.h"

#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tavrik/generator/helpers.h"
#include "tavrik/tmpl/template.h"

namespace tavrik::generator {
namespace {

tmpl::FuncMap CommentFunctions(std::string_view marker) {
  return {
      {"comment",
       [marker](std::span<const convert::AnyValue> args)
           -> Result<convert::AnyValue> {
         if (args.size() != 1 || !args[0].is_text()) {
           return Error("comment: wants one string argument");
         }
         return convert::AnyValue(CommentLines(args[0].as_text(), marker));
       }},
  };
}

// The process-wide tables below are never destroyed: taking them apart at
// exit would only cost time.
const tmpl::FuncMap& Functions(CommentStyle comments) {
  static const tmpl::FuncMap& slashes =
      *new tmpl::FuncMap(CommentFunctions("//"));
  static const tmpl::FuncMap& hash = *new tmpl::FuncMap(CommentFunctions("#"));
  return comments == CommentStyle::kHash ? hash : slashes;
}

// Parsed templates by comment style and text; the generator renders a
// handful of texts, each possibly several times (the license text, one
// command file per run).
Result<std::shared_ptr<const tmpl::Template>> Parsed(std::string_view templ,
                                                     CommentStyle comments) {
  using Cache =
      std::map<std::string, std::shared_ptr<const tmpl::Template>, std::less<>>;
  static Cache& slashes = *new Cache;
  static Cache& hash = *new Cache;
  Cache& cache = comments == CommentStyle::kHash ? hash : slashes;
  if (auto it = cache.find(templ); it != cache.end()) return it->second;
  auto [parsed, err] = tmpl::Template::Parse("", templ, Functions(comments));
  if (err) return err;
  cache.emplace(std::string(templ), parsed);
  return parsed;
}

// The generator's own templates, and every built-in license text, use a
// small part of the template language: text, {{.key}}, {{comment .key}} and
// {{if .key}} ... {{else}} ... {{end}} (nested), with the "{{- " and " -}}"
// trim markers. Such a text is split in one pass into pieces that are views
// of it and rendered directly: the engine's output, without its lexer,
// parser and tree. A text with anything else, or data other than strings
// and booleans, goes to the engine.
struct Piece {
  enum Kind { kText, kValue, kComment, kIf, kElse, kEnd } kind;
  std::string_view text;  // kText: the text; otherwise the key
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsKey(std::string_view key) {
  if (key.empty() || (key[0] >= '0' && key[0] <= '9')) return false;
  for (char c : key) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      (c >= '0' && c <= '9') || c == '_';
    if (!word) return false;
  }
  return true;
}

// The piece of one action's words, or nothing outside the subset.
std::optional<Piece> ActionPiece(std::string_view words) {
  while (!words.empty() && (words.front() == ' ' || words.front() == '\t')) {
    words.remove_prefix(1);
  }
  while (!words.empty() && (words.back() == ' ' || words.back() == '\t')) {
    words.remove_suffix(1);
  }
  auto field = [](std::string_view word) -> std::optional<std::string_view> {
    if (word.size() < 2 || word[0] != '.' || !IsKey(word.substr(1))) {
      return std::nullopt;
    }
    return word.substr(1);
  };
  if (words == "else") return Piece{Piece::kElse, {}};
  if (words == "end") return Piece{Piece::kEnd, {}};
  const std::size_t space = words.find_first_of(" \t");
  if (space == std::string_view::npos) {
    if (auto key = field(words)) return Piece{Piece::kValue, *key};
    return std::nullopt;
  }
  const std::string_view verb = words.substr(0, space);
  std::string_view rest = words.substr(space);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
    rest.remove_prefix(1);
  }
  auto key = field(rest);
  if (!key) return std::nullopt;
  if (verb == "comment") return Piece{Piece::kComment, *key};
  if (verb == "if") return Piece{Piece::kIf, *key};
  return std::nullopt;
}

std::optional<std::vector<Piece>> SplitTemplate(std::string_view templ) {
  std::vector<Piece> pieces;
  int depth = 0;
  bool trimNext = false;
  std::size_t from = 0;
  while (from <= templ.size()) {
    const std::size_t open = templ.find("{{", from);
    std::string_view text = templ.substr(from, open == std::string_view::npos
                                                   ? std::string_view::npos
                                                   : open - from);
    if (trimNext) {
      while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    }
    if (open == std::string_view::npos) {
      if (!text.empty()) pieces.push_back({Piece::kText, text});
      break;
    }
    std::size_t start = open + 2;
    const std::size_t close = templ.find("}}", start);
    if (close == std::string_view::npos) return std::nullopt;
    std::size_t stop = close;
    if (templ.compare(start, 2, "- ") == 0) {
      while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
      start += 2;
    }
    trimNext = stop >= start + 2 && templ.compare(stop - 2, 2, " -") == 0;
    if (trimNext) stop -= 2;
    if (!text.empty()) pieces.push_back({Piece::kText, text});
    const std::string_view words = templ.substr(start, stop - start);
    // Comments, strings and other delimiters inside are the engine's.
    if (words.find_first_of("{}\"`/-") != std::string_view::npos) {
      return std::nullopt;
    }
    std::optional<Piece> piece = ActionPiece(words);
    if (!piece) return std::nullopt;
    if (piece->kind == Piece::kIf) ++depth;
    if (piece->kind == Piece::kElse && depth == 0) return std::nullopt;
    if (piece->kind == Piece::kEnd && --depth < 0) return std::nullopt;
    pieces.push_back(*piece);
    from = close + 2;
  }
  if (depth != 0) return std::nullopt;
  return pieces;
}

// Renders pieces[i...] up to the {{else}} or {{end}} of the current level
// (left at i); false when the data is outside the subset.
bool RenderPieces(const std::vector<Piece>& pieces, std::size_t& i,
                  const convert::StringMap& data, std::string_view marker,
                  bool emit, std::string& out) {
  for (; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    if (piece.kind == Piece::kElse || piece.kind == Piece::kEnd) return true;
    if (piece.kind == Piece::kText) {
      if (emit) out.append(piece.text);
      continue;
    }
    const convert::AnyValue* value = data.Find(std::string(piece.text));
    const bool isString =
        value != nullptr && value->kind() == convert::Kind::kString;
    const bool isBool =
        value != nullptr && value->kind() == convert::Kind::kBool;
    if (value != nullptr && !isString && !isBool) return false;
    switch (piece.kind) {
      case Piece::kValue:
        if (!emit) break;
        if (value == nullptr) {
          out.append("<no value>");
        } else if (isString) {
          out.append(value->as_text());
        } else {
          out.append(value->as_bool() ? "true" : "false");
        }
        break;
      case Piece::kComment:
        if (!isString) return false;
        if (emit) out.append(CommentLines(value->as_text(), marker));
        break;
      case Piece::kIf: {
        const bool truth =
            value != nullptr &&
            (isString ? !value->as_text().empty() : value->as_bool());
        ++i;
        if (!RenderPieces(pieces, i, data, marker, emit && truth, out)) {
          return false;
        }
        if (pieces[i].kind == Piece::kElse) {
          ++i;
          if (!RenderPieces(pieces, i, data, marker, emit && !truth, out)) {
            return false;
          }
        }
        break;  // at the {{end}}
      }
      default:
        break;
    }
  }
  return true;
}

std::optional<std::string> RenderDirectly(std::string_view templ,
                                          const convert::StringMap& data,
                                          CommentStyle comments) {
  std::optional<std::vector<Piece>> pieces = SplitTemplate(templ);
  if (!pieces) return std::nullopt;
  std::string out;
  out.reserve(templ.size() + 256);
  std::size_t i = 0;
  const std::string_view marker = comments == CommentStyle::kHash ? "#" : "//";
  if (!RenderPieces(*pieces, i, data, marker, true, out)) return std::nullopt;
  return out;
}

}  // namespace

Result<std::string> executeTemplate(std::string_view templ,
                                    const convert::StringMap& data,
                                    CommentStyle comments) {
  if (std::optional<std::string> text = RenderDirectly(templ, data, comments)) {
    return Result<std::string>(std::move(*text), Error());
  }
  return internal::ExecuteWithEngine(templ, data, comments);
}

namespace internal {

Result<std::string> ExecuteWithEngine(std::string_view templ,
                                      const convert::StringMap& data,
                                      CommentStyle comments) {
  auto [parsed, err] = Parsed(templ, comments);
  if (err) return Result<std::string>(std::string(), err);
  std::ostringstream out;
  Error exec_err = parsed->Execute(out, convert::AnyValue(data));
  return Result<std::string>(out.str(), exec_err);
}

}  // namespace internal
}  // namespace tavrik::generator
