#pragma once
// One snap-in in the console: creates it (by class id through COM, or from
// an IComponentData at hand), initialises it with the console's state, and
// sends it the user's steps in the order the management console sends them:
// expanding, collapsing, selecting, renaming and deleting scope items,
// selecting result items, context menus and their commands, toolbar
// buttons, and any other notification. Every notification about an item
// goes with a data object the snap-in made for it just before (for a scope
// item, IComponentData::QueryDataObject, which is how a snap-in learns its
// current node).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/base/property_sheet_page.h"
#include "platform/mmc/com_ref.h"
#include "platform/mmc/console/console_state.h"
#include "platform/mmc/mmc.h"

namespace tolmira::mmc::console {

class SnapinSession : private ConsoleState::Owner {
 public:
  // A snap-in of class `clsid`, created through CoCreateInstance;
  // created() tells whether that worked and creation_result() why not.
  SnapinSession(ComRef<ConsoleState> console, REFCLSID clsid);
  // A snap-in object at hand (the session takes its own reference).
  SnapinSession(ComRef<ConsoleState> console, IComponentData* snapin);
  // Closes the session (see close()).
  virtual ~SnapinSession();
  SnapinSession(const SnapinSession&) = delete;
  SnapinSession& operator=(const SnapinSession&) = delete;

  bool created() const { return static_cast<bool>(snapin_); }
  // The class the snap-in was created by (zero for an object at hand).
  const CLSID& snapin_class() const { return clsid_; }

  // The snap-in's state through its IPersistStream (snapin_persistence.cpp):
  // Save into a new stream, whose bytes are returned, and Load from the
  // bytes given. E_NOINTERFACE when the snap-in keeps no state; otherwise
  // the snap-in's answer.
  HRESULT save_state(std::vector<std::uint8_t>& stream);
  HRESULT load_state(const std::vector<std::uint8_t>& stream);
  HRESULT creation_result() const { return creation_result_; }

  // IComponentData::Initialize with the console, CreateComponent,
  // IComponent::Initialize, MMCN_ACTIVATE and, when the component extends
  // the control bar, SetControlbar. The first failure is returned.
  HRESULT initialize();
  // Takes the snap-in out of the console, once, when it was initialised:
  // the item shown is deselected and hidden, the component loses its control
  // bar and is destroyed, MMCN_REMOVE_CHILDREN goes for the static node,
  // and the component data is destroyed.
  void close();

  ConsoleState& console() { return *console_; }
  const ConsoleState& console() const { return *console_; }
  IComponentData* component_data() const { return snapin_.get(); }
  IComponent* component() const { return component_.get(); }

  // The static node's scope item.
  HSCOPEITEM root() const { return ConsoleState::kRootItem; }
  // The children of a scope item, in order.
  std::vector<HSCOPEITEM> children(HSCOPEITEM item) const;
  // The child of `parent` whose text is `text`; 0 when there is none.
  HSCOPEITEM child_named(HSCOPEITEM parent, const std::wstring& text);
  // A scope item's text, asked through GetDisplayInfo when it is a
  // callback.
  std::wstring scope_text(HSCOPEITEM item);

  // MMCN_EXPAND (TRUE) to the component data for the item; the item counts
  // as expanded from then on.
  HRESULT expand(HSCOPEITEM item) override;
  // MMCN_EXPAND (FALSE): the item was collapsed on the screen.
  HRESULT collapse(HSCOPEITEM item);
  // Selecting a scope item: expands it first when it was not; for the item
  // shown before, MMCN_SELECT (deselected) and MMCN_SHOW FALSE; then
  // GetResultViewType, MMCN_ADD_IMAGES, MMCN_SHOW TRUE (for the list view
  // only), MMCN_SELECT and the control bar's MMCN_SELECT. The first failure
  // is returned.
  HRESULT select(HSCOPEITEM item);
  HSCOPEITEM shown_item() const { return shown_; }
  // What GetResultViewType answered for the item shown: empty for the list,
  // else the web address; and the options.
  const std::wstring& view_type() const { return view_type_; }
  long view_options() const { return view_options_; }

  // Renames a scope item in place: MMCN_RENAME to the component data with
  // the new name. S_OK takes the name (the console keeps it for an item
  // whose text is not a callback); anything else leaves the old one.
  HRESULT rename_scope(HSCOPEITEM item, const std::wstring& name);
  // The delete verb on a scope item: MMCN_DELETE to the component data. The
  // snap-in deletes the item itself; when the item shown went with it, the
  // result pane is emptied and nothing is shown.
  HRESULT delete_scope(HSCOPEITEM item);
  // MMCN_REMOVE_CHILDREN for the item; the console then drops the item's
  // children and the item counts as not expanded.
  HRESULT remove_children(HSCOPEITEM item);

  // The text of result item `index` in `column`, through GetDisplayInfo when
  // it is a callback.
  std::wstring result_text(int index, int column);
  // Selects result items: their states change and the component (and the
  // control bar) get MMCN_SELECT with one item's data object, or a
  // multi-selection's for several. With none, the items selected before
  // are deselected (MMCN_SELECT with their data object, selected FALSE).
  HRESULT select_results(const std::vector<int>& indexes);
  // Double-click (or Enter) on result item `index`: MMCN_DBLCLICK to the
  // component with that item's data object; the component's answer (S_FALSE
  // asks the console for its own action). E_INVALIDARG without the item.
  HRESULT double_click(int index);

