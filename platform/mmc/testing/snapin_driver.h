#pragma once
// Plays the console's user against a snap-in: creates it (by class id
// through COM, or from an IComponentData at hand), initialises it with a
// RecordingConsole, and then expands and selects scope items, selects
// result items, builds context menus, runs commands, presses toolbar
// buttons and sends any notification, the way the console does.
#include <string>
#include <vector>

#include "platform/mmc/com_ref.h"
#include "platform/mmc/mmc.h"
#include "platform/mmc/testing/recording_console.h"

namespace tolmira::mmc::testing {

class SnapinDriver {
 public:
  // A snap-in of class `clsid`, created through CoCreateInstance;
  // created() tells whether that worked and creation_result() why not.
  explicit SnapinDriver(REFCLSID clsid);
  // A snap-in object at hand (the driver takes its own reference).
  explicit SnapinDriver(IComponentData* snapin);
  // Destroys the component and the component data, as the console does
  // when it closes, when they were initialised.
  ~SnapinDriver();
  SnapinDriver(const SnapinDriver&) = delete;
  SnapinDriver& operator=(const SnapinDriver&) = delete;

  bool created() const { return static_cast<bool>(snapin_); }
  HRESULT creation_result() const { return creation_result_; }

  // IComponentData::Initialize with the console, CreateComponent,
  // IComponent::Initialize, MMCN_ACTIVATE and, when the component extends
  // the control bar, SetControlbar. The first failure is returned.
  HRESULT initialize();

  RecordingConsole& console() { return *console_; }
  IComponentData* component_data() const { return snapin_.get(); }
  IComponent* component() const { return component_.get(); }

  // The static node's scope item.
  HSCOPEITEM root() const { return RecordingConsole::kRootItem; }
  // The children of a scope item, in order.
  std::vector<HSCOPEITEM> children(HSCOPEITEM item) const;
  // The child of `parent` whose text is `text`; 0 when there is none.
  HSCOPEITEM child_named(HSCOPEITEM parent, const std::wstring& text);
  // A scope item's text, asked through GetDisplayInfo when it is a
  // callback.
  std::wstring scope_text(HSCOPEITEM item);

  // MMCN_EXPAND (TRUE) to the component data for the item.
  HRESULT expand(HSCOPEITEM item);
  // Selecting a scope item: expands it first when it was not, MMCN_SHOW
  // FALSE for the item shown before, GetResultViewType, MMCN_ADD_IMAGES,
  // MMCN_SHOW TRUE (for the list view only), MMCN_SELECT and the control
  // bar's MMCN_SELECT. The first failure is returned.
  HRESULT select(HSCOPEITEM item);
  HSCOPEITEM shown_item() const { return shown_; }
  // What GetResultViewType answered for the item shown: empty for the list,
  // else the web address; and the options.
  const std::wstring& view_type() const { return view_type_; }
  long view_options() const { return view_options_; }

  // The text of result item `index` in `column`, through GetDisplayInfo when
  // it is a callback.
  std::wstring result_text(int index, int column);
  // Selects result items: their states change and the component (and the
  // control bar) get MMCN_SELECT with one item's data object, or a
  // multi-selection's for several.
  HRESULT select_results(const std::vector<int>& indexes);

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

  // Sends a notification to the component data about a scope item, or to
  // the component about the selected result items (or, with none selected,
  // the item shown). `arg` and `param` go as they are.
  HRESULT notify_scope(HSCOPEITEM item, MMC_NOTIFY_TYPE event, LPARAM arg = 0, LPARAM param = 0);
  HRESULT notify_results(MMC_NOTIFY_TYPE event, LPARAM arg = 0, LPARAM param = 0);

  // The data objects the console would hold: of a scope item (from the
  // component data), or of the selected result items (from the component).
  ComRef<IDataObject> scope_data_object(HSCOPEITEM item);
  ComRef<IDataObject> selection_data_object();

 private:
  MMC_COOKIE cookie_of(HSCOPEITEM item) const;
  std::vector<int> selected_indexes() const;
  HRESULT send_select(IDataObject* data_object, bool scope_item);
  std::vector<MenuItem> menu(IUnknown* snapin_object, IDataObject* data_object, long allowed);
  HRESULT command(IUnknown* snapin_object, long command, IDataObject* data_object);

  ComRef<RecordingConsole> console_;
  ComRef<IComponentData> snapin_;
  ComRef<IComponent> component_;
  ComRef<IExtendControlbar> controlbar_extension_;
  HRESULT creation_result_ = S_OK;
  bool initialized_ = false;
  HSCOPEITEM shown_ = 0;
  std::wstring view_type_;
  long view_options_ = 0;
};

}  // namespace tolmira::mmc::testing
