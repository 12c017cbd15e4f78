/*
 * Drives one snap-in against a ConsoleState: it creates the snap-in from a class id or wraps one
 * given. Initialize then passes it the console and creates its IComponent. Console actions such as
 * expanding, selecting, renaming, deleting, pasting, menus and toolbar clicks become Notify,
 * Command or ControlbarNotify calls, each with a data object from QueryDataObject. The console
 * state calls back through set_owner for expansion and before scope deletions. shown_ is the scope
 * item whose results are displayed, and the LVIS_SELECTED bits of the result items decide which
 * data object stands for the selection.
 */
#include "platform/mmc/console/snapin_session.h"

#include "platform/com/activation/activation.h"
#include "platform/com/task_memory.h"
#include "platform/mmc/console/notification_names.h"

namespace tolmira::mmc::console {
namespace {

// Passes pointers as Notify and ControlbarNotify arguments.
LPARAM as_param(void* pointer) { return reinterpret_cast<LPARAM>(pointer); }

// The first failure of a sequence of calls.
HRESULT first_failure(HRESULT so_far, HRESULT next) { return FAILED(so_far) ? so_far : next; }

}  // namespace

// A failed creation leaves snapin_ empty and its result in creation_result_; initialize then
// returns E_POINTER.
SnapinSession::SnapinSession(ComRef<ConsoleState> console, REFCLSID clsid)
    : console_(std::move(console)), clsid_(clsid) {
  creation_result_ = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IComponentData, snapin_.put_void());
}

// A null snap-in records E_POINTER.
SnapinSession::SnapinSession(ComRef<ConsoleState> console, IComponentData* snapin)
    : console_(std::move(console)), snapin_(ComRef<IComponentData>::share(snapin)) {
  if (!snapin_) creation_result_ = E_POINTER;
}

// close does nothing unless initialize has run.
SnapinSession::~SnapinSession() { close(); }

// initialized_ is set before any call, so close tears down even after a partial failure. The owner
// is set before Initialize, so console calls the snap-in makes meanwhile reach this session. Once
// the component exists it gets MMCN_ACTIVATE with arg 1. A control bar is attached only when the
// component offers IExtendControlbar, and a failure there is returned.
HRESULT SnapinSession::initialize() {
  if (!snapin_) return E_POINTER;
  initialized_ = true;
  console_->set_owner(this);
  calling("IComponentData::Initialize");
  HRESULT hr = snapin_->Initialize(static_cast<IConsole2*>(console_.get()));
  if (FAILED(hr)) return hr;
  calling("IComponentData::CreateComponent");
  hr = snapin_->CreateComponent(component_.put());
  if (FAILED(hr)) return hr;
  if (!component_) return E_POINTER;
  calling("IComponent::Initialize");
  hr = component_->Initialize(console_.get());
  if (FAILED(hr)) return hr;
  notify_component(nullptr, MMCN_ACTIVATE, 1, 0);
  if (SUCCEEDED(component_->QueryInterface(IID_IExtendControlbar, controlbar_extension_.put_void()))) {
    calling("IExtendControlbar::SetControlbar");
    hr = controlbar_extension_->SetControlbar(console_.get());
  }
  return FAILED(hr) ? hr : S_OK;
}

// Order matters: the owner is cleared so deletions during teardown cause no reselection. The shown
// item is left while the component still exists. The control bar is detached and the component
// destroyed. The root's children are removed with MMCN_REMOVE_CHILDREN, and
// IComponentData::Destroy comes last.
void SnapinSession::close() {
  if (!initialized_) return;
  initialized_ = false;
  console_->set_owner(nullptr);
  if (component_ && shown_ != 0 && console_->scope_item(shown_) != nullptr) leave(shown_);
  shown_ = 0;
  if (controlbar_extension_) {
    calling("IExtendControlbar::SetControlbar");
    controlbar_extension_->SetControlbar(nullptr);
  }
  if (component_) {
    calling("IComponent::Destroy");
    component_->Destroy(0);
  }
  remove_children(root());
  calling("IComponentData::Destroy");
  snapin_->Destroy();
}

MMC_COOKIE SnapinSession::cookie_of(HSCOPEITEM item) const {
  const ScopeItem* found = console_->scope_item(item);
  return found ? found->cookie : 0;
}