  // The context menu of a scope item (the component data's items) or of the
  // selected result items (the component's), with the places allowed.
  static constexpr long kAllPlaces =
      CCM_INSERTIONALLOWED_TOP | CCM_INSERTIONALLOWED_NEW | CCM_INSERTIONALLOWED_TASK | CCM_INSERTIONALLOWED_VIEW;
  std::vector<MenuItem> scope_menu(HSCOPEITEM item, long allowed = kAllPlaces);
  std::vector<MenuItem> result_menu(long allowed = kAllPlaces);
  // Runs a menu command on a scope item or on the selected result items.
  HRESULT scope_command(long command, HSCOPEITEM item);
  HRESULT result_command(long command);
  // Presses a toolbar button (MMCN_BTN_CLICK with the selection's data
  // object).
  HRESULT click_button(int command);
  // Drops `source` on scope item `target` as drag and drop does: the
  // component is asked MMCN_QUERY_PASTE and, when it allows the paste,
  // gets MMCN_PASTE; the items of the data object it hands back (if any)
  // are then cut from their place (MMCN_CUTORMOVE). S_FALSE when refused.
  HRESULT paste(HSCOPEITEM target, IDataObject* source);
  // Whether the component would take `source` on `target` (MMCN_QUERY_PASTE).
  bool can_paste(HSCOPEITEM target, IDataObject* source);

  // The verbs (snapin_verbs.cpp). The refresh verb on a scope item, the one
  // shown or another one right-clicked in the tree: MMCN_REFRESH to the
  // component with the item's data object (then, for another item, the
  // shown item's data object is asked for again).
  HRESULT refresh_scope(HSCOPEITEM item);
  // The verbs the snap-in offers (enabled and not hidden) for a scope item,
  // as the console learns them when that item is right-clicked: the item is
  // selected in passing (MMCN_SELECT), its verbs are read, and the
  // selection before is sent again, which sets its own verbs back (for the
  // item shown, its own). For the item shown while the verbs are its own
  // (no result item was selected since it was), its verbs as they are.
  std::set<MMC_CONSOLE_VERB> scope_item_verbs(HSCOPEITEM item);
  // The properties verb on a scope item, or (with 0) on the selected result
  // items: the pages the snap-in adds through IExtendPropertySheet (the
  // component data's for a scope item, the component's for result items)
  // once QueryPagesFor answered S_OK. The caller owns the pages, whatever
  // the answer; S_FALSE when the snap-in has none for the item.
  HRESULT property_pages(HSCOPEITEM item, std::vector<HPROPSHEETPAGE>& pages);

  // Sends a notification to the component data about a scope item, or to
  // the component about the selected result items (or, with none selected,
  // the item shown). `arg` and `param` go as they are.
  HRESULT notify_scope(HSCOPEITEM item, MMC_NOTIFY_TYPE event, LPARAM arg = 0, LPARAM param = 0);
  HRESULT notify_results(MMC_NOTIFY_TYPE event, LPARAM arg = 0, LPARAM param = 0);

  // The data objects the console would hold: of a scope item (from the
  // component data), or of the selected result items (from the component).
  ComRef<IDataObject> scope_data_object(HSCOPEITEM item);
  ComRef<IDataObject> selection_data_object();
  // The data object of result item `index` (a scope item's from the
  // component data); none without the item.
  ComRef<IDataObject> item_data_object(int index);

 protected:
  // Each call the session makes to the snap-in, as
  // "Interface::Method" or "Interface::Notify(MMCN_...)", before it is made.
  // GetDisplayInfo, which only draws, is left out.
  virtual void calling(const std::string& /*call*/) {}

 private:
  void update_views(IDataObject* data_object, LPARAM data, LONG_PTR hint) override;
  // When the item shown goes, its parent (or the item, when only its
  // children go) is selected first, as the console does.
  void deleting_scope_items(HSCOPEITEM item, bool with_item) override;
  MMC_COOKIE cookie_of(HSCOPEITEM item) const;
  std::vector<int> selected_indexes() const;
  HRESULT notify_data(IDataObject* data_object, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param);
  HRESULT notify_component(IDataObject* data_object, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param);
  HRESULT send_select(IDataObject* data_object, bool scope_item, bool selected);
  HRESULT leave(HSCOPEITEM item);
  void forget_shown_item_when_gone();
  std::vector<MenuItem> menu(IUnknown* snapin_object, IDataObject* data_object, long allowed);
  HRESULT command(IUnknown* snapin_object, long command, IDataObject* data_object);

  ComRef<ConsoleState> console_;
  CLSID clsid_{};
  ComRef<IComponentData> snapin_;
  ComRef<IComponent> component_;
  ComRef<IExtendControlbar> controlbar_extension_;
  HRESULT creation_result_ = S_OK;
  bool initialized_ = false;
  HSCOPEITEM shown_ = 0;
  // The verbs are the shown item's own: it was selected, and no result item
  // since.
  bool verbs_are_shown_items_ = false;
  std::wstring view_type_;
  long view_options_ = 0;
};

}  // namespace tolmira::mmc::console
