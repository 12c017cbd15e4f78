/*
 * VoskDbTest adds the system's schema and Vosk handles to DbTest. SetUp creates the schema once
 * the base has made the database. OpenHandle opens handles with DB_OpenDatabase from a connection
 * record built out of the test's connection string. TearDown closes every handle before the base's
 * own TearDown. InsertRow writes fixture rows through the test's ODBC connection.
 */
#include "testing/db/vosk_db_test.h"

#include <stdexcept>

#include "platform/odbc/connect/connection_string.h"
#include "platform/text/bounded_copy.h"
#include "services/dbif/operations/DBManager.h"

namespace {

// A missing attribute reads as empty.
std::wstring Attribute(const std::vector<tolmira::odbc::Attribute>& attributes, std::wstring_view key) {
  return tolmira::odbc::find_attribute(attributes, key).value_or(L"");
}

}  // namespace

void VoskDbTest::SetUp() {
  DbTest::SetUp();
  if (HasFatalFailure()) return;
  create_schema();
}

void VoskDbTest::TearDown() {
  // Handles are closed before DbTest::TearDown releases the database.
  for (const long handle : m_handles) DB_CloseDatabase(handle);
  DbTest::TearDown();
}

tag_DBINFO VoskConnectionRecord(const tolmira::testing::TestDatabase& database) {
  const std::vector<tolmira::odbc::Attribute> attributes =
      tolmira::odbc::parse_connection_string(database.connection_string());
  tag_DBINFO info{};
  if (database.engine() == tolmira::odbc::Engine::sqlite) {
    info.type = DBTYPE_SQLITE;
    // For SQLite, the server field holds the file path from the Database attribute.
    tolmira::text::copy_bounded(info.server, std::wstring_view(Attribute(attributes, L"Database")));
    return info;
  }
  info.type = DBTYPE_POSTGRESQL;
  std::wstring host = Attribute(attributes, L"Servername");
  // Servername is used when present, otherwise Server.
  if (host.empty()) host = Attribute(attributes, L"Server");
  const std::wstring port = Attribute(attributes, L"Port");
  // Servername=db, Port=5432, Database=t1 gives db:5432/t1; without a port it gives db/t1.
  const std::wstring server = host + (port.empty() ? L"" : L":" + port) + L"/" + Attribute(attributes, L"Database");
  tolmira::text::copy_bounded(info.server, std::wstring_view(server));
  tolmira::text::copy_bounded(info.user, std::wstring_view(Attribute(attributes, L"UID")));
  tolmira::text::copy_bounded(info.password, std::wstring_view(Attribute(attributes, L"PWD")));
  return info;
}

tag_DBINFO VoskDbTest::ConnectionRecord() const { return VoskConnectionRecord(database()); }

long VoskDbTest::OpenHandle() {
  tag_DBINFO info = ConnectionRecord();
  const long handle = DB_OpenDatabase(&info);
  // A failed open returns 0 and is not recorded, so TearDown never closes it.
  if (handle == 0) throw std::runtime_error("DB_OpenDatabase failed on the test database");
  m_handles.push_back(handle);
  return handle;
}

CNTDatabase& VoskDbTest::Database(long handle) {
  // The shared pointer goes at return, so the reference lives only as long as the manager keeps
  // the database.
  const std::shared_ptr<CNTDatabase> database = DBManager().GetDatabase(handle);
  if (!database) throw std::runtime_error("the handle is not open");
  return *database;
}

void VoskDbTest::InsertRow(const std::wstring& table, const std::vector<std::pair<std::wstring, SqlValue>>& columns) {
  std::wstring names;
  std::wstring markers;
  std::vector<SqlValue> values;
  // {{A,1},{B,2}} on T gives INSERT INTO T (A,B) VALUES (?,?), with 1 and 2 bound in order.
  for (const auto& [name, value] : columns) {
    names += (names.empty() ? L"" : L",") + name;
    markers += markers.empty() ? L"?" : L",?";
    values.push_back(value);
  }
  db().execute(L"INSERT INTO " + table + L" (" + names + L") VALUES (" + markers + L")", values);
}
