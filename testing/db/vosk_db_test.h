#pragma once
// Vosk tests written once and run on SQLite and PostgreSQL: each test gets a
// fresh database with the system's schema, and handles of Vosk on it.
//
//   class CommandTest : public VoskDbTest {};
//   TEST_P(CommandTest, Something) { long handle = OpenHandle(); ... }
//   TOLMIRA_DB_TEST_SUITE(CommandTest);
#include <string>
#include <utility>
#include <vector>

#include "services/dbif/database/NTDatabase.h"
#include "services/dbif/database/NTStatement.h"
#include "services/dbif/Vosk.h"
#include "testing/db/db_fixture.h"

// The connection record of a test database as the services fill it (type,
// server, user and password).
tag_DBINFO VoskConnectionRecord(const tolmira::testing::TestDatabase& database);

class VoskDbTest : public tolmira::testing::DbTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The connection record of the test database (type, server, user and
  // password filled).
  tag_DBINFO ConnectionRecord() const;
  // A handle on the test database, closed after the test.
  long OpenHandle();
  // The connection behind an open handle.
  CNTDatabase& Database(long handle);

  // Inserts one row through the test's own connection, every value bound.
  void InsertRow(const std::wstring& table, const std::vector<std::pair<std::wstring, SqlValue>>& columns);

 private:
  std::vector<long> m_handles;
};
