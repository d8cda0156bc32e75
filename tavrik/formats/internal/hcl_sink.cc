/*
 * Turns what the parser reads into syntax tree nodes, moving texts and values out of the tokens,
 * keys and child nodes it is handed. Assign and Block both start from NewItem, then append to the
 * object's items, so source order and repeated keys survive.
 */
#include "tavrik/formats/internal/hcl_sink.h"

#include <iterator>
#include <utility>

namespace tavrik::formats::hcl::internal {
namespace {

using convert::AnyValue;

Literal::Type LiteralType(Tok type) {
  switch (type) {
    case Tok::kNumber:
      return Literal::Type::kNumber;
    case Tok::kFloat:
      return Literal::Type::kFloat;
    case Tok::kBool:
      return Literal::Type::kBool;
    case Tok::kHeredoc:
      return Literal::Type::kHeredoc;
    default:
      return Literal::Type::kString;
  }
}

ObjectItem NewItem(Node& object, std::span<Key> keys, bool assign,
                   bool blank_before) {
  ObjectItem item;
  item.keys.reserve(keys.size());
  // The raw form is a view, so it is copied for the tree to own.
  for (Key& k : keys)
    item.keys.push_back(ObjectKey{std::move(k.text), std::string(k.raw)});
  item.assign = assign;
  item.blank_before = blank_before;
  // Comments gathered since the previous item become this item's; clearing keeps the next item
  // from getting them too.
  item.lead_comments = std::move(object.trailing_comments);
  object.trailing_comments.clear();
  return item;
}

}  // namespace

void TreeSink::Literal(Token& t, Node& node) {
  node.kind = Node::Kind::kLiteral;
  node.literal.type = LiteralType(t.type);
  node.literal.value = (t.type == Tok::kString || t.type == Tok::kHeredoc)
                           ? AnyValue::String(std::move(t.text))
                           : std::move(t.number);
  node.literal.text = std::move(t.raw);
}

void TreeSink::List(Node* first, Node* last, Node& node) {
  node.kind = Node::Kind::kList;
  // An empty range gives an empty list.
  node.list.assign(std::make_move_iterator(first),
                   std::make_move_iterator(last));
}

void TreeSink::Assign(Node& object, std::span<Key> keys, Node&& value,
                      bool blank_before) {
  ObjectItem item = NewItem(object, keys, true, blank_before);
  item.value = std::move(value);
  object.items.push_back(std::move(item));
}

// Labels stay keys of one item: `a "b" {}` adds a single item with two keys, not nested objects.
void TreeSink::Block(Node& object, std::span<Key> keys, Node&& body,
                     bool assign, bool blank_before) {
  ObjectItem item = NewItem(object, keys, assign, blank_before);
  item.value = std::move(body);
  // Set here, so the item is an object whatever kind the body carried.
  item.value.kind = Node::Kind::kObject;
  object.items.push_back(std::move(item));
}

}  // namespace tavrik::formats::hcl::internal
