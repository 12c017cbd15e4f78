#pragma once
// The terminal vendors the console knows, with the numeric ids that it
// stores as a client's id. One list per process, made on first use.
#include <string>
#include <string_view>
#include <vector>

namespace quillane {

struct VendorEntry {
  int id;
  std::wstring name;
};
using VendorList = std::vector<VendorEntry>;

// The list, made on the first call. User-interface thread only.
const VendorList* GetVendorList();
// The name of `id`, "N/A" for an unknown id, "Error" when there is no list.
std::wstring GetVendorName(int id);
// The id whose name equals `name` exactly (case-sensitive), else -1.
int GetVendorId(std::wstring_view name);
// Destroys the list; the next use makes it again.
void FreeVendorList();

}  // namespace quillane
