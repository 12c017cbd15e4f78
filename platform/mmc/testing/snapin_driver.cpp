/*
 * Drives a snap-in through a RecordingConsole the way the console would. A driver is built from a
 * class id or an existing IComponentData, and initialize() must run before the other calls; it
 * fills the component and the optional control-bar extension. select() records the shown scope
 * item in shown_, and the data objects for menus, commands, buttons and notifications come from
 * the selected result items or else from that item. Each public call turns console state (scope
 * items, result items and their selection states) into the snap-in calls a user action would
 * cause.
 */
#include "platform/mmc/testing/snapin_driver.h"

#include "platform/com/activation/activation.h"
#include "platform/com/task_memory.h"

namespace tolmira::mmc::testing {
namespace {

// Pointers travel as LPARAM in notification arguments, such as the image list in MMCN_ADD_IMAGES
// and the data object in the control bar's MMCN_SELECT.
LPARAM as_param(void* pointer) { return reinterpret_cast<LPARAM>(pointer); }

// The first failure of a sequence of calls.
HRESULT first_failure(HRESULT so_far, HRESULT next) { return FAILED(so_far) ? so_far : next; }

}  // namespace

// When CoCreateInstance fails, snapin_ stays empty, so created() is false and initialize() returns
// E_POINTER.
SnapinDriver::SnapinDriver(REFCLSID clsid) : console_(new RecordingConsole) {
  creation_result_ = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IComponentData, snapin_.put_void());
}

SnapinDriver::SnapinDriver(IComponentData* snapin)
    : console_(new RecordingConsole), snapin_(ComRef<IComponentData>::share(snapin)) {
  // A null snapin gives the same state as a failed creation, with E_POINTER as the reason.
  if (!snapin_) creation_result_ = E_POINTER;
}

SnapinDriver::~SnapinDriver() {
  // The console lets go of the component data first, whether or not initialize ran.
  console_->set_snapin(nullptr);
  // initialize sets initialized_ only after it has checked snapin_, so snapin_ is non-null here.
  // Teardown also runs after a partly failed initialize: the control bar is detached first, then
  // the component is destroyed, then the component data.
  if (initialized_) {
    if (controlbar_extension_) controlbar_extension_->SetControlbar(nullptr);
    if (component_) component_->Destroy(0);
    snapin_->Destroy();
  }
}

HRESULT SnapinDriver::initialize() {
  if (!snapin_) return E_POINTER;
  // This is set before any snap-in call, so even a failing Initialize is matched by Destroy in the
  // destructor.
  initialized_ = true;
  console_->set_snapin(snapin_.get());
  // The cast picks the IConsole2 base of RecordingConsole, which implements several console
  // interfaces.
  HRESULT hr = snapin_->Initialize(static_cast<IConsole2*>(console_.get()));
  if (FAILED(hr)) return hr;
  hr = snapin_->CreateComponent(component_.put());
  if (FAILED(hr)) return hr;
  // CreateComponent can succeed without handing back a component, and every later call needs one.
  if (!component_) return E_POINTER;
  hr = component_->Initialize(console_.get());
  if (FAILED(hr)) return hr;
  // The result of MMCN_ACTIVATE (arg 1) is not checked.
  component_->Notify(nullptr, MMCN_ACTIVATE, 1, 0);
  // The control-bar extension is optional. When QueryInterface fails, hr keeps the successful
  // result of IComponent::Initialize.
  if (SUCCEEDED(component_->QueryInterface(IID_IExtendControlbar, controlbar_extension_.put_void()))) {
    hr = controlbar_extension_->SetControlbar(console_.get());
  }
  // Every success code is reported as S_OK, so S_FALSE from SetControlbar becomes S_OK.
  return FAILED(hr) ? hr : S_OK;
}

MMC_COOKIE SnapinDriver::cookie_of(HSCOPEITEM item) const {
  const ScopeItem* found = console_->scope_item(item);
  // An unknown item gives cookie 0, so the data-object requests built from it ask with cookie 0.
  return found ? found->cookie : 0;
}

std::vector<HSCOPEITEM> SnapinDriver::children(HSCOPEITEM item) const {
  const ScopeItem* found = console_->scope_item(item);
  return found ? found->children : std::vector<HSCOPEITEM>{};
}

// Names are compared through scope_text, so callback names are resolved by the snap-in. The first
// child that matches in order wins.
HSCOPEITEM SnapinDriver::child_named(HSCOPEITEM parent, const std::wstring& text) {
  for (HSCOPEITEM child : children(parent)) {
    if (scope_text(child) == text) return child;
  }
  return 0;
}

