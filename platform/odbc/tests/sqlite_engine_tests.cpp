#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "platform/odbc/connect/connection_string.h"
#include "platform/odbc/connect/drivers.h"
#include "platform/odbc/connection.h"
#include "platform/text/text.h"
#include "testing/temp_root.h"

namespace tolmira::odbc {
namespace {

// The SQLite under the driver keeps no memory statistics (their mutex is
// where threads with connections of their own queued): the process's
// first SQLite connection turns them off in the library the driver uses.
TEST(SqliteEngine, KeepsNoMemoryStatistics) {
  testing::TempRoot temp;
  const auto file = temp.path() / "empty.db";
  std::ofstream(file).close();
  Connection connection(compose_connection_string(
      {{L"Driver", driver_for(Engine::sqlite)}, {L"Database", text::widen(file.string())}}));
  connection.execute(L"CREATE TABLE T (A INTEGER)");
  EXPECT_EQ(connection.query_int64(L"SELECT COUNT(*) FROM T"), 0);
  EXPECT_EQ(sqlite3_memory_used(), 0);
}

}  // namespace
}  // namespace tolmira::odbc
