// Framework-wide settings of the command framework: command matching and
// sorting, padding minimums, the initializers run before each command, and
// the functions available to help, usage and version templates.
#ifndef TAVRIK_COMMAND_SETTINGS_H_
#define TAVRIK_COMMAND_SETTINGS_H_

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/convert/any_value.h"
#include "tavrik/tmpl/template.h"

namespace tavrik {

struct TAVRIK_EXPORT FrameworkSettings {
  // Let an unambiguous prefix of a child's name or alias select the child.
  bool EnablePrefixMatching = false;
  // Commands() returns the children sorted by name.
  bool EnableCommandSorting = true;
  // Run, in order, before each runnable command executes.
  std::vector<std::function<void()>> initializers;
  // Functions of help, usage and version templates. Change it through
  // AddTemplateFunc(s), which also drops the templates parsed so far.
  tmpl::FuncMap templateFuncs;
  std::int64_t minUsagePadding = 25;
  std::int64_t minCommandPathPadding = 11;
  std::int64_t minNamePadding = 11;
};

// The process-wide settings, created with their defaults on first use.
TAVRIK_EXPORT FrameworkSettings& Settings();

// Appends initializers to Settings().initializers.
TAVRIK_EXPORT void OnInitialize(
    std::initializer_list<std::function<void()>> fns);
template <typename... Fns>
requires(std::convertible_to<
         Fns, std::function<void()>>&&...) void OnInitialize(Fns&&... fns) {
  OnInitialize({std::function<void()>(std::forward<Fns>(fns))...});
}

// Adds or replaces template functions.
TAVRIK_EXPORT void AddTemplateFunc(std::string name, tmpl::Function fn);
TAVRIK_EXPORT void AddTemplateFuncs(const tmpl::FuncMap& fns);

// The seven default template functions: trim, trimRightSpace,
// trimTrailingWhitespaces, appendIfNotPresent, rpad, gt and eq. "eq" with a
// list or map as its first operand throws ProgrammingError.
TAVRIK_EXPORT tmpl::FuncMap DefaultTemplateFuncs();

namespace command::internal {
// True while the functions that the default help, usage and version
// templates call are the defaults (none replaced, no engine function
// shadowed), so those texts can be rendered without the engine.
TAVRIK_EXPORT bool DefaultTemplateFuncsInUse();

// Renders `text` (parsed once per distinct text, named "top", with the
// template functions) with `data` onto `out`. A text that does not parse
// throws ProgrammingError with the engine's message.
[[nodiscard]] TAVRIK_EXPORT Error RenderTemplate(std::ostream& out,
                                                 std::string_view text,
                                                 const convert::AnyValue& data);
}  // namespace command::internal

}  // namespace tavrik

#endif  // TAVRIK_COMMAND_SETTINGS_H_
