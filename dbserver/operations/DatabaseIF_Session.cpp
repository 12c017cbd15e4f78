// Connection and user session: opening and closing a connection, the login
// that names the current user (and makes the first user of a fresh database
// its administrator), and the current user's view name.
#include <memory>
#include <new>
#include <string>

#include "dbserver/operations/ConnectString.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/DebugTrace.h"
#include "platform/odbc/error.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"

namespace odbc = tolmira::odbc;
using tolmira::text::copy_bounded;
using tolmira::text::field_view;

namespace {

constexpr std::wstring_view kConnectionFailed =
    L"Connection to Database failed.. probably the database DSN might not be set up. Please contact your "
    L"administrator";

// The server refused the login: the console offers a credential prompt on
// texts that begin with "Client unable to establish connection".
constexpr std::wstring_view kLoginRefused =
    L"Client unable to establish connection: the database server refused the login.";

// The view the first administrator of a fresh database is given.
constexpr std::wstring_view kFirstAdministratorView = L"All Clients";

// The driver (or the driver manager) turned the connection down: the data
// source, the server or the login was refused, rather than the request being
// malformed.
bool RefusedByDriver(const odbc::Error& error) {
  const std::string& state = error.sqlstate();
  return state.starts_with("08") || state.starts_with("28") || state.starts_with("IM");
}

}  // namespace

DbConnection* CDatabaseIF::OpenDatabase(DBCONNECTINFO* info) {
  if (info == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return nullptr;
  }
  const ConnectString target = BuildConnectString(*info);
  if (target.status == ConnectString::Status::unsupportedType) {
    SetLastErrorText(L"Given database type is not supported.");
    return nullptr;
  }
  if (target.status == ConnectString::Status::invalidTarget) {
    SetLastErrorText(kConnectionFailed);
    return nullptr;
  }
  std::unique_ptr<DbConnection> connection(new (std::nothrow) DbConnection);
  if (connection == nullptr) {
    SetLastErrorText(L"Failed to allocate database pointer.");
    return nullptr;
  }
  try {
    connection->OpenEx(target.text);
  } catch (const odbc::Error& error) {
    // A driver may echo parts of the connection string; the password never
    // goes further.
    const std::wstring message = WithoutSecret(error.message(), field_view(info->szPassword));
    if (RefusedByDriver(error)) {
      DebugTrace(L"OpenDatabase: " + message);
      SetLastErrorText(error.login_refused() ? kLoginRefused : kConnectionFailed);
    } else {
      SetLastErrorText(odbc::Error(error.sqlstate(), message));
    }
    return nullptr;
  }
  return connection.release();
}

BOOL CDatabaseIF::CloseDatabase(DbConnection* db) {
  if (db == nullptr) return TRUE;
  // Closing detaches the recordsets kept on it, so none can reach the
  // connection once it is gone.
  db->Close();
  delete db;
  DebugTrace(L"Finished closing the database connection\n");
  return TRUE;
}

BOOL CDatabaseIF::InitUserSession(DbConnection* db, DBCONNECTINFO* info, const std::wstring* userName) {
  if (info == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return FALSE;
  }
  // Whether this is the first login comes from the database alone: a caller
  // cannot make itself the first administrator through the record.
  BOOL firstRun = FALSE;
  PARAMTRINFO parameters;
  if (ReadParameters(db, &parameters)) {
    firstRun = parameters.RUNONCE;
    info->nFirstRun = parameters.RUNONCE;
    const std::wstring master = L"MASTER";
    SWREPINFO* repository = nullptr;
    if (GetSWRepByName(db, &master, &repository)) {
      copy_bounded(info->szMasterRepPath, std::wstring_view(repository->SWREPPATH));
      copy_bounded(info->szMasterRepUser, std::wstring_view(repository->SWREPUSR));
      copy_bounded(info->szMasterRepPassword, std::wstring_view(repository->SWREPPWD));
    }
  }
  return SetCurrentUser(db, userName, firstRun);
}

BOOL CDatabaseIF::SetCurrentUser(DbConnection* db, const std::wstring* user, BOOL firstRun) {
  if (user == nullptr || user->empty()) {
    SetLastErrorText(L"User name can not be empty.");
    return FALSE;
  }
  if (firstRun) {
    // Only the very first user of a fresh database is made administrator:
    // once one exists, every later user must already be in PERMISS.
    int administrators = 0;
    if (!CountAdministrators(db, &administrators)) return FALSE;
    if (administrators == 0) {
      // The new user is current while the row is stored, so that the view
      // check and the audit row see him; a failed store gives the session
      // back to the user before him.
      const std::wstring previous = m_strCurrentUser;
      m_strCurrentUser = *user;
      PERMISSINFO administrator;
      administrator.USERID = *user;
      administrator.ADMIN = TRUE;
      administrator.VIEWNAME = kFirstAdministratorView;
      if (!SetUserPermission(db, user, &administrator, TRUE)) {
        m_strCurrentUser = previous;
        return FALSE;
      }
    }
  }
  CPermissRecordset permiss(db);
  permiss.SetFilter(L"userid = ?", {*user});
  DebugTrace(L"Before open permiss set\n");
  const BOOL opened = OpenRecordset(permiss, Recordset::OpenType::snapshot, L"Failed to open permiss table");
  DebugTrace(L"After open permiss set\n");
  if (!opened) return FALSE;
  if (permiss.IsEOF()) {
    SetLastErrorText(tolmira::text::format(
        L"Failed to set %s as current user: The username '%s' has not been added to the list of users for this "
        L"database.  Please contact an administrator for this database and ask to be added.",
        *user, *user));
    return FALSE;
  }
  m_strCurrentUser = *user;
  return TRUE;
}

std::wstring CDatabaseIF::GetCurrentViewName(DbConnection* db) {
  const std::wstring user = GetCurrentUser();
  if (user.empty()) return {};
  CPermissRecordset permiss(db);
  permiss.SetFilter(L"userid = ?", {user});
  if (!OpenRecordset(permiss, Recordset::OpenType::snapshot, L"Failed to open permiss recordset")) return {};
  if (permiss.IsEOF()) {
    SetLastErrorText(L"Invalid user ID");
    return {};
  }
  return permiss.m_VIEWNAME;
}
