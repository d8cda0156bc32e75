// Text templates: parsed once into a tree, then executed any number of times
// against dynamic data (convert::AnyValue), writing straight to a stream.
//
// The language: text with actions between "{{" and "}}"; "{{- " and " -}}"
// trim the white space before and after an action; comments "{{/* ... */}}";
// if / else if / else / end, range (with else, break and continue), with
// (with else and else with); fields ".Name" of maps and records, chained;
// variables ("$x := ...", "$x = ...", "$", "range $i, $e := ..."); function
// calls, parenthesised pipelines and pipes ("a | f" passes a as f's last
// argument); and the built-in functions and, or, not, len, index, slice,
// print, printf, println, eq, ne, lt, le, gt, ge, html, js and urlquery.
//
//   auto [t, err] = tmpl::Template::Parse("top", "Hello {{.name}}!\n");
//   if (err) ...
//   err = t->Execute(std::cout, convert::StringMap{{"name", "you"}});
#ifndef TAVRIK_TMPL_TEMPLATE_H_
#define TAVRIK_TMPL_TEMPLATE_H_

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/base/result.h"
#include "tavrik/convert/any_value.h"

namespace tavrik::tmpl {

using convert::AnyValue;

// A template function. Receives its evaluated arguments; an error stops
// execution with that error (reported with the template name and position).
// A function may throw tavrik::ProgrammingError for programming mistakes; the
// engine lets it propagate.
using Function =
    std::function<Result<AnyValue>(std::span<const AnyValue> args)>;
using FuncMap = std::map<std::string, Function, std::less<>>;

namespace internal {
struct ListNode;
class Parser;
class Executor;
}  // namespace internal

class TAVRIK_EXPORT Template {
 public:
  // Parses `text` once; functions are resolved at parse time, so an unknown
  // function name is a parse error. A function of `funcs` replaces the
  // built-in function of the same name. Errors read like
  // "template: NAME:LINE: MESSAGE".
  static Result<std::shared_ptr<const Template>> Parse(
      std::string name, std::string_view text, const FuncMap& funcs = {});

  // Executes against `data`, writing to `out`. Output produced before an error
  // stays written. Execution errors read like
  // "template: NAME:LINE:COL: executing \"NAME\" at <.Field>: MESSAGE".
  [[nodiscard]] Error Execute(std::ostream& out, const AnyValue& data) const;

  // Executes into a text; on an error the text holds what was produced
  // before it.
  Result<std::string> ExecuteToString(const AnyValue& data) const;

  const std::string& name() const { return name_; }

  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;
  ~Template();

 private:
  Template();

  std::string name_;
  std::string text_;  // kept for error positions; nodes point into it
  FuncMap funcs_;     // the functions the tree calls
  std::unique_ptr<internal::ListNode> root_;

  friend class internal::Parser;
  friend class internal::Executor;
};

}  // namespace tavrik::tmpl

#endif  // TAVRIK_TMPL_TEMPLATE_H_