std::vector<HSCOPEITEM> SnapinSession::children(HSCOPEITEM item) const {
  const ScopeItem* found = console_->scope_item(item);
  return found ? found->children : std::vector<HSCOPEITEM>{};
}

// Compares exactly, asking the snap-in for callback names; 0 when no child matches.
HSCOPEITEM SnapinSession::child_named(HSCOPEITEM parent, const std::wstring& text) {
  for (HSCOPEITEM child : children(parent)) {
    if (scope_text(child) == text) return child;
  }
  return 0;
}

// For callback text it asks IComponentData::GetDisplayInfo with the handle and cookie; a failure
// or null name gives empty text.
std::wstring SnapinSession::scope_text(HSCOPEITEM item) {
  const ScopeItem* found = console_->scope_item(item);
  if (found == nullptr) return {};
  if (!found->text_by_callback) return found->text;
  SCOPEDATAITEM asked;
  asked.mask = SDI_STR;
  asked.ID = item;
  asked.lParam = found->cookie;
  if (FAILED(snapin_->GetDisplayInfo(&asked)) || asked.displayname == nullptr) return {};
  return asked.displayname;
}

// Passes the item's cookie, 0 for an unknown item, and returns whatever QueryDataObject put out,
// which may be empty.
ComRef<IDataObject> SnapinSession::scope_data_object(HSCOPEITEM item) {
  ComRef<IDataObject> data_object;
  calling("IComponentData::QueryDataObject");
  snapin_->QueryDataObject(cookie_of(item), CCT_SCOPE, data_object.put());
  return data_object;
}

std::vector<int> SnapinSession::selected_indexes() const {
  std::vector<int> indexes;
  const auto& items = console_->result_items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].state & LVIS_SELECTED) indexes.push_back(static_cast<int>(i));
  }
  return indexes;
}

// No selection gives an empty reference. Several selected items give one object from the component
// under MMC_MULTI_SELECT_COOKIE. A single one gives that item's own object.
ComRef<IDataObject> SnapinSession::selection_data_object() {
  ComRef<IDataObject> data_object;
  const std::vector<int> indexes = selected_indexes();
  if (indexes.empty() || !component_) return data_object;
  if (indexes.size() > 1) {
    calling("IComponent::QueryDataObject");
    component_->QueryDataObject(MMC_MULTI_SELECT_COOKIE, CCT_RESULT, data_object.put());
    return data_object;
  }
  return item_data_object(indexes.front());
}

// Rows that stand for scope items get their object from IComponentData as CCT_SCOPE, the others
// from IComponent as CCT_RESULT, each by the row's cookie.
ComRef<IDataObject> SnapinSession::item_data_object(int index) {
  ComRef<IDataObject> data_object;
  const auto& items = console_->result_items();
  if (index < 0 || index >= static_cast<int>(items.size()) || !component_) return data_object;
  const ResultItem& item = items[static_cast<std::size_t>(index)];
  if (item.scope_item) {
    calling("IComponentData::QueryDataObject");
    snapin_->QueryDataObject(item.cookie, CCT_SCOPE, data_object.put());
  } else {
    calling("IComponent::QueryDataObject");
    component_->QueryDataObject(item.cookie, CCT_RESULT, data_object.put());
  }
  return data_object;
}

// An out-of-range index or no data object gives E_INVALIDARG before any notification.
HRESULT SnapinSession::double_click(int index) {
  if (!component_) return E_POINTER;
  ComRef<IDataObject> data_object = item_data_object(index);
  if (!data_object) return E_INVALIDARG;
  return notify_component(data_object.get(), MMCN_DBLCLICK, 0, 0);
}

// Logs the notification by name, then forwards it unchanged.
HRESULT SnapinSession::notify_data(IDataObject* data_object, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) {
  calling("IComponentData::Notify(" + notification_name(event) + ")");
  return snapin_->Notify(data_object, event, arg, param);
}

HRESULT SnapinSession::notify_component(IDataObject* data_object, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) {
  calling("IComponent::Notify(" + notification_name(event) + ")");
  return component_->Notify(data_object, event, arg, param);
}

