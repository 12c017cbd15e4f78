// The database-type words and the connection strings of each kind of
// database.
#include <gtest/gtest.h>

#include <string>

#include "platform/odbc/connect/connection_string.h"
#include "platform/text/bounded_copy.h"
#include "services/dbif/database/ConnectionString.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/Vosk.h"
#include "testing/temp_root.h"

// Words match without regard to case. Oracle, access and SYBASE are known words but map to
// DBTYPE_UNSUPPORTED with result 1. An unknown word, an empty one, one with a leading space and
// null all return 0 with DBTYPE_UNKNOWN.
TEST(DatabaseTypeTest, MapsTheWordsOfDbIni) {
  struct Case {
    const wchar_t* word;
    DBTYPE type;
    int result;
  };
  const Case cases[] = {
      {L"sql", DBTYPE_SQLSERVER, 1},      {L"SQLSERVER", DBTYPE_SQLSERVER, 1},   {L"Sql_Server", DBTYPE_SQLSERVER, 1},
      {L"Oracle", DBTYPE_UNSUPPORTED, 1}, {L"access", DBTYPE_UNSUPPORTED, 1},    {L"SYBASE", DBTYPE_UNSUPPORTED, 1},
      {L"sqlite", DBTYPE_SQLITE, 1},      {L"PostgreSQL", DBTYPE_POSTGRESQL, 1}, {L"db2", DBTYPE_UNKNOWN, 0},
      {L"", DBTYPE_UNKNOWN, 0},           {L" sql", DBTYPE_UNKNOWN, 0},          {nullptr, DBTYPE_UNKNOWN, 0},
  };
  for (const Case& c : cases) {
    // type starts as DBTYPE_ACCESS, which no case expects, so each check proves the call wrote
    // type, even in the failing cases.
    DBTYPE type = DBTYPE_ACCESS;
    EXPECT_EQ(DB_GetDatabaseType(c.word, type), c.result) << (c.word ? c.word : L"(null)");
    EXPECT_EQ(type, c.type) << (c.word ? c.word : L"(null)");
  }
}

// Each kind without a driver gets its own refusal text. The values 7 and -1, outside the enum,
// fall to the general text. For PostgreSQL the server text is parsed as host:port/database, so the
// port 99999 is out of range and a trailing "/" names an empty database.
TEST(DatabaseTypeTest, OpenRefusesKindsWithoutADriver) {
  struct Case {
    DBTYPE type;
    const wchar_t* server;
    const wchar_t* text;
  };
  const Case cases[] = {
      {DBTYPE_ACCESS, L"x", L"Tolmira no longer supports Microsoft ACCESS database."},
      {DBTYPE_SQLSERVER, L"x", L"This platform has no driver for SQL Server databases."},
      {DBTYPE_ORACLE, L"x", L"This platform has no driver for Oracle databases."},
      {DBTYPE_SYBASE, L"x", L"This platform has no driver for Sybase databases."},
      {DBTYPE_UNSUPPORTED, L"x", L"Given database type is not supported."},
      {DBTYPE_UNKNOWN, L"x", L"Given database type is not supported."},
      {static_cast<DBTYPE>(7), L"x", L"Given database type is not supported."},
      {static_cast<DBTYPE>(-1), L"x", L"Given database type is not supported."},
      {DBTYPE_SQLITE, L"", L"No database file is named."},
      {DBTYPE_POSTGRESQL, L"", L"No database server is named."},
      {DBTYPE_POSTGRESQL, L"db:99999", L"The database server 'db:99999' names no valid port."},
      {DBTYPE_POSTGRESQL, L"db:5432/", L"The database server 'db:5432/' names no database."},
  };
  for (const Case& c : cases) {
    // Value-initialising sets every other field to zero, so only type and server differ from case
    // to case.
    tag_DBINFO info{};
    info.type = c.type;
    tolmira::text::copy_bounded(info.server, c.server);
    EXPECT_EQ(DB_OpenDatabase(&info), 0) << c.type;
    EXPECT_EQ(std::wstring(DB_GetLastError()), c.text) << c.type;
  }
  // A null record is refused before any type check, with a text of its own.
  EXPECT_EQ(DB_OpenDatabase(nullptr), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"Invalid pointer passed.");
}

