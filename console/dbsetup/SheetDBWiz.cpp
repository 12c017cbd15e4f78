/*
 * Holds the database wizard's shared state: the pages, the open connection and the values the
 * pages pass between them, and carries out the work they ask for. The server page calls
 * ConnectDatabase, which fills the repository fields and the first-use flag from the database. The
 * repository page calls SetRepositoryPath or fills m_setup, and the subnet page calls
 * StoreFirstSetUp; both routes end in HandOverRepositoryAccount, which writes swrep.ini and
 * restarts the service. RunWizard shows the sheet modally and, on Finish, creates the database
 * node in the console tree with the collected connection details. The sheet owns the connection
 * and closes it on reconnect and on destruction.
 */
#include "console/dbsetup/SheetDBWiz.h"

#include <QApplication>
#include <QCursor>

#include "common/backslashes.h"
#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/dbsetup/PageDBWiz1.h"
#include "console/dbsetup/PageDBWiz3.h"
#include "console/dbsetup/PageDBWiz4.h"
#include "console/dbsetup/PageDBWiz7.h"
#include "console/dbsetup/PageDBWiz8.h"
#include "console/dbsetup/PageDBWiz9.h"
#include "console/dbsetup/ServiceRestart.h"
#include "console/dbsetup/SwrepIni.h"
#include "console/scope/ComponentData.h"
#include "console/scope/PaneCommands.h"
#include "console/scope/open/DatabaseLogin.h"
#include "console/scope/open/DatabaseVersion.h"
#include "console/tree/NodeTypes.h"
#include "console/util/system/RegistrySettings.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

