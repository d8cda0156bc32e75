// The registry's ReadInConfig of a 1 MB and a 10 MB configuration file in
// JSON, YAML and TOML, beside reading the same file and parsing it with a
// bare library: nlohmann-json's and yaml-cpp's documents, toml++'s table,
// simdjson's document alone and turned into an owning tree with folded keys
// (what a registry must at least build), and libyaml's events.
//
// The files are written once into a temporary directory: service sections
// with texts, numbers, booleans, a list and a nested table each, one key per
// section spelled with capitals so that folding has work to do.
#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <toml++/toml.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>
#include <yaml.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "tavrik/config/pellan.h"
#include "tavrik/formats/codec.h"

namespace {

using tavrik::convert::AnyValue;
using tavrik::convert::StringMap;
using tavrik::convert::ValueList;

StringMap Settings(int sections) {
  StringMap settings;
  for (int i = 0; i < sections; ++i) {
    std::string n = std::to_string(i);
    StringMap limits{{"cpu", AnyValue(0.25 * (i % 8 + 1))},
                     {"memory", AnyValue(256 * (i % 16 + 1))},
                     {"burst", AnyValue(i % 5)}};
    ValueList tags{AnyValue("web"), AnyValue("zone-" + std::to_string(i % 7)),
                   AnyValue("v2")};
    StringMap section{
        {"name", AnyValue("service-" + n)},
        {"enabled", AnyValue(i % 2 == 0)},
        {"port", AnyValue(8000 + i % 1000)},
        {"ratio", AnyValue(i / 7.0)},
        {"maxConnections", AnyValue(100 + i % 50)},
        {"description", AnyValue("The service number " + n +
                                 " handles requests for its zone")},
        {"tags", AnyValue(tags)},
        {"limits", AnyValue(limits)}};
    settings.Set("section_" + n, AnyValue(section));
  }
  return settings;
}

// The directory holding the files, removed at exit.
const std::string& Dir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/tavrik-files-bench-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) std::abort();
    std::atexit([] { std::filesystem::remove_all(Dir()); });
    return std::string(tmpl);
  }();
  return dir;
}

// The path of a file of about `megabytes` MB in the format `type`.
const std::string& FilePath(const char* type, int megabytes) {
  static std::map<std::string, std::string> cache;
  std::string key = std::string(type) + std::to_string(megabytes);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  const tavrik::formats::Codec* codec = tavrik::formats::CodecFor(type);
  auto [sample, err] = codec->Encode(Settings(100));
  if (err) {
    std::fprintf(stderr, "%s: %s\n", type, err.Message().c_str());
    std::abort();
  }
  const double target = megabytes * 1048576.0;
  int sections =
      static_cast<int>(100 * target / static_cast<double>(sample.size())) + 1;
  auto [text, err2] = codec->Encode(Settings(sections));
  if (err2) std::abort();
  std::string path = Dir() + "/config" + std::to_string(megabytes) + "." + type;
  std::ofstream(path, std::ios::binary) << text;
  return cache.emplace(key, path).first->second;
}

std::int64_t FileSize(const std::string& path) {
  return static_cast<std::int64_t>(std::filesystem::file_size(path));
}

