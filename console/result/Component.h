#pragma once
// CComponent: the snap-in's result-pane object, one per console window,
// made by the scope pane's CreateComponent. It shows the children of the
// selected scope node as a list whose columns follow the node's child-item
// type, lends each item its texts and image, keeps the status bar's texts
// and the client count, and answers double-click and refresh. Its data
// objects are built from the list's selection, one item or several.
//
// It also offers the console verbs of the selection, the toolbar, the paste
// that moves clients between groups or hands a package to the distribution
// wizard, and the deletion of result items. The client commands and the
// deletion open dialogs, and so are defined on the commands floor
// (commands/client/, commands/ResultDelete.cpp); this pane reaches them
// through the scope pane's Commands() (console/scope/PaneCommands.h).
//
// Everything runs on the console's user-interface thread.
#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

#include "console/scope/rights/Permissions.h"
#include "platform/mmc/com_object.h"
#include "platform/mmc/mmc.h"

class CComponentData;
class CNode;

class CComponent final : public tolmira::mmc::ComObject<IComponent, IExtendControlbar, IExtendContextMenu> {
 public:
  // `scope` is the scope pane that created this object (none when the class
  // object made it). Holds the library's lock count while it lives.
  explicit CComponent(CComponentData* scope = nullptr);

  // IComponent.
  HRESULT Initialize(IConsole* console) override;
  HRESULT Notify(IDataObject* dataObject, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) override;
  HRESULT Destroy(MMC_COOKIE cookie) override;
  HRESULT QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES type, IDataObject** dataObject) override;
  HRESULT GetResultViewType(MMC_COOKIE cookie, LPOLESTR* viewType, long* options) override;
  HRESULT GetDisplayInfo(RESULTDATAITEM* item) override;
  // The same answer as the scope pane's.
  HRESULT CompareObjects(IDataObject* first, IDataObject* second) override;

  // IExtendContextMenu (ResultMenu.cpp): the items of a result item and
  // their commands.
  HRESULT AddMenuItems(IDataObject* dataObject, IContextMenuCallback* callback, long* allowed) override;
  HRESULT Command(long command, IDataObject* dataObject) override;

  // IExtendControlbar (ResultToolbar.cpp).
  HRESULT SetControlbar(IControlbar* controlbar) override;
  HRESULT ControlbarNotify(MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) override;

  // Columns, items and status texts of the node (MMCN_SHOW); S_FALSE and the
  // default columns without a node.
  HRESULT ShowNode(CNode* node);
  // Reads the node's list of result items again from the database, and
  // shows it when the node is the one shown (another node's list is read
  // for when it is shown); S_FALSE (nothing done) for the node shown while
  // the pane lists scope items, or for a node whose items are not rebuilt
  // this way.
  HRESULT RefreshNode(CNode* node);
  // The scope pane's update of the list after it rebuilt `node`: the
  // node's list is shown, unless the node is being refreshed in passing,
  // when the list stays the shown node's.
  void UpdateList(CNode* node);
  // The scope pane is about to destroy the children of `node` (and
  // theirs): the list forgets every item when one of them names such a
  // node, and the selected item (and the node shown) is cleared when it is
  // one. True when the list named them.
  bool ForgetItemsBelow(const CNode* node);
  // The first selected result item, remembered on every selection.
  CNode* SelectedNode() const { return m_pSelectedNode; }
  // The number shown as the client count, and whether it is counted again.
  int ClientCount() const { return m_nClientCount; }
  bool NeedsRecount() const { return m_bRecount; }
  // The clients a populate operation has just read: they are the count
  // shown, and nothing is counted again until a paste comes from outside.
  void SetClientCount(int count) {
    m_nClientCount = count;
    m_bRecount = false;
  }

  // The client commands (commands/client/). Each takes a client node and answers
  // S_OK, or S_FALSE after a refusal or a failure, which it has shown.
  // None talks to the terminal: each queues a real-time command for the
  // services, some as a temporary script on the MASTER share.
  HRESULT RebootClient(CNode* node);
  HRESULT ShutdownClient(CNode* node);
  HRESULT WakeClient(CNode* node);
  HRESULT ChangeClientInfo(CNode* node);
  HRESULT ChangeNetworkSettings(CNode* node);
  // Shows the client's own remote-control page in the result pane of its
  // group, once.
  HRESULT RemoteShadow(CNode* node);
  // Queues "GetClientInfo" for every selected client of the list, waits the
  // auto-refresh time and rebuilds the client tree.
  HRESULT RefreshClientInfo();
  // Saves the list of the current report node as tab-separated text.
  HRESULT SaveReport();
  // Writes a temporary script with `lines` into the MASTER folder of the
  // node's database: true with its full path, or false after a message.
  bool WriteTempScript(const CNode* node, std::wstring_view lines, std::wstring& path);
  // The client commands by menu or toolbar identifier (ClientCommandIds.h)
  // for a client node, and saving the current report; S_FALSE for any other
  // identifier.
  HRESULT RunClientCommand(long command, CNode* node);
  // After a refresh of the client tree: selects again, level by level below
  // the Client Manager, the groups named `path` (top level first); a name no
  // longer there leaves the selection one level up.
  void SelectClientPath(const std::vector<std::wstring>& path);

 private:
  ~CComponent() override;
  void* find_interface(REFIID riid) override;
  friend class CConsoleCommands;

  // Showing a node (ResultShow.cpp).
  void InsertColumns(const CNode* node);
  void InsertDefaultImageGroupHeaders(const CNode* node);
  void InsertResultItems(const CNode* node);
  // Adds one item at `index` without clearing the list.
  void InsertResultItem(CNode* child, int index);
  void CountClients(const CNode* node);
  void SetStatusTexts(const CNode* node);

  // What the user does in the list (ResultActions.cpp).
  HRESULT OnSelect(IDataObject* dataObject, LPARAM arg);
  HRESULT OnDoubleClick(IDataObject* dataObject);
  HRESULT OnRefresh(IDataObject* dataObject);
  // The refresh of the node by its type.
  HRESULT Refresh(CNode* node);
  bool ShowingScopeItems() const;

  // The console verbs of a selection or a deselection (ResultVerbs.cpp).
  void SetSelectionVerbs(std::int32_t type, bool scopeItem);
  void SetDeselectionVerbs();

  // The toolbar (ResultToolbar.cpp).
  void CreateToolbar();
  void ShowToolbarFor(IDataObject* dataObject, bool scopeItem);
  void SetButtonVisibility(const CNode* node, std::int32_t type);
  HRESULT OnToolbarButton(long command);

  // Set Current View of a view item's menu: refreshes the client tree.
  HRESULT SetCurrentView(CNode* view);

  // Paste (ResultPaste.cpp).
  HRESULT OnQueryPaste(IDataObject* target, IDataObject* source);
  HRESULT OnPaste(IDataObject* target, IDataObject* source, IDataObject** removed);
  HRESULT PasteClients(CNode* target, const std::vector<CNode*>& clients);
  HRESULT PastePackage(CNode* target, const CNode* package);

  // Delete (commands/ResultDelete.cpp).
  HRESULT OnDelete(IDataObject* dataObject);

  // Data objects (ResultDataObject.cpp).
  HRESULT QueryResultDataObject(IDataObject** dataObject);

  void ShowNullPointer() const;
  void ShowWarning(const std::wstring& text) const;
  void ShowLastError() const;

  // Client commands (commands/client/).
  // The node's database handle and a client record, else the null-pointer
  // message and null.
  DbConnection* RequireClient(const CNode* node) const;
  // ADMIN or `right` for the node's database, else the refusal with `text`.
  bool HasRight(const CNode* node, BOOL CPermissions::*right, const wchar_t* text) const;
  // Yes or No to a question about the client.
  bool Confirm(const wchar_t* question, const CNode* node) const;
  // Queues `action` for the client; S_FALSE after the last-error warning.
  HRESULT QueueCommand(const CNode* node, const std::wstring& action);
  // Writes `lines` as a temporary script and queues its path.
  HRESULT QueueScript(const CNode* node, std::wstring_view lines);
  // The names of the current node and its parents below the Client
  // Manager, at most three, top level first.
  std::vector<std::wstring> ClientPathOfCurrentNode() const;

  CComponentData* m_pComponentData = nullptr;
  CNode* m_pSelectedNode = nullptr;
  // The node whose children the list shows, and the node being refreshed
  // while another is shown; compared, never read.
  const CNode* m_pShownNode = nullptr;
  const CNode* m_pRefreshedInPassing = nullptr;
  IConsole2* m_pConsole = nullptr;
  IConsoleVerb* m_pConsoleVerb = nullptr;
  IControlbar* m_pControlbar = nullptr;
  IToolbar* m_pToolbar = nullptr;
  HBITMAP m_hToolbarStrip = nullptr;
  IResultData* m_pResultData = nullptr;
  IHeaderCtrl2* m_pHeaderCtrl = nullptr;
  IImageList* m_pResultImages = nullptr;
  HBITMAP m_hSmallStrip = nullptr;
  HBITMAP m_hLargeStrip = nullptr;
  // Kept so that the text handed out by GetDisplayInfo stays valid.
  std::wstring m_strDisplayText;
  std::wstring m_strMiddleStatus;
  int m_nClientCount = 0;
  bool m_bRecount = true;
};
