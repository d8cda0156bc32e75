// The HCL reader and printer against the format's own published test
// material in ../shared/reference/hcl (its fixtures, the decoded form each
// one must give, which ones must fail to parse, and the printer's golden
// files). A user's clone has no such folder: the tests skip then.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tavrik/formats/hcl.h"

namespace tavrik::formats {
namespace {

namespace stdfs = std::filesystem;
using convert::AnyValue;
using convert::Kind;
using convert::StringMap;

stdfs::path ReferenceDir() {
  const char* source = std::getenv("TAVRIK_SOURCE_DIR");
  if (source == nullptr) return {};
  return stdfs::path(source) / ".." / "shared" / "reference" / "hcl";
}

std::string ReadBytes(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The decoded settings as JSON, integers and floats kept apart.
nlohmann::json ToJson(const AnyValue& v) {
  switch (v.kind()) {
    case Kind::kBool:
      return v.as_bool();
    case Kind::kString:
      return v.as_text();
    case Kind::kInt:
      return v.as_int();
    case Kind::kFloat64:
      return v.as_float();
    case Kind::kList: {
      nlohmann::json list = nlohmann::json::array();
      for (const AnyValue& e : v.as_list()) list.push_back(ToJson(e));
      return list;
    }
    case Kind::kStringMap: {
      nlohmann::json map = nlohmann::json::object();
      for (const auto& [k, e] : v.as_string_map()) map[k] = ToJson(e);
      return map;
    }
    default:
      return "unexpected kind";
  }
}

class HclReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ReferenceDir();
    if (dir_.empty() || !stdfs::is_directory(dir_)) {
      GTEST_SKIP() << "no HCL reference material at " << dir_
                   << " (../shared/reference/hcl beside the checkout)";
    }
    index_ = nlohmann::json::parse(ReadBytes(dir_ / "FIXTURE_INDEX.json"));
  }

  std::string Fixture(const std::string& folder, const std::string& name) {
    return ReadBytes(dir_ / "fixtures" / folder / name);
  }

  stdfs::path dir_;
  nlohmann::json index_;
};

TEST_F(HclReferenceTest, DecodesEveryFixtureAsExpected) {
  const nlohmann::json expected =
      nlohmann::json::parse(ReadBytes(dir_ / "DECODE_EXPECTED.json"));
  for (const auto& [name, want] : expected.items()) {
    SCOPED_TRACE(name);
    StringMap settings;
    Error err = HclCodec().Decode(Fixture("test-fixtures", name), settings);
    if (want == nlohmann::json{{"error", true}}) {
      EXPECT_TRUE(err) << "decoded to " << ToJson(AnyValue(settings)).dump();
      continue;
    }
    ASSERT_FALSE(err) << err.Message();
    EXPECT_EQ(ToJson(AnyValue(settings)).dump(), want.dump());
  }
}

TEST_F(HclReferenceTest, PairsDecodeAlike) {
  const nlohmann::json& table = index_["decode_equal_pairs"];
  for (const auto& pair : table["cases"]) {
    SCOPED_TRACE(pair.dump());
    StringMap first, second;
    const std::string dir = table["dir"];
    ASSERT_FALSE(HclCodec().Decode(Fixture(dir, pair[0]), first));
    ASSERT_FALSE(HclCodec().Decode(Fixture(dir, pair[1]), second));
    EXPECT_EQ(ToJson(AnyValue(first)).dump(), ToJson(AnyValue(second)).dump());
  }
}

TEST_F(HclReferenceTest, ParsesOrRefusesEachParserFixture) {
  for (const char* table : {"hcl_parse_error", "json_parse_error"}) {
    const std::string dir = index_[table]["dir"];
    for (const auto& [name, fails] : index_[table]["cases"].items()) {
      SCOPED_TRACE(dir + "/" + name);
      auto [file, err] = hcl::Parse(Fixture(dir, name));
      EXPECT_EQ(static_cast<bool>(err), fails.get<bool>()) << err.Message();
    }
  }
}

// Our printer's layout is its own, so the golden texts are not compared byte
// for byte; the printed text, the input and the golden text must all decode
// to the same settings.
TEST_F(HclReferenceTest, PrintedTextDecodesLikeTheGolden) {
  const nlohmann::json& table = index_["printer_input_to_golden"];
  const std::string dir = table["dir"];
  auto decoded = [](const std::string& text) {
    StringMap settings;
    Error err = HclCodec().Decode(text, settings);
    return err ? "error: " + err.Message() : ToJson(AnyValue(settings)).dump();
  };
  for (const auto& pair : table["cases"]) {
    SCOPED_TRACE(pair.dump());
    const std::string input = Fixture(dir, pair[0]);
    auto [file, err] = hcl::Parse(input);
    ASSERT_FALSE(err) << err.Message();
    const std::string want = decoded(Fixture(dir, pair[1]));
    EXPECT_EQ(decoded(input), want);
    EXPECT_EQ(decoded(hcl::Print(file)), want);
  }
}

}  // namespace
}  // namespace tavrik::formats
