// Lexical manipulation of slash-separated file paths (no file-system access).
#ifndef TAVRIK_BASE_PATH_H_
#define TAVRIK_BASE_PATH_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/export.h"
#include "tavrik/base/result.h"

namespace tavrik::path {

inline constexpr char kSeparator = '/';
inline constexpr char kListSeparator = ':';

// The shortest equivalent path: repeated separators collapsed, "." elements
// removed, ".." elements resolved lexically. The empty path becomes ".".
TAVRIK_EXPORT std::string Clean(std::string_view p);

// Joins the non-empty elements with separators and cleans the result; all
// elements empty gives the empty text.
TAVRIK_EXPORT std::string Join(
    std::initializer_list<std::string_view> elements);

// Everything before the last separator, cleaned ("." when there is none).
TAVRIK_EXPORT std::string Dir(std::string_view p);

// The last element, trailing separators removed ("." for the empty path, "/"
// for a path of separators only).
TAVRIK_EXPORT std::string Base(std::string_view p);

// The extension of the last element, dot included ("" when there is none).
TAVRIK_EXPORT std::string_view Ext(std::string_view p);

TAVRIK_EXPORT bool IsAbs(std::string_view p);

// `target` relative to `base`, computed lexically. Fails with
// "Rel: can't make TARGET relative to BASE" when one is absolute and the other
// is not, or when `base` leads out through "..".
TAVRIK_EXPORT Result<std::string> Rel(std::string_view base,
                                      std::string_view target);

// Splits a list of paths at kListSeparator. The empty text gives no entries;
// an empty entry between two separators is kept.
TAVRIK_EXPORT std::vector<std::string> SplitList(std::string_view list);

}  // namespace tavrik::path

#endif  // TAVRIK_BASE_PATH_H_