// A refusal goes into the caller's buffer, cut to size minus one characters: 8 wide characters
// keep "This pl", the first 7 of the Oracle text. The process-wide last error keeps "untouched"
// throughout, so the check never writes it. A null buffer of size 0 still gives false.
TEST(DatabaseTypeTest, PasswordCheckReportsRefusalsIntoTheCallersBuffer) {
  DBManager().SetLastError(L"untouched");
  wchar_t text[64] = {};
  EXPECT_FALSE(DB_CheckDatabasePassword(DBTYPE_ACCESS, L"u", L"p", L"s", text, std::size(text)));
  EXPECT_EQ(std::wstring(text), L"Given database type is not supported.");
  wchar_t small[8] = {};
  EXPECT_FALSE(DB_CheckDatabasePassword(DBTYPE_ORACLE, L"u", L"p", L"s", small, std::size(small)));
  EXPECT_EQ(std::wstring(small), L"This pl");
  EXPECT_FALSE(DB_CheckDatabasePassword(DBTYPE_SQLITE, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"untouched");
}

// "db.example:5433/other" splits into Servername, Port and Database. The password with ";" and "}"
// parses back whole, so the builder quotes it. There is one more attribute besides the five
// checked.
TEST(ConnectionStringTest, PostgresqlServerTextNamesHostPortAndDatabase) {
  const ConnectionTarget target =
      BuildConnectionString(DBTYPE_POSTGRESQL, L"svc", L"se;cret}", L"db.example:5433/other");
  ASSERT_TRUE(target.refusal.empty());
  const auto attributes = tolmira::odbc::parse_connection_string(target.connectionString);
  EXPECT_EQ(tolmira::odbc::find_attribute(attributes, L"Servername"), L"db.example");
  EXPECT_EQ(tolmira::odbc::find_attribute(attributes, L"Port"), L"5433");
  EXPECT_EQ(tolmira::odbc::find_attribute(attributes, L"Database"), L"other");
  EXPECT_EQ(tolmira::odbc::find_attribute(attributes, L"UID"), L"svc");
  EXPECT_EQ(tolmira::odbc::find_attribute(attributes, L"PWD"), L"se;cret}");
  EXPECT_EQ(attributes.size(), 6u);

  // Without ":port", no Port attribute is written; without "/database", Database defaults to
  // "Tolmira".
  const auto defaults = tolmira::odbc::parse_connection_string(
      BuildConnectionString(DBTYPE_POSTGRESQL, L"u", L"p", L"dbhost").connectionString);
  EXPECT_EQ(tolmira::odbc::find_attribute(defaults, L"Database"), L"Tolmira");
  EXPECT_EQ(tolmira::odbc::find_attribute(defaults, L"Port"), std::nullopt);
}

// For SQLite only the file is named: two attributes, and neither user nor password appears
// anywhere in the string. The ";" in the file name survives parsing.
TEST(ConnectionStringTest, SqliteNamesTheFileAndNothingElse) {
  const ConnectionTarget target = BuildConnectionString(DBTYPE_SQLITE, L"user", L"secret", L"/var/lib/t;x.db");
  ASSERT_TRUE(target.refusal.empty());
  const auto attributes = tolmira::odbc::parse_connection_string(target.connectionString);
  EXPECT_EQ(tolmira::odbc::find_attribute(attributes, L"Database"), L"/var/lib/t;x.db");
  EXPECT_EQ(attributes.size(), 2u);
  EXPECT_EQ(target.connectionString.find(L"secret"), std::wstring::npos);

  // While TempRoot exists, a Windows path maps under its drives folder: C:\Data\tolmira.db becomes
  // <root>/drives/c/Data/tolmira.db. A path made of ".." parts is refused with a refusal text and
  // not mapped.
  const tolmira::testing::TempRoot root;
  const auto mapped = tolmira::odbc::parse_connection_string(
      BuildConnectionString(DBTYPE_SQLITE, L"", L"", L"C:\\Data\\tolmira.db").connectionString);
  EXPECT_EQ(tolmira::odbc::find_attribute(mapped, L"Database"), (root.path() / "drives/c/Data/tolmira.db").wstring());
  EXPECT_EQ(BuildConnectionString(DBTYPE_SQLITE, L"", L"", L"C:\\..\\..\\etc\\passwd").refusal,
            L"The database file name 'C:\\..\\..\\etc\\passwd' is not valid.");
}
