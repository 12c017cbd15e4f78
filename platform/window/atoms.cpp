/*
 * Keeps two process-wide name tables, each behind its own mutex and keyed by the upper-cased name:
 * registered messages, which take the next id and are never removed, and global atoms, which are
 * reference counted and whose freed slots go to later names.
 */
#include "platform/window/atoms.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/text/text.h"

namespace tolmira::window {

namespace {

constexpr UINT kFirstId = 0xC000;
// Ids run from 0xC000 to 0xFFFF, 0x4000 of them.
constexpr std::size_t kCapacity = 0x10000 - kFirstId;
constexpr std::size_t kMaxAtomChars = 255;

// Registered window messages: never released.
struct MessageTable {
  std::mutex mutex;
  std::map<std::wstring, UINT> ids;  // by upper-case name
};

// Global atoms: a slot per id, reused once its last reference is gone.
struct AtomTable {
  struct Slot {
    std::wstring name;
    std::size_t references = 0;
  };
  std::mutex mutex;
  std::vector<Slot> slots;            // slot i is atom kFirstId + i
  std::map<std::wstring, ATOM> ids;   // by upper-case name

  // Null for ids outside the table and for free slots, so a released atom reads as unknown.
  Slot* slot_of(ATOM atom) {
    if (atom < kFirstId || atom - kFirstId >= slots.size()) return nullptr;
    Slot& slot = slots[atom - kFirstId];
    return slot.references > 0 ? &slot : nullptr;
  }
};

MessageTable& messages() {
  // Allocated once and never deleted, so the table outlives static destruction.
  static auto* const instance = new MessageTable;
  return *instance;
}

AtomTable& atoms() {
  static auto* const instance = new AtomTable;
  return *instance;
}

}  // namespace

UINT RegisterWindowMessage(std::wstring_view name) {
  if (name.empty()) return 0;
  MessageTable& t = messages();
  std::lock_guard lock(t.mutex);
  const std::wstring key = text::to_upper(name);
  if (const auto it = t.ids.find(key); it != t.ids.end()) return it->second;
  if (t.ids.size() >= kCapacity) return 0;
  // Ids are never freed, so the number of entries is the next unused offset.
  const UINT id = kFirstId + static_cast<UINT>(t.ids.size());
  t.ids.emplace(key, id);
  return id;
}

ATOM GlobalAddAtom(std::wstring_view name) {
  if (name.empty() || name.size() > kMaxAtomChars) return 0;
  AtomTable& t = atoms();
  std::lock_guard lock(t.mutex);
  const std::wstring key = text::to_upper(name);
  if (const auto it = t.ids.find(key); it != t.ids.end()) {
    ++t.slots[it->second - kFirstId].references;
    return it->second;
  }
  std::size_t index = 0;
  while (index < t.slots.size() && t.slots[index].references > 0) ++index;
  // Reached only when all 0x4000 slots are taken; the largest id, 0xC000 + 0x3FFF = 0xFFFF, still
  // fits an ATOM.
  if (index == kCapacity) return 0;
  if (index == t.slots.size()) t.slots.emplace_back();
  const auto atom = static_cast<ATOM>(kFirstId + index);
  // The slot keeps the name as given; the map holds only its upper-case form.
  t.slots[index] = {std::wstring(name), 1};
  t.ids.emplace(key, atom);
  return atom;
}

ATOM GlobalFindAtom(std::wstring_view name) {
  AtomTable& t = atoms();
  std::lock_guard lock(t.mutex);
  const auto it = t.ids.find(text::to_upper(name));
  return it == t.ids.end() ? 0 : it->second;
}

ATOM GlobalDeleteAtom(ATOM atom) {
  AtomTable& t = atoms();
  std::lock_guard lock(t.mutex);
  AtomTable::Slot* slot = t.slot_of(atom);
  if (slot == nullptr) return atom;
  if (--slot->references == 0) {
    // The key is rebuilt from the stored name, which gives the same upper-case form it was added
    // under.
    t.ids.erase(text::to_upper(slot->name));
    slot->name.clear();
  }
  return 0;
}

std::optional<std::wstring> GlobalGetAtomName(ATOM atom) {
  AtomTable& t = atoms();
  std::lock_guard lock(t.mutex);
  const AtomTable::Slot* slot = t.slot_of(atom);
  if (slot == nullptr) return std::nullopt;
  return slot->name;
}

}  // namespace tolmira::window
