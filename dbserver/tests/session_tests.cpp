/*
 * Tests opening and closing database connections and starting user sessions through the server.
 * ConnectionRecord rebuilds the DBCONNECTINFO a caller would fill from the test database's
 * connection string. Open and Close track each connection so TearDown closes any the test left
 * open, and Login wraps InitUserSession. The tests cover the first-run path where the first user
 * becomes administrator, refusal of unknown users, master repository details copied into the
 * record, current view lookup, and kept recordsets after close. They also check connection
 * failures whose debug traces must not contain the password. A plain test checks database types
 * that are refused without any connection.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbserver/operations/DebugTrace.h"
#include "dbserver/tests/support/audit_rows.h"
#include "dbserver/tests/support/gorvantrel_test.h"
#include "platform/odbc/connect/connection_string.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"

namespace gorvantrel::testing {
namespace {

namespace odbc = tolmira::odbc;
using tolmira::text::copy_bounded;
using tolmira::text::field_view;

// Expected failure texts, compared verbatim with GetLastErrorText.
constexpr const wchar_t* kConnectionFailed =
    L"Connection to Database failed.. probably the database DSN might not be set up. Please contact your "
    L"administrator";
constexpr const wchar_t* kLoginRefused =
    L"Client unable to establish connection: the database server refused the login.";

// The user name appears twice, for example "bob" gives "Failed to set bob as current user: The
// username 'bob' ...".
std::wstring NotAUser(const std::wstring& user) {
  return L"Failed to set " + user + L" as current user: The username '" + user +
         L"' has not been added to the list of users for this database.  Please contact an administrator for this "
         L"database and ask to be added.";
}

class SessionTest : public GorvantrelTest {
 protected:
  void TearDown() override {
    // Closes connections still tracked before the base teardown; those closed through Close were
    // already removed.
    for (DbConnection* connection : opened_) server().CloseDatabase(connection);
    GorvantrelTest::TearDown();
  }

  // The connection record of the test's database, as the console fills it.
  DBCONNECTINFO ConnectionRecord() const {
    // A key that is missing from the connection string gives an empty text, so absent attributes
    // leave empty fields in the record.
    const std::vector<odbc::Attribute> attributes = odbc::parse_connection_string(database().connection_string());
    const auto value = [&](const wchar_t* key) { return odbc::find_attribute(attributes, key).value_or(L""); };
    DBCONNECTINFO info;
    // For SQLite the server field holds only the database file path; user and password stay empty.
    if (engine() == odbc::Engine::sqlite) {
      info.nDatabaseType = DBCONNECT_SQLITE;
      copy_bounded(info.szServer, std::wstring_view(value(L"Database")));
      return info;
    }
    info.nDatabaseType = DBCONNECT_POSTGRESQL;
    // Built as host:port/database, for example Servername db, Port 5432 and Database x give
    // "db:5432/x".
    const std::wstring server = value(L"Servername") + L":" + value(L"Port") + L"/" + value(L"Database");
    copy_bounded(info.szServer, std::wstring_view(server));
    copy_bounded(info.szUser, std::wstring_view(value(L"UID")));
    copy_bounded(info.szPassword, std::wstring_view(value(L"PWD")));
    return info;
  }

  // Opens through the server; closed at the end of the test unless the test
  // closes it.
  DbConnection* Open(DBCONNECTINFO& info) {
    DbConnection* connection = server().OpenDatabase(&info);
    // Only connections that opened are tracked, so TearDown never closes a null pointer.
    if (connection != nullptr) opened_.push_back(connection);
    return connection;
  }

  BOOL Close(DbConnection* connection) {
    // Removed from tracking first, so TearDown does not close this connection a second time.
    std::erase(opened_, connection);
    return server().CloseDatabase(connection);
  }

  BOOL Login(DbConnection* connection, DBCONNECTINFO& info, const std::wstring& user) {
    return server().InitUserSession(connection, &info, &user);
  }

  std::int64_t Count(const std::wstring& statement) { return sql().query_int64(statement).value_or(-1); }

 private:
  std::vector<DbConnection*> opened_;
};

TEST_P(SessionTest, TheFirstUserOfAFreshDatabaseBecomesItsAdministrator) {
  // The MASTER path is stored without a trailing backslash; the login copies it into the record
  // with one added.
  sql().execute(L"UPDATE SWREPS SET SWREPPATH = ?, SWREPUSR = 'repuser', SWREPPWD = 'scrambled' "
                L"WHERE SWREPNAME = 'MASTER'",
                {std::wstring(L"\\\\server\\share")});
  DBCONNECTINFO info = ConnectionRecord();
  DbConnection* connection = Open(info);
  ASSERT_NE(connection, nullptr) << *server().GetLastErrorText();
  EXPECT_EQ(server().GetCurrentUser(), L"");

  ASSERT_TRUE(Login(connection, info, L"anna")) << *server().GetLastErrorText();
  EXPECT_EQ(server().GetCurrentUser(), L"anna");
  // The first-run flag in the record is filled from the database during login.
  EXPECT_EQ(info.nFirstRun, TRUE);
  EXPECT_EQ(field_view(info.szMasterRepPath), L"\\\\server\\share\\");
  EXPECT_EQ(field_view(info.szMasterRepUser), L"repuser");
  EXPECT_EQ(field_view(info.szMasterRepPassword), L"scrambled");

  PERMISSINFO* rights = nullptr;
  // A null user name asks for the current user's rights.
  ASSERT_TRUE(server().GetUserPermission(connection, nullptr, &rights));
  EXPECT_EQ(rights->USERID, L"anna");
  EXPECT_EQ(rights->ADMIN, TRUE);
  EXPECT_EQ(rights->REPORT, FALSE);
  EXPECT_EQ(rights->MANADDCLIENT, FALSE);
  EXPECT_EQ(rights->VIEWNAME, L"All Clients");
  EXPECT_EQ(server().GetCurrentViewName(connection), L"All Clients");
  // Creating the first administrator writes exactly one audit row, attributed to the new user.
  const std::vector<LoggedRow> audit = LoggedRows(sql());
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].action, L"Created user \"anna\"");
  EXPECT_EQ(audit[0].user, L"anna");
  // The flag stays for the console's own first-run steps.
  EXPECT_EQ(Count(L"SELECT RUNONCE FROM PARAMTR"), 1);

  EXPECT_TRUE(Close(connection));
  // Closing the connection does not clear the current user.
  EXPECT_EQ(server().GetCurrentUser(), L"anna");
}

TEST_P(SessionTest, ALaterUserMustAlreadyBeInPermiss) {
  DBCONNECTINFO info = ConnectionRecord();
  DbConnection* connection = Open(info);
  ASSERT_NE(connection, nullptr) << *server().GetLastErrorText();
  ASSERT_TRUE(Login(connection, info, L"anna"));
  // REPORT is raised directly, so the later re-login can show it does not reset the rights.
  sql().execute(L"UPDATE PERMISS SET REPORT = 1 WHERE USERID = 'anna'");

  // The flag is still set, but the database has its administrator now.
  EXPECT_FALSE(Login(connection, info, L"bob"));
  EXPECT_EQ(*server().GetLastErrorText(), NotAUser(L"bob"));
  // The refused login leaves the previous user current and adds no PERMISS row.
  EXPECT_EQ(server().GetCurrentUser(), L"anna");
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM PERMISS"), 1);

  // The administrator logs in again and keeps the rights she was given.
  ASSERT_TRUE(Login(connection, info, L"anna"));
  EXPECT_EQ(Count(L"SELECT REPORT FROM PERMISS WHERE USERID = 'anna'"), 1);

  AddUser(L"bob", false, L"All Clients");
  ASSERT_TRUE(Login(connection, info, L"bob"));
  EXPECT_EQ(server().GetCurrentUser(), L"bob");
  // Only the first-run creation is audited; the later logins add no audit row.
  EXPECT_EQ(LoggedActions(sql()), (std::vector<std::wstring>{L"Created user \"anna\""}));
}

TEST_P(SessionTest, WithoutTheFirstRunFlagNobodyIsMadeAdministrator) {
  sql().execute(L"UPDATE PARAMTR SET RUNONCE = 0");
  DBCONNECTINFO info = ConnectionRecord();
  info.nFirstRun = TRUE;  // what the caller puts there does not count
  DbConnection* connection = Open(info);
  ASSERT_NE(connection, nullptr);
  EXPECT_FALSE(Login(connection, info, L"mallory"));
  EXPECT_EQ(*server().GetLastErrorText(), NotAUser(L"mallory"));
  // The login overwrites the record's flag with the database's value.
  EXPECT_EQ(info.nFirstRun, FALSE);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM PERMISS"), 0);
  EXPECT_EQ(server().GetCurrentUser(), L"");
}

TEST_P(SessionTest, AFailedFirstAdministratorLeavesThePreviousUserCurrent) {
  // With no view rows, "All Clients" cannot be read, so creating the first administrator fails.
  sql().execute(L"DELETE FROM CLNTVIEW");
  server().SetUser(L"before");
  DBCONNECTINFO info;
  // A default record on the fixture's own connection is enough to reach the first-run path.
  EXPECT_FALSE(Login(db(), info, L"anna"));
  EXPECT_EQ(*server().GetLastErrorText(), L"Failed to get view info for All Clients");
  EXPECT_EQ(server().GetCurrentUser(), L"before");
  // The failure leaves no PERMISS row and keeps the previous user current.
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM PERMISS"), 0);
}

TEST_P(SessionTest, TheSessionStartsEvenWhenTheMasterRepositoryCannotBeRead) {
  sql().execute(L"DELETE FROM SWREPS");
  AddUser(L"anna", true);
  DBCONNECTINFO info = ConnectionRecord();
  copy_bounded(info.szMasterRepPath, L"kept");
  // The login succeeds with the repository error left as the last text, and the record's path is
  // left as the caller set it.
  ASSERT_TRUE(Login(db(), info, L"anna"));
  EXPECT_EQ(*server().GetLastErrorText(), L"No record is found in SWREPS table");
  EXPECT_EQ(field_view(info.szMasterRepPath), L"kept");
  EXPECT_EQ(info.nFirstRun, TRUE);

  sql().execute(L"DELETE FROM PARAMTR");
  AddUser(L"bob", false);
  ASSERT_TRUE(Login(db(), info, L"bob"));
  // With no PARAMTR row the login still succeeds and becomes current, reporting the missing row
  // only as the last text.
  EXPECT_EQ(*server().GetLastErrorText(), L"No record is found in paramter table.");
  EXPECT_EQ(server().GetCurrentUser(), L"bob");
}

TEST_P(SessionTest, AnEmptyUserNameIsRefused) {
  DBCONNECTINFO info = ConnectionRecord();
  EXPECT_FALSE(Login(db(), info, L""));
  EXPECT_EQ(*server().GetLastErrorText(), L"User name can not be empty.");
  // Clearing the text shows that the null-name call sets the refusal itself rather than leaving
  // the earlier one.
  server().SetLastErrorText(L"");
  EXPECT_FALSE(server().InitUserSession(db(), &info, nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"User name can not be empty.");
  // A null record pointer is reported before the missing user name.
  EXPECT_FALSE(server().InitUserSession(db(), nullptr, nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid pointer passed.");
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM PERMISS"), 0);
}

TEST_P(SessionTest, TheCurrentViewNameComesFromTheCurrentUsersRow) {
  server().SetLastErrorText(L"earlier");
  // With no current user the result is empty and the earlier error text is left untouched.
  EXPECT_EQ(server().GetCurrentViewName(db()), L"");
  EXPECT_EQ(*server().GetLastErrorText(), L"earlier");

  server().SetUser(L"ghost");
  EXPECT_EQ(server().GetCurrentViewName(db()), L"");
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid user ID");

  AddUser(L"anna", false);
  server().SetUser(L"anna");
  // A user row without a view gives an empty name.
  EXPECT_EQ(server().GetCurrentViewName(db()), L"");
  AddUser(L"bob", false, L"All Clients");
  // The user is found despite the different letter case.
  server().SetUser(L"BOB");
  EXPECT_EQ(server().GetCurrentViewName(db()), L"All Clients");

  // A default-constructed connection was never opened, so reading PERMISS fails.
  DbConnection closed;
  EXPECT_EQ(server().GetCurrentViewName(&closed), L"");
  EXPECT_EQ(*server().GetLastErrorText(), L"Failed to open permiss recordset");
}

TEST_P(SessionTest, ClosingDetachesTheRecordsetsKeptOnTheConnection) {
  DBCONNECTINFO info = ConnectionRecord();
  DbConnection* connection = Open(info);
  ASSERT_NE(connection, nullptr);
  ASSERT_TRUE(Login(connection, info, L"anna"));
  tag_VIEWINFO* view = nullptr;
  // Passing TRUE keeps the recordsets on the server, where KeptPermissSet exposes them.
  ASSERT_TRUE(server().GetCurrentViewInfo(connection, &view, TRUE));
  ASSERT_NE(server().KeptPermissSet(), nullptr);

  EXPECT_TRUE(Close(connection));
  // After the close, the kept recordset no longer refers to any database.
  EXPECT_EQ(server().KeptPermissSet()->GetDatabase(), nullptr);
  // Closing a null connection returns TRUE.
  EXPECT_TRUE(server().CloseDatabase(nullptr));
  // The next call renews the kept recordsets on the connection it is given.
  ASSERT_TRUE(server().GetCurrentViewInfo(db(), &view, TRUE));
  EXPECT_EQ(view->VIEWNAME, L"All Clients");
}

TEST_P(SessionTest, ARefusedConnectionFailsWithTheRefusalTextAndNoPassword) {
  DBCONNECTINFO info = ConnectionRecord();
  // The semicolon and closing brace need quoting inside an ODBC connection string, so they test
  // that the password is quoted correctly and kept out of the traces.
  const std::wstring password = L"Wr0ng;pa55}word";
  if (engine() == odbc::Engine::sqlite) {
    // For SQLite the refusal comes from pointing at a file that does not exist in the test folder.
    copy_bounded(info.szServer, std::wstring_view(tolmira::text::widen((database().folder() / "missing.db").string())));
  }
  copy_bounded(info.szPassword, std::wstring_view(password));
  std::vector<std::wstring> traces;
  // Every debug trace written during Open is captured; the sink is reset right after so later
  // tests are not affected.
  SetDebugTraceSink([&](std::wstring_view text) { traces.emplace_back(text); });
  DbConnection* connection = Open(info);
  SetDebugTraceSink({});

  EXPECT_EQ(connection, nullptr);
  // The server refused the login (a SQLite file has none: it is missing).
  EXPECT_EQ(*server().GetLastErrorText(), engine() == odbc::Engine::postgresql ? kLoginRefused : kConnectionFailed);
  ASSERT_FALSE(traces.empty());
  for (const std::wstring& trace : traces) EXPECT_EQ(trace.find(password), std::wstring::npos) << trace;
  if (engine() == odbc::Engine::sqlite) {
    // The failed open must not create the missing file.
    EXPECT_FALSE(std::filesystem::exists(database().folder() / "missing.db"));
  }
}

// Runs without a test database: the checks need only a bare CDatabaseIF.
TEST(SessionOpen, TypesWithoutADriverAreRefusedBeforeAnyConnection) {
  CDatabaseIF server;
  for (const int type : {int{DBCONNECT_ACCESS}, int{DBCONNECT_SQLSERVER}, int{DBCONNECT_ORACLE},
                         int{DBCONNECT_SYBASE}, 42}) {
    DBCONNECTINFO info;
    info.nDatabaseType = type;
    copy_bounded(info.szServer, L"C:\\Data\\tolmira.mdb");
    server.SetLastErrorText(L"");
    EXPECT_EQ(server.OpenDatabase(&info), nullptr) << type;
    EXPECT_EQ(*server.GetLastErrorText(), L"Given database type is not supported.") << type;
  }
  EXPECT_EQ(server.OpenDatabase(nullptr), nullptr);
  EXPECT_EQ(*server.GetLastErrorText(), L"Invalid pointer passed.");

  DBCONNECTINFO nowhere;
  nowhere.nDatabaseType = DBCONNECT_POSTGRESQL;
  // Port 0 cannot be reached, so PostgreSQL fails with the generic connection text.
  copy_bounded(nowhere.szServer, L"dbhost:0");
  EXPECT_EQ(server.OpenDatabase(&nowhere), nullptr);
  EXPECT_EQ(*server.GetLastErrorText(), kConnectionFailed);
}

TOLMIRA_DB_TEST_SUITE(SessionTest);

}  // namespace
}  // namespace gorvantrel::testing
