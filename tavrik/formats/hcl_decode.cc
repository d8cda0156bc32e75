// Decoding HCL trees into settings, and the "hcl" codec.
#include <string>
#include <unordered_set>

#include "tavrik/formats/hcl.h"
#include "tavrik/formats/json_codec.h"

namespace tavrik::formats::hcl {
namespace {

using convert::AnyValue;
using convert::StringMap;
using convert::ValueList;

StringMap ObjectMap(const Node& object);

AnyValue ListValue(const Node& node);

// A value inside a list: objects stay plain maps.
AnyValue Element(const Node& node) {
  switch (node.kind) {
    case Node::Kind::kLiteral:
      return node.literal.value;
    case Node::Kind::kList:
      return ListValue(node);
    case Node::Kind::kObject:
      return ObjectMap(node);
  }
  return AnyValue();
}

AnyValue ListValue(const Node& node) {
  ValueList list;
  list.storage().reserve(node.list.size());
  for (const Node& e : node.list) list.PushBack(Element(e));
  return list;
}

StringMap ObjectMap(const Node& object) {
  StringMap map;
  // Keys whose value came from an object: later blocks with the same key
  // append to the list instead of replacing it.
  std::unordered_set<std::string> from_objects;
  for (const ObjectItem& item : object.items) {
    if (item.keys.empty()) continue;
    if (item.value.kind != Node::Kind::kObject) {
      map.Set(item.keys.front().text, item.value.kind == Node::Kind::kList
                                          ? ListValue(item.value)
                                          : item.value.literal.value);
      from_objects.erase(item.keys.front().text);
      continue;
    }
    // Each label wraps the object in one more list holding one map.
    AnyValue value = ValueList{AnyValue(ObjectMap(item.value))};
    for (std::size_t i = item.keys.size(); i-- > 1;) {
      value = ValueList{AnyValue(StringMap{{item.keys[i].text, value}})};
    }
    const std::string& key = item.keys.front().text;
    AnyValue* existing = map.Find(key);
    if (existing != nullptr && from_objects.count(key) != 0 &&
        existing->kind() == convert::Kind::kList) {
      for (const AnyValue& e : value.as_list()) existing->as_list().PushBack(e);
      continue;
    }
    map.Set(key, std::move(value));
    from_objects.insert(key);
  }
  return map;
}

}  // namespace

Error Decode(const File& file, StringMap& into) {
  StringMap map = ObjectMap(file.root);
  for (const auto& [k, v] : map) into.Set(k, v);
  return {};
}

}  // namespace tavrik::formats::hcl

namespace tavrik::formats {
namespace {

class HclCodecImpl final : public Codec {
 public:
  std::string_view Name() const override { return "hcl"; }

  Error Decode(std::string_view bytes,
               convert::StringMap& into) const override {
    auto [file, err] = hcl::Parse(bytes);
    if (err) return err;
    return hcl::Decode(file, into);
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
