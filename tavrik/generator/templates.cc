#include "tavrik/generator/templates.h"

#include <map>
#include <memory>
#include <sstream>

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

const tmpl::FuncMap& Functions(CommentStyle comments) {
  static const tmpl::FuncMap slashes = CommentFunctions("//");
  static const tmpl::FuncMap hash = CommentFunctions("#");
  return comments == CommentStyle::kHash ? hash : slashes;
}

// Parsed templates by comment style and text; the generator renders a
// handful of texts, each possibly several times (the license text, one
// command file per run).
Result<std::shared_ptr<const tmpl::Template>> Parsed(std::string_view templ,
                                                     CommentStyle comments) {
  using Cache =
      std::map<std::string, std::shared_ptr<const tmpl::Template>, std::less<>>;
  static Cache slashes, hash;
  Cache& cache = comments == CommentStyle::kHash ? hash : slashes;
  if (auto it = cache.find(templ); it != cache.end()) return it->second;
  auto [parsed, err] = tmpl::Template::Parse("", templ, Functions(comments));
  if (err) return err;
  cache.emplace(std::string(templ), parsed);
  return parsed;
}

}  // namespace

Result<std::string> executeTemplate(std::string_view templ,
                                    const convert::StringMap& data,
                                    CommentStyle comments) {
  auto [parsed, err] = Parsed(templ, comments);
  if (err) return Result<std::string>(std::string(), err);
  std::ostringstream out;
  Error exec_err = parsed->Execute(out, convert::AnyValue(data));
  return Result<std::string>(out.str(), exec_err);
}

}  // namespace tavrik::generator
