#pragma once
// The in-memory tree of one hive: keys with their subkeys (kept in name
// order, case ignored) and values (kept in the order first set). A key
// finds a subkey by a binary search and, once it holds more than a few
// values, a value through an index of its names, so that loading or
// changing a key of many thousand values stays linear.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/win_types.h"

namespace tolmira::registry::detail {

struct Value {
  std::wstring name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct Node {
  std::wstring name;
  bool is_volatile = false;
  std::vector<Value> values;
  std::vector<Node> subkeys;

  Node* find_subkey(std::wstring_view key_name);
  const Node* find_subkey(std::wstring_view key_name) const;
  // Inserts a new, empty subkey in name order; the name must be new.
  Node& add_subkey(std::wstring_view key_name, bool volatile_key);
  bool remove_subkey(std::wstring_view key_name);

  const Value* find_value(std::wstring_view value_name) const;
  // Replaces the data of an existing value (keeping its name's case and its
  // place) or appends a new one.
  void set_value(std::wstring_view value_name, DWORD type, std::vector<BYTE> data);
  bool remove_value(std::wstring_view value_name);

 private:
  // The place in `values` of each value, by its name in upper case; built
  // when first needed for a key of many values, dropped when one is removed.
  std::size_t value_place(std::wstring_view value_name) const;
  mutable std::unordered_map<std::wstring, std::size_t> value_index_;
};

// The key at `path` below `root`, or null.
Node* find_path(Node& root, std::span<const std::wstring> path);
// The key at `path` below `root`, created (not volatile) with the keys on
// its path where missing.
Node& create_path(Node& root, std::span<const std::wstring> path);

}  // namespace tolmira::registry::detail
