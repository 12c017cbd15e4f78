#pragma once
// The console's state as a snap-in sees it: the object a snap-in is
// initialised with. It answers every console interface a snap-in asks for
// and keeps the scope tree and the result list it is given, the columns,
// verbs, status and description texts, help topics, the scope selections
// asked for, and the toolbars made through its control bar. It shows
// nothing: the console window draws it, and a SnapinSession sends the
// user's steps to the snap-in.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/mmc/com_object.h"
#include "platform/mmc/com_ref.h"
#include "platform/mmc/console/console_controls.h"
#include "platform/mmc/console/console_items.h"
#include "platform/mmc/mmc.h"

namespace tolmira::mmc::console {

class ConsoleState : public ComObject<IConsole2, IConsoleNameSpace2, IResultData, IHeaderCtrl2, IConsoleVerb,
                                      IControlbar, IDisplayHelp> {
 public:
  ConsoleState();

  // Scope tree.
  static constexpr HSCOPEITEM kRootItem = 1;  // the snap-in's static node
  const ScopeItem* scope_item(HSCOPEITEM id) const;
  // The scope item whose cookie is `cookie`; 0 when there is none.
  HSCOPEITEM find_scope_item(MMC_COOKIE cookie) const;
  // What the state asks of the session that shows it.
  class Owner {
   public:
    // MMCN_EXPAND for an item not expanded yet (IConsole2::Expand,
    // IConsoleNameSpace2::Expand).
    virtual HRESULT expand(HSCOPEITEM item) = 0;
    // IConsole::UpdateAllViews: MMCN_VIEW_CHANGE to the views.
    virtual void update_views(IDataObject* data_object, LPARAM data, LONG_PTR hint) = 0;
    // IConsoleNameSpace::DeleteItem is about to take the item (or only its
    // children): the selection moves off what goes.
    virtual void deleting_scope_items(HSCOPEITEM item, bool with_item) = 0;

   protected:
    ~Owner() = default;
  };
  // Null: no session (expansions and view updates go nowhere).
  void set_owner(Owner* owner) { owner_ = owner; }
  // Whether `item` is `ancestor` or lies below it.
  bool is_within(HSCOPEITEM item, HSCOPEITEM ancestor) const;

  // Marks an item expanded (MMCN_EXPAND was sent for it).
  void set_expanded(HSCOPEITEM id);
  // The text of an item whose text the console keeps (not a callback).
  void set_scope_text(HSCOPEITEM id, const std::wstring& text);
  // Drops an item's children; the item counts as not expanded again.
  void remove_children(HSCOPEITEM id);

  // Result list, in list order.
  const std::vector<ResultItem>& result_items() const { return result_items_; }
  // Empties the list and its description bar, as the console does before it
  // shows another node: both belong to the item shown.
  void clear_result_list() {
    result_items_.clear();
    description_bar_.clear();
  }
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
  // Lets a console that shows messages (the console window) answer them
  // itself: it is given each message and returns the button pressed.
  // Unset, every message is answered IDOK.
  void set_message_box_answerer(std::function<int(const MessageShown&)> answerer) {
    message_box_answerer_ = std::move(answerer);
  }
  // The help topics asked for ("<help path>::/<topic>"), in order; a
  // console that shows them (the console window) is given each one.
  const std::vector<std::wstring>& help_topics() const { return help_topics_; }
  void set_help_viewer(std::function<void(const std::wstring&)> viewer) { help_viewer_ = std::move(viewer); }
  // The header the snap-in handed over (no reference is kept).
  IHeaderCtrl* header() const { return header_; }

  ImageList& scope_images() { return *scope_images_; }
  ImageList& result_images() { return *result_images_; }
  const ImageList& scope_images() const { return *scope_images_; }
  const ImageList& result_images() const { return *result_images_; }
  // Toolbars made through Create, and those attached now.
  const std::vector<ComRef<Toolbar>>& toolbars() const { return toolbars_; }
  bool is_attached(const Toolbar& toolbar) const;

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

 protected:
  ~ConsoleState() override;
  // Each console call the snap-in makes, "Interface::Method", as it comes.
  virtual void called(const char* /*call*/) {}
  // The button a message box is answered with.
  virtual int answer_message(const MessageShown& message);
  bool has_message_box_answerer() const { return static_cast<bool>(message_box_answerer_); }

 private:
  void* find_interface(REFIID riid) override;
  ScopeItem* scope(HSCOPEITEM id);
  void remove_scope_children(ScopeItem& item);
  std::vector<ResultItem>::iterator result(HRESULTITEM id);
  Toolbar* own_toolbar(IUnknown* control) const;

  HRESULT expand_once(HSCOPEITEM id);

  Owner* owner_ = nullptr;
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
  std::function<int(const MessageShown&)> message_box_answerer_;
  std::vector<std::wstring> help_topics_;
  std::function<void(const std::wstring&)> help_viewer_;
  IHeaderCtrl* header_ = nullptr;
  ComRef<ImageList> scope_images_;
  ComRef<ImageList> result_images_;
  std::vector<ComRef<Toolbar>> toolbars_;
  std::vector<const Toolbar*> attached_;
};

}  // namespace tolmira::mmc::console
