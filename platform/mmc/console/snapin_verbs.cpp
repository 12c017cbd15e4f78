// The verbs the console itself carries out on a scope item or the selected
// result items: refresh, the verbs of an item right-clicked but not shown,
// and the pages of the properties verb.
#include "platform/mmc/console/console_controls.h"
#include "platform/mmc/console/snapin_session.h"

namespace tolmira::mmc::console {
namespace {

constexpr MMC_CONSOLE_VERB kVerbs[] = {MMC_VERB_OPEN,  MMC_VERB_COPY,   MMC_VERB_PASTE,  MMC_VERB_DELETE,
                                       MMC_VERB_PROPERTIES, MMC_VERB_RENAME, MMC_VERB_REFRESH, MMC_VERB_PRINT,
                                       MMC_VERB_CUT};

}  // namespace

HRESULT SnapinSession::refresh_scope(HSCOPEITEM item) {
  if (console_->scope_item(item) == nullptr || !component_) return E_INVALIDARG;
  ComRef<IDataObject> data_object = scope_data_object(item);
  const HRESULT hr = notify_component(data_object.get(), MMCN_REFRESH, 0, 0);
  // An item refreshed in passing: the shown one's data object is asked for
  // again (a snap-in may take the item of the last data object it made as
  // its current one).
  if (item != shown_ && shown_ != 0 && console_->scope_item(shown_) != nullptr) scope_data_object(shown_);
  return hr;
}

std::set<MMC_CONSOLE_VERB> SnapinSession::scope_item_verbs(HSCOPEITEM item) {
  std::set<MMC_CONSOLE_VERB> offered;
  if (console_->scope_item(item) == nullptr || !component_) return offered;
  const auto read = [&] {
    for (const MMC_CONSOLE_VERB verb : kVerbs) {
      if (console_->verb_state(verb, ENABLED) && !console_->verb_state(verb, HIDDEN)) offered.insert(verb);
    }
  };
  if (item == shown_ && verbs_are_shown_items_) {
    read();
    return offered;
  }
  console_->reset_verbs();
  ComRef<IDataObject> passing = scope_data_object(item);
  send_select(passing.get(), true, true);
  read();
  send_select(passing.get(), true, false);
  console_->reset_verbs();
  // The selection before: the selected result items, else the item shown,
  // whose data object is asked for either way (a snap-in may take the item
  // of the last data object it made as its current one).
  ComRef<IDataObject> shown = shown_ != 0 ? scope_data_object(shown_) : ComRef<IDataObject>();
  if (ComRef<IDataObject> results = selection_data_object()) {
    send_select(results.get(), false, true);
  } else if (shown) {
    send_select(shown.get(), true, true);
    verbs_are_shown_items_ = true;
  }
  return offered;
}

HRESULT SnapinSession::property_pages(HSCOPEITEM item, std::vector<HPROPSHEETPAGE>& pages) {
  IUnknown* snapin_object = item != 0 ? static_cast<IUnknown*>(snapin_.get()) : component_.get();
  ComRef<IExtendPropertySheet> extension;
  if (snapin_object == nullptr || FAILED(snapin_object->QueryInterface(IID_IExtendPropertySheet, extension.put_void()))) {
    return S_FALSE;
  }
  ComRef<IDataObject> data_object = item != 0 ? scope_data_object(item) : selection_data_object();
  if (!data_object) return S_FALSE;
  calling("IExtendPropertySheet::QueryPagesFor");
  if (extension->QueryPagesFor(data_object.get()) != S_OK) return S_FALSE;
  ComRef<PageCollector> callback(new PageCollector);
  calling("IExtendPropertySheet::CreatePropertyPages");
  const HRESULT hr = extension->CreatePropertyPages(callback.get(), data_object.get());
  pages.insert(pages.end(), callback->pages().begin(), callback->pages().end());
  callback->pages().clear();
  return hr;
}

}  // namespace tolmira::mmc::console
