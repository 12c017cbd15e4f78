/*
 * Builds the vendor table on first use and keeps it in a function-local static `unique_ptr`. The
 * lookups scan that table from the start. The table is allocated with nothrow `new`, so a failed
 * allocation leaves the pointer null: `GetVendorName` then returns "Error", `GetVendorId` returns
 * -1, and the next call tries again. `FreeVendorList` resets the pointer, and the following call
 * builds a fresh table.
 */
#include "console/controls/VendorList.h"

#include <memory>
#include <new>

namespace quillane {

namespace {

std::unique_ptr<VendorList>& TheList() {
  static std::unique_ptr<VendorList> list;
  return list;
}

}  // namespace

const VendorList* GetVendorList() {
  auto& list = TheList();
  // Null means the table was never made, was freed, or could not be allocated on an earlier call.
  if (!list) {
    list.reset(new (std::nothrow) VendorList{
        {0, L"Generic"},
        {1, L"Tolmira Thin Client"},
        {2, L"Network Computer"},
        {3, L"Terminal Server Client"},
        {4, L"X Terminal"},
        {5, L"Java Terminal"},
        {6, L"Diskless PC"},
        {7, L"Embedded Terminal"},
        {11, L"Mobile Terminal"},
        {99, L"Other"},
    });
  }
  return list.get();
}

std::wstring GetVendorName(int id) {
  const VendorList* list = GetVendorList();
  if (!list) return L"Error";
  for (const VendorEntry& entry : *list)
    if (entry.id == id) return entry.name;
  return L"N/A";
}

int GetVendorId(std::wstring_view name) {
  const VendorList* list = GetVendorList();
  if (!list) return -1;
  for (const VendorEntry& entry : *list)
    if (entry.name == name) return entry.id;
  return -1;
}

void FreeVendorList() { TheList().reset(); }

}  // namespace quillane
