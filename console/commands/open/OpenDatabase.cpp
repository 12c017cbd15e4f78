// Opening a database node: the connect window, the type check, the
// connection with one credential prompt, the schema version check, the
// user's session with the MASTER repository, the first use of a fresh
// database, and the manager folders.
#include <memory>
#include <string>

#include "console/app/SnapinIds.h"
#include "console/commands/open/DlgDBConnect.h"
#include "console/commands/open/DlgNetworkPassword.h"
#include "console/controls/MessageBoxes.h"
#include "console/scope/ComponentData.h"
#include "console/scope/open/DatabaseLogin.h"
#include "console/scope/open/DatabaseVersion.h"
#include "console/tree/NodeTypes.h"
#include "console/util/system/PasswordScrambling.h"
#include "console/util/system/WinEx.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

using tolmira::text::copy_bounded;
using tolmira::text::field_view;
using tolmira::text::format;

namespace {

constexpr const wchar_t* kInvalidTypeText =
    L"The database type is invalid.  %s only supports SQLite and PostgreSQL databases.";
constexpr std::wstring_view kRefusedConnection = L"Client unable to establish connection";
constexpr const wchar_t* kNoConnectionText = L"%s could not connect to the database: %s";
constexpr const wchar_t* kNoRepositoryText =
    L"This database contains no software repository information.  Please run the %s Service to correct this "
    L"problem.  If that does not solve the problem then add the database to the console and double-click on the "
    L"error node to manually add the information.";
constexpr const wchar_t* kFirstUseText =
    L"Since this is the first time this database has been used you should add yourself as a %s administrator.  "
    L"Otherwise you will need to log into your domain as \"Administrator\" next time to do this.  You can do this "
    L"from the Configuration Manager's User Permissions node.  Click on the 'Create a new user' button.";
// String 1227.
constexpr int kMissingRepositoryString = 1227;

bool IsConsoleType(int type) { return type == DBCONNECT_SQLITE || type == DBCONNECT_POSTGRESQL; }

// The server text up to its first backslash: the machine a credential
// prompt names.
std::wstring ServerMachine(const DBCONNECTINFO& info) {
  const std::wstring_view server = field_view(info.szServer);
  return std::wstring(server.substr(0, server.find(L'\\')));
}

}  // namespace

bool CComponentData::PromptDatabaseLogin(DBCONNECTINFO& info) const {
  quillane::CDlgNetworkPassword prompt(ServerMachine(info), std::wstring(field_view(info.szUser)));
  if (prompt.exec() != QDialog::Accepted) return false;
  copy_bounded(info.szUser, std::wstring_view(prompt.User()));
  std::wstring password = prompt.Password();
  copy_bounded(info.szPassword, std::wstring_view(password));
  std::fill(password.begin(), password.end(), L'\0');
  return true;
}

DbConnection* CComponentData::ConnectDatabase(IDatabaseComponent& database, DBCONNECTINFO& info) {
  for (bool prompted = false;; prompted = true) {
    if (DbConnection* db = database.OpenDatabase(&info)) return db;
    const std::wstring error = *database.GetLastErrorText();
    if (prompted || !error.starts_with(kRefusedConnection)) {
      ShowWarning(format(kNoConnectionText, kProductName, error));
      return nullptr;
    }
    // The server refused the login: the administrator may give another one,
    // and the connection is tried once more in any case.
    PromptDatabaseLogin(info);
  }
}

bool CComponentData::OpenDatabase(CNode* node) {
  IDatabaseComponent* database = Database();
  if (node == nullptr || !node->m_pConnectInfo || database == nullptr) {
    ShowNullPointer();
    return false;
  }
  node->m_bExpanded = true;
  if (node->m_pDatabaseHandle != nullptr) return false;

  CNode* const remembered = m_pCurrentNode;
  auto progress = std::make_unique<quillane::CDlgDBConnect>(std::wstring(node->m_szName));
  progress->Play();

  DBCONNECTINFO& info = *node->m_pConnectInfo;
  if (!IsConsoleType(info.nDatabaseType)) {
    ShowWarning(format(kInvalidTypeText, kProductName));
    return false;
  }
  if (field_view(info.szUser).empty()) ApplySharedDatabaseLogin(info);
  DbConnection* db = ConnectDatabase(*database, info);
  if (db == nullptr) return false;

  // Every refusal from here on leaves the node closed.
  const auto refuse = [&](const std::wstring& text) {
    ShowWarning(text);
    database->CloseDatabase(db);
    return false;
  };
  if (const auto refusal = DatabaseVersionRefusal(*database, db)) return refuse(*refusal);

  info.szMasterRepPath[0] = info.szMasterRepUser[0] = info.szMasterRepPassword[0] = L'\0';
  if (!database->InitUserSession(db, &info, &m_strUserName)) return refuse(*database->GetLastErrorText());
  m_strMasterRepUser = field_view(info.szMasterRepUser);
  m_strMasterRepPassword = quillane::UnscrambleToCString(field_view(info.szMasterRepPassword));
  m_strMasterRepPath = field_view(info.szMasterRepPath);
  // The repository is its path: a MASTER share reached without an account
  // (a folder of this machine, as scripts/run.sh prepares it) is one too.
  if (m_strMasterRepPath.empty()) {
    ShowWarning(format(kNoRepositoryText, kProductName));
    AddErrorNode(node, kMissingRepositoryString);
    database->CloseDatabase(db);
    return false;
  }
  node->SetRepositoryPath(m_strMasterRepPath);

  progress.reset();
  m_pCurrentNode = remembered;
  node->m_pDatabaseHandle = db;
  copy_bounded(info.szMasterRepPassword, std::wstring_view(m_strMasterRepPassword));

  if (info.nFirstRun != 0) {
    quillane::CWinEx win(nullptr, kProductName);
    std::wstring status;
    std::wstring domain;
    if (!win.IsDomainAdministrator(status, domain)) {
      ShowWarning(format(kNotSetUpText, domain));
      return false;
    }
    quillane::MsgBoxText(format(kFirstUseText, kProductName), nullptr, quillane::kBoxInformation);
    database->SetRunOnce(db, FALSE);
  }
  AddManagerNodes(node);
  return true;
}
