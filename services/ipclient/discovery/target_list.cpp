/*
 * Keeps the terminals that answered discovery in one vector under one mutex, in arrival order. The
 * receive thread adds or updates entries by MAC, searches look entries up by MAC or name, and the
 * exported functions copy them out. Every match ignores case.
 */
#include "services/ipclient/discovery/target_list.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"

namespace text = tolmira::text;

namespace {

struct Target {
  std::wstring mac;
  std::wstring name;
  std::uint32_t address = 0;
  std::int32_t vendorId = -1;
};

std::mutex g_lock;
// AddOrUpdateTarget keeps one entry per MAC. Names may repeat, and a lookup by name returns the
// first in arrival order.
std::vector<Target> g_targets;  // arrival order

std::wstring_view view_of(const wchar_t* text) { return text ? std::wstring_view(text) : std::wstring_view(); }

template <typename Key>
std::uint32_t find_address(const wchar_t* wanted, Key key) {
  // A null text finds nothing and does not take the lock.
  if (wanted == nullptr) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  const auto found = std::find_if(g_targets.begin(), g_targets.end(),
                                  [&](const Target& target) { return text::iequals(target.*key, wanted); });
  return found == g_targets.end() ? 0 : found->address;
}

st_items exported(const Target& target) {
  st_items item;
  // Zeroing first clears the reserved bytes and the tails of both text arrays in the copy.
  std::memset(&item, 0, sizeof item);
  text::copy_bounded(item.MAC, std::wstring_view(target.mac));
  text::copy_bounded(item.name, std::wstring_view(target.name));
  item.address = target.address;
  item.vendorId = target.vendorId;
  return item;
}

// Copies `value` into `out` of `size` characters; false when it does not fit.
bool copy_out(const std::wstring& value, wchar_t* out, int size) {
  // One character is kept for the terminator. With size 13, a 12-character MAC fits (12 ≤ 12), but
  // 13 characters fail.
  if (out == nullptr || size < 1 || static_cast<std::size_t>(size - 1) < value.size()) return false;
  text::copy_bounded(out, static_cast<std::size_t>(size), std::wstring_view(value));
  return true;
}

}  // namespace

void AddOrUpdateTarget(const wchar_t* mac, const wchar_t* name, std::uint32_t address, std::int32_t vendorId) {
  // A null MAC is ignored. A null name is stored as empty through view_of.
  if (mac == nullptr) return;
  std::lock_guard<std::mutex> hold(g_lock);
  const auto found = std::find_if(g_targets.begin(), g_targets.end(),
                                  [mac](const Target& target) { return text::iequals(target.mac, mac); });
  if (found != g_targets.end()) {
    // An update keeps the MAC text as first received and the entry's place in the order.
    found->name = view_of(name);
    found->address = address;
    found->vendorId = vendorId;
    return;
  }
  g_targets.push_back({std::wstring(mac), std::wstring(view_of(name)), address, vendorId});
}

void UpdateTargetList(const wchar_t* mac, const wchar_t* name, int address) {
  AddOrUpdateTarget(mac, name, static_cast<std::uint32_t>(address), -1);
}

std::uint32_t FindTargetAddressByMac(const wchar_t* mac) { return find_address(mac, &Target::mac); }
std::uint32_t FindTargetAddressByName(const wchar_t* name) { return find_address(name, &Target::name); }

bool DropTargetAtAddress(const wchar_t* mac, std::uint32_t address) {
  if (mac == nullptr) return false;
  std::lock_guard<std::mutex> hold(g_lock);
  const auto found = std::find_if(g_targets.begin(), g_targets.end(), [&](const Target& target) {
    // Both must match, so an entry that a later reply moved to another address is kept.
    return target.address == address && text::iequals(target.mac, mac);
  });
  if (found == g_targets.end()) return false;
  g_targets.erase(found);
  return true;
}

void ClearTargetList() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_targets.clear();
}

int PivoQueryTargets(int* count) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (count != nullptr) *count = static_cast<int>(g_targets.size());
  return 0;
}

int PivoGetAll(st_items* items, long* count) {
  if (count == nullptr) return 2;
  std::lock_guard<std::mutex> hold(g_lock);
  if (items == nullptr) {
    *count = static_cast<long>(g_targets.size());
    return 1;
  }
  // An empty list returns 1 and leaves *count unchanged.
  if (g_targets.empty()) return 1;
  if (*count < 0) return 2;
  // Writes start at items[*count]. For example, with *count at 0 and three targets, items[0..2]
  // are filled and *count ends at 3.
  for (const Target& target : g_targets) items[(*count)++] = exported(target);
  return 0;
}

int PivoEnumerateTarget(int index, wchar_t* mac, int macSize, wchar_t* name, int nameSize, unsigned long* address,
                        unsigned long* vendorId) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_targets.empty()) return 1;
  if (index < 0 || static_cast<std::size_t>(index) >= g_targets.size()) return 2;
  const Target& target = g_targets[static_cast<std::size_t>(index)];
  // The MAC is copied before the name is checked, so a result of 4 may leave the MAC buffer
  // already written.
  if (!copy_out(target.mac, mac, macSize) || !copy_out(target.name, name, nameSize)) return 4;
  if (address != nullptr) *address = target.address;
  // The vendor id goes out as its 32-bit pattern, so -1 becomes 4294967295.
  if (vendorId != nullptr) *vendorId = static_cast<unsigned long>(static_cast<std::uint32_t>(target.vendorId));
  return 0;
}

int PivoMaxStringLen() { return kPivoMaxStringLen; }