// Runs `read` (which reads the file at `path` and drops what it built, or
// returns an error message) once untimed and then for every iteration. The
// untimed run leaves the heap in the state the timed ones leave it in, so
// that no benchmark's first iteration pays for or profits from what ran
// before it: at 10 MB one iteration is all a short run takes.
template <typename Read>
void Measure(benchmark::State& state, const std::string& path, Read read) {
  if (const char* err = read()) {
    state.SkipWithError(err);
    return;
  }
  for (auto _ : state) {
    if (const char* err = read()) {
      state.SkipWithError(err);
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

// A program reads its configuration once, into a new registry: each
// iteration does that, and drops the registry at its end as the bare
// parses drop their documents.
void Ours(benchmark::State& state, const char* type) {
  const std::string& path = FilePath(type, static_cast<int>(state.range(0)));
  {
    auto p = tavrik::config::New();
    p->SetConfigFile(path);
    if (p->ReadInConfig() || !p->IsSet("section_0.limits.cpu") ||
        p->GetInt("section_1.maxconnections") != 101) {
      state.SkipWithError("the settings were not read");
      return;
    }
  }
  Measure(state, path, [&]() -> const char* {
    auto p = tavrik::config::New();
    p->SetConfigFile(path);
    return p->ReadInConfig() ? "ReadInConfig failed" : nullptr;
  });
}

void BM_Json_ReadInConfig(benchmark::State& state) { Ours(state, "json"); }
void BM_Yaml_ReadInConfig(benchmark::State& state) { Ours(state, "yaml"); }
void BM_Toml_ReadInConfig(benchmark::State& state) { Ours(state, "toml"); }

void BM_Json_Bare(benchmark::State& state) {
  const std::string& path = FilePath("json", static_cast<int>(state.range(0)));
  Measure(state, path, [&]() -> const char* {
    nlohmann::json doc = nlohmann::json::parse(Slurp(path));
    benchmark::DoNotOptimize(doc);
    return nullptr;
  });
}

void BM_Yaml_Bare(benchmark::State& state) {
  const std::string& path = FilePath("yaml", static_cast<int>(state.range(0)));
  Measure(state, path, [&]() -> const char* {
    YAML::Node doc = YAML::Load(Slurp(path));
    benchmark::DoNotOptimize(doc);
    return nullptr;
  });
}

void BM_Toml_Bare(benchmark::State& state) {
  const std::string& path = FilePath("toml", static_cast<int>(state.range(0)));
  Measure(state, path, [&]() -> const char* {
    toml::table doc = toml::parse(Slurp(path));
    benchmark::DoNotOptimize(doc);
    return nullptr;
  });
}

// The least a registry can build from a document: a tree that owns its
// texts, with maps ordered by key (settings iterate in key order) and keys
// folded to lower case, numbers as float64 like ours.
struct Node;
using Object = std::map<std::string, Node, std::less<>>;
using Array = std::vector<Node>;
struct Node {
  std::variant<std::monostate, bool, double, std::string,
               std::unique_ptr<Object>, std::unique_ptr<Array>>
      value;
};

std::string FoldedKey(std::string_view key) {
  std::string folded(key);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

Node TreeOf(simdjson::dom::element e) {
  using simdjson::dom::element_type;
  switch (e.type()) {
    case element_type::OBJECT: {
      auto object = std::make_unique<Object>();
      for (auto field : simdjson::dom::object(e)) {
        object->insert_or_assign(object->end(), FoldedKey(field.key),
                                 TreeOf(field.value));
      }
      return Node{std::move(object)};
    }
    case element_type::ARRAY: {
      auto array = std::make_unique<Array>();
      for (simdjson::dom::element item : simdjson::dom::array(e)) {
        array->push_back(TreeOf(item));
      }
      return Node{std::move(array)};
    }
    case element_type::STRING:
      return Node{std::string(std::string_view(e))};
    case element_type::INT64:
      return Node{static_cast<double>(std::int64_t(e))};
    case element_type::UINT64:
      return Node{static_cast<double>(std::uint64_t(e))};
    case element_type::DOUBLE:
      return Node{double(e)};
    case element_type::BOOL:
      return Node{bool(e)};
    case element_type::NULL_VALUE:
      return Node{};
  }
  return Node{};
}

// simdjson's document of the file, and with `tree` the owning tree built
// from it.
void Simdjson(benchmark::State& state, bool tree) {
  const std::string& path = FilePath("json", static_cast<int>(state.range(0)));
  Measure(state, path, [&]() -> const char* {
    simdjson::padded_string text;
    if (simdjson::padded_string::load(path).get(text)) {
      return "simdjson could not read the file";
    }
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    if (parser.parse(text).get(doc)) return "simdjson refused the file";
    if (tree) {
      Node built = TreeOf(doc);
      benchmark::DoNotOptimize(built);
    }
    benchmark::DoNotOptimize(doc);
    return nullptr;
  });
}

void BM_Json_Simdjson(benchmark::State& state) { Simdjson(state, false); }
void BM_Json_SimdjsonTree(benchmark::State& state) { Simdjson(state, true); }

// libyaml's parser producing every event of the file, and nothing built
// from them.
void BM_Yaml_LibyamlEvents(benchmark::State& state) {
  const std::string& path = FilePath("yaml", static_cast<int>(state.range(0)));
  Measure(state, path, [&]() -> const char* {
    std::string text = Slurp(path);
    yaml_parser_t parser;
    yaml_parser_initialize(&parser);
    yaml_parser_set_input_string(
        &parser, reinterpret_cast<const unsigned char*>(text.data()),
        text.size());
    std::size_t events = 0;
    const char* err = nullptr;
    for (bool done = false; !done && err == nullptr;) {
      yaml_event_t event;
      if (!yaml_parser_parse(&parser, &event)) {
        err = "libyaml refused the file";
        break;
      }
      done = event.type == YAML_STREAM_END_EVENT;
      yaml_event_delete(&event);
      ++events;
    }
    yaml_parser_delete(&parser);
    benchmark::DoNotOptimize(events);
    return err;
  });
}

#define FILE_BENCHMARK(fn) \
  BENCHMARK(fn)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)
FILE_BENCHMARK(BM_Json_ReadInConfig);
FILE_BENCHMARK(BM_Json_Bare);
FILE_BENCHMARK(BM_Json_Simdjson);
FILE_BENCHMARK(BM_Json_SimdjsonTree);
FILE_BENCHMARK(BM_Yaml_ReadInConfig);
FILE_BENCHMARK(BM_Yaml_Bare);
FILE_BENCHMARK(BM_Yaml_LibyamlEvents);
FILE_BENCHMARK(BM_Toml_ReadInConfig);
FILE_BENCHMARK(BM_Toml_Bare);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Write every file first: no benchmark then pays for, or profits from, the
  // heap growth of making them.
  for (const char* type : {"json", "yaml", "toml"}) {
    for (int megabytes : {1, 10}) (void)FilePath(type, megabytes);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
