/*
 * Holds one argument list for the whole process, set explicitly or read on first use. It is shared
 * without a lock, so calls must not overlap across threads.
 */
#include "tavrik/base/process_args.h"

#include <fstream>
#include <iterator>
#include <optional>

namespace tavrik {
namespace {

// The optional tells "not set yet" from a list that was set and is empty.
std::optional<std::vector<std::string>>& Stored() {
  static std::optional<std::vector<std::string>> args;
  return args;
}

std::vector<std::string> ReadProcCmdline() {
  std::vector<std::string> args;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  if (!in) return args;
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string::size_type start = 0;
  // Each argument ends in a NUL, so two NULs in a row keep an empty argument in its place.
  while (start < all.size()) {
    std::string::size_type end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

}  // namespace

const std::vector<std::string>& ProcessArgs() {
  auto& stored = Stored();
  // An empty result is stored too, so a failed read is not repeated.
  if (!stored) stored = ReadProcCmdline();
  return *stored;
}

void SetProcessArgs(int argc, const char* const* argv) {
  std::vector<std::string> args;
  args.reserve(argc > 0 ? static_cast<std::size_t>(argc) : 0);
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
  Stored() = std::move(args);
}

void SetProcessArgs(std::vector<std::string> args) { Stored() = std::move(args); }

}  // namespace tavrik
