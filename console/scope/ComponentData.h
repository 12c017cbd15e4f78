#pragma once
// CComponentData: the snap-in's scope-pane object, one per snap-in instance.
// It connects to the console's interfaces, owns the console tree (the root
// node and, through it, every node), inserts nodes into the scope pane,
// answers the scope notifications, hands out data objects and expands each
// node by its type. It also keeps what every other console object reads:
// the current node (the node of the most recent data object handed out),
// the console user's account name and the main window.
//
// The root node is MMC's static node: its scope item is the static node's,
// under which the database nodes are inserted.
//
// It offers the scope nodes' context menu (IExtendContextMenu) and keeps the
// database nodes in the console file (IPersistStream).
//
// Its command handlers stay its members, but they open dialogs and wizards
// and so are defined on the commands floor (commands/), as are its
// constructor and the menu's command dispatch. This floor and the floors
// between reach them only through Commands() (PaneCommands.h).
//
// Everything runs on the console's user-interface thread.
#include <array>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "console/scope/rights/Permissions.h"
#include "console/tree/Node.h"
#include "dbserver/com/IDatabaseComponent.h"
#include "platform/mmc/com_object.h"
#include "platform/mmc/mmc.h"

class CComponent;
class CPaneCommands;
class CQuillaneApp;
namespace quillane {
class CSheetClientProperties;
}

// The database text check refuses a group name: string of the rename.
inline constexpr const wchar_t* kInvalidGroupNameText =
    L"Group names must contain more than just spaces and cannot use the following characters: ' |";
// The null-pointer message, shown wherever a console object misses a pointer it needs.
inline constexpr const wchar_t* kNullPointerText =
    L"A NULL pointer was passed but intercepted.  Please shutdown the program to avoid loss of data.";
// A command that found no database behind the current node ("%s": the
// product name).
inline constexpr const wchar_t* kNoDatabaseNodeText =
    L"%s couldn't determine the current database node.  Please select a database node or one of its children "
    L"before attempting this operation again.";
// A database never set up, opened by a user outside the domain's
// administrators; it names the group to join, also on a machine without a
// domain, where the local group "tolmira-admins" stands for it.
inline constexpr const wchar_t* kNotSetUpText =
    L"This database has not been set up yet.  You must be an Administrator on the domain %s to configure a database "
    L"for the first time.  Join the group \"Domain Admins\" (on a machine without a domain, the local group "
    L"\"tolmira-admins\") and start the console again.";
// String 215: the group of the clients that have no value for a level.
inline constexpr const wchar_t* kUnassignedGroup = L"Unassigned";

