#pragma once
// CSheetSWPkgWiz: the software package wizard. It registers a package file
// (".tsp" with the folder of the same name beside it) in the database of the
// current database node: the file page asks for the file, the name page
// shows its name and description, and the Create page copies the file and
// its folder into the MASTER repository (keeping a dated backup of a package
// it replaces under "Backup"), makes sure the package's category exists and
// adds the package row.
//
// The sheet lives for one run on its caller's stack. It connects the
// repository share in DoModal and disconnects it when it goes, if it made
// the connection itself.
#include <string>

#include "dbserver/com/IDatabaseComponent.h"
#include "platform/ui/property_sheet.h"

class CComponentData;
class CNode;

namespace quillane {

class CPageSWPkgWiz2A;
class CPageSWPkgWiz3;
class CPageSWPkgWiz4;

// The pages' dialog ids.
inline constexpr int IDD_SWPKGWIZ_FILE = 132;
inline constexpr int IDD_SWPKGWIZ_NAME = 290;
inline constexpr int IDD_SWPKGWIZ_CREATE = 294;

// m_source: a package copied into the repository, the wizard's only path.
inline constexpr int kSourceCopyPackage = 258;

class CSheetSWPkgWiz : public tolmira::ui::PropertySheet {
 public:
  // Takes the current node's database node for the connection record and
  // the handle; callers pass mode 0 and start on the file page.
  CSheetSWPkgWiz(CComponentData* componentData, int mode, int startPage);
  ~CSheetSWPkgWiz() override;

  // No handle: the null-pointer box and -1. A user without the register
  // right (or ADMIN): the refusal and -1. A repository share that cannot be
  // connected: its message and -1. Otherwise the wizard's result,
  // ID_WIZFINISH or IDCANCEL.
  int DoModal();

  const std::wstring& PackageFilePath() const { return m_packageFilePath; }
  const std::wstring& PackageName() const { return m_packageName; }
  const std::wstring& PackageDescription() const { return m_packageDescription; }

  CPageSWPkgWiz2A* m_pFilePage;
  CPageSWPkgWiz3* m_pNamePage;
  CPageSWPkgWiz4* m_pCreatePage;
  std::wstring m_packageFilePath;
  std::wstring m_packageName;
  std::wstring m_packageDescription;
  // R: the MASTER repository folder, ending with a backslash.
  std::wstring m_repositoryPath;
  // Where a replaced package's file and folder went, and where they were.
  std::wstring m_backupFilePath;
  std::wstring m_backupFolderPath;
  std::wstring m_repositoryFilePath;
  std::wstring m_repositoryFolderPath;
  BOOL m_bActive = TRUE;
  bool m_bShareConnected = false;
  int m_source = 0;
  CComponentData* m_pComponentData;
  CNode* m_pDatabaseNode = nullptr;
  const DBCONNECTINFO* m_pConnectInfo = nullptr;
  DbConnection* m_hDatabase = nullptr;
  int m_nMode;
  bool m_bReplace = false;
  IDatabaseComponent* m_pDatabase = nullptr;
};

}  // namespace quillane
