/*
 * Keeps a registry key tree in memory. Each node holds its subkeys sorted by name with case
 * ignored, found by binary search, and its values in the order they were first set. Below
 * kIndexedValues values a key is scanned in order; beyond that a map from upper-cased name to
 * position is built on first lookup and kept in step by set_value and remove_value.
 */
#include "platform/registry/hive_tree.h"

#include <algorithm>

#include "platform/text/text.h"

namespace tolmira::registry::detail {

namespace {

// Below this many values a key is searched in order; the index costs more.
constexpr std::size_t kIndexedValues = 16;

// The first subkey whose name is not before `name` (case ignored).
template <typename Subkeys>
auto lower_bound_of(Subkeys& subkeys, std::wstring_view name) {
  return std::lower_bound(subkeys.begin(), subkeys.end(), name, [](const Node& node, std::wstring_view wanted) {
    return text::icompare(node.name, wanted) < 0;
  });
}

template <typename Subkeys>
auto find_subkey_in(Subkeys& subkeys, std::wstring_view name) {
  auto it = lower_bound_of(subkeys, name);
  return it != subkeys.end() && text::iequals(it->name, name) ? it : subkeys.end();
}

}  // namespace

Node* Node::find_subkey(std::wstring_view key_name) {
  auto it = find_subkey_in(subkeys, key_name);
  return it == subkeys.end() ? nullptr : &*it;
}

const Node* Node::find_subkey(std::wstring_view key_name) const {
  auto it = find_subkey_in(subkeys, key_name);
  return it == subkeys.end() ? nullptr : &*it;
}

Node& Node::add_subkey(std::wstring_view key_name, bool volatile_key) {
  // Placed after any subkey of the same name; it does not check for one, so callers look the name
  // up first, as create_path does.
  auto at = std::upper_bound(subkeys.begin(), subkeys.end(), key_name, [](std::wstring_view wanted, const Node& node) {
    return text::icompare(wanted, node.name) < 0;
  });
  Node fresh;
  fresh.name = std::wstring(key_name);
  fresh.is_volatile = volatile_key;
  return *subkeys.insert(at, std::move(fresh));
}

bool Node::remove_subkey(std::wstring_view key_name) {
  auto it = find_subkey_in(subkeys, key_name);
  if (it == subkeys.end()) return false;
  // The erased node takes every key and value below it.
  subkeys.erase(it);
  return true;
}

std::size_t Node::value_place(std::wstring_view value_name) const {
  // For example, 15 values are scanned in order; 16 or more use the index.
  if (values.size() < kIndexedValues) {
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const Value& value) { return text::iequals(value.name, value_name); });
    return static_cast<std::size_t>(it - values.begin());
  }
  // remove_value clears the index, so the next lookup over the threshold rebuilds it with the
  // shifted positions.
  if (value_index_.size() != values.size()) {
    value_index_.clear();
    for (std::size_t i = 0; i < values.size(); ++i) value_index_.emplace(text::to_upper(values[i].name), i);
  }
  auto found = value_index_.find(text::to_upper(value_name));
  // values.size() stands for not found.
  return found == value_index_.end() ? values.size() : found->second;
}

const Value* Node::find_value(std::wstring_view value_name) const {
  const std::size_t place = value_place(value_name);
  return place == values.size() ? nullptr : &values[place];
}

void Node::set_value(std::wstring_view value_name, DWORD type, std::vector<BYTE> data) {
  const std::size_t place = value_place(value_name);
  if (place == values.size()) {
    values.push_back(Value{std::wstring(value_name), type, std::move(data)});
    // The entry keeps the index the same size as values, so it is not rebuilt: with 20 values
    // indexed, the new one enters at position 20.
    if (!value_index_.empty()) value_index_.emplace(text::to_upper(value_name), place);
  } else {
    values[place].type = type;
    values[place].data = std::move(data);
  }
}

bool Node::remove_value(std::wstring_view value_name) {
  const std::size_t place = value_place(value_name);
  if (place == values.size()) return false;
  values.erase(values.begin() + static_cast<std::ptrdiff_t>(place));
  // Erasing shifts the positions of later values, so the index is dropped.
  value_index_.clear();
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

Node& create_path(Node& root, std::span<const std::wstring> path) {
  Node* node = &root;
  for (const auto& name : path) {
    Node* child = node->find_subkey(name);
    // Missing keys are made non-volatile; an empty path returns the root itself.
    node = child != nullptr ? child : &node->add_subkey(name, false);
  }
  return *node;
}

}  // namespace tolmira::registry::detail