std::wstring SnapinDriver::scope_text(HSCOPEITEM item) {
  const ScopeItem* found = console_->scope_item(item);
  if (found == nullptr) return {};
  // Text that is not a callback comes from what the console stored at insertion.
  if (!found->text_by_callback) return found->text;
  SCOPEDATAITEM asked;
  asked.mask = SDI_STR;
  asked.ID = item;
  asked.lParam = found->cookie;
  // A failed call or a null name gives an empty string. Otherwise the snap-in's string is copied
  // and left to the snap-in.
  if (FAILED(snapin_->GetDisplayInfo(&asked)) || asked.displayname == nullptr) return {};
  return asked.displayname;
}

ComRef<IDataObject> SnapinDriver::scope_data_object(HSCOPEITEM item) {
  ComRef<IDataObject> data_object;
  // The result of QueryDataObject is ignored. Callers get whatever the snap-in wrote, possibly an
  // empty reference.
  snapin_->QueryDataObject(cookie_of(item), CCT_SCOPE, data_object.put());
  return data_object;
}

std::vector<int> SnapinDriver::selected_indexes() const {
  std::vector<int> indexes;
  const auto& items = console_->result_items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Indexes are collected in ascending list order, one for each item with the LVIS_SELECTED bit
    // set.
    if (items[i].state & LVIS_SELECTED) indexes.push_back(static_cast<int>(i));
  }
  return indexes;
}

ComRef<IDataObject> SnapinDriver::selection_data_object() {
  ComRef<IDataObject> data_object;
  const std::vector<int> indexes = selected_indexes();
  // With no selection the reference comes back empty. click_button and notify_results then fall
  // back to the shown scope item.
  if (indexes.empty() || !component_) return data_object;
  // Several selected items share one data object, asked for under MMC_MULTI_SELECT_COOKIE; for
  // example, a selection of {0, 2} takes this path.
  if (indexes.size() > 1) {
    component_->QueryDataObject(MMC_MULTI_SELECT_COOKIE, CCT_RESULT, data_object.put());
    return data_object;
  }
  const ResultItem& item = console_->result_items()[static_cast<std::size_t>(indexes.front())];
  // A scope item shown in the result list belongs to the component data, so it is asked with
  // CCT_SCOPE and not through the component.
  if (item.scope_item) {
    snapin_->QueryDataObject(item.cookie, CCT_SCOPE, data_object.put());
  } else {
    component_->QueryDataObject(item.cookie, CCT_RESULT, data_object.put());
  }
  return data_object;
}

HRESULT SnapinDriver::expand(HSCOPEITEM item) { return console_->notify_expand(item); }

HRESULT SnapinDriver::send_select(IDataObject* data_object, bool scope_item) {
  // The low word flags a scope item and the high word marks selection. A scope item gives
  // 0x00010001 and a result item 0x00010000.
  const LPARAM arg = MAKELPARAM(scope_item ? 1 : 0, 1);
  HRESULT hr = component_->Notify(data_object, MMCN_SELECT, arg, 0);
  // The control bar gets the same arg, with the data object in param. The component's result takes
  // precedence if both fail.
  if (controlbar_extension_) hr = first_failure(hr, controlbar_extension_->ControlbarNotify(MMCN_SELECT, arg, as_param(data_object)));
  return hr;
}

HRESULT SnapinDriver::select(HSCOPEITEM item) {
  const ScopeItem* found = console_->scope_item(item);
  // An item the console does not know, or a missing component, fails before any notification is
  // sent.
  if (found == nullptr || !component_) return E_INVALIDARG;
  HRESULT hr = S_OK;
  if (!found->expanded) hr = expand(item);
  // Hiding the previous item is skipped when reselecting the same item, and also when the previous
  // item has been deleted.
  if (shown_ != 0 && shown_ != item && console_->scope_item(shown_) != nullptr) {
    ComRef<IDataObject> before = scope_data_object(shown_);
    hr = first_failure(hr, component_->Notify(before.get(), MMCN_SHOW, 0, shown_));
  }
  // The list and the verbs are cleared before the snap-in is asked again, so it rebuilds them for
  // the new item.
  console_->clear_result_list();
  console_->reset_verbs();
  shown_ = item;

  LPOLESTR view = nullptr;
  // Resetting before the call keeps the previous item's options from surviving if the snap-in
  // leaves them unwritten.
  view_options_ = 0;
  hr = first_failure(hr, component_->GetResultViewType(cookie_of(item), &view, &view_options_));
  view_type_ = view ? std::wstring(view) : std::wstring();
  // The view string is task memory owned by the caller, so it is copied and then freed. A null
  // view frees nothing.
  CoTaskMemFree(view);

  ComRef<IDataObject> data_object = scope_data_object(item);
  ComRef<IImageList> images;
  console_->QueryResultImageList(images.put());
  // The image list goes in arg and the scope item in param. Its result is ignored.
  component_->Notify(data_object.get(), MMCN_ADD_IMAGES, as_param(images.get()), item);
  // Only an empty view type, meaning the list view, gets MMCN_SHOW TRUE. A web view skips it,
  // which leaves the cleared list empty.
  if (view_type_.empty()) hr = first_failure(hr, component_->Notify(data_object.get(), MMCN_SHOW, 1, item));
  return first_failure(hr, send_select(data_object.get(), true));
}

