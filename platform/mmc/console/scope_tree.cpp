// The scope tree the snap-in builds through IConsoleNameSpace2.
#include <algorithm>

#include "platform/mmc/console/console_state.h"

namespace tolmira::mmc::console {

// Lookup by handle; null for any id not in the map.
const ScopeItem* ConsoleState::scope_item(HSCOPEITEM id) const {
  auto found = scope_items_.find(id);
  return found == scope_items_.end() ? nullptr : &found->second;
}

// Reuses the const lookup; the map entries themselves are not const, so the result may be written
// through.
ScopeItem* ConsoleState::scope(HSCOPEITEM id) { return const_cast<ScopeItem*>(scope_item(id)); }

// Unknown ids are ignored.
void ConsoleState::set_expanded(HSCOPEITEM id) {
  if (ScopeItem* item = scope(id)) item->expanded = true;
}

// Walks from the item up through its parents, counting the item itself, so is_within(x, x) is
// true. The walk ends when a parent id is not found in the map.
bool ConsoleState::is_within(HSCOPEITEM item, HSCOPEITEM ancestor) const {
  for (const ScopeItem* at = scope_item(item); at != nullptr; at = scope_item(at->parent)) {
    if (at->id == ancestor) return true;
  }
  return false;
}

// Callback-text items keep their empty stored text, because their names always come from the
// snap-in.
void ConsoleState::set_scope_text(HSCOPEITEM id, const std::wstring& text) {
  ScopeItem* item = scope(id);
  if (item != nullptr && !item->text_by_callback) item->text = text;
}

// Clears expanded after dropping the descendants, so the next expand_once notifies the snap-in
// again and it can repopulate.
void ConsoleState::remove_children(HSCOPEITEM id) {
  ScopeItem* item = scope(id);
  if (item == nullptr) return;
  remove_scope_children(*item);
  item->expanded = false;
}

// Notifies the snap-in only the first time, and only while a session owns this state; otherwise it
// returns S_OK without a call. The owner's expand marks the item expanded.
HRESULT ConsoleState::expand_once(HSCOPEITEM id) {
  const ScopeItem* item = scope(id);
  if (item == nullptr) return E_INVALIDARG;
  return item->expanded || owner_ == nullptr ? S_OK : owner_->expand(id);
}

// Returns the first item with that cookie in the map's iteration order, or 0 when none has it.
HSCOPEITEM ConsoleState::find_scope_item(MMC_COOKIE cookie) const {
  for (const auto& [id, item] : scope_items_) {
    if (item.cookie == cookie) return id;
  }
  return 0;
}

// relativeID is normally the parent. With SDI_PREVIOUS or SDI_NEXT it is a sibling, and the new
// item joins that sibling's parent, so the root, having no parent, is refused. SDI_FIRST is
// checked first. Example: with children [5, 7] and relative 7, SDI_PREVIOUS gives [5, new, 7],
// SDI_NEXT gives [5, 7, new], and neither flag appends to the relative's own children.
HRESULT ConsoleState::InsertItem(SCOPEDATAITEM* item) {
  called("IConsoleNameSpace::InsertItem");
  if (item == nullptr) return E_POINTER;
  ScopeItem* relative = scope(item->relativeID);
  if (relative == nullptr) return E_INVALIDARG;
  const bool beside = (item->mask & (SDI_PREVIOUS | SDI_NEXT)) != 0;
  if (beside && relative->id == kRootItem) return E_INVALIDARG;
  ScopeItem* parent = beside ? scope(relative->parent) : relative;

  ScopeItem added;
  added.id = next_scope_id_++;
  added.parent = parent->id;
  // Callback text counts only when SDI_STR is set; then no text is stored.
  added.text_by_callback = (item->mask & SDI_STR) != 0 && item->displayname == MMC_CALLBACK;
  if ((item->mask & SDI_STR) != 0 && !added.text_by_callback && item->displayname) added.text = item->displayname;
  if (item->mask & SDI_IMAGE) added.image = item->nImage;
  if (item->mask & SDI_OPENIMAGE) added.open_image = item->nOpenImage;
  if (item->mask & SDI_CHILDREN) added.children_announced = item->cChildren;
  if (item->mask & SDI_PARAM) added.cookie = item->lParam;

  auto& siblings = parent->children;
  auto where = siblings.end();
  if (item->mask & SDI_FIRST) {
    where = siblings.begin();
  } else if (beside) {
    where = std::find(siblings.begin(), siblings.end(), relative->id);
    if (item->mask & SDI_NEXT) ++where;
  }
  siblings.insert(where, added.id);
  item->ID = added.id;
  // The new handle is written back to item->ID before returning.
  scope_items_.emplace(added.id, added);
  return S_OK;
}

// Depth-first: each child's subtree is removed before the child's own entry is erased, and the
// list is cleared last. The item passed in stays in the map.
void ConsoleState::remove_scope_children(ScopeItem& item) {
  for (HSCOPEITEM child : item.children) {
    remove_scope_children(*scope(child));
    scope_items_.erase(child);
  }
  item.children.clear();
}

// A nonzero delete_this also removes the item itself, except the root, which only loses its
// children. The owner is told before anything is removed, so it can move the shown item off the
// doomed subtree. Because that reaction may change the tree, the item is looked up again, and S_OK
// is returned if it is already gone.
HRESULT ConsoleState::DeleteItem(HSCOPEITEM item, long delete_this) {
  called("IConsoleNameSpace::DeleteItem");
  if (scope(item) == nullptr) return E_INVALIDARG;
  if (owner_ != nullptr) owner_->deleting_scope_items(item, delete_this && item != kRootItem);
  ScopeItem* found = scope(item);
  if (found == nullptr) return S_OK;
  remove_scope_children(*found);
  if (delete_this && item != kRootItem) {
    std::erase(scope(found->parent)->children, item);
    scope_items_.erase(item);
  }
  return S_OK;
}

// Same mask rules as inserting: only flagged fields change, and SDI_STR with MMC_CALLBACK switches
// the item to callback text.
HRESULT ConsoleState::SetItem(SCOPEDATAITEM* item) {
  called("IConsoleNameSpace::SetItem");
  if (item == nullptr) return E_POINTER;
  ScopeItem* found = scope(item->ID);
  if (found == nullptr) return E_INVALIDARG;
  if (item->mask & SDI_STR) {
    found->text_by_callback = item->displayname == MMC_CALLBACK;
    found->text = found->text_by_callback || item->displayname == nullptr ? std::wstring() : item->displayname;
  }
  if (item->mask & SDI_IMAGE) found->image = item->nImage;
  if (item->mask & SDI_OPENIMAGE) found->open_image = item->nOpenImage;
  if (item->mask & SDI_CHILDREN) found->children_announced = item->cChildren;
  if (item->mask & SDI_PARAM) found->cookie = item->lParam;
  return S_OK;
}

// Fills only the fields flagged in the mask. The name is MMC_CALLBACK or a pointer into the stored
// text.
HRESULT ConsoleState::GetItem(SCOPEDATAITEM* item) {
  called("IConsoleNameSpace::GetItem");
  if (item == nullptr) return E_POINTER;
  ScopeItem* found = scope(item->ID);
  if (found == nullptr) return E_INVALIDARG;
  if (item->mask & SDI_STR) item->displayname = found->text_by_callback ? MMC_CALLBACK : found->text.data();
  if (item->mask & SDI_IMAGE) item->nImage = found->image;
  if (item->mask & SDI_OPENIMAGE) item->nOpenImage = found->open_image;
  if (item->mask & SDI_CHILDREN) item->cChildren = found->children_announced;
  if (item->mask & SDI_PARAM) item->lParam = found->cookie;
  return S_OK;
}

// Writes the first child in sibling order, or 0 with cookie 0 when there are none; both cases
// return S_OK.
HRESULT ConsoleState::GetChildItem(HSCOPEITEM item, HSCOPEITEM* child, MMC_COOKIE* cookie) {
  called("IConsoleNameSpace::GetChildItem");
  const ScopeItem* found = scope(item);
  if (found == nullptr || child == nullptr) return E_INVALIDARG;
  *child = found->children.empty() ? 0 : found->children.front();
  if (cookie) *cookie = *child ? scope(*child)->cookie : 0;
  return S_OK;
}

// Gives the sibling after the item in its parent's order. The root and the last sibling give 0.
HRESULT ConsoleState::GetNextItem(HSCOPEITEM item, HSCOPEITEM* next, MMC_COOKIE* cookie) {
  called("IConsoleNameSpace::GetNextItem");
  const ScopeItem* found = scope(item);
  if (found == nullptr || next == nullptr) return E_INVALIDARG;
  *next = 0;
  if (found->id != kRootItem) {
    const auto& siblings = scope(found->parent)->children;
    auto at = std::find(siblings.begin(), siblings.end(), item);
    if (at != siblings.end() && ++at != siblings.end()) *next = *at;
  }
  if (cookie) *cookie = *next ? scope(*next)->cookie : 0;
  return S_OK;
}

// The cookie is looked up only for a nonzero parent, otherwise it is 0.
HRESULT ConsoleState::GetParentItem(HSCOPEITEM item, HSCOPEITEM* parent, MMC_COOKIE* cookie) {
  called("IConsoleNameSpace::GetParentItem");
  const ScopeItem* found = scope(item);
  if (found == nullptr || parent == nullptr) return E_INVALIDARG;
  *parent = found->parent;
  if (cookie) *cookie = *parent ? scope(*parent)->cookie : 0;
  return S_OK;
}

// Goes through expand_once, so an item already expanded is not expanded again.
HRESULT ConsoleState::Expand(HSCOPEITEM item) {
  called("IConsoleNameSpace2::Expand");
  return expand_once(item);
}

}  // namespace tolmira::mmc::console