// MMCN_EXPAND with arg 1 and the handle as param. The item is marked expanded whatever Notify
// returned, so a failed expansion is not repeated by expand_once.
HRESULT SnapinSession::expand(HSCOPEITEM item) {
  if (console_->scope_item(item) == nullptr || !snapin_) return E_INVALIDARG;
  ComRef<IDataObject> data_object = scope_data_object(item);
  const HRESULT hr = notify_data(data_object.get(), MMCN_EXPAND, 1, item);
  // The snap-in may have deleted the item while expanding it.
  console_->set_expanded(item);
  return hr;
}

// arg 0 asks for collapse; expanded stays set and the children remain.
HRESULT SnapinSession::collapse(HSCOPEITEM item) {
  if (console_->scope_item(item) == nullptr || !snapin_) return E_INVALIDARG;
  ComRef<IDataObject> data_object = scope_data_object(item);
  return notify_data(data_object.get(), MMCN_EXPAND, 0, item);
}

// The low word flags a scope item and the high word a selection. Example: a scope item being
// selected gives MAKELPARAM(1, 1). The control bar gets the same arg with the data object as
// param, and the first failure of the two is returned.
HRESULT SnapinSession::send_select(IDataObject* data_object, bool scope_item, bool selected) {
  const LPARAM arg = MAKELPARAM(scope_item ? 1 : 0, selected ? 1 : 0);
  HRESULT hr = notify_component(data_object, MMCN_SELECT, arg, 0);
  if (controlbar_extension_) {
    calling("IExtendControlbar::ControlbarNotify(MMCN_SELECT)");
    hr = first_failure(hr, controlbar_extension_->ControlbarNotify(MMCN_SELECT, arg, as_param(data_object)));
  }
  return hr;
}

// Deselects the item, then sends MMCN_SHOW with arg 0 to hide its results.
HRESULT SnapinSession::leave(HSCOPEITEM item) {
  ComRef<IDataObject> before = scope_data_object(item);
  const HRESULT hr = send_select(before.get(), true, false);
  return first_failure(hr, notify_component(before.get(), MMCN_SHOW, 0, item));
}

// Expands first if needed; the snap-in may delete the item meanwhile, which ends with
// E_INVALIDARG. The previous item is left before the result list and verbs are cleared. Images are
// added before MMCN_SHOW, which is sent only for the default list, meaning an empty view string.
// hr keeps the first failure of the whole sequence.
HRESULT SnapinSession::select(HSCOPEITEM item) {
  const ScopeItem* found = console_->scope_item(item);
  if (found == nullptr || !component_) return E_INVALIDARG;
  HRESULT hr = S_OK;
  if (!found->expanded) hr = expand(item);
  if (console_->scope_item(item) == nullptr) return first_failure(hr, E_INVALIDARG);
  if (shown_ != 0 && shown_ != item && console_->scope_item(shown_) != nullptr) hr = first_failure(hr, leave(shown_));
  console_->clear_result_list();
  console_->reset_verbs();
  shown_ = item;

  LPOLESTR view = nullptr;
  view_options_ = 0;
  calling("IComponent::GetResultViewType");
  hr = first_failure(hr, component_->GetResultViewType(cookie_of(item), &view, &view_options_));
  // The view string is copied before the task memory holding it is freed.
  view_type_ = view ? std::wstring(view) : std::wstring();
  CoTaskMemFree(view);

  ComRef<IDataObject> data_object = scope_data_object(item);
  ComRef<IImageList> images;
  console_->QueryResultImageList(images.put());
  notify_component(data_object.get(), MMCN_ADD_IMAGES, as_param(images.get()), item);
  if (view_type_.empty()) hr = first_failure(hr, notify_component(data_object.get(), MMCN_SHOW, 1, item));
  verbs_are_shown_items_ = true;
  return first_failure(hr, send_select(data_object.get(), true, true));
}

void SnapinSession::update_views(IDataObject* data_object, LPARAM data, LONG_PTR hint) {
  if (component_) notify_component(data_object, MMCN_VIEW_CHANGE, data, hint);
}

