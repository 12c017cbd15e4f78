// The result list and its columns, through IResultData and IHeaderCtrl2.
#include <algorithm>
#include <cstring>

#include "platform/com/task_memory.h"
#include "platform/mmc/console/console_state.h"

namespace tolmira::mmc::console {
namespace {

// Copies only the fields whose RDI_ flag is set in the mask, so a SetItem that sets only RDI_IMAGE
// leaves the text, state and cookie as they were. MMC_CALLBACK text is remembered as a flag with
// empty stored text, so later reads ask the snap-in for it. A null string is also stored as empty
// text.
void fill_from(const RESULTDATAITEM& item, ResultItem& recorded) {
  if (item.mask & RDI_STR) {
    recorded.text_by_callback = item.str == MMC_CALLBACK;
    recorded.text = recorded.text_by_callback || item.str == nullptr ? std::wstring() : item.str;
  }
  if (item.mask & RDI_IMAGE) recorded.image = item.nImage;
  if (item.mask & RDI_STATE) recorded.state = item.nState;
  if (item.mask & RDI_PARAM) recorded.cookie = item.lParam;
}

}  // namespace

// Linear search by id over the list; gives end() when no item has that id, and every caller tests
// for that before dereferencing.
std::vector<ResultItem>::iterator ConsoleState::result(HRESULTITEM id) {
  return std::find_if(result_items_.begin(), result_items_.end(), [id](const auto& item) { return item.id == id; });
}

// Sets LVIS_SELECTED on exactly the listed positions and clears it on all others, keeping the
// other state bits. Positions outside 0..size-1 match nothing and are ignored. Example: {0, 2} on
// three items selects items 0 and 2 and deselects item 1.
void ConsoleState::select_result_items(const std::vector<int>& indexes) {
  for (std::size_t i = 0; i < result_items_.size(); ++i) {
    const bool selected = std::find(indexes.begin(), indexes.end(), static_cast<int>(i)) != indexes.end();
    result_items_[i].state = selected ? (result_items_[i].state | LVIS_SELECTED) : (result_items_[i].state & ~LVIS_SELECTED);
  }
}

// The new id comes from a counter that only grows. With RDI_INDEX and an index inside the list,
// the item goes before that position and later items shift up one. Otherwise it is appended.
// Example: with three items, nIndex 1 makes the new item index 1, while nIndex 3 or -1 appends it.
// The id is written back to itemID for the caller.
HRESULT ConsoleState::InsertItem(RESULTDATAITEM* item) {
  called("IResultData::InsertItem");
  if (item == nullptr) return E_POINTER;
  ResultItem added;
  added.id = next_result_id_++;
  added.scope_item = item->bScopeItem;
  fill_from(*item, added);
  auto where = result_items_.end();
  if ((item->mask & RDI_INDEX) && item->nIndex >= 0 && item->nIndex < static_cast<int>(result_items_.size())) {
    where = result_items_.begin() + item->nIndex;
  }
  result_items_.insert(where, added);
  item->itemID = added.id;
  return S_OK;
}

// The column argument is ignored and the whole row goes; items after it move down one index.
HRESULT ConsoleState::DeleteItem(HRESULTITEM item, int /*column*/) {
  called("IResultData::DeleteItem");
  auto found = result(item);
  if (found == result_items_.end()) return E_INVALIDARG;
  result_items_.erase(found);
  return S_OK;
}

// Takes the earliest item in list order whose cookie matches, so with duplicate cookies the first
// one wins. When none matches, 0 is written and E_FAIL returned.
HRESULT ConsoleState::FindItemByLParam(LPARAM param, HRESULTITEM* item) {
  called("IResultData::FindItemByLParam");
  if (item == nullptr) return E_POINTER;
  auto found = std::find_if(result_items_.begin(), result_items_.end(), [param](const auto& i) { return i.cookie == param; });
  *item = found == result_items_.end() ? 0 : found->id;
  return *item ? S_OK : E_FAIL;
}

// Only the items are cleared; the id counter keeps counting, so ids handed out later differ from
// the removed ones.
HRESULT ConsoleState::DeleteAllRsltItems() {
  called("IResultData::DeleteAllRsltItems");
  result_items_.clear();
  return S_OK;
}

// The item is found by itemID, and only the fields flagged in the mask are replaced.
HRESULT ConsoleState::SetItem(RESULTDATAITEM* item) {
  called("IResultData::SetItem");
  if (item == nullptr) return E_POINTER;
  auto found = result(item->itemID);
  if (found == result_items_.end()) return E_INVALIDARG;
  fill_from(*item, *found);
  return S_OK;
}

// A nonzero itemID selects by id, and a zero one selects by the nIndex position. Both id and
// position are written back, along with every field except the text, which is filled only under
// RDI_STR. The text is either MMC_CALLBACK or a pointer into the stored string.
HRESULT ConsoleState::GetItem(RESULTDATAITEM* item) {
  called("IResultData::GetItem");
  if (item == nullptr) return E_POINTER;
  auto found = item->itemID != 0 ? result(item->itemID)
                                 : (item->nIndex >= 0 && item->nIndex < static_cast<int>(result_items_.size())
                                        ? result_items_.begin() + item->nIndex
                                        : result_items_.end());
  if (found == result_items_.end()) return E_INVALIDARG;
  item->itemID = found->id;
  item->nIndex = static_cast<int>(found - result_items_.begin());
  item->bScopeItem = found->scope_item;
  item->lParam = found->cookie;
  item->nImage = found->image;
  item->nState = found->state;
  if (item->mask & RDI_STR) item->str = found->text_by_callback ? MMC_CALLBACK : found->text.data();
  return S_OK;
}

// Searches forward from the position after nIndex; any negative nIndex starts at 0. It takes the
// first item whose state has every bit of nState, and nState 0 matches any item. Example: nIndex
// -1 and nState LVIS_SELECTED finds the first selected item. Feeding the result back finds the
// next one, until S_FALSE with nIndex -1.
HRESULT ConsoleState::GetNextItem(RESULTDATAITEM* item) {
  called("IResultData::GetNextItem");
  if (item == nullptr) return E_POINTER;
  for (int i = std::max(item->nIndex + 1, 0); i < static_cast<int>(result_items_.size()); ++i) {
    const ResultItem& candidate = result_items_[static_cast<std::size_t>(i)];
    if ((candidate.state & item->nState) != item->nState) continue;
    item->nIndex = i;
    item->itemID = candidate.id;
    item->lParam = candidate.cookie;
    item->bScopeItem = candidate.scope_item;
    item->nImage = candidate.image;
    return S_OK;
  }
  item->nIndex = -1;
  return S_FALSE;
}

// A nonzero item id is used first, with the index as the fallback. Bits are added before they are
// removed, so a bit in both add and remove ends cleared.
HRESULT ConsoleState::ModifyItemState(int index, HRESULTITEM item, UINT add, UINT remove) {
  called("IResultData::ModifyItemState");
  auto found = item != 0 ? result(item)
                         : (index >= 0 && index < static_cast<int>(result_items_.size()) ? result_items_.begin() + index
                                                                                         : result_items_.end());
  if (found == result_items_.end()) return E_INVALIDARG;
  found->state = (found->state | add) & ~remove;
  return S_OK;
}

// A null text clears the description bar text.
HRESULT ConsoleState::SetDescBarText(LPOLESTR text) {
  called("IResultData::SetDescBarText");
  description_bar_ = text ? std::wstring(text) : std::wstring();
  return S_OK;
}

// Only checks that the id exists; nothing about the item changes.
HRESULT ConsoleState::UpdateItem(HRESULTITEM item) {
  called("IResultData::UpdateItem");
  return result(item) == result_items_.end() ? E_INVALIDARG : S_OK;
}

// The column may equal the count, which appends; a smaller one shifts later columns right. A null
// title is stored as empty.
HRESULT ConsoleState::InsertColumn(int column, LPCWSTR title, int format, int width) {
  called("IHeaderCtrl::InsertColumn");
  if (column < 0 || column > static_cast<int>(columns_.size())) return E_INVALIDARG;
  columns_.insert(columns_.begin() + column, Column{title ? std::wstring(title) : std::wstring(), format, width});
  return S_OK;
}

// Later columns move left one position.
HRESULT ConsoleState::DeleteColumn(int column) {
  called("IHeaderCtrl::DeleteColumn");
  if (column < 0 || column >= static_cast<int>(columns_.size())) return E_INVALIDARG;
  columns_.erase(columns_.begin() + column);
  return S_OK;
}

HRESULT ConsoleState::SetColumnText(int column, LPCWSTR title) {
  called("IHeaderCtrl::SetColumnText");
  if (column < 0 || column >= static_cast<int>(columns_.size())) return E_INVALIDARG;
  columns_[static_cast<std::size_t>(column)].title = title ? std::wstring(title) : std::wstring();
  return S_OK;
}

// The out pointer is nulled first, so every failure leaves it null. On success the caller owns a
// CoTaskMemAlloc copy, including its terminator, and frees it with CoTaskMemFree. Example: "Name"
// gives 5 wchar_t, 10 bytes.
HRESULT ConsoleState::GetColumnText(int column, LPOLESTR* title) {
  called("IHeaderCtrl::GetColumnText");
  if (title == nullptr) return E_POINTER;
  *title = nullptr;
  if (column < 0 || column >= static_cast<int>(columns_.size())) return E_INVALIDARG;
  const std::wstring& text = columns_[static_cast<std::size_t>(column)].title;
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (copy == nullptr) return E_OUTOFMEMORY;
  std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  *title = copy;
  return S_OK;
}

HRESULT ConsoleState::SetColumnWidth(int column, int width) {
  called("IHeaderCtrl::SetColumnWidth");
  if (column < 0 || column >= static_cast<int>(columns_.size())) return E_INVALIDARG;
  columns_[static_cast<std::size_t>(column)].width = width;
  return S_OK;
}

HRESULT ConsoleState::GetColumnWidth(int column, int* width) {
  called("IHeaderCtrl::GetColumnWidth");
  if (width == nullptr) return E_POINTER;
  if (column < 0 || column >= static_cast<int>(columns_.size())) return E_INVALIDARG;
  *width = columns_[static_cast<std::size_t>(column)].width;
  return S_OK;
}

// Reports the count held in columns_; it never fails once the pointer is given.
HRESULT ConsoleState::GetColumnCount(int* count) {
  called("IHeaderCtrl2::GetColumnCount");
  if (count == nullptr) return E_POINTER;
  *count = static_cast<int>(columns_.size());
  return S_OK;
}

}  // namespace tolmira::mmc::console
