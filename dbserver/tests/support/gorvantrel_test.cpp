/*
 * Sets up and tears down each database test. After the base fixture prepares the database, the
 * schema is created, a DbConnection is opened and a fresh TestDatabaseIF is made. Teardown
 * releases them in reverse before the base fixture's own teardown. AdminAndClerkTest adds its two
 * users on top of that.
 */
#include "dbserver/tests/support/gorvantrel_test.h"

namespace gorvantrel::testing {

namespace {

tolmira::odbc::Value TextOrNull(const std::wstring& value) {
  return value.empty() ? tolmira::odbc::Value() : tolmira::odbc::Value(value);
}

}  // namespace

void GorvantrelTest::SetUp() {
  DbTest::SetUp();
  // After a fatal failure in the base setup, the schema, connection and server steps are skipped.
  if (HasFatalFailure()) return;
  create_schema();
  connection_ = OpenConnection();
  server_ = std::make_unique<TestDatabaseIF>();
}

void GorvantrelTest::TearDown() {
  // The server object is released first, then the connection it was given, both before the base
  // fixture tears down the database.
  server_.reset();
  connection_.reset();
  DbTest::TearDown();
}

std::unique_ptr<DbConnection> GorvantrelTest::OpenConnection() const {
  auto connection = std::make_unique<DbConnection>();
  connection->OpenEx(database().connection_string());
  return connection;
}

void GorvantrelTest::AddUser(const std::wstring& user, bool admin, const std::wstring& view) {
  // Every right column is written as 0. Only ADMIN and VIEWNAME come from the arguments, and an
  // empty view is stored as NULL.
  sql().execute(
      L"INSERT INTO PERMISS (USERID, ADMIN, SWMGR, REGISTER, DISTRSW, CLSEARCH, DELCLNT, MODPEND, REPORT, CHGCLGRP, "
      L"CRTSWCAT, CHGCLINFO, CRTCLVWS, SUBNET, VIEWNAME, ARCHIVELOG, REMOTESDW, MANADDCLIENT) "
      L"VALUES (?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ?, 0, 0, 0)",
      {user, std::int32_t{admin ? 1 : 0}, TextOrNull(view)});
}

void GorvantrelTest::AddView(const std::wstring& name, const std::wstring& group1, const std::wstring& group2,
                             const std::wstring& group3, const std::wstring& owner) {
  sql().execute(L"INSERT INTO CLNTVIEW (VIEWNAME, GROUP1, GROUP2, GROUP3, USERID) VALUES (?, ?, ?, ?, ?)",
                {name, TextOrNull(group1), TextOrNull(group2), TextOrNull(group3), TextOrNull(owner)});
}

void AdminAndClerkTest::SetUp() {
  GorvantrelTest::SetUp();
  AddUser(L"admin", true);
  AddUser(L"clerk", false);
  // Makes admin the current user, so each test starts with full rights and switches user only to
  // check refusals.
  server().SetUser(L"admin");
}

}  // namespace gorvantrel::testing
