#pragma once
// CSheetDBWiz: the database set-up wizard. It adds a database node under the
// console's root for an existing database (an SQLite file or a PostgreSQL
// server; it never creates one). A database without a MASTER repository
// path is given one; a database never set up is given its first
// administrators and subnets. The first set-up goes into the database as
// one change, and the repository's share account goes into swrep.ini of
// the base directory, which the service imports when the wizard restarts
// it.
//
// Pages, in order: CPageDBWiz1 (257), CPageDBWiz3 (301), CPageDBWiz4 (313),
// CPageDBWiz7 (356), CPageDBWiz8 (357), CPageDBWiz9 (358).
#include <string>

#include "dbserver/com/IDatabaseComponent.h"
#include "platform/ui/property_sheet.h"

class CComponentData;

namespace quillane {

inline constexpr int IDD_DBWIZ_NAME = 257;
inline constexpr int IDD_DBWIZ_SERVER = 301;
inline constexpr int IDD_DBWIZ_REPOSITORY = 313;
inline constexpr int IDD_DBWIZ_USERS = 356;
inline constexpr int IDD_DBWIZ_SUBNETS = 357;
inline constexpr int IDD_DBWIZ_FINISH = 358;

// The caption of every page.
inline constexpr const wchar_t* kDBWizCaption = L"Database Setup Wizard";
inline constexpr const wchar_t* kEmptyFieldText = L"Please enter a value for each edit box.";

class CPageDBWiz1;
class CPageDBWiz3;
class CPageDBWiz4;
class CPageDBWiz7;
class CPageDBWiz8;
class CPageDBWiz9;

class CSheetDBWiz : public tolmira::ui::PropertySheet {
 public:
  explicit CSheetDBWiz(QWidget* parent = nullptr);
  // Closes the wizard's database, whether it finished or was cancelled.
  ~CSheetDBWiz() override;

  // Runs the wizard for the scope pane; at Finish adds the database node
  // with its connection record. Always TRUE.
  BOOL RunWizard(CComponentData* data);

  // Connects with the current values: the connection (with one credential
  // prompt), the schema version check and the console user's session,
  // which reports the MASTER repository and the first-use flag. Each
  // failure has shown its message; null then.
  DbConnection* ConnectDatabase();
  // Stores the MASTER repository path (a trailing backslash added when
  // missing); the last-error text and a second warning on failure.
  bool SetRepositoryPath(std::wstring& path);
  // The first set-up of a database never set up: the repository path given
  // on the repository page, the users and the subnets, all at once; the
  // last-error text on failure. Stored subnets are followed by the
  // real-time command RefreshSubnets, so that a running service reloads its
  // subnet list.
  bool StoreFirstSetUp();
  // Writes swrep.ini with the repository path and its share account into
  // the base directory and restarts the service, which imports it.
  void HandOverRepositoryAccount();
  // Restarts the service on the database's machine through netsvc of the
  // base directory.
  void RestartService();

  // The database object; null (after the null-pointer message) without one.
  IDatabaseComponent* Database() const;
  // The connection record of the values entered so far.
  DBCONNECTINFO ConnectInfo() const;

  CComponentData* m_pData = nullptr;
  DbConnection* m_pDatabase = nullptr;
  std::wstring m_strServer;
  std::wstring m_strDescription;
  std::wstring m_strName;
  std::wstring m_strRepositoryPath;
  std::wstring m_strUserName;
  std::wstring m_strRepositoryUser;
  std::wstring m_strRepositoryPassword;
  int m_nDatabaseType = DBCONNECT_SQLITE;
  int m_nFirstUse = 0;
  bool m_bRepositoryPageShown = false;
  bool m_bSubnetPageShown = false;
  // What the repository page, the users page and the subnet page gathered
  // for the first set-up, and the share account for swrep.ini.
  DBSETUPINFO m_setup;
  std::wstring m_strShareUser;
  std::wstring m_strSharePassword;

 private:
  void CloseDatabase();
  void QueueRefreshSubnets(IDatabaseComponent& database);
  void RestartServiceIn(const std::wstring& baseDir);

  CPageDBWiz1* m_page1;
  CPageDBWiz3* m_page3;
  CPageDBWiz4* m_page4;
  CPageDBWiz7* m_page7;
  CPageDBWiz8* m_page8;
  CPageDBWiz9* m_page9;
};

// The sheet of a page, or null.
CSheetDBWiz* DBWizSheet(const tolmira::ui::PropertyPage& page);

}  // namespace quillane
