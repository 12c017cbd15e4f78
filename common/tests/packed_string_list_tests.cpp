/*
 * Checks that CPackedStringList hands out its items as one array of pointers into a single buffer,
 * and that this array stays fixed until FreeArray or Clear.
 */
#include "common/packed_string_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies out the texts of a null-ended pointer array; a null array gives an empty vector.
std::vector<std::wstring> texts(const wchar_t* const* array) {
  std::vector<std::wstring> out;
  for (; array != nullptr && *array != nullptr; ++array) out.emplace_back(*array);
  return out;
}

TEST(CPackedStringList, HandsOutItsItemsAsOnePackedArray) {
  CPackedStringList list;
  EXPECT_EQ(list.GetArray(), nullptr);
  EXPECT_EQ(list.FreeArray(), 0);
  // An empty item is refused with 0 and is not counted.
  EXPECT_EQ(list.Add(L""), 0);
  EXPECT_EQ(list.Add(L"192.168.5.255"), 1);
  EXPECT_EQ(list.Add(L"10.255.255.255"), 1);
  EXPECT_EQ(list.GetCount(), 2);
  // The total counts each item's terminator: 13 characters plus 1, and 14 plus 1.
  EXPECT_EQ(list.GetTotal(), 14 + 15);

  const wchar_t* const* array = list.GetArray();
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(texts(array), (std::vector<std::wstring>{L"192.168.5.255", L"10.255.255.255"}));
  // The second item starts right after the first one's 13 characters and its terminator.
  EXPECT_EQ(array[1], array[0] + 14);  // one buffer, item after item
  EXPECT_EQ(array[2], nullptr);
  EXPECT_EQ(list.GetArray(), array);
}

TEST(CPackedStringList, AnExistingArrayStaysAsItIsUntilFreed) {
  CPackedStringList list;
  list.Add(L"a");
  const wchar_t* const* first = list.GetArray();
  list.Add(L"b");
  // Items added after GetArray are left out of the array already handed out; the array is rebuilt
  // only after FreeArray, which returns 1 when an array existed and 0 when none did.
  EXPECT_EQ(list.GetArray(), first);
  EXPECT_EQ(texts(first), std::vector<std::wstring>{L"a"});
  EXPECT_EQ(list.FreeArray(), 1);
  EXPECT_EQ(texts(list.GetArray()), (std::vector<std::wstring>{L"a", L"b"}));
}

TEST(CPackedStringList, AfterClearANewArrayHoldsTheItemsAddedSince) {
  CPackedStringList list;
  list.Add(L"old");
  list.GetArray();
  EXPECT_EQ(list.Clear(), 1);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetTotal(), 0);
  EXPECT_EQ(list.GetArray(), nullptr);
  list.Add(L"new");
  EXPECT_EQ(texts(list.GetArray()), std::vector<std::wstring>{L"new"});
}

}  // namespace
