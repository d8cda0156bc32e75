// Helpers shared by the completion-script generators: filling a script
// template, names fit for shell identifiers, and writing a finished script
// to a stream or a file.
#ifndef TAVRIK_COMMAND_INTERNAL_SCRIPT_TEXT_H_
#define TAVRIK_COMMAND_INTERNAL_SCRIPT_TEXT_H_

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "tavrik/base/error.h"

namespace tavrik::command::internal {

// `text` with every "@KEY@" of `fills` replaced by its value.
std::string FillScript(
    std::string_view text,
    std::initializer_list<std::pair<std::string_view, std::string_view>> fills);

// `name` with every byte outside [A-Za-z0-9_] written as "_", so that it can
// be part of a shell function or variable name.
std::string ShellIdentifier(std::string_view name);

// `s` in single quotes for POSIX shells, unless it needs no quoting.
std::string SingleQuoted(std::string_view s);

// Writes `script` in one piece; a failed stream is reported as an error.
[[nodiscard]] Error WriteScript(std::ostream& out, const std::string& script);

// Creates (or truncates) `filename`, writes `script` and closes the file;
// returns the creation or write error (a failed close is not reported).
[[nodiscard]] Error WriteScriptFile(const std::string& filename,
                                    const std::string& script);

}  // namespace tavrik::command::internal

#endif  // TAVRIK_COMMAND_INTERNAL_SCRIPT_TEXT_H_