namespace quillane {
namespace {

constexpr const wchar_t* kRegistryReadText = L"An error occurred while attempting to read the registry.";
// The services read table SUBNET again when they take this command.
constexpr const wchar_t* kRefreshSubnetsAction = L"RefreshSubnets";
constexpr const wchar_t* kSwrepNotWrittenText =
    L"The Software Repository account could not be written to swrep.ini in %s.";

// The wait cursor while it lives.
class WaitCursor {
 public:
  // Qt stacks override cursors, so each instance pushes one and its destructor pops exactly that
  // one, even on an early return.
  WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

void Warn(const std::wstring& text) { MsgBoxText(text, nullptr, kBoxWarning); }

// BaseDir of the product key; empty after the registry message.
std::wstring BaseDirectory() {
  std::wstring baseDir;
  // A failed read is warned about here, so callers only see an empty directory.
  if (!RegQueryString(tolmira::registry::HKEY_LOCAL_MACHINE, kProductKey, kBaseDir, baseDir)) {
    Warn(kRegistryReadText);
    return {};
  }
  return baseDir;
}

}  // namespace

// Null when the page has no sheet or its sheet is not a CSheetDBWiz.
CSheetDBWiz* DBWizSheet(const tolmira::ui::PropertyPage& page) { return dynamic_cast<CSheetDBWiz*>(page.Sheet()); }

CSheetDBWiz::CSheetDBWiz(QWidget* parent)
    : PropertySheet(L"Wizard", parent),
      m_page1(new CPageDBWiz1),
      m_page3(new CPageDBWiz3),
      m_page4(new CPageDBWiz4),
      m_page7(new CPageDBWiz7),
      m_page8(new CPageDBWiz8),
      m_page9(new CPageDBWiz9) {
  setObjectName("CSheetDBWiz");
  for (tolmira::ui::PropertyPage* page : {static_cast<tolmira::ui::PropertyPage*>(m_page1),
                                          static_cast<tolmira::ui::PropertyPage*>(m_page3),
                                          static_cast<tolmira::ui::PropertyPage*>(m_page4),
                                          static_cast<tolmira::ui::PropertyPage*>(m_page7),
                                          static_cast<tolmira::ui::PropertyPage*>(m_page8),
                                          static_cast<tolmira::ui::PropertyPage*>(m_page9)}) {
    // Pages are added in wizard order; pages move between each other by returning dialog ids from
    // OnWizardNext and OnWizardBack.
    AddPage(page);
  }
  SetWizardMode();
}

// The connection the wizard opened is closed together with the sheet.
CSheetDBWiz::~CSheetDBWiz() { CloseDatabase(); }

IDatabaseComponent* CSheetDBWiz::Database() const {
  IDatabaseComponent* database = m_pData != nullptr ? m_pData->Database() : nullptr;
  // A missing component is reported here, so callers only need to return on null.
  if (database == nullptr) MsgBoxText(kNullPointerText, nullptr, kBoxError);
  return database;
}

void CSheetDBWiz::CloseDatabase() {
  // m_pDatabase is cleared even when no component is left to close it, so a second call does
  // nothing.
  if (m_pDatabase == nullptr) return;
  if (IDatabaseComponent* database = m_pData != nullptr ? m_pData->Database() : nullptr) {
    database->CloseDatabase(m_pDatabase);
  }
  m_pDatabase = nullptr;
}

DBCONNECTINFO CSheetDBWiz::ConnectInfo() const {
  DBCONNECTINFO info;
  info.nDatabaseType = m_nDatabaseType;
  // copy_bounded fits each string into its fixed-size field.
  copy_bounded(info.szServer, std::wstring_view(m_strServer));
  copy_bounded(info.szDescription, std::wstring_view(m_strDescription));
  return info;
}

BOOL CSheetDBWiz::RunWizard(CComponentData* data) {
  m_pData = data;
  // A null data pointer or a cancelled wizard creates nothing; the result is TRUE either way.
  if (data == nullptr || DoModal() != tolmira::ui::ID_WIZFINISH) return TRUE;
  NODEINFO header{};
  copy_bounded(header.szName, std::wstring_view(m_strName));
  copy_bounded(header.szDescription, std::wstring_view(m_strDescription));
  header.nNodeType = NODETYPE_DATABASE;
  header.nChildItemType = FindNodeType(NODETYPE_DATABASE)->childItemType;
  header.pParent = &data->Root();
  CNode* node = data->CreateNode(&data->Root(), &header, true, true);
  // The login is not kept in the node: opening it takes the shared one.
  DBCONNECTINFO info = ConnectInfo();
  // The repository path stored in the node always ends in a backslash.
  copy_bounded(info.szMasterRepPath, std::wstring_view(WithTrailingBackslash(m_strRepositoryPath)));
  copy_bounded(info.szMasterRepUser, std::wstring_view(m_strRepositoryUser));
  copy_bounded(info.szMasterRepPassword, std::wstring_view(m_strRepositoryPassword));
  // The node takes the first-use flag as the wizard left it, which is zero once StoreFirstSetUp
  // has run.
  info.nFirstRun = m_nFirstUse;
  node->SetConnectInfo(info, true);
  return TRUE;
}

DbConnection* CSheetDBWiz::ConnectDatabase() {
  // The wait cursor stays for the whole attempt and is restored on every return.
  const WaitCursor wait;
  IDatabaseComponent* database = Database();
  if (database == nullptr) return nullptr;
  DBCONNECTINFO info = ConnectInfo();
  ApplySharedDatabaseLogin(info);
  // Any earlier connection is closed first, so going Back and pressing Next again reconnects from
  // scratch.
  CloseDatabase();
  m_strUserName = m_pData->ConsoleUserName();

  DbConnection* db = m_pData->Commands().ConnectDatabase(*m_pData, *database, info);
  if (db == nullptr) return nullptr;
  // A database whose version is refused, or whose user session cannot start, is closed again and
  // reported, and m_pDatabase stays null.
  if (const auto refusal = DatabaseVersionRefusal(*database, db)) {
    Warn(*refusal);
    database->CloseDatabase(db);
    return nullptr;
  }
  if (!database->InitUserSession(db, &info, &m_strUserName)) {
    Warn(*database->GetLastErrorText());
    database->CloseDatabase(db);
    return nullptr;
  }
  // InitUserSession filled info, so the repository account and the first-use flag come from the
  // database; the server page picks its next page from them.
  m_strRepositoryPath = field_view(info.szMasterRepPath);
  m_strRepositoryUser = field_view(info.szMasterRepUser);
  m_strRepositoryPassword = field_view(info.szMasterRepPassword);
  m_nFirstUse = info.nFirstRun;
  m_pDatabase = db;
  return db;
}

bool CSheetDBWiz::SetRepositoryPath(std::wstring& path) {
  IDatabaseComponent* database = Database();
  if (database == nullptr) return false;
  // The trailing backslash is added before storing, and the caller's string receives it too.
  path = WithTrailingBackslash(path);
  if (!database->SetMasterRepositoryPath(m_pDatabase, &path)) {
    Warn(*database->GetLastErrorText());
    Warn(kProductName);
    return false;
  }
  m_strRepositoryPath = path;
  return true;
}

bool CSheetDBWiz::StoreFirstSetUp() {
  IDatabaseComponent* database = Database();
  if (database == nullptr) return false;
  if (!database->SetUpDatabase(m_pDatabase, &m_setup)) {
    Warn(*database->GetLastErrorText());
    return false;
  }
  // After success the pending path becomes the sheet's path and first use is over, so Back and
  // then Next on the subnet page do not store again.
  if (!m_setup.SWREPPATH.empty()) m_strRepositoryPath = WithTrailingBackslash(m_setup.SWREPPATH);
  m_nFirstUse = 0;
  // The services are told to reread the subnets only when some were added.
  if (!m_setup.SUBNETS.empty()) QueueRefreshSubnets(*database);
  return true;
}

void CSheetDBWiz::QueueRefreshSubnets(IDatabaseComponent& database) {
  COMMANDINFO command;
  command.ACTION = kRefreshSubnetsAction;
  // The set-up is stored: a refused command is shown and the wizard goes on.
  if (!database.AddCommand(m_pDatabase, &command)) Warn(*database.GetLastErrorText());
}

void CSheetDBWiz::HandOverRepositoryAccount() {
  const std::wstring baseDir = BaseDirectory();
  // The repository path, share user and password go into swrep.ini; when that fails, the service
  // is not restarted.
  if (!WriteSwrepIni(baseDir, {m_strRepositoryPath, m_strShareUser, m_strSharePassword})) {
    Warn(tolmira::text::format(kSwrepNotWrittenText, baseDir));
    return;
  }
  RestartServiceIn(baseDir);
}

// The server page calls this for a database without a repository path, before the user presses
// Next again.
void CSheetDBWiz::RestartService() { RestartServiceIn(BaseDirectory()); }

void CSheetDBWiz::RestartServiceIn(const std::wstring& baseDir) {
  // Window messages are dispatched meanwhile; the wizard takes no input.
  setEnabled(false);
  // The machine follows from the type and the server text; for example a PostgreSQL server
  // DBHOST:5432 gives \\DBHOST.
  RestartServiceOn(baseDir, DatabaseMachine(m_nDatabaseType, m_strServer));
  setEnabled(true);
}

}  // namespace quillane
