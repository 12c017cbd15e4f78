/*
 * Records registry changes in order and applies them in one pass. create_key and delete_tree name
 * a root and a path, while set_value and delete_value act on the key the latest create_key
 * reached. apply loads, each under its write lock, only the hives a key change touches, runs every
 * change on their trees, and leaves saving to with_hive, which saves only after success.
 */
#include <array>
#include <functional>
#include <utility>

#include "platform/registry/hive_store.h"
#include "platform/registry/hive_tree.h"
#include "platform/registry/key_path.h"
#include "platform/registry/registry.h"
#include "platform/registry/value_codec.h"

namespace tolmira::registry {

using detail::Hive;
using detail::Node;

namespace {

// The loaded hives, by Hive.
using LoadedHives = std::array<Node*, 2>;

// The root's base key in its hive's tree, made if missing; the hive must be loaded already, which
// apply ensures by marking the hive of every root a key change names.
Node& root_key(LoadedHives& hives, Root root) {
  return detail::create_path(*hives[static_cast<std::size_t>(detail::hive_of(root))], detail::base_path(root));
}

// Key::create from a root key, on the loaded hive.
LONG create_below(Node& root, std::wstring_view subkey, Node*& key) {
  std::vector<std::wstring> names;
  if (LONG rc = detail::split_key_path(subkey, names); rc != ERROR_SUCCESS) return rc;
  Node* at = &root;
  for (const auto& name : names) {
    Node* child = at->find_subkey(name);
    if (child == nullptr) {
      // A key below a volatile key must itself be volatile, so a missing name there stops the
      // walk; names that already exist below it are followed.
      if (at->is_volatile) return ERROR_CHILD_MUST_BE_VOLATILE;
      child = &at->add_subkey(name, false);
    }
    at = child;
  }
  key = at;
  return ERROR_SUCCESS;
}

// Removes the last named key with everything below it; a missing parent or key still counts as
// success, while an empty path is refused.
LONG delete_tree_below(Node& root, std::wstring_view subkey) {
  std::vector<std::wstring> names;
  if (LONG rc = detail::split_key_path(subkey, names); rc != ERROR_SUCCESS) return rc;
  if (names.empty()) return ERROR_INVALID_PARAMETER;
  Node* parent = detail::find_path(root, std::span(names).first(names.size() - 1));
  if (parent != nullptr) parent->remove_subkey(names.back());
  return ERROR_SUCCESS;
}

}  // namespace

void ChangeSet::create_key(Root root, std::wstring_view subkey) {
  changes_.push_back({Kind::create_key, root, std::wstring(subkey), 0, {}});
}

void ChangeSet::delete_tree(Root root, std::wstring_view subkey) {
  changes_.push_back({Kind::delete_tree, root, std::wstring(subkey), 0, {}});
}

void ChangeSet::set_value(std::wstring_view name, DWORD type, std::vector<BYTE> data) {
  changes_.push_back({Kind::set_value, Root::local_machine, std::wstring(name), type, std::move(data)});
}

void ChangeSet::set_string(std::wstring_view name, std::wstring_view value) {
  set_value(name, REG_SZ, detail::string_bytes(value));
}

void ChangeSet::set_dword(std::wstring_view name, DWORD value) {
  // The value's four bytes in the host's own byte order.
  const auto* bytes = reinterpret_cast<const BYTE*>(&value);
  set_value(name, REG_DWORD, std::vector<BYTE>(bytes, bytes + sizeof value));
}

void ChangeSet::delete_value(std::wstring_view name) {
  changes_.push_back({Kind::delete_value, Root::local_machine, std::wstring(name), 0, {}});
}

LONG ChangeSet::apply() const {
  bool used[2] = {false, false};
  for (const Change& change : changes_) {
    if (change.kind == Kind::create_key || change.kind == Kind::delete_tree) {
      // Value changes need no hive of their own: they act on a key that an earlier create_key
      // reached.
      used[static_cast<std::size_t>(detail::hive_of(change.root))] = true;
    }
  }
  LoadedHives hives{};
  const auto make_changes = [&]() -> LONG {
    Node* key = nullptr;  // the key created last; nodes move only when keys are added or removed
    for (const Change& change : changes_) {
      switch (change.kind) {
        case Kind::create_key:
          if (LONG rc = create_below(root_key(hives, change.root), change.name, key); rc != ERROR_SUCCESS) return rc;
          break;
        case Kind::delete_tree:
          // The created key may lie inside the deleted tree, so value changes after a delete_tree
          // need a new create_key first.
          key = nullptr;
          if (LONG rc = delete_tree_below(root_key(hives, change.root), change.name); rc != ERROR_SUCCESS) return rc;
          break;
        case Kind::set_value:
          if (key == nullptr) return ERROR_INVALID_HANDLE;
          // The reader refuses longer names, so this keeps the saved hive readable.
          if (change.name.size() > kMaxValueNameChars) return ERROR_INVALID_PARAMETER;
          key->set_value(change.name, change.type, change.data);
          break;
        case Kind::delete_value:
          if (key == nullptr) return ERROR_INVALID_HANDLE;
          key->remove_value(change.name);
          break;
      }
    }
    return ERROR_SUCCESS;
  };
  // Each hive the changes touch is loaded under its write lock, machine's
  // first; the innermost call makes the changes, and each hive is saved as
  // its call returns success.
  const std::function<LONG(std::size_t)> load_from = [&](std::size_t index) -> LONG {
    if (index == std::size(used)) return make_changes();
    // For example, with changes under the user hive only, index 0 is skipped, the user hive is
    // loaded at index 1, and index 2 makes the changes. A failing change returns its error through
    // every enclosing with_hive, so no hive is saved.
    if (!used[index]) return load_from(index + 1);
    return detail::with_hive(static_cast<Hive>(index), detail::HiveAccess::write, [&](Node& root) {
      hives[index] = &root;
      return load_from(index + 1);
    });
  };
  return load_from(0);
}

}  // namespace tolmira::registry
