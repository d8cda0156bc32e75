// Feeds arbitrary bytes to commentifyString and validateCmdName, and renders
// the command file template with the results, as `tavrik add` does.
// commentifyString keeps the line structure and prefixes every line with
// "//"; validateCmdName leaves names without separators alone and keeps
// valid UTF-8 valid.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tavrik/base/unicode.h"
#include "tavrik/convert/any_value.h"
#include "tavrik/generator/actions.h"
#include "tavrik/generator/go/templates.h"
#include "tavrik/generator/helpers.h"
#include "tavrik/generator/templates.h"

namespace {

using namespace tavrik;
using namespace tavrik::generator;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckComment(std::string_view in) {
  const std::string out = commentifyString(in);
  Check(std::count(out.begin(), out.end(), '\n') ==
        std::count(in.begin(), in.end(), '\n'));
  std::size_t start = 0;
  std::size_t in_start = 0;
  while (true) {
    const std::size_t end = out.find('\n', start);
    const std::size_t in_end = in.find('\n', in_start);
    const std::string_view line = std::string_view(out).substr(
        start, end == std::string::npos ? std::string::npos : end - start);
    const std::string_view in_line = in.substr(
        in_start, in_end == std::string_view::npos ? std::string_view::npos
                                                   : in_end - in_start);
    if (in_line.substr(0, 2) == "//") {
      Check(line == in_line);
    } else if (in_line.empty()) {
      Check(line == "//");
    } else {
      Check(line.substr(0, 3) == "// " && line.substr(3) == in_line);
    }
    if (end == std::string::npos) break;
    start = end + 1;
    in_start = in_end + 1;
  }
}

void CheckCmdName(std::string_view in) {
  const std::string name = validateCmdName(in);
  if (in.find_first_of("-_") == std::string_view::npos) Check(name == in);
  if (unicode::ValidUtf8(in)) Check(unicode::ValidUtf8(name));
  Check(in.empty() || !name.empty());

  // The command file renders for any name and text.
  convert::StringMap data;
  data.Set("copyright", std::string(in));
  data.Set("license", std::string(in));
  data.Set("cmdPackage", "cmd");
  data.Set("parentName", "rootCmd");
  data.Set("cmdName", name);
  auto [text, err] = executeTemplate(go::CmdTemplate(), data);
  Check(!err);
  Check(text.find("var " + name + "Cmd = &tavrik.Command{") !=
        std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckComment(text);
  CheckCmdName(text);
  return 0;
}
