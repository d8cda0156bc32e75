// Deriving Go identifiers from command names.
#include <gtest/gtest.h>

#include "tavrik/generator/actions.h"

namespace tavrik::generator {
namespace {

TEST(ValidateCmdNameTest, DropsSeparatorsAndUpperCasesWhatFollows) {
  struct Case {
    std::string in, want;
  };
  const Case kCases[] = {
      {"serve", "serve"},
      {"serve-config", "serveConfig"},
      {"serve_config", "serveConfig"},
      {"serve--config", "serveConfig"},
      {"a-b-c", "aBC"},
      {"x-1", "x1"},
      {"Serve-all", "ServeAll"},
      {"serve-", "serve"},
      {"-serve", "Serve"},
      {"-", "-"},
      {"--", "-"},
      {"---x", "-X"},
      {"_-x", "_X"},
      {"", ""},
      // A multi-byte character after a separator is upper-cased whole; the
      // others, and bytes that are no valid UTF-8, pass through unchanged.
      {"caf\u00e9-\u00e9t\u00e9", "caf\u00e9\u00c9t\u00e9"},
      {"x-\xff\xfe", "x\xff\xfe"},
      {"\u00e9-a", "\u00e9A"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(validateCmdName(c.in), c.want);
  }
}

}  // namespace
}  // namespace tavrik::generator
