// What the HCL parser builds, behind one interface: a sink receives the
// literals, lists, objects and items the parser reads, and makes either the
// syntax tree (TreeSink) or the settings a file decodes to (SettingsSink).
// The parser is a template over its sink, so each build is one pass without
// virtual calls.
//
// A sink has the types Object (an object being filled) and Value (a finished
// value), the constant kKeepText (whether the lexer keeps the texts as
// written, comments included), and these members, which store values into
// `out`:
//
//   void Literal(Token&, Value& out)   a number, boolean, string or heredoc
//   void List(Value* first, Value* last, Value& out)
//                                      a list of the values, moved from
//   void ListObject(Object&&, Value& out)
//                                      an object inside a list
//   void Assign(Object&, std::span<Key>, Value&&, bool blank_before)
//                                      "key = value", the value no object
//   void Block(Object&, std::span<Key>, Object&&, bool assign,
//              bool blank_before)      "key label... {...}", "key = {...}"
//   void Comment(Object&, Token&)      a comment line before an item or
//                                      before the object's end
//   void LineComment(Object&, Token&)  a comment on the line where the last
//                                      item's value ends
//
// The keys' texts may be moved from.
#ifndef TAVRIK_FORMATS_INTERNAL_HCL_SINK_H_
#define TAVRIK_FORMATS_INTERNAL_HCL_SINK_H_

#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "tavrik/convert/any_value.h"
#include "tavrik/formats/hcl.h"
#include "tavrik/formats/internal/hcl_lexer.h"

namespace tavrik::formats::hcl::internal {

// One key of an item: its value and its form as written (empty for keys
// that were not read from HCL text).
struct Key {
  std::string text;
  std::string_view raw;
};

// Builds the syntax tree, comments and layout included.
class TreeSink {
 public:
  static constexpr bool kKeepText = true;
  using Object = Node;
  using Value = Node;

  void Literal(Token& t, Value& out);
  void List(Value* first, Value* last, Value& out);
  void ListObject(Object&& object, Value& out) { out = std::move(object); }
  void Assign(Object& object, std::span<Key> keys, Value&& value,
              bool blank_before);
  void Block(Object& object, std::span<Key> keys, Object&& body, bool assign,
             bool blank_before);
  // Comments wait in the object's trailing comments until an item takes
  // them as its lead comments.
  void Comment(Object& object, Token& t) {
    object.trailing_comments.push_back(std::move(t.raw));
  }
  void LineComment(Object& object, Token& t) {
    object.items.back().line_comment = std::move(t.raw);
  }
};

// Builds settings the way HCL 1 decodes a file into a string-keyed map: an
// object assigned to a key becomes a list holding one map, each label nests
// one more such level, a repeated block key appends to the key's list (a
// later plain assignment replaces it), objects inside lists stay plain maps.
class SettingsSink {
 public:
  static constexpr bool kKeepText = false;
  struct Object {
    convert::StringMap map;
    // Keys whose value came from an object: later blocks with the same key
    // append to the list instead of replacing it.
    std::unordered_set<std::string_view> from_objects;
  };
  using Value = convert::AnyValue;

  void Literal(Token& t, Value& out) {
    if (t.type == Tok::kString || t.type == Tok::kHeredoc) {
      out = convert::AnyValue::String(std::move(t.text));
    } else {
      out = std::move(t.number);
    }
  }
  void List(Value* first, Value* last, Value& out) {
    out = convert::ValueList(convert::ValueList::Storage(
        std::make_move_iterator(first), std::make_move_iterator(last)));
  }
  void ListObject(Object&& object, Value& out) { out = std::move(object.map); }

  void Assign(Object& object, std::span<Key> keys, Value&& value, bool) {
    std::string& key = keys.front().text;
    auto& storage = object.map.storage();
    auto it = Position(storage, key);
    if (it == storage.end() || it->first != key) {
      storage.emplace_hint(it, std::move(key), std::move(value));
      return;
    }
    it->second = std::move(value);
    object.from_objects.erase(key);
  }

  void Block(Object& object, std::span<Key> keys, Object&& body, bool, bool) {
    // Each label wraps the object in one more list holding one map.
    Value value = convert::ValueList{Value(std::move(body.map))};
    for (std::size_t i = keys.size(); i-- > 1;) {
      value = convert::ValueList{Value(
          convert::StringMap{{std::move(keys[i].text), std::move(value)}})};
    }
    std::string& key = keys.front().text;
    auto& storage = object.map.storage();
    auto it = Position(storage, key);
    const bool found = it != storage.end() && it->first == key;
    if (found && it->second.kind() == convert::Kind::kList &&
        object.from_objects.count(key) != 0) {
      for (const Value& e : value.as_list()) it->second.as_list().PushBack(e);
      return;
    }
    if (found) {
      it->second = std::move(value);
    } else {
      it = storage.emplace_hint(it, std::move(key), std::move(value));
    }
    object.from_objects.insert(it->first);
  }

  void Comment(Object&, Token&) {}
  void LineComment(Object&, Token&) {}

 private:
  // Where `key` is or goes. Keys often come in order: then at the end.
  using Storage = convert::StringMap::Storage;
  static Storage::iterator Position(Storage& storage, const std::string& key) {
    return !storage.empty() && storage.rbegin()->first < key
               ? storage.end()
               : storage.lower_bound(key);
  }
};

}  // namespace tavrik::formats::hcl::internal

#endif  // TAVRIK_FORMATS_INTERNAL_HCL_SINK_H_