// Runs before the console removes anything. It does nothing when nothing is shown, the shown item
// lies outside the deleted subtree, or the shown item keeps itself and only loses children.
// Example: shown item 9 under item 4; deleting 4's children selects 4, and deleting 4 itself
// selects 4's parent.
void SnapinSession::deleting_scope_items(HSCOPEITEM item, bool with_item) {
  if (shown_ == 0 || !console_->is_within(shown_, item) || (shown_ == item && !with_item)) return;
  const ScopeItem* deleted = console_->scope_item(item);
  select(with_item ? deleted->parent : item);
}

// Resets the view only when the shown item no longer exists in the tree.
void SnapinSession::forget_shown_item_when_gone() {
  if (shown_ == 0 || console_->scope_item(shown_) != nullptr) return;
  shown_ = 0;
  verbs_are_shown_items_ = false;
  view_type_.clear();
  view_options_ = 0;
  console_->clear_result_list();
  console_->reset_verbs();
}

// The snap-in gets a pointer to a copy of the name. Only S_OK, not S_FALSE, stores the new text,
// and callback-text items keep theirs.
HRESULT SnapinSession::rename_scope(HSCOPEITEM item, const std::wstring& name) {
  if (console_->scope_item(item) == nullptr || !snapin_) return E_INVALIDARG;
  ComRef<IDataObject> data_object = scope_data_object(item);
  std::wstring new_name = name;
  const HRESULT hr = notify_data(data_object.get(), MMCN_RENAME, 0, as_param(new_name.data()));
  if (hr == S_OK) console_->set_scope_text(item, name);
  return hr;
}

// The snap-in removes items itself during MMCN_DELETE; afterwards the view is reset if the shown
// item went with them.
HRESULT SnapinSession::delete_scope(HSCOPEITEM item) {
  if (console_->scope_item(item) == nullptr || !snapin_) return E_INVALIDARG;
  ComRef<IDataObject> data_object = scope_data_object(item);
  const HRESULT hr = notify_data(data_object.get(), MMCN_DELETE, 0, 0);
  forget_shown_item_when_gone();
  return hr;
}

// The snap-in is told first, while the children still exist; then the console drops any still left
// and clears the expanded flag.
HRESULT SnapinSession::remove_children(HSCOPEITEM item) {
  if (console_->scope_item(item) == nullptr || !snapin_) return E_INVALIDARG;
  ComRef<IDataObject> data_object = scope_data_object(item);
  const HRESULT hr = notify_data(data_object.get(), MMCN_REMOVE_CHILDREN, item, 0);
  console_->remove_children(item);
  forget_shown_item_when_gone();
  return hr;
}

// Stored text is the same for every column; callback text is asked from the component for that row
// and column.
std::wstring SnapinSession::result_text(int index, int column) {
  const auto& items = console_->result_items();
  if (index < 0 || index >= static_cast<int>(items.size())) return {};
  const ResultItem& item = items[static_cast<std::size_t>(index)];
  if (!item.text_by_callback) return item.text;
  RESULTDATAITEM asked;
  asked.mask = RDI_STR;
  asked.bScopeItem = item.scope_item;
  asked.itemID = item.id;
  asked.nIndex = index;
  asked.nCol = column;
  asked.lParam = item.cookie;
  if (FAILED(component_->GetDisplayInfo(&asked)) || asked.str == nullptr) return {};
  return asked.str;
}

// For an empty selection the data object of the old selection is taken before the bits are
// cleared, so the deselect notice names what was selected. Otherwise items are marked first and
// then the new selection is notified. verbs_are_shown_items_ is cleared because the verbs now
// belong to the result selection.
HRESULT SnapinSession::select_results(const std::vector<int>& indexes) {
  if (!component_) return E_POINTER;
  verbs_are_shown_items_ = false;
  if (indexes.empty()) {
    // Nothing selected any more: the items selected before are deselected.
    ComRef<IDataObject> before = selection_data_object();
    console_->select_result_items(indexes);
    console_->reset_verbs();
    return before ? send_select(before.get(), false, false) : S_OK;
  }
  console_->select_result_items(indexes);
  console_->reset_verbs();
  ComRef<IDataObject> data_object = selection_data_object();
  return send_select(data_object.get(), false, true);
}

