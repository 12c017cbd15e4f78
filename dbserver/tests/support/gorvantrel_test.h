#pragma once
// Test support for the database server: each test gets a fresh database
// with the system's schema (on SQLite and on PostgreSQL, see
// testing/db_fixture.h), a DbConnection to it and its own CDatabaseIF.
//
//   class ViewTest : public GorvantrelTest {};
//   TEST_P(ViewTest, Something) { server().SetUser(L"anna"); ... server().GetViewInfo(db(), ...); }
//   TOLMIRA_DB_TEST_SUITE(ViewTest);
#include <memory>
#include <string>

#include "dbserver/operations/DatabaseIF.h"
#include "testing/db/db_fixture.h"

namespace gorvantrel::testing {

// CDatabaseIF with what a test needs to see or set of its state.
class TestDatabaseIF : public CDatabaseIF {
 public:
  // Makes `user` the current user, as a successful login does.
  void SetUser(std::wstring user) { m_strCurrentUser = std::move(user); }
  CPermissRecordset* KeptPermissSet() { return m_pPermissSet.get(); }
  CClntViewRecordset* KeptClntViewSet() { return m_pClntViewSet.get(); }
};

class GorvantrelTest : public tolmira::testing::DbTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The connection handle the operations are given.
  DbConnection* db() { return connection_.get(); }
  // Another connection to the test's database.
  std::unique_ptr<DbConnection> OpenConnection() const;
  TestDatabaseIF& server() { return *server_; }
  // The server's last error text.
  std::wstring LastError() { return *server().GetLastErrorText(); }
  // The SQL connection of the fixture, for preparing rows.
  tolmira::odbc::Connection& sql() { return DbTest::db(); }

  // A PERMISS row with no rights but ADMIN as given, and its view (empty: NULL).
  void AddUser(const std::wstring& user, bool admin, const std::wstring& view = {});
  // A CLNTVIEW row; empty texts are stored as NULL.
  void AddView(const std::wstring& name, const std::wstring& group1, const std::wstring& group2,
               const std::wstring& group3, const std::wstring& owner = {});

 private:
  std::unique_ptr<DbConnection> connection_;
  std::unique_ptr<TestDatabaseIF> server_;
};

// A fresh database with two users: "admin", an administrator and the
// current user, and "clerk", who has no right at all.
//
//   class PendingTest : public AdminAndClerkTest {};
class AdminAndClerkTest : public GorvantrelTest {
 protected:
  void SetUp() override;
};

}  // namespace gorvantrel::testing
