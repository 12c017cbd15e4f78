/*
 * Checks that the vendor table holds the ten ids in table order and that repeated calls return the
 * same list. Freeing the list makes the next call build it again, and names and ids look each
 * other up exactly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "console/controls/VendorList.h"

namespace quillane {
namespace {

TEST(VendorList, HoldsTheTenIdsInOrderAndIsMadeOnce) {
  const VendorList* list = GetVendorList();
  ASSERT_NE(list, nullptr);
  std::vector<int> ids;
  for (const VendorEntry& entry : *list) ids.push_back(entry.id);
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 11, 99}));
  EXPECT_EQ(GetVendorList(), list);
  FreeVendorList();
  // After `FreeVendorList` the next call builds a new list, again with ten entries.
  EXPECT_EQ(GetVendorList()->size(), 10u);
}

TEST(VendorList, NamesAndIdsLookUpEachOtherExactly) {
  for (const VendorEntry& entry : *GetVendorList()) {
    EXPECT_EQ(GetVendorId(GetVendorName(entry.id)), entry.id);
  }
  // 8 lies in the gap between 7 and 11, so it is unknown.
  EXPECT_EQ(GetVendorName(8), L"N/A");
  EXPECT_EQ(GetVendorName(-1), L"N/A");
  std::wstring shouted = GetVendorName(99);
  for (wchar_t& c : shouted) c = static_cast<wchar_t>(towupper(c));
  // The upper-cased name finds no id, because the comparison is case-sensitive.
  EXPECT_EQ(GetVendorId(shouted), -1);
  EXPECT_EQ(GetVendorId(L""), -1);
}

}  // namespace
}  // namespace quillane