// Objects without IExtendContextMenu give no items. allowed is passed by pointer; any change the
// snap-in makes stays in this local copy.
std::vector<MenuItem> SnapinSession::menu(IUnknown* snapin_object, IDataObject* data_object, long allowed) {
  ComRef<IExtendContextMenu> extension;
  if (snapin_object == nullptr ||
      FAILED(snapin_object->QueryInterface(IID_IExtendContextMenu, extension.put_void()))) {
    return {};
  }
  ComRef<MenuCollector> callback(new MenuCollector);
  calling("IExtendContextMenu::AddMenuItems");
  extension->AddMenuItems(data_object, callback.get(), &allowed);
  return callback->items();
}

std::vector<MenuItem> SnapinSession::scope_menu(HSCOPEITEM item, long allowed) {
  ComRef<IDataObject> data_object = scope_data_object(item);
  return menu(snapin_.get(), data_object.get(), allowed);
}

std::vector<MenuItem> SnapinSession::result_menu(long allowed) {
  ComRef<IDataObject> data_object = selection_data_object();
  return menu(component_.get(), data_object.get(), allowed);
}

// A QueryInterface failure is returned unchanged.
HRESULT SnapinSession::command(IUnknown* snapin_object, long command_id, IDataObject* data_object) {
  ComRef<IExtendContextMenu> extension;
  if (snapin_object == nullptr) return E_POINTER;
  const HRESULT hr = snapin_object->QueryInterface(IID_IExtendContextMenu, extension.put_void());
  if (FAILED(hr)) return hr;
  calling("IExtendContextMenu::Command");
  return extension->Command(command_id, data_object);
}

HRESULT SnapinSession::scope_command(long command_id, HSCOPEITEM item) {
  ComRef<IDataObject> data_object = scope_data_object(item);
  return command(snapin_.get(), command_id, data_object.get());
}

HRESULT SnapinSession::result_command(long command_id) {
  ComRef<IDataObject> data_object = selection_data_object();
  return command(component_.get(), command_id, data_object.get());
}

// Uses the selected items' data object, else the shown scope item's, else null.
HRESULT SnapinSession::click_button(int command_id) {
  if (!controlbar_extension_) return E_NOINTERFACE;
  ComRef<IDataObject> data_object = selection_data_object();
  if (!data_object && shown_ != 0) data_object = scope_data_object(shown_);
  calling("IExtendControlbar::ControlbarNotify(MMCN_BTN_CLICK)");
  return controlbar_extension_->ControlbarNotify(MMCN_BTN_CLICK, as_param(data_object.get()), command_id);
}

// Only an exact S_OK counts as pastable.
bool SnapinSession::can_paste(HSCOPEITEM target, IDataObject* source) {
  if (!component_) return false;
  ComRef<IDataObject> target_object = scope_data_object(target);
  return notify_component(target_object.get(), MMCN_QUERY_PASTE, as_param(source), 0) == S_OK;
}

// S_FALSE when the paste is refused. The snap-in may return through param a data object for items
// to remove from the source, and that object is then sent with MMCN_CUTORMOVE.
HRESULT SnapinSession::paste(HSCOPEITEM target, IDataObject* source) {
  if (!component_) return E_POINTER;
  if (!can_paste(target, source)) return S_FALSE;
  ComRef<IDataObject> target_object = scope_data_object(target);
  ComRef<IDataObject> cut;
  const HRESULT hr = notify_component(target_object.get(), MMCN_PASTE, as_param(source), as_param(cut.put()));
  if (cut) notify_component(nullptr, MMCN_CUTORMOVE, as_param(cut.get()), 0);
  return hr;
}

HRESULT SnapinSession::notify_scope(HSCOPEITEM item, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) {
  ComRef<IDataObject> data_object = scope_data_object(item);
  return notify_data(data_object.get(), event, arg, param);
}

// Uses the selection's data object, falling back to the shown scope item's.
HRESULT SnapinSession::notify_results(MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) {
  if (!component_) return E_POINTER;
  ComRef<IDataObject> data_object = selection_data_object();
  if (!data_object && shown_ != 0) data_object = scope_data_object(shown_);
  return notify_component(data_object.get(), event, arg, param);
}

}  // namespace tolmira::mmc::console
