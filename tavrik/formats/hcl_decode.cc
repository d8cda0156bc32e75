// Decoding HCL trees into settings (through the same sink that decodes text
// as it is parsed), and the "hcl" codec.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tavrik/formats/hcl.h"
#include "tavrik/formats/internal/hcl_reader.h"
#include "tavrik/formats/internal/hcl_sink.h"
#include "tavrik/formats/json_codec.h"

namespace tavrik::formats::hcl {

namespace {

using convert::AnyValue;
using convert::StringMap;
using convert::ValueList;
using internal::Key;
using internal::SettingsSink;

// Feeds a tree into a SettingsSink. With `Steal` the tree's texts and values
// are moved out instead of copied (the tree is discarded afterwards).
template <bool Steal>
class TreeDecoder {
 public:
  using NodeRef = std::conditional_t<Steal, Node&, const Node&>;

  SettingsSink::Object Object(NodeRef object) {
    SettingsSink::Object out;
    std::vector<Key> keys;
    for (auto& item : object.items) {
      if (item.keys.empty()) continue;
      keys.clear();
      for (auto& k : item.keys) keys.push_back(Key{Take(k.text), k.raw});
      if (item.value.kind == Node::Kind::kObject) {
        sink_.Block(out, keys, Object(item.value), item.assign, false);
      } else {
        sink_.Assign(out, keys, Element(item.value), false);
      }
    }
    return out;
  }

 private:
  template <typename T>
  static T Take(T& v) {
    if constexpr (Steal) {
      return std::move(v);
    } else {
      return v;
    }
  }
  template <typename T>
  static T Take(const T& v) {
    return v;
  }

  // A value inside a list, or a non-object value of an item.
  AnyValue Element(NodeRef node) {
    switch (node.kind) {
      case Node::Kind::kLiteral:
        return Take(node.literal.value);
      case Node::Kind::kList: {
        std::vector<AnyValue> elements;
        elements.reserve(node.list.size());
        for (auto& e : node.list) elements.push_back(Element(e));
        AnyValue list;
        sink_.List(elements.data(), elements.data() + elements.size(), list);
        return list;
      }
      case Node::Kind::kObject: {
        AnyValue map;
        sink_.ListObject(Object(node), map);
        return map;
      }
    }
    return AnyValue();
  }

  SettingsSink sink_;
};

void Store(StringMap& map, StringMap& into) {
  if (into.empty()) {
    into.storage().swap(map.storage());
    return;
  }
  for (auto& [k, v] : map) into.Set(k, std::move(v));
}

}  // namespace

Error Decode(const File& file, StringMap& into) {
  StringMap map = TreeDecoder<false>().Object(file.root).map;
  for (const auto& [k, v] : map) into.Set(k, v);
  return {};
}

namespace internal {

Error DecodeOwned(File& file, StringMap& into) {
  StringMap map = TreeDecoder<true>().Object(file.root).map;
  Store(map, into);
  return {};
}

}  // namespace internal

}  // namespace tavrik::formats::hcl

namespace tavrik::formats {
namespace {

class HclCodecImpl final : public Codec {
 public:
  std::string_view Name() const override { return "hcl"; }

  Error Decode(std::string_view bytes,
               convert::StringMap& into) const override {
    return hcl::internal::ParseAndDecode(bytes, into);
  }

  // The settings as JSON, read as nested blocks: a map of maps stays one
  // block holding blocks, as the settings hold it.
  Result<std::string> Encode(
      const convert::StringMap& settings) const override {
    auto [json, err] = EncodeJsonCompact(convert::AnyValue(settings));
    if (err) {
      const EncodeError* e = err.As<EncodeError>();
      return Error(EncodeError("hcl", e != nullptr ? e->path() : "",
                               e != nullptr ? e->reason() : err.Message()));
    }
    hcl::File file;
    if (Error parse_err = hcl::internal::ReadJson(
            json, hcl::internal::JsonObjects::kAsBlocks, file.root)) {
      return Error(EncodeError("hcl", "", parse_err.Message()));
    }
    return hcl::Print(file);
  }
};

}  // namespace

const Codec& HclCodec() {
  static const HclCodecImpl codec;
  return codec;
}

}  // namespace tavrik::formats