class CComponentData final
    : public tolmira::mmc::ComObject<IComponentData, IExtendContextMenu, IPersistStream, ISnapinHelp> {
 public:
  // Every pointer null, the root node constructed, not initialised, the
  // commands installed (commands/ConsoleCommands.cpp). Holds the library's
  // lock count while it lives.
  CComponentData();
  // The commands above the panes (PaneCommands.h).
  CPaneCommands& Commands() const { return *m_pCommands; }

  // IComponentData.
  HRESULT Initialize(IUnknown* console) override;
  HRESULT CreateComponent(IComponent** component) override;
  HRESULT Notify(IDataObject* dataObject, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) override;
  HRESULT Destroy() override;
  HRESULT QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES type, IDataObject** dataObject) override;
  HRESULT GetDisplayInfo(SCOPEDATAITEM* item) override;
  HRESULT CompareObjects(IDataObject* first, IDataObject* second) override;

  // IExtendContextMenu (menu/ScopeMenu.cpp): the items of the node's type,
  // and their commands (always S_FALSE), handed to the commands floor
  // (commands/menu/ScopeMenuCommands.cpp).
  HRESULT AddMenuItems(IDataObject* dataObject, IContextMenuCallback* callback, long* allowed) override;
  HRESULT Command(long command, IDataObject* dataObject) override;
  // The database set-up wizard.
  void OnAddDatabase();
  // Selects the Client Manager, lets the user choose a view and makes it the
  // current one; the view wizard when the choice asks for it.
  void OnChangeCurrentView();

  // IPersistStream (ConsoleFile.cpp). GetClassID and GetSizeMax are not
  // implemented; IsDirty is always S_OK. Load refuses a damaged stream with
  // a warning and E_FAIL, and then makes no node.
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  // Tree services.
  // A new child of `parent` from the header, inserted into the scope pane
  // when asked; null without a parent or a header.
  CNode* CreateNode(CNode* parent, const NODEINFO* info, bool insert, bool hasChildren);
  // IConsoleNameSpace::InsertItem of the node below its parent's scope item;
  // the item becomes the node's. Without children announced the node shows
  // no expand sign.
  HRESULT InsertScopeItem(CNode* parent, CNode* node, bool hasChildren);
  // Inserts every child of the node into the scope pane again.
  void ReinsertChildren(CNode* node);
  CNode* GetCurrentNode() const { return m_pCurrentNode; }
  HRESULT QueryCurrentNode(CNode** node) const;
  // 0 when the node is expanded (or has nothing to expand), 1 when the
  // expansion failed and may be tried again.
  int ExpandNode(CNode* node);
  // The Client Manager of the current node's database; null without one.
  CNode* GetClientManagerNode() const;
  // Rebuild a subtree from the database: the Client Manager, the Software
  // Manager, or the report folder of `folderType` (16 or 21) of the current
  // database. 0 when rebuilt (or nothing to rebuild), 1 when the expansion
  // failed.
  int RefreshClientManager();
  int RefreshSoftwareManager();
  int RefreshReportFolder(std::int32_t folderType);
  // The client's fields for the view's levels ("group1" to "group3", "OS",
  // "Image", compared with exact case); a level the view does not use gets
  // none. False when a used level names any other column.
  static bool GetViewGroupFields(const tag_VIEWINFO& view, CLIENTINFO& client, std::array<std::wstring*, 3>& fields);
  // Appends, depth first, every client (type 6) below the node, without
  // descending into clients.
  static void CollectClientNodes(const CNode* node, std::vector<CNode*>& clients);
  // Selects the node's scope item in the console.
  void SelectScopeNode(const CNode* node);
  // Selects the node and expands it now when it was not expanded yet.
  void SelectAndExpand(CNode* node);
  // The Update Manager (type 12) or a report folder (types 16, 19, 21, 26
  // and 28) of the current database, selected and expanded with every node
  // on the way; none for any other type. A missing database or folder
  // shows the null-pointer message and gives none.
  CNode* GetFolderNode(std::int32_t type);

  // The database object of the process; null until Initialize shared it.
  IDatabaseComponent* Database() const;
  // The current user's client view of the database of `node` (the current
  // node when none). Without one, none, and with `showMessage` the warning
  // that no view is assigned.
  std::optional<tag_VIEWINFO> GetCurrentViewInfo(bool showMessage, const CNode* node = nullptr);
  // The clients of the group `node` at view level `level` (1 to 3; any other
  // level: the whole current view). A refusal shows the last-error text.
  bool GetGroupClients(int level, const CNode* node, std::vector<CLIENTINFO>& clients);
  // The values of level `level` (1 to 3) below the group `node`, or the
  // first level's values for any other level. A refusal shows the
  // last-error text.
  bool GetGroupNodes(int level, const CNode* node, std::vector<GROUPNODEINFO>& values);
  // Creation time now, the console user, error code 0.
  void InitLogEntry(LOGENTRYINFO& entry) const;
  // The share path of the repository named MASTER (in any case) of the
  // node's database, as stored; empty without one or without a handle.
  std::wstring GetMasterRepositoryPath(const CNode* node);
  // The MASTER repository of the database opened most recently: the path
  // (ending with a backslash), the user and the plain password.
  const std::wstring& MasterRepositoryPath() const { return m_strMasterRepPath; }
  const std::wstring& MasterRepositoryUser() const { return m_strMasterRepUser; }
  const std::wstring& MasterRepositoryPassword() const { return m_strMasterRepPassword; }
  const std::wstring& ConsoleUserName() const { return m_strUserName; }
  CComponent* ResultPane() const { return m_pComponent; }
  // A window made active or a new one: the result pane that commands use.
  void SetResultPane(CComponent* component) { m_pComponent = component; }
  CNode& Root() { return m_root; }

  // Opens a database node (commands/open/OpenDatabase.cpp): true when it is open and its
  // manager folders were added. A node that holds a handle gives false at
  // once; every refusal shows its message and leaves the node closed.
  bool OpenDatabase(CNode* node);
  // The connection of the record, with one credential prompt when the
  // server refused the login; the connect warning on failure.
  DbConnection* ConnectDatabase(IDatabaseComponent& database, DBCONNECTINFO& info);

  // The fixed folders (populate/Folders.cpp).
  void AddManagerNodes(CNode* node);
  void AddErrorNode(CNode* node, int stringId);
  void AddReportFolders(CNode* node);
  void AddConfigurationFolders(CNode* node);

  // The populate operations, one per node type with children (populate/).
  // Those answering bool leave their node unexpanded on false.
  bool PopulateClientTree(CNode* node, int viewLevel, bool insertScope);
  void PopulateSoftwareCategories(CNode* node, bool insertScope);
  void PopulateSoftwarePackages(CNode* node);
  void PopulateUpdates(CNode* node);
  bool PopulateClientListings(CNode* node);
  bool PopulateListingClients(CNode* node);
  bool PopulateLogReports(CNode* node);
  bool PopulateLogEntries(CNode* node);
  bool PopulateUsers(CNode* node);
  bool PopulateSubnets(CNode* node);
  bool PopulateGroupTypes(CNode* node);
  bool PopulateViews(CNode* node);
  bool PopulatePreferences(CNode* node);
  bool PopulateRepositories(CNode* node);
  bool PopulateDefaultImages(CNode* node);
  bool PopulateIPRanges(CNode* node);
  // The database set-up wizard (commands/handlers/DatabaseSetupHandlers.cpp).
  void RunDatabaseWizard();
  // The default client configuration commands
  // (commands/handlers/DefaultConfigurationHandlers.cpp): the wizard for a new
  // configuration or for the one of a configuration node, and the
  // preferences dialog (the wizard while there is no configuration).
  void OnNewDefaultConfiguration();
  void OnDefaultConfigurationProperties(CNode* node);
  void OnDefaultConfigurationPreferences(CNode* node);
  // The repair of a missing MASTER repository (commands/handlers/).
  bool OnRepairRepository(CNode* node);

  // The discovery files on the MASTER share of the node's database
  // (shares/ShareFiles.cpp): true on success; every failure has shown its
  // message. A missing file reads as an empty list. A range file with a
  // line that is no range reads as an empty list and false; a subnet
  // selection with a range line reads as an empty list and false.
  bool ReadIPRangeFile(const CNode* node, const wchar_t* fileName, std::list<tag_IPRANGEINFO>& ranges) const;
  bool WriteIPRangeFile(const CNode* node, const wchar_t* fileName, const std::list<tag_IPRANGEINFO>& ranges) const;
  bool ReadSubnetSelectionFile(const CNode* node, const wchar_t* fileName, std::list<std::wstring>& subnets) const;
  bool WriteSubnetSelectionFile(const CNode* node, const wchar_t* fileName,
                                const std::list<std::wstring>& subnets) const;

  // The properties of subnets, IP ranges, repositories and users
  // (commands/handlers/), each given the item's node.
  void OnSubnetProperties(CNode* node);
  void OnIPRangeProperties(CNode* node);
  void OnRepositoryProperties(CNode* node);
  void OnUserProperties(CNode* node);
  // The discovery options dialog on the current node: true when confirmed,
  // with `preferSubnets` set for subnets and cleared for IP ranges.
  bool RunDiscoveryOptions(bool& preferSubnets);

  // The result pane shows the node again (the current node when none),
  // unless the node is being refreshed while another node is shown.
  void UpdateResultPane(CNode* node);

  // Discovery of all clients or new ones (commands/handlers/FindClientsHandler.cpp).
  void OnFindClients(bool allClients);

  // Properties of a node or result item (commands/handlers/PropertiesHandler.cpp):
  // the handler of its type; none means the current node.
  void OnProperties(CNode* node);

  // The software commands (commands/handlers/SoftwareHandlers.cpp): the package
  // wizard, and the properties of a package item, a pending update item and
  // the current category node. Each checks its right and refreshes what
  // the dialog changed.
  void OnNewPackage();
  void OnPackageProperties(CNode* node);
  void OnUpdateProperties(CNode* node);
  void OnCategoryProperties();

  // The other command handlers (commands/handlers/), one file per area.
  void RunWizardChooser();
  void OnNewGroup();
  void OnNewUser();
  void OnNewUpdate();
  void OnNewView();
  void OnNewReport();
  void OnNewSubnet();
  void OnNewClient();
  void OnNewRepository();
  void OnNewIPRange();
  // The command handlers of the preferences, the log archive and the table
  // export (commands/handlers/).
  void OnPreferenceProperties(CNode* node, std::int32_t kind);
  void OnLoggingOptions(CNode* node);
  void OnSNMPSettings();
  void OnArchiveLog();
  void OnExportTables();
  // After the services were asked to gather client information: the
  // auto-refresh window waits for them, then the Client Manager is rebuilt.
  // True when it was rebuilt; false when the window did not run to its end.
  bool AutoRefreshClientManager(DbConnection* database);

  // IDOK with the chosen view's name, IDCANCEL, or the view-wizard button
  // with the name typed for a new view, if any.
  int RunSelectViewDialog(DbConnection* database, std::wstring& viewName);
  // The view wizard; `viewName` is the name its name page starts with.
  void RunViewWizard(const std::wstring& viewName = {});
  // The distribution wizard for a package dropped on the Client Manager or
  // a group.
  void RunDistributionWizardFor(const CNode* package, CNode* group);

  // The services of the command handlers (ScopeServices.cpp): queues the
  // rebuild of the boot images for the database of `handle` (the current
  // node's when none): 0 when queued, 1 otherwise.
  int QueueBootFloppyRebuild(DbConnection* handle);
  // One topic of the help folder, such as "Client Manager/clients.htm".
  void ShowHelpTopic(const wchar_t* topic);
  // ISnapinHelp: the help folder's path for the console's help menu.
  HRESULT GetHelpTopic(LPOLESTR* helpFile) override;

  // What the handlers share: the boxes they show, the rights check and the
  // database handle.
  void ShowNullPointer() const;
  void ShowLastError() const;
  void ShowWarning(const std::wstring& text) const;
  // ADMIN or `right` in a fresh snapshot of the node's database; otherwise
  // the refusal dialog with `refusal`.
  bool HasRight(const CNode* node, BOOL CPermissions::*right, const wchar_t* refusal) const;
  // The node's database handle; without one the null-pointer message.
  DbConnection* RequireHandle(const CNode* node) const;
  // A child of `parent` from the type's table entry, named `name` (with
  // the description when given) and shown with `image`.
  CNode* AddChildNode(CNode* parent, std::int32_t type, const std::wstring& name, const std::wstring& description,
                      std::int32_t image, std::int32_t childItemType, bool insert, bool hasChildren);
  // A new package item under the category node, filled from the package's
  // row as the database reads it (populate/PackageItem.h); false when a
  // column could not be set.
  bool AddPackageItem(CNode* category, const SWPKGINFO& row);

  // The client, group and view handlers (commands/handlers/).
  void OnGroupTypeProperties(CNode* node);
  void OnViewProperties(CNode* node);
  // The client's property sheet: the open one brought to the front, or a
  // new modeless one added to the open sheets.
  void ShowClientProperties(CNode* node);
  // A sheet whose window has closed leaves the open sheets.
  void RemoveClientSheet(quillane::CSheetClientProperties* sheet);
  const std::list<quillane::CSheetClientProperties*>& ClientSheets() const { return m_clientSheets; }
  // Rebuilds a folder of result items from the database and shows it.
  void RefreshItemFolder(CNode* folder);

 private:
  ~CComponentData() override;
  void* find_interface(REFIID riid) override;
  friend class CConsoleCommands;

  // The dispatch of the context menu's commands (commands/menu/).
  HRESULT RunMenuCommand(long command);

  HRESULT OnExpand(IDataObject* dataObject, bool expand, HSCOPEITEM item);
  HRESULT OnDelete(IDataObject* dataObject);
  HRESULT OnRename(IDataObject* dataObject, const wchar_t* newName);
  HRESULT RenameGroup(CNode* node, const std::wstring& newName);
  void DeleteDatabaseNode(CNode* node);
  void DeleteReportNode(CNode* node);
  // The delete, destroy, make current, clear flags and expand steps of a
  // rebuild; the expansion's result. The result pane forgets the rows and
  // the selected item that name the children first, and shows the node
  // again when it listed them (or, with `show`, after a good expansion).
  int RebuildNode(CNode* node, bool show = false);
  void ApplyRootHeader(HSCOPEITEM staticItem);
  // The result pane reads the current node's list again.
  void RefreshCurrentNode();
  // The path of a file on the MASTER share of the node's database and the
  // connection record whose login reaches it; null after the message when
  // there is no record or no MASTER path.
  const DBCONNECTINFO* ShareFileLocation(const CNode* node, const wchar_t* fileName, std::wstring& path) const;
  bool ReadShareFile(const CNode* node, const wchar_t* fileName, std::list<std::wstring>& lines) const;
  bool WriteShareFile(const CNode* node, const wchar_t* fileName, const std::list<std::wstring>& lines) const;
  // The folder of `type` under the Configuration Manager of the current
  // node's database; null when it is not there.
  CNode* ConfigurationFolder(std::int32_t type) const;
  // Closes the open client sheets of a database (the removal of its node),
  // or every one without a database (the end of the console).
  void CloseClientSheets(const CNode* databaseNode = nullptr);
  // Our credential prompt; the entered login goes into the record. False
  // when it was cancelled.
  bool PromptDatabaseLogin(DBCONNECTINFO& info) const;
  // ADMIN in a fresh snapshot of the node's database; otherwise the refusal
  // for default client configurations.
  bool MayChangeDefaultConfigurations(const CNode* node) const;
  // The default configuration wizard on the node's database (after the
  // rights check), editing `configuration` when given; its result.
  int RunDefaultConfigurationWizard(CNode* node, CNode* configuration);

  CPaneCommands* m_pCommands = nullptr;
  CQuillaneApp* m_pApp = nullptr;
  CComponent* m_pComponent = nullptr;
  std::wstring m_strVersion;
  std::wstring m_strUserName;
  std::wstring m_strMasterRepPath;
  std::wstring m_strMasterRepUser;
  std::wstring m_strMasterRepPassword;
  IConsoleNameSpace2* m_pConsoleNameSpace = nullptr;
  IConsole2* m_pConsole = nullptr;
  IImageList* m_pImageList = nullptr;
  HBITMAP m_hSmallStrip = nullptr;
  HBITMAP m_hLargeStrip = nullptr;
  HSCOPEITEM m_hStaticNode = 0;
  CNode* m_pCurrentNode = nullptr;
  CNode m_root;
  tolmira::window::HWND m_hMainWindow{};
  IDisplayHelp* m_pDisplayHelp = nullptr;
  std::list<quillane::CSheetClientProperties*> m_clientSheets;
  bool m_bInitialized = false;
};
