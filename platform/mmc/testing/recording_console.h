#pragma once
// A console for tests: the object a snap-in is initialised with. It answers
// every console interface a snap-in asks for, records each call by name,
// keeps the scope tree and the result list it is given, the columns, verbs,
// status and description texts, messages and help topics, and the toolbars
// made through its control bar. It shows nothing; a SnapinDriver plays the
// user.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/mmc/com_object.h"
#include "platform/mmc/com_ref.h"
#include "platform/mmc/mmc.h"
#include "platform/mmc/testing/recorded_items.h"
#include "platform/mmc/testing/recording_controls.h"

namespace tolmira::mmc::testing {

class RecordingConsole final : public ComObject<IConsole2, IConsoleNameSpace2, IResultData, IHeaderCtrl2,
                                                IConsoleVerb, IControlbar, IDisplayHelp> {
 public:
  RecordingConsole();

  // The console's calls, "Interface::Method", in the order they came.
  const std::vector<std::string>& calls() const { return calls_; }
  // How many times a method was called.
  int count(const std::string& call) const;

  // Scope tree.
  static constexpr HSCOPEITEM kRootItem = 1;  // the snap-in's static node
  const ScopeItem* scope_item(HSCOPEITEM id) const;
  // The snap-in that expansions go to (no reference is kept; null: none).
  void set_snapin(IComponentData* snapin) { snapin_ = snapin; }
  // Sends MMCN_EXPAND for the item to the snap-in, with the item's data
  // object, and marks the item expanded.
  HRESULT notify_expand(HSCOPEITEM id);
  // The scope item whose cookie is `cookie`; 0 when there is none.
  HSCOPEITEM find_scope_item(MMC_COOKIE cookie) const;

  // Result list, in list order.
  const std::vector<ResultItem>& result_items() const { return result_items_; }
  // Empties the list, as the console does before it shows another node.
  void clear_result_list() { result_items_.clear(); }
  // Sets the selection: the items at `indexes` become selected, the others
  // not.
  void select_result_items(const std::vector<int>& indexes);
  const std::vector<Column>& columns() const { return columns_; }
  const std::wstring& description_bar() const { return description_bar_; }
  const std::wstring& status_text() const { return status_text_; }

  // Verbs: the state bits set to TRUE for each verb, and the default verb.
  bool verb_state(MMC_CONSOLE_VERB verb, MMC_BUTTON_STATE state) const;
  MMC_CONSOLE_VERB default_verb() const { return default_verb_; }
  // Clears the verbs, as the console does before each selection.
  void reset_verbs();

  // The scope item selected through SelectScopeItem, in order.
  const std::vector<HSCOPEITEM>& scope_selections() const { return scope_selections_; }
  const std::vector<MessageShown>& messages() const { return messages_; }
  // The button MessageBox answers with; IDOK at first.
  void set_message_box_answer(int answer) { message_box_answer_ = answer; }
  // Lets a console that shows messages (the console window) answer them
  // itself: it is given each message and returns the button pressed.
  void set_message_box_answerer(std::function<int(const MessageShown&)> answerer) {
    message_box_answerer_ = std::move(answerer);
  }
  const std::vector<std::wstring>& help_topics() const { return help_topics_; }
  // The data of each UpdateAllViews call: (data, hint).
  const std::vector<std::pair<LPARAM, LONG_PTR>>& view_updates() const { return view_updates_; }
  // The header the snap-in handed over (no reference is kept).
  IHeaderCtrl* header() const { return header_; }

  RecordingImageList& scope_images() { return *scope_images_; }
  RecordingImageList& result_images() { return *result_images_; }
  // Toolbars made through Create, and those attached now.
  const std::vector<ComRef<RecordingToolbar>>& toolbars() const { return toolbars_; }
  bool is_attached(const RecordingToolbar& toolbar) const;

  // IConsole
  HRESULT SetHeader(IHeaderCtrl* header) override;
  HRESULT QueryScopeImageList(IImageList** images) override;
  HRESULT QueryResultImageList(IImageList** images) override;
  HRESULT UpdateAllViews(IDataObject* data_object, LPARAM data, LONG_PTR hint) override;
  HRESULT MessageBox(LPCWSTR text, LPCWSTR title, UINT style, int* result) override;
  HRESULT QueryConsoleVerb(IConsoleVerb** verbs) override;
  HRESULT SelectScopeItem(HSCOPEITEM item) override;
  HRESULT GetMainWindow(tolmira::window::HWND* window) override;
  // IConsole2
  HRESULT Expand(HSCOPEITEM item, BOOL expand) override;
  HRESULT SetStatusText(LPOLESTR text) override;
  // IConsoleNameSpace(2)
  HRESULT InsertItem(SCOPEDATAITEM* item) override;
  HRESULT DeleteItem(HSCOPEITEM item, long delete_this) override;
  HRESULT SetItem(SCOPEDATAITEM* item) override;
  HRESULT GetItem(SCOPEDATAITEM* item) override;
  HRESULT GetChildItem(HSCOPEITEM item, HSCOPEITEM* child, MMC_COOKIE* cookie) override;
  HRESULT GetNextItem(HSCOPEITEM item, HSCOPEITEM* next, MMC_COOKIE* cookie) override;
  HRESULT GetParentItem(HSCOPEITEM item, HSCOPEITEM* parent, MMC_COOKIE* cookie) override;
  // Both Expand calls send MMCN_EXPAND once for an item not expanded yet.
  HRESULT Expand(HSCOPEITEM item) override;
  // IResultData
  HRESULT InsertItem(RESULTDATAITEM* item) override;
  HRESULT DeleteItem(HRESULTITEM item, int column) override;
  HRESULT FindItemByLParam(LPARAM param, HRESULTITEM* item) override;
  HRESULT DeleteAllRsltItems() override;
  HRESULT SetItem(RESULTDATAITEM* item) override;
  HRESULT GetItem(RESULTDATAITEM* item) override;
  HRESULT GetNextItem(RESULTDATAITEM* item) override;
  HRESULT ModifyItemState(int index, HRESULTITEM item, UINT add, UINT remove) override;
  HRESULT SetDescBarText(LPOLESTR text) override;
  HRESULT UpdateItem(HRESULTITEM item) override;
  // IHeaderCtrl2
  HRESULT InsertColumn(int column, LPCWSTR title, int format, int width) override;
  HRESULT DeleteColumn(int column) override;
  HRESULT SetColumnText(int column, LPCWSTR title) override;
  HRESULT GetColumnText(int column, LPOLESTR* title) override;
  HRESULT SetColumnWidth(int column, int width) override;
  HRESULT GetColumnWidth(int column, int* width) override;
  HRESULT GetColumnCount(int* count) override;
  // IConsoleVerb
  HRESULT GetVerbState(MMC_CONSOLE_VERB verb, MMC_BUTTON_STATE state, BOOL* value) override;
  HRESULT SetVerbState(MMC_CONSOLE_VERB verb, MMC_BUTTON_STATE state, BOOL value) override;
  HRESULT SetDefaultVerb(MMC_CONSOLE_VERB verb) override;
  HRESULT GetDefaultVerb(MMC_CONSOLE_VERB* verb) override;
  // IControlbar
  HRESULT Create(MMC_CONTROL_TYPE type, IExtendControlbar* extension, IUnknown** control) override;
  HRESULT Attach(MMC_CONTROL_TYPE type, IUnknown* control) override;
  HRESULT Detach(IUnknown* control) override;
  // IDisplayHelp
  HRESULT ShowTopic(LPOLESTR topic) override;

 private:
  ~RecordingConsole() override;
  void* find_interface(REFIID riid) override;
  void record(const char* call) { calls_.emplace_back(call); }
  ScopeItem* scope(HSCOPEITEM id);
  void remove_scope_children(ScopeItem& item);
  std::vector<ResultItem>::iterator result(HRESULTITEM id);
  RecordingToolbar* own_toolbar(IUnknown* control) const;

  HRESULT expand_once(HSCOPEITEM id);

  IComponentData* snapin_ = nullptr;
  std::vector<std::string> calls_;
  std::map<HSCOPEITEM, ScopeItem> scope_items_;
  HSCOPEITEM next_scope_id_ = kRootItem + 1;
  std::vector<ResultItem> result_items_;
  HRESULTITEM next_result_id_ = 1;
  std::vector<Column> columns_;
  std::wstring description_bar_;
  std::wstring status_text_;
  std::map<MMC_CONSOLE_VERB, UINT> verb_states_;
  MMC_CONSOLE_VERB default_verb_ = MMC_VERB_NONE;
  std::vector<HSCOPEITEM> scope_selections_;
  std::vector<MessageShown> messages_;
  int message_box_answer_ = IDOK;
  std::function<int(const MessageShown&)> message_box_answerer_;
  std::vector<std::wstring> help_topics_;
  std::vector<std::pair<LPARAM, LONG_PTR>> view_updates_;
  IHeaderCtrl* header_ = nullptr;
  ComRef<RecordingImageList> scope_images_;
  ComRef<RecordingImageList> result_images_;
  std::vector<ComRef<RecordingToolbar>> toolbars_;
  std::vector<const RecordingToolbar*> attached_;
};

}  // namespace tolmira::mmc::testing
