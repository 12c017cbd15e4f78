/*
 * Implements the Key handle over the in-memory hive tree. A Key holds only its root, its path in
 * stored case and its access mask, never a node. Every call therefore goes through
 * KeyAccess::with_node, which checks the handle, then finds the node again by path inside
 * detail::with_hive, with the hive held for reading or for writing. Reads copy the data out before
 * the hive is released. The typed reads and writes are thin wrappers over query_value and
 * set_value together with the codec helpers.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>

#include "platform/registry/hive_store.h"
#include "platform/registry/hive_tree.h"
#include "platform/registry/key_path.h"
#include "platform/registry/registry.h"
#include "platform/registry/value_codec.h"

namespace tolmira::registry {

using detail::base_path;
using detail::create_path;
using detail::hive_of;
using detail::HiveAccess;
using detail::Node;

namespace {

// The value found by a read, copied out of the hive.
struct FoundValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

}  // namespace

// hive_of maps every root except current_user to the machine hive, so HKEY_CLASSES_ROOT and
// HKEY_LOCAL_MACHINE report the same stamp.
ChangeStamp change_stamp(Root root) { return detail::hive_stamp(hive_of(root)); }

// Access to a key's node in its loaded hive.
struct KeyAccess {
  // Runs `action` on the key's node with the hive loaded for `access`. A
  // handle lacking `needed` gets ERROR_ACCESS_DENIED; one whose key is gone
  // ERROR_KEY_DELETED. A root key always exists: missing, it reads as empty
  // and a write creates it.
  static LONG with_node(const Key& key, HiveAccess access, REGSAM needed,
                        const std::function<LONG(Node&)>& action) {
    if (!key.open_) return ERROR_INVALID_HANDLE;
    // A `needed` of 0 lets any open handle through; open, create and delete_key pass 0, and create
    // checks KEY_CREATE_SUB_KEY itself.
    if ((key.access_ & needed) != needed) return ERROR_ACCESS_DENIED;
    return detail::with_hive(hive_of(key.root_), access, [&](Node& root) {
      if (Node* node = detail::find_path(root, key.path_)) return action(*node);
      // Only a handle whose path is exactly the root's base path counts as a root key. For
      // example, HKEY_CLASSES_ROOT with SOFTWARE\Classes missing reads as an empty temporary node,
      // and a write creates that path.
      if (key.path_.size() != base_path(key.root_).size()) return ERROR_KEY_DELETED;
      if (access == HiveAccess::write) return action(create_path(root, key.path_));
      Node empty;
      return action(empty);
    });
  }

  // The path given here must already be in stored case; open and create build it from the names
  // found in the tree.
  static Key make(Root root, std::vector<std::wstring> path, REGSAM access) {
    Key key;
    key.open_ = true;
    key.root_ = root;
    key.path_ = std::move(path);
    key.access_ = access;
    return key;
  }

  static const std::vector<std::wstring>& path(const Key& key) { return key.path_; }
  static Root root(const Key& key) { return key.root_; }
  static REGSAM access(const Key& key) { return key.access_; }

  // The value is copied into `found` while the hive is held, so callers work on that copy after
  // with_node returns.
  static LONG find_value(const Key& key, std::wstring_view name, FoundValue& found) {
    return with_node(key, HiveAccess::read, KEY_QUERY_VALUE, [&](Node& node) {
      const detail::Value* value = node.find_value(name);
      if (value == nullptr) return ERROR_FILE_NOT_FOUND;
      found = FoundValue{value->type, value->data};
      return ERROR_SUCCESS;
    });
  }

  // Deletes the key at `subkey` below `key`; with `whole_tree` false a key
  // that has subkeys is refused.
  static LONG delete_key(const Key& key, std::wstring_view subkey, bool whole_tree) {
    std::vector<std::wstring> names;
    if (LONG rc = detail::split_key_path(subkey, names); rc != ERROR_SUCCESS) return rc;
    // An empty subkey, or a lone backslash, splits to no names and is refused, so a handle cannot
    // delete its own key this way.
    if (names.empty()) return ERROR_INVALID_PARAMETER;
    return with_node(key, HiveAccess::write, 0, [&](Node& node) {
      Node* parent = &node;
      // Walks every name except the last to reach the parent. A missing key on the way leaves
      // `parent` null and gives ERROR_FILE_NOT_FOUND; for A\B\C this finds A and then B, and looks
      // for C in B.
      for (std::size_t i = 0; i + 1 < names.size() && parent != nullptr; ++i) {
        parent = parent->find_subkey(names[i]);
      }
      const Node* target = parent != nullptr ? parent->find_subkey(names.back()) : nullptr;
      if (target == nullptr) return ERROR_FILE_NOT_FOUND;
      if (!whole_tree && !target->subkeys.empty()) return ERROR_ACCESS_DENIED;
      parent->remove_subkey(names.back());
      return ERROR_SUCCESS;
    });
  }
};

// A predefined key starts at its root's base path with full access.
Key::Key(Root root) : open_(true), root_(root), path_(base_path(root)), access_(KEY_ALL_ACCESS) {}

Key::Key(Key&& other) noexcept
    : open_(std::exchange(other.open_, false)),
      root_(other.root_),
      path_(std::move(other.path_)),
      access_(std::exchange(other.access_, 0)) {
  // Clearing the moved-from path leaves `other` in the same state as a default, closed Key.
  other.path_.clear();
}

Key& Key::operator=(Key&& other) noexcept {
  // Without this guard a self-move would clear the path after moving it onto itself.
  if (this != &other) {
    open_ = std::exchange(other.open_, false);
    root_ = other.root_;
    path_ = std::move(other.path_);
    other.path_.clear();
    access_ = std::exchange(other.access_, 0);
  }
  return *this;
}

// Move-assigning a default Key closes the handle and empties its path.
void Key::close() { *this = Key(); }

bool Key::is_open() const { return open_; }

// The result is built in `opened` and assigned only at the end, so `parent` may be this same Key,
// and any failure leaves this handle closed.
LONG Key::open(const Key& parent, std::wstring_view subkey, REGSAM access) {
  std::vector<std::wstring> names;
  Key opened;
  LONG rc = detail::split_key_path(subkey, names);
  if (rc == ERROR_SUCCESS) {
    rc = KeyAccess::with_node(parent, HiveAccess::read, 0, [&](Node& node) {
      std::vector<std::wstring> path = KeyAccess::path(parent);
      // With no names the loop does nothing and the parent's key is opened again with the new
      // access.
      const Node* at = &node;
      for (const auto& name : names) {
        at = at->find_subkey(name);
        if (at == nullptr) return ERROR_FILE_NOT_FOUND;
        // Records the stored name rather than the caller's spelling: opening "software" below a
        // key stored as SOFTWARE records SOFTWARE.
        path.push_back(at->name);
      }
      opened = KeyAccess::make(KeyAccess::root(parent), std::move(path), access);
      return ERROR_SUCCESS;
    });
  }
  *this = std::move(opened);
  return rc;
}

LONG Key::create(const Key& parent, std::wstring_view subkey, DWORD options, REGSAM access,
                 DWORD* disposition) {
  std::vector<std::wstring> names;
  Key created_key;
  bool created = false;
  // Any option bit besides volatile is refused before the hive is touched.
  LONG rc = (options & ~REG_OPTION_VOLATILE) != 0 ? ERROR_INVALID_PARAMETER
                                                  : detail::split_key_path(subkey, names);
  if (rc == ERROR_SUCCESS) {
    const bool volatile_key = (options & REG_OPTION_VOLATILE) != 0;
    // Only creating a key needs KEY_CREATE_SUB_KEY in the parent's access; keys that already exist
    // are opened without it, yet the hive is still taken for writing.
    const bool may_create = (KeyAccess::access(parent) & KEY_CREATE_SUB_KEY) != 0;
    rc = KeyAccess::with_node(parent, HiveAccess::write, 0, [&](Node& node) {
      std::vector<std::wstring> path = KeyAccess::path(parent);
      Node* at = &node;
      for (const auto& name : names) {
        Node* child = at->find_subkey(name);
        if (child == nullptr) {
          if (!may_create) return ERROR_ACCESS_DENIED;
          // Only a new key is checked: existing keys on the path are walked whatever their
          // volatility, and a volatile key below a persistent one is allowed.
          if (at->is_volatile && !volatile_key) return ERROR_CHILD_MUST_BE_VOLATILE;
          child = &at->add_subkey(name, volatile_key);
          // Creating any key on the path counts. For A\B with A existing and B new, the
          // disposition is REG_CREATED_NEW_KEY.
          created = true;
        }
        path.push_back(child->name);
        at = child;
      }
      created_key = KeyAccess::make(KeyAccess::root(parent), std::move(path), access);
      return ERROR_SUCCESS;
    });
  }
  *this = std::move(created_key);
  if (rc == ERROR_SUCCESS && disposition != nullptr) {
    *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  }
  return rc;
}

LONG Key::query_value(std::wstring_view name, DWORD* type, BYTE* data, DWORD* size) const {
  // Data without a size is refused. With both null, the call reports only the type.
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  FoundValue found;
  if (LONG rc = KeyAccess::find_value(*this, name, found); rc != ERROR_SUCCESS) return rc;
  const auto needed = static_cast<DWORD>(found.data.size());
  if (type != nullptr) *type = found.type;
  if (size == nullptr) return ERROR_SUCCESS;
  // With data null, *size simply receives the size needed. When the buffer is too small, for
  // example 8 bytes for 10 bytes of data, *size becomes 10, nothing is copied and ERROR_MORE_DATA
  // is returned; `type` has been set in both cases.
  if (data != nullptr && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data != nullptr && needed > 0) std::memcpy(data, found.data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

LONG Key::query_value(std::wstring_view name, DWORD& type, std::vector<BYTE>& data) const {
  FoundValue found;
  if (LONG rc = KeyAccess::find_value(*this, name, found); rc != ERROR_SUCCESS) return rc;
  type = found.type;
  data = std::move(found.data);
  return ERROR_SUCCESS;
}

// Both checks run before the hive is taken, and the bytes are copied out of the caller's buffer
// before the lock. A null pointer with size 0 stores empty data.
LONG Key::set_value(std::wstring_view name, DWORD type, const BYTE* data, DWORD size) {
  if (data == nullptr && size > 0) return ERROR_INVALID_PARAMETER;
  if (name.size() > kMaxValueNameChars) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> bytes(data, data + size);
  return KeyAccess::with_node(*this, HiveAccess::write, KEY_SET_VALUE, [&](Node& node) {
    node.set_value(name, type, std::move(bytes));
    return ERROR_SUCCESS;
  });
}

namespace {

// The data of a value whose type is one of `accepted`.
LONG query_typed(const Key& key, std::wstring_view name, std::initializer_list<DWORD> accepted,
                 DWORD& type, std::vector<BYTE>& data) {
  // The type is checked only after the whole value has been read. The callers pass locals, so
  // their `out` stays untouched when the type does not match.
  if (LONG rc = key.query_value(name, type, data); rc != ERROR_SUCCESS) return rc;
  return std::find(accepted.begin(), accepted.end(), type) != accepted.end() ? ERROR_SUCCESS
                                                                             : ERROR_UNSUPPORTED_TYPE;
}

}  // namespace

LONG Key::query_string(std::wstring_view name, std::wstring& out, DWORD max_chars) const {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  if (LONG rc = query_typed(*this, name, {REG_SZ, REG_EXPAND_SZ}, type, data); rc != ERROR_SUCCESS) return rc;
  std::wstring text = detail::string_from_bytes(data);
  // `max_chars` counts the terminator, so a 5-character string needs max_chars of at least 6.
  if (text.size() + 1 > max_chars) return ERROR_MORE_DATA;
  out = std::move(text);
  return ERROR_SUCCESS;
}

LONG Key::query_expanded_string(std::wstring_view name, std::wstring& out) const {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  if (LONG rc = query_typed(*this, name, {REG_SZ, REG_EXPAND_SZ}, type, data); rc != ERROR_SUCCESS) return rc;
  const std::wstring text = detail::string_from_bytes(data);
  // A REG_SZ value comes back as stored; only REG_EXPAND_SZ is expanded.
  out = type == REG_EXPAND_SZ ? expand_environment_strings(text) : text;
  return ERROR_SUCCESS;
}

LONG Key::query_dword(std::wstring_view name, DWORD& out) const {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  if (LONG rc = query_typed(*this, name, {REG_DWORD}, type, data); rc != ERROR_SUCCESS) return rc;
  // The size must be exactly four bytes; neither shorter nor longer data is cut or padded.
  if (data.size() != sizeof(DWORD)) return ERROR_INVALID_DATA;
  std::memcpy(&out, data.data(), sizeof(DWORD));
  return ERROR_SUCCESS;
}

LONG Key::query_binary(std::wstring_view name, std::vector<BYTE>& out) const {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  if (LONG rc = query_typed(*this, name, {REG_BINARY}, type, data); rc != ERROR_SUCCESS) return rc;
  out = std::move(data);
  return ERROR_SUCCESS;
}

LONG Key::query_multi_string(std::wstring_view name, std::vector<std::wstring>& out) const {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  if (LONG rc = query_typed(*this, name, {REG_MULTI_SZ}, type, data); rc != ERROR_SUCCESS) return rc;
  out = detail::multi_string_from_bytes(data);
  return ERROR_SUCCESS;
}

namespace {

// Encoded data goes through set_value, so the same name limit and access check apply.
LONG set_bytes(Key& key, std::wstring_view name, DWORD type, const std::vector<BYTE>& bytes) {
  return key.set_value(name, type, bytes.data(), static_cast<DWORD>(bytes.size()));
}

}  // namespace

LONG Key::set_string(std::wstring_view name, std::wstring_view value) {
  return set_bytes(*this, name, REG_SZ, detail::string_bytes(value));
}

LONG Key::set_expand_string(std::wstring_view name, std::wstring_view value) {
  return set_bytes(*this, name, REG_EXPAND_SZ, detail::string_bytes(value));
}

// The four bytes are stored in the in-memory byte order of `value`.
LONG Key::set_dword(std::wstring_view name, DWORD value) {
  return set_value(name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LONG Key::set_binary(std::wstring_view name, std::span<const BYTE> value) {
  return set_value(name, REG_BINARY, value.data(), static_cast<DWORD>(value.size()));
}

// An empty item is refused before anything is encoded; an empty list is accepted.
LONG Key::set_multi_string(std::wstring_view name, std::span<const std::wstring> value) {
  for (const auto& item : value) {
    if (item.empty()) return ERROR_INVALID_PARAMETER;
  }
  return set_bytes(*this, name, REG_MULTI_SZ, detail::multi_string_bytes(value));
}

// A missing value gives ERROR_FILE_NOT_FOUND, but the hive is still taken for writing.
LONG Key::delete_value(std::wstring_view name) {
  return KeyAccess::with_node(*this, HiveAccess::write, KEY_SET_VALUE, [&](Node& node) {
    return node.remove_value(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

// The index is into the subkey vector, which the tree keeps in name order, and volatile and
// persistent subkeys are both listed. The limit counts the terminator, as in query_string.
LONG Key::enum_key(DWORD index, std::wstring& name, DWORD max_name_chars) const {
  return KeyAccess::with_node(*this, HiveAccess::read, KEY_ENUMERATE_SUB_KEYS, [&](Node& node) {
    if (index >= node.subkeys.size()) return ERROR_NO_MORE_ITEMS;
    const std::wstring& found = node.subkeys[index].name;
    if (found.size() + 1 > max_name_chars) return ERROR_MORE_DATA;
    name = found;
    return ERROR_SUCCESS;
  });
}

// Values are listed in the order they were first set; there is no size limit, and data is copied
// only when asked for.
LONG Key::enum_value(DWORD index, std::wstring& name, DWORD* type, std::vector<BYTE>* data) const {
  return KeyAccess::with_node(*this, HiveAccess::read, KEY_QUERY_VALUE, [&](Node& node) {
    if (index >= node.values.size()) return ERROR_NO_MORE_ITEMS;
    const detail::Value& value = node.values[index];
    name = value.name;
    if (type != nullptr) *type = value.type;
    if (data != nullptr) *data = value.data;
    return ERROR_SUCCESS;
  });
}

// Both deletions take the hive for writing and differ only in whether a key that has subkeys is
// refused.
LONG Key::delete_subkey(std::wstring_view subkey) { return KeyAccess::delete_key(*this, subkey, false); }

LONG Key::delete_tree(std::wstring_view subkey) { return KeyAccess::delete_key(*this, subkey, true); }

// Lengths exclude the terminator. The maxima stay 0 for a key with no subkeys or values, as they
// do for a missing root key read as empty.
LONG Key::query_info(KeyInfo& info) const {
  return KeyAccess::with_node(*this, HiveAccess::read, KEY_QUERY_VALUE, [&](Node& node) {
    info = KeyInfo{};
    info.subkeys = static_cast<DWORD>(node.subkeys.size());
    info.values = static_cast<DWORD>(node.values.size());
    for (const auto& child : node.subkeys) {
      info.max_subkey_name_chars = std::max(info.max_subkey_name_chars, static_cast<DWORD>(child.name.size()));
    }
    for (const auto& value : node.values) {
      info.max_value_name_chars = std::max(info.max_value_name_chars, static_cast<DWORD>(value.name.size()));
      info.max_value_data_bytes = std::max(info.max_value_data_bytes, static_cast<DWORD>(value.data.size()));
    }
    return ERROR_SUCCESS;
  });
}

}  // namespace tolmira::registry
