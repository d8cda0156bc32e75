/*
 * Holds the list of supported languages and decides which of them a run uses. ChooseLanguage asks
 * its sources in a fixed order and stops at the first that gives an answer. Names from the flag,
 * the environment and the configuration file pass through Named, which ends the process on an
 * unknown one, while FindLanguage reports it as null. Both the search by name and the recognition
 * of a project walk Languages(), so its order settles which language wins when two would match.
 * Callers receive references or pointers to shared objects and own none of them.
 */
#include "tavrik/generator/language.h"

#include <array>
#include <cstdlib>

#include "tavrik/base/unicode.h"
#include "tavrik/config/pellan.h"
#include "tavrik/convert/convert.h"
#include "tavrik/generator/helpers.h"

namespace tavrik::generator {

std::span<const Language* const> Languages() {
  // Built on the first call, so it does not depend on the order in which static objects of
  // different source files are set up. Being static, it also outlives the returned span, which
  // only points into it.
  static const std::array<const Language*, 2> languages = {&GoLanguage(),
                                                           &CppLanguage()};
  return languages;
}

const Language* FindLanguage(std::string_view name) {
  // "cpp" is an alias that no language's Name() has to carry, so it is tested apart from the loop:
  // "CPP" matches here, "C++" by name below.
  if (unicode::EqualFold(name, "cpp")) return &CppLanguage();
  for (const Language* language : Languages()) {
    if (unicode::EqualFold(name, language->Name())) return language;
  }
  return nullptr;
}

namespace {

// For names the user has chosen: a wrong one stops the run instead of falling back to another
// source.
const Language& Named(std::string_view name) {
  const Language* language = FindLanguage(name);
  if (language == nullptr) {
    // er does not return, so the pointer is not null when it is dereferenced below.
    er("unknown language: " + std::string(name) + " (use go or c++)");
  }
  return *language;
}

}  // namespace

// For example, with an empty flag, no project directory and TAVRIK_LANG set to "CPP", the first
// two steps are passed over and the third returns the C++ language without looking at the
// configuration file.
const Language& ChooseLanguage(std::string_view flag,
                               const std::string* project_dir) {
  // Once the flag is set nothing else is consulted, not even the project in the directory.
  if (!flag.empty()) return Named(flag);
  if (project_dir != nullptr) {
    for (const Language* language : Languages()) {
      // Go is asked first, so a directory that both languages recognise counts as a Go project.
      // When neither does, the search goes on with the environment.
      if (language->Recognizes(*project_dir)) return *language;
    }
  }
  // A variable that is set but empty is treated like one that is not set.
  if (const char* env = std::getenv("TAVRIK_LANG");
      env != nullptr && *env != '\0') {
    return Named(env);
  }
  // The file's own entry, not a lookup of the key "lang", which would read
  // $LANG first.
  const convert::StringMap file = config::Global().ConfigMap();
  // The entry points into the local map, so the map has to stay alive while the entry is read.
  if (const convert::AnyValue* entry = file.Find("lang")) {
    // The entry may hold a value of any type and is converted to text first; one that converts to
    // empty text counts as absent and leaves the choice to the Go default.
    if (std::string name = convert::ToString(*entry); !name.empty()) {
      return Named(name);
    }
  }
  return GoLanguage();
}

}  // namespace tavrik::generator
