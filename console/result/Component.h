#pragma once
// CComponent: the snap-in's result-pane object, one per console window,
// made by the scope pane's CreateComponent. It shows the children of the
// selected scope node as a list whose columns follow the node's child-item
// type, lends each item its texts and image, keeps the status bar's texts
// and the client count, and answers double-click and refresh. Its data
// objects are built from the list's selection, one item or several.
//
// The verbs, the toolbar, the result pane's own menu, paste and delete are
// the result-pane actions, which build on this object.
//
// Everything runs on the console's user-interface thread.
#include <string>
#include <vector>
#include <string_view>

#include "console/scope/rights/Permissions.h"
#include "platform/mmc/com_object.h"
#include "platform/mmc/mmc.h"

class CComponentData;
class CNode;

// The client commands of the result pane's menu and toolbar.
inline constexpr long ID_CLIENT_REFRESH_INFO = 32781;
inline constexpr long ID_CLIENT_REBOOT = 32784;
inline constexpr long ID_CLIENT_WAKE = 32785;
inline constexpr long ID_CLIENT_REMOTE_SHADOW = 32786;
inline constexpr long ID_CLIENT_CHANGE_INFO = 32790;
inline constexpr long ID_CLIENT_SHUTDOWN = 32809;
inline constexpr long ID_CLIENT_NETWORK_SETTINGS = 32859;
inline constexpr long ID_SAVE_REPORT = 32777;

class CComponent final : public tolmira::mmc::ComObject<IComponent> {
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

  // Columns, items and status texts of the node (MMCN_SHOW); S_FALSE and the
  // default columns without a node.
  HRESULT ShowNode(CNode* node);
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

  // The client commands (commands/). Each takes a client node and answers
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
  // The client commands by menu or toolbar identifier, for a client node;
  // S_FALSE for any other identifier.
  HRESULT OnClientCommand(long command, CNode* node);
  // After a refresh of the client tree: selects again, level by level below
  // the Client Manager, the groups named `path` (top level first); a name no
  // longer there leaves the selection one level up.
  void SelectClientPath(const std::vector<std::wstring>& path);

 private:
  ~CComponent() override;
  void* find_interface(REFIID riid) override;

  // Showing a node (ResultShow.cpp).
  void InsertColumns(const CNode* node);
  void InsertDefaultImageGroupHeaders(const CNode* node);
  void InsertResultItems(const CNode* node);
  void CountClients(const CNode* node);
  void SetStatusTexts(const CNode* node);

  // What the user does in the list (ResultActions.cpp).
  HRESULT OnSelect(IDataObject* dataObject, LPARAM arg);
  HRESULT OnDoubleClick(IDataObject* dataObject);
  HRESULT OnRefresh(IDataObject* dataObject);
  HRESULT OnQueryPaste(IDataObject* source);
  HRESULT RefreshNode(CNode* node);
  bool ShowingScopeItems() const;

  // Data objects (ResultDataObject.cpp).
  HRESULT QueryResultDataObject(IDataObject** dataObject);

  void ShowNullPointer() const;
  void ShowWarning(const std::wstring& text) const;
  void ShowLastError() const;

  // Client commands (commands/).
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

  // The dialogs these commands start (ResultDialogEntryPoints.cpp).
  int RunClientInfoDialog(CNode* node, bool& reboot);
  int RunAutoRefreshDialog(CNode* databaseNode);
  int RunViewerLocationDialog(std::wstring& path);

  CComponentData* m_pComponentData = nullptr;
  CNode* m_pSelectedNode = nullptr;
  IConsole2* m_pConsole = nullptr;
  IConsoleVerb* m_pConsoleVerb = nullptr;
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
