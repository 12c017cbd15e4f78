#pragma once
// The terminals that answered discovery, in arrival order, and the exported
// ways to read them. Every access holds the list lock.

#include <cstdint>
#include "platform/base/export.h"

// Longest text the exporters hand out, terminator included.
inline constexpr int kPivoMaxStringLen = 512;

// One target as exported (fields of fixed width; wide characters are
// this platform's wchar_t).
struct st_items {
  wchar_t MAC[16];             // 12 upper-case hexadecimal digits, as received
  wchar_t name[64];
  std::uint32_t address;       // IPv4, host order
  std::int32_t vendorId;       // -1 for version-2 agents
  std::uint8_t reserved[4];    // zero in exported copies
};

// 0; `count` receives the number of targets.
TOLMIRA_API int PivoQueryTargets(int* count);

// With a null `items`: `*count` becomes the number of targets, result 1.
// Otherwise every target is copied to items[*count], items[*count + 1], ...
// (the caller sets *count to 0 and sizes `items` from a first call), raising
// *count by one per copy: 0; 1 for an empty list; 2 when a copy failed.
TOLMIRA_API int PivoGetAll(st_items* items, long* count);

// The target at `index` (from 0). 0; 1 empty list; 2 no target at that
// index; 4 a text does not fit its buffer (size - 1 below its length).
TOLMIRA_API int PivoEnumerateTarget(int index, wchar_t* mac, int macSize, wchar_t* name, int nameSize,
                                    unsigned long* address, unsigned long* vendorId);

// kPivoMaxStringLen.
TOLMIRA_API int PivoMaxStringLen();

// Adds the target, or updates the one with the same MAC (case ignored),
// with vendor id -1. `address` is IPv4 in host order.
void UpdateTargetList(const wchar_t* mac, const wchar_t* name, int address);

// Adds or updates a target with a vendor id (the receive thread's form).
void AddOrUpdateTarget(const wchar_t* mac, const wchar_t* name, std::uint32_t address,
                       std::int32_t vendorId);

// The address of the target with this MAC, or this name, case ignored; 0
// when there is none.
std::uint32_t FindTargetAddressByMac(const wchar_t* mac);
std::uint32_t FindTargetAddressByName(const wchar_t* name);

// Drops the target with this MAC when it still holds `address` (a later
// reply that gave it another address keeps it). True when one was dropped.
bool DropTargetAtAddress(const wchar_t* mac, std::uint32_t address);

// Empties the list.
void ClearTargetList();
