#include "platform/registry/hive_tree.h"

#include <algorithm>

#include "platform/text/text.h"

namespace tolmira::registry::detail {

namespace {

template <typename Items>
auto find_named(Items& items, std::wstring_view name) {
  return std::find_if(items.begin(), items.end(),
                      [&](const auto& item) { return text::iequals(item.name, name); });
}

}  // namespace

Node* Node::find_subkey(std::wstring_view key_name) {
  auto it = find_named(subkeys, key_name);
  return it == subkeys.end() ? nullptr : &*it;
}

const Node* Node::find_subkey(std::wstring_view key_name) const {
  auto it = find_named(subkeys, key_name);
  return it == subkeys.end() ? nullptr : &*it;
}

Node& Node::add_subkey(std::wstring_view key_name, bool volatile_key) {
  auto at = std::find_if(subkeys.begin(), subkeys.end(), [&](const Node& sibling) {
    return text::icompare(sibling.name, key_name) > 0;
  });
  Node fresh;
  fresh.name = std::wstring(key_name);
  fresh.is_volatile = volatile_key;
  return *subkeys.insert(at, std::move(fresh));
}

bool Node::remove_subkey(std::wstring_view key_name) {
  auto it = find_named(subkeys, key_name);
  if (it == subkeys.end()) return false;
  subkeys.erase(it);
  return true;
}

const Value* Node::find_value(std::wstring_view value_name) const {
  auto it = find_named(values, value_name);
  return it == values.end() ? nullptr : &*it;
}

void Node::set_value(std::wstring_view value_name, DWORD type, std::vector<BYTE> data) {
  auto it = find_named(values, value_name);
  if (it == values.end()) {
    values.push_back(Value{std::wstring(value_name), type, std::move(data)});
  } else {
    it->type = type;
    it->data = std::move(data);
  }
}

bool Node::remove_value(std::wstring_view value_name) {
  auto it = find_named(values, value_name);
  if (it == values.end()) return false;
  values.erase(it);
  return true;
}

Node* find_path(Node& root, std::span<const std::wstring> path) {
  Node* node = &root;
  for (const auto& name : path) {
    node = node->find_subkey(name);
    if (node == nullptr) return nullptr;
  }
  return node;
}

}  // namespace tolmira::registry::detail
