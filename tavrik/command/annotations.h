// Flag annotations read by the required-flag check and the shell-completion
// scripts, and the framework-wide helpers that set them on a flag set.
#ifndef TAVRIK_COMMAND_ANNOTATIONS_H_
#define TAVRIK_COMMAND_ANNOTATIONS_H_

#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/flags/flag_set.h"

namespace tavrik {

// One value, "true": the flag must be given.
inline constexpr std::string_view kBashCompOneRequiredFlag =
    "tavrik_annotation_bash_completion_one_required_flag";
// The file-name extensions completed for the flag (none: all files).
inline constexpr std::string_view kBashCompFilenameExt =
    "tavrik_annotation_bash_completion_filename_extensions";
// One value, the shell function that completes the flag.
inline constexpr std::string_view kBashCompCustom =
    "tavrik_annotation_bash_completion_custom";
// One directory whose subdirectories complete the flag.
inline constexpr std::string_view kBashCompSubdirsInDir =
    "tavrik_annotation_bash_completion_subdirs_in_dir";

// Each returns "no such flag -NAME" when `flags` has no such flag, and then
// changes nothing; setting a key replaces its earlier values.
[[nodiscard]] TAVRIK_EXPORT Error MarkFlagRequired(flags::FlagSet& flags,
                                                   std::string_view name);
[[nodiscard]] TAVRIK_EXPORT Error
MarkFlagFilename(flags::FlagSet& flags, std::string_view name,
                 std::vector<std::string> extensions = {});
[[nodiscard]] TAVRIK_EXPORT Error MarkFlagCustom(flags::FlagSet& flags,
                                                 std::string_view name,
                                                 std::string_view f);

}  // namespace tavrik

#endif  // TAVRIK_COMMAND_ANNOTATIONS_H_
