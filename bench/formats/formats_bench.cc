// Reading a generated configuration file of about 1 MB in each format into a
// settings map, beside the bare parse of the same bytes by the underlying
// library (nlohmann-json's DOM, yaml-cpp's node tree, toml++'s table). Our
// own HCL and properties readers have no such peer; their bytes per second
// are the figure.
#include <benchmark/benchmark.h>
#include <toml++/toml.h>
#include <yaml-cpp/yaml.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "tavrik/formats/codec.h"

namespace {

using tavrik::convert::AnyValue;
using tavrik::convert::StringMap;
using tavrik::convert::ValueList;

// Generates one settings tree, encodes it in each format to about this many bytes, and times how
// fast the text is read back. FileText builds and caches a format's text before the timed loop
// starts, so the Ours and Bare benchmarks of one format read identical bytes. Ours decodes through
// the codec into a StringMap, while the Bare functions stop at the library's own document tree.
// Each reports bytes per second, which allows for the texts differing somewhat in length.
constexpr std::size_t kTargetBytes = std::size_t{1} << 20;

// `sections` service blocks with texts, numbers, booleans, a list and a
// nested table each.
StringMap Settings(int sections) {
  StringMap settings;
  for (int i = 0; i < sections; ++i) {
    // The remainders vary the values while keeping them the same on every run. Section 9 gets cpu
    // 0.5, memory 2560 and burst 4.
    StringMap limits{{"cpu", AnyValue(0.25 * (i % 8 + 1))},
                     {"memory", AnyValue(256 * (i % 16 + 1))},
                     {"burst", AnyValue(i % 5)}};
    ValueList tags{AnyValue("web"), AnyValue("zone-" + std::to_string(i % 7)),
                   AnyValue("tier" + std::to_string(i % 3)), AnyValue("v2")};
    // Dividing by 7.0 gives most sections a ratio with a long fraction, so number parsing sees
    // more than short decimals.
    StringMap section{
        {"name", AnyValue("service-" + std::to_string(i))},
        {"enabled", AnyValue(i % 2 == 0)},
        {"port", AnyValue(8000 + i % 1000)},
        {"ratio", AnyValue(i / 7.0)},
        {"description", AnyValue("The service number " + std::to_string(i) +
                                 " handles requests for its zone")},
        {"tags", AnyValue(tags)},
        {"limits", AnyValue(limits)}};
    settings.Set("section_" + std::to_string(i), AnyValue(section));
  }
  return settings;
}

// The file text of about kTargetBytes in the format `type`.
const std::string& FileText(const char* type) {
  // The returned reference stays valid as other formats are added, because a std::map does not
  // move its entries.
  static std::map<std::string, std::string> cache;
  auto it = cache.find(type);
  if (it != cache.end()) return it->second;
  const tavrik::formats::Codec* codec = tavrik::formats::CodecFor(type);
  auto [sample, err] = codec->Encode(Settings(256));
  if (err) {
    std::fprintf(stderr, "%s: %s\n", type, err.Message().c_str());
    std::abort();
  }
  // Scales the section count by the size of a 256-section sample. A sample of 65536 bytes would
  // give 256 * 1048576 / 65536 + 1 = 4097 sections. Multiplying before dividing keeps the
  // precision, and the result is approximate because higher section numbers have more digits.
  int sections = static_cast<int>(256 * kTargetBytes / sample.size()) + 1;
  auto [text, err2] = codec->Encode(Settings(sections));
  if (err2) std::abort();
  return cache.emplace(type, std::move(text)).first->second;
}

void Ours(benchmark::State& state, const char* type) {
  const std::string& text = FileText(type);
  const tavrik::formats::Codec* codec = tavrik::formats::CodecFor(type);
  for (auto _ : state) {
    // A fresh map for each pass keeps one decode from meeting the keys of the last. Its
    // construction and destruction are part of the measured time.
    StringMap settings;
    tavrik::Error err = codec->Decode(text, settings);
    if (err) state.SkipWithError(err.Message().c_str());
    benchmark::DoNotOptimize(settings);
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * text.size()));
}

// BENCHMARK registers functions that take only the state, so these wrappers supply the format
// name, which selects both the codec and the cached text.
void BM_Json_Ours(benchmark::State& state) { Ours(state, "json"); }
void BM_Yaml_Ours(benchmark::State& state) { Ours(state, "yaml"); }
void BM_Toml_Ours(benchmark::State& state) { Ours(state, "toml"); }
void BM_Hcl_Ours(benchmark::State& state) { Ours(state, "hcl"); }
void BM_Properties_Ours(benchmark::State& state) { Ours(state, "properties"); }

void BM_Json_Bare(benchmark::State& state) {
  const std::string& text = FileText("json");
  for (auto _ : state) {
    // The document is also destroyed inside the loop, so freeing the tree counts towards the time,
    // as it does for the map in Ours.
    nlohmann::json doc = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Yaml_Bare(benchmark::State& state) {
  const std::string& text = FileText("yaml");
  for (auto _ : state) {
    YAML::Node doc = YAML::Load(text);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Toml_Bare(benchmark::State& state) {
  const std::string& text = FileText("toml");
  for (auto _ : state) {
    toml::table doc = toml::parse(text);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_Json_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Yaml_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Yaml_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Toml_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Toml_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hcl_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Properties_Ours)->Unit(benchmark::kMillisecond);

}  // namespace
