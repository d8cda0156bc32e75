// Decoding HCL trees into settings, and the "hcl" codec.
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "tavrik/formats/hcl.h"
#include "tavrik/formats/json_codec.h"

namespace tavrik::formats::hcl {

namespace internal {
// Decode that moves the values out of `file`.
Error DecodeOwned(File& file, convert::StringMap& into);
Error ParseAndDecode(std::string_view text, convert::StringMap& into);
}  // namespace internal

namespace {

using convert::AnyValue;
using convert::StringMap;
using convert::ValueList;

// Builds the settings of an object. With `Steal` the tree's texts and values
// are moved out instead of copied (the tree is discarded afterwards).
template <bool Steal>
class Builder {
 public:
  using NodeRef = std::conditional_t<Steal, Node&, const Node&>;

  static AnyValue Take(AnyValue& v) {
    if constexpr (Steal) {
      return std::move(v);
    } else {
      return v;
    }
  }
  static AnyValue Take(const AnyValue& v) { return v; }

  // A value inside a list: objects stay plain maps.
  static AnyValue Element(NodeRef node) {
    switch (node.kind) {
      case Node::Kind::kLiteral:
        return Take(node.literal.value);
      case Node::Kind::kList:
        return List(node);
      case Node::Kind::kObject:
        return Map(node);
    }
    return AnyValue();
  }

  static AnyValue List(NodeRef node) {
    ValueList list;
    list.storage().reserve(node.list.size());
    for (auto& e : node.list) list.PushBack(Element(e));
    return list;
  }

  static StringMap Map(NodeRef object) {
    StringMap map;
    // Keys whose value came from an object: later blocks with the same key
    // append to the list instead of replacing it.
    std::unordered_set<std::string_view> from_objects;
    for (auto& item : object.items) {
      if (item.keys.empty()) continue;
      const std::string& key = item.keys.front().text;
      if (item.value.kind != Node::Kind::kObject) {
        AnyValue value = item.value.kind == Node::Kind::kList
                             ? List(item.value)
                             : Take(item.value.literal.value);
        auto [it, inserted] = map.storage().try_emplace(key, std::move(value));
        if (!inserted) {
          it->second = std::move(value);
          from_objects.erase(key);
        }
        continue;
      }
      // Each label wraps the object in one more list holding one map.
      AnyValue value = ValueList{AnyValue(Map(item.value))};
      for (std::size_t i = item.keys.size(); i-- > 1;) {
        value = ValueList{AnyValue(StringMap{{item.keys[i].text, value}})};
      }
      AnyValue* existing = map.Find(key);
      if (existing != nullptr && existing->kind() == convert::Kind::kList &&
          from_objects.count(key) != 0) {
        for (const AnyValue& e : value.as_list())
          existing->as_list().PushBack(e);
        continue;
      }
      auto [it, inserted] =
          map.storage().insert_or_assign(key, std::move(value));
      from_objects.insert(it->first);
    }
    return map;
  }
};

}  // namespace

Error Decode(const File& file, StringMap& into) {
  StringMap map = Builder<false>::Map(file.root);
  for (const auto& [k, v] : map) into.Set(k, v);
  return {};
}

namespace internal {

Error DecodeOwned(File& file, StringMap& into) {
  StringMap map = Builder<true>::Map(file.root);
  if (into.empty()) {
    into.storage().swap(map.storage());
    return {};
  }
  for (auto& [k, v] : map) into.Set(k, std::move(v));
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

  Result<std::string> Encode(
      const convert::StringMap& settings) const override {
    auto [json, err] = EncodeJsonCompact(convert::AnyValue(settings));
    if (err) {
      const EncodeError* e = err.As<EncodeError>();
      return Error(EncodeError("hcl", e != nullptr ? e->path() : "",
                               e != nullptr ? e->reason() : err.Message()));
    }
    auto [file, parse_err] = hcl::Parse(json);
    if (parse_err) return Error(EncodeError("hcl", "", parse_err.Message()));
    return hcl::Print(file);
  }
};

}  // namespace

const Codec& HclCodec() {
  static const HclCodecImpl codec;
  return codec;
}

}  // namespace tavrik::formats