std::wstring SnapinDriver::result_text(int index, int column) {
  const auto& items = console_->result_items();
  // An index outside the list, negative or too large, gives an empty string.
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
  // The component is asked for the column's text by item id, position and cookie. A failure or a
  // null string gives an empty string.
  if (FAILED(component_->GetDisplayInfo(&asked)) || asked.str == nullptr) return {};
  return asked.str;
}

HRESULT SnapinDriver::select_results(const std::vector<int>& indexes) {
  if (!component_) return E_POINTER;
  // The item states change before the verbs are reset and the data object is built, so MMCN_SELECT
  // sees the new selection.
  console_->select_result_items(indexes);
  console_->reset_verbs();
  ComRef<IDataObject> data_object = selection_data_object();
  return send_select(data_object.get(), false);
}

std::vector<MenuItem> SnapinDriver::menu(IUnknown* snapin_object, IDataObject* data_object, long allowed) {
  ComRef<IExtendContextMenu> extension;
  if (snapin_object == nullptr ||
      FAILED(snapin_object->QueryInterface(IID_IExtendContextMenu, extension.put_void()))) {
    return {};
  }
  // The callback only collects items, and the caller receives a copy of them.
  ComRef<RecordingMenu> callback(new RecordingMenu);
  // The allowed places are passed through a local copy, so the caller's value never changes. The
  // result of AddMenuItems is ignored.
  extension->AddMenuItems(data_object, callback.get(), &allowed);
  return callback->items();
}

std::vector<MenuItem> SnapinDriver::scope_menu(HSCOPEITEM item, long allowed) {
  ComRef<IDataObject> data_object = scope_data_object(item);
  return menu(snapin_.get(), data_object.get(), allowed);
}

std::vector<MenuItem> SnapinDriver::result_menu(long allowed) {
  ComRef<IDataObject> data_object = selection_data_object();
  return menu(component_.get(), data_object.get(), allowed);
}

HRESULT SnapinDriver::command(IUnknown* snapin_object, long command_id, IDataObject* data_object) {
  ComRef<IExtendContextMenu> extension;
  // A missing object, or one without IExtendContextMenu, fails before any command runs, with
  // E_POINTER or the QueryInterface error.
  if (snapin_object == nullptr) return E_POINTER;
  const HRESULT hr = snapin_object->QueryInterface(IID_IExtendContextMenu, extension.put_void());
  if (FAILED(hr)) return hr;
  return extension->Command(command_id, data_object);
}

HRESULT SnapinDriver::scope_command(long command_id, HSCOPEITEM item) {
  ComRef<IDataObject> data_object = scope_data_object(item);
  return command(snapin_.get(), command_id, data_object.get());
}

HRESULT SnapinDriver::result_command(long command_id) {
  ComRef<IDataObject> data_object = selection_data_object();
  return command(component_.get(), command_id, data_object.get());
}

HRESULT SnapinDriver::click_button(int command_id) {
  // Without a control-bar extension, no toolbar can have been attached.
  if (!controlbar_extension_) return E_NOINTERFACE;
  ComRef<IDataObject> data_object = selection_data_object();
  // With nothing selected, the button acts on the shown scope item, as the console's toolbar does.
  if (!data_object && shown_ != 0) data_object = scope_data_object(shown_);
  // MMCN_BTN_CLICK carries the data object in arg and the command id in param.
  return controlbar_extension_->ControlbarNotify(MMCN_BTN_CLICK, as_param(data_object.get()), command_id);
}

HRESULT SnapinDriver::notify_scope(HSCOPEITEM item, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) {
  ComRef<IDataObject> data_object = scope_data_object(item);
  return snapin_->Notify(data_object.get(), event, arg, param);
}

HRESULT SnapinDriver::notify_results(MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) {
  if (!component_) return E_POINTER;
  ComRef<IDataObject> data_object = selection_data_object();
  // As in click_button, the shown scope item stands in when no result item is selected.
  if (!data_object && shown_ != 0) data_object = scope_data_object(shown_);
  return component_->Notify(data_object.get(), event, arg, param);
}

}  // namespace tolmira::mmc::testing
