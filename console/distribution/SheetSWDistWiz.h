#pragma once
// CSheetSWDistWiz: the software distribution wizard. It schedules one
// software package for a set of clients: the administrator picks a
// category, a package, a client group and its clients, then when the update
// runs; the last page creates one pending update per client. The sheet
// holds every choice the pages make; the pages read and write it.
//
// Full mode (the scope command) shows every page. Drop mode (a package
// dropped on a client group) knows the category, the package and the group
// already and starts at the client page.
//
// The sheet connects the MASTER repository share when it is built and
// leaves the connection in place. It lives on its caller's stack for one
// run, on the console's user-interface thread.
#include <atomic>
#include <list>
#include <string>

#include "console/distribution/DistributionIds.h"
#include "console/sync/PackageSyncContainer.h"
#include "dbserver/com/IDatabaseComponent.h"
#include "platform/time/datetime.h"
#include "platform/ui/property_sheet.h"

class CComponentData;
class CNode;
class QTreeWidget;

namespace quillane::distribution {

class CSheetSWDistWiz : public tolmira::ui::PropertySheet {
 public:
  // Builds the members, connects the MASTER share and adds the pages. In
  // drop mode `packageNode` is the dropped package; the caller then sets
  // m_pGroupNode and m_pCategoryNode before DoModal. When the database
  // node, its handle, the current view or the share is missing, no page is
  // added and DoModal opens nothing.
  CSheetSWDistWiz(CComponentData* componentData, int startMode, const CNode* packageNode, QWidget* parent = nullptr);

  // The rights check (ADMIN or DISTRSW), then the wizard: ID_WIZFINISH
  // after Finish, IDCANCEL, or -1 when refused or not built.
  int DoModal();

  // Full script path of the package, empty without one.
  std::wstring GetPackageScriptPath() const;
  // The MASTER repository path of the package's database node (ending with
  // a backslash), empty without a package node.
  std::wstring GetMasterPath() const;
  // The package's script file name cut before its last point.
  std::wstring GetPackageBaseName() const;
  // Among the categories of the Software Manager, the first named `name`
  // (case-sensitive); none gives the null-pointer box.
  CNode* FindSettingsCategory(const std::wstring& name);
  // Populates the category when needed and lists its packages; the count.
  int FillPackageList(CNode* categoryNode, QTreeWidget& list);
  // Finds the configuration line of the package script (m_configLine):
  // `configurable` tells whether the script has one. False when the
  // script cannot be read.
  bool ReadImageConfigLine(bool& configurable);
  // The customised copy of a configurable image in the MASTER repository
  // (SheetImageCopy.cpp). PrepareImageCopy makes it, or gives the one made
  // already: its script path in `copyScript`; on failure `reported` tells
  // whether a box has said why.
  bool PrepareImageCopy(std::wstring& copyScript, bool& reported);
  // Copies the package's folder and then its script under the copy's name;
  // a failure removes what was copied and leaves the package as it was.
  bool CopyImagePackage(const std::wstring& sourceScript, const std::wstring& copyScript);
  // Removes the copy's script and folder, when a copy was made and no
  // pending update names it.
  void DeleteImageCopy();
  // The copy's folder name (its package name), empty when there is none.
  std::wstring GetImageCopyFolderName() const;
  const std::wstring& GetImageCopyFolder() const { return m_imageFolderPath; }
  // Pending updates name the copy (or are about to): it stays for them,
  // and nothing of the wizard (a Cancel among them) removes it; false
  // again when none came to name it.
  void KeepImageCopy(bool keep) { m_bImageCopyKept = keep; }

  void AddTargetClient(const CLIENTINFO& client) { m_clients.push_back(client); }
  // Copies the fields the Create step uses into m_currentClient; the other
  // fields (the subnet among them) keep their values.
  void SetCurrentClient(const CLIENTINFO& client);

  // The progress of a package synchronisation (context: the sheet), shown
  // on the remote repository page; 1 asks the synchronisation to stop.
  static int SyncProgress(const wchar_t* repository, const wchar_t* file, int done, int total, void* context);

  // The null-pointer box over the wizard.
  void ShowNullPointer();
  IDatabaseComponent* Database() const;

  int m_nStartMode = kFullMode;
  CComponentData* m_pComponentData = nullptr;
  CNode* m_pDatabaseNode = nullptr;
  CNode* m_pGroupNode = nullptr;
  CNode* m_pCategoryNode = nullptr;
  const CNode* m_pPackageNode = nullptr;
  CNode* m_pICASettingsNode = nullptr;
  CNode* m_pRDPSettingsNode = nullptr;
  CNode* m_pNetworkSettingsNode = nullptr;
  // Repositories of the chosen clients (owned by the database object).
  std::list<SWREPINFO>* m_pRemoteRepositories = nullptr;
  // The remote repositories whose package differs from the MASTER's, and
  // the synchronisations that copy it there.
  std::list<SWREPINFO> m_staleRepositories;
  PackageSyncContainer m_syncContainer;
  bool m_bSyncInProgress = false;
  int m_nSyncedRepositories = 0;
  std::wstring m_currentSyncRepository;
  CLIENTINFO m_currentClient;
  DbConnection* m_hDatabase = nullptr;
  // Whether the image carries ICA or RDP settings: they route the settings
  // pages. Nothing sets them yet, so those pages are not reached.
  bool m_bImageHasICASettings = false;
  bool m_bImageHasRDPSettings = false;
  // The image's customised copy exists; Cancel on the image page stops
  // the copy being made.
  bool m_bImageCopyMade = false;
  bool m_bImageCopyKept = false;
  std::atomic<bool> m_bCancelCopy{false};
  std::list<CLIENTINFO> m_clients;
  int m_RDPChoice = kDistributeImageSettings;
  int m_ICAChoice = kDistributeImageSettings;
  int m_networkChoice = kDistributeImageSettings;
  int m_whenChoice = kWhenNow;
  // The page that led to the client page: 342, 367, or 0 in drop mode.
  int m_nPreviousPage = 0;
  tolmira::time::DateTime m_scheduleTime;
  std::wstring m_masterPath;
  std::wstring m_configLine;
  // The script and folder of the image's customised copy.
  std::wstring m_imageScriptPath;
  std::wstring m_imageFolderPath;

 private:
  bool Connect(CNode* currentNode);
  // `configurable` adds the image page in drop mode.
  void AddPages(bool configurable);
  // A name for the image copy of the script stem `stem` that no file of
  // the repository and no package has; empty when none was found.
  std::wstring FreeImageCopyName(const std::wstring& master, const std::wstring& stem, bool& reported);

  bool m_bBuilt = false;
};

}  // namespace quillane::distribution
