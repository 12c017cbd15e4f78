// The recording console's own bookkeeping: where scope items go, how the
// result list is read by position and selection, and the columns.
#include <gtest/gtest.h>

#include "platform/com/task_memory.h"
#include "testing/mmc/recording_console.h"

namespace {

using tolmira::mmc::ComRef;
using tolmira::mmc::testing::RecordingConsole;

class RecordingConsoleState : public ::testing::Test {
 protected:
  // By default, relative is the parent (SDI_PARENT). With SDI_FIRST, SDI_NEXT or SDI_PREVIOUS the
  // position flag is ORed into the mask. Cookies count up from 100, so each inserted item has its
  // own. The console returns the new handle in item.ID.
  HSCOPEITEM insert(HSCOPEITEM relative, const wchar_t* text, UINT position = SDI_PARENT) {
    SCOPEDATAITEM item;
    item.mask = SDI_STR | SDI_PARAM | position;
    item.displayname = const_cast<LPOLESTR>(text);
    item.lParam = next_cookie_++;
    item.relativeID = relative;
    EXPECT_EQ(name_space()->InsertItem(&item), S_OK);
    return item.ID;
  }
  std::vector<std::wstring> child_texts(HSCOPEITEM parent) {
    std::vector<std::wstring> texts;
    // The parent and every child must exist, because their records are dereferenced directly.
    for (HSCOPEITEM child : console_->scope_item(parent)->children) texts.push_back(console_->scope_item(child)->text);
    return texts;
  }
  IConsoleNameSpace2* name_space() { return console_.get(); }
  IResultData* result() { return console_.get(); }
  IHeaderCtrl2* header() { return console_.get(); }

  ComRef<RecordingConsole> console_{new RecordingConsole};
  MMC_COOKIE next_cookie_ = 100;
};

TEST_F(RecordingConsoleState, ScopeItemsGoWhereTheirPositionFlagsSay) {
  const HSCOPEITEM root = RecordingConsole::kRootItem;
  // Trace: b and d give [b, d]; SDI_FIRST puts a in front, giving [a, b, d]; c goes after sibling
  // b, giving [a, b, c, d]; ab goes before b, which yields the order checked below.
  const HSCOPEITEM b = insert(root, L"b");
  insert(root, L"d");
  insert(root, L"a", SDI_FIRST);
  insert(b, L"c", SDI_NEXT);
  insert(b, L"ab", SDI_PREVIOUS);
  EXPECT_EQ(child_texts(root), (std::vector<std::wstring>{L"a", L"ab", L"b", L"c", L"d"}));

  HSCOPEITEM next = 0;
  MMC_COOKIE cookie = 0;
  // GetNextItem on b returns its next sibling, c, along with c's cookie.
  ASSERT_EQ(name_space()->GetNextItem(b, &next, &cookie), S_OK);
  EXPECT_EQ(console_->scope_item(next)->text, L"c");
  EXPECT_EQ(cookie, console_->scope_item(next)->cookie);

  const HSCOPEITEM grandchild = insert(b, L"below b");
  // Flag 0 deletes only the children: the grandchild goes and b stays. Flag 1 then removes b as
  // well.
  ASSERT_EQ(name_space()->DeleteItem(b, 0), S_OK);
  EXPECT_EQ(console_->scope_item(grandchild), nullptr);
  EXPECT_NE(console_->scope_item(b), nullptr);
  ASSERT_EQ(name_space()->DeleteItem(b, 1), S_OK);
  EXPECT_EQ(child_texts(root), (std::vector<std::wstring>{L"a", L"ab", L"c", L"d"}));
  SCOPEDATAITEM unknown;
  unknown.relativeID = 999;
  // A relative id the console never handed out is refused.
  EXPECT_EQ(name_space()->InsertItem(&unknown), E_INVALIDARG);
}

TEST_F(RecordingConsoleState, ResultItemsAreReadByPositionAndBySelection) {
  // Three callback-text items with cookies 10, 20 and 30. Items 0 and 2 are then selected.
  for (LPARAM cookie : {10, 20, 30}) {
    RESULTDATAITEM item;
    item.mask = RDI_STR | RDI_PARAM;
    item.str = MMC_CALLBACK;
    item.lParam = cookie;
    ASSERT_EQ(result()->InsertItem(&item), S_OK);
  }
  console_->select_result_items({0, 2});

  RESULTDATAITEM read;
  read.nIndex = 1;
  ASSERT_EQ(result()->GetItem(&read), S_OK);
  EXPECT_EQ(read.lParam, 20);
  read = RESULTDATAITEM{};
  read.nIndex = 3;
  // Index 3 is one past the last of the three items.
  EXPECT_EQ(result()->GetItem(&read), E_INVALIDARG);

  std::vector<LPARAM> selected;
  RESULTDATAITEM next;
  // Starting from index -1 and filtering on LVIS_SELECTED walks the selected items in order, until
  // the call stops returning S_OK.
  next.nIndex = -1;
  next.nState = LVIS_SELECTED;
  while (result()->GetNextItem(&next) == S_OK) selected.push_back(next.lParam);
  EXPECT_EQ(selected, (std::vector<LPARAM>{10, 30}));

  HRESULTITEM found = 0;
  ASSERT_EQ(result()->FindItemByLParam(30, &found), S_OK);
  ASSERT_EQ(result()->DeleteItem(found, 0), S_OK);
  // Once the item with cookie 30 is deleted it can no longer be found, and two items remain.
  EXPECT_EQ(result()->FindItemByLParam(30, &found), E_FAIL);
  EXPECT_EQ(console_->result_items().size(), 2u);
}

TEST_F(RecordingConsoleState, ColumnsAreInsertedDeletedAndReadBack) {
  ASSERT_EQ(header()->InsertColumn(0, L"Name", LVCFMT_LEFT, 80), S_OK);
  ASSERT_EQ(header()->InsertColumn(1, L"Size", LVCFMT_RIGHT, 40), S_OK);
  // Position 5 is beyond the two existing columns, so the insert is refused.
  EXPECT_EQ(header()->InsertColumn(5, L"Gap", LVCFMT_LEFT, 40), E_INVALIDARG);
  LPOLESTR title = nullptr;
  ASSERT_EQ(header()->GetColumnText(1, &title), S_OK);
  // The title is task memory handed to the caller, hence the CoTaskMemFree that follows.
  EXPECT_STREQ(title, L"Size");
  CoTaskMemFree(title);
  int count = 0;
  while (SUCCEEDED(header()->DeleteColumn(0))) ++count;
  EXPECT_EQ(count, 2);
  ASSERT_EQ(header()->GetColumnCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  // The count of 3 shows that the console records the failing DeleteColumn call too.
  EXPECT_EQ(console_->count("IHeaderCtrl::DeleteColumn"), 3);
}

}  // namespace
