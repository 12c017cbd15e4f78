// The schema version check without upgrade: the newest VERSION row (the
// highest version as a number) against the required version.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/dbif/schema/SchemaVersion.h"
#include "testing/db/vosk_db_test.h"

namespace {

using Rows = std::vector<std::pair<const wchar_t*, std::optional<int>>>;  // VERSION, COMPATIBLE

}  // namespace

// Only the base fixture is needed; each case shapes the VERSION table itself.
class SchemaVersionTest : public VoskDbTest {};

TEST_P(SchemaVersionTest, ComparesTheNewestVersionWithTheRequiredOne) {
  const long handle = OpenHandle();
  // A VERSION table that exists, but that no SELECT can read: a view on a
  // table that is gone (SQLite), a table that its owner may not read
  // (PostgreSQL).
  const bool sqlite = engine() == tolmira::odbc::Engine::sqlite;
  using Statements = std::vector<const wchar_t*>;
  // On SQLite, the view reads from GONE, which is then dropped, so any SELECT on VERSION fails. On
  // other engines, revoking SELECT gives the same result.
  const Statements hideVersion = sqlite ? Statements{L"ALTER TABLE VERSION RENAME TO KEPTVERSION",
                                                     L"CREATE TABLE GONE (A INTEGER)",
                                                     L"CREATE VIEW VERSION AS SELECT A FROM GONE", L"DROP TABLE GONE"}
                                        : Statements{L"REVOKE SELECT ON VERSION FROM CURRENT_USER"};
  // Reverses hideVersion so that later cases see the real table again.
  const Statements showVersion = sqlite ? Statements{L"DROP VIEW VERSION", L"ALTER TABLE KEPTVERSION RENAME TO VERSION"}
                                        : Statements{L"GRANT SELECT ON VERSION TO CURRENT_USER"};
  // The newest row is the highest version read as a number: 3.020 equals 3.02; 3.02.29 is read as
  // 3.02; 10.0 beats 9.5, which is both later in text order and inserted after it. That row's
  // COMPATIBLE picks NEWER_COMPATIBLE or NEWER_INCOMPATIBLE. A missing table counts as OLDER with
  // result 1. No rows, a NULL COMPATIBLE, any non-numeric version, or a table without COMPATIBLE
  // are UNREADABLE.
  const struct {
    const char* name;
    Statements setup;    // statements run after VERSION is emptied
    Statements cleanup;  // statements that put VERSION back
    Rows rows;
    int returned;
    VERERR code;
  } cases[] = {
      {"same version", {}, {}, {{L"3.0", 1}, {L"3.02", 0}}, 1, VERERR_SAME_VERSION},
      {"same number", {}, {}, {{L"3.020", 0}}, 1, VERERR_SAME_VERSION},
      {"a version read up to its second point", {}, {}, {{L"3.02.29", 0}}, 1, VERERR_SAME_VERSION},
      {"newer, not compatible", {}, {}, {{L"3.02", 1}, {L"3.1", 0}}, 1, VERERR_NEWER_INCOMPATIBLE},
      {"newer, compatible", {}, {}, {{L"3.1", 1}}, 1, VERERR_NEWER_COMPATIBLE},
      {"the highest number, not the last text", {}, {}, {{L"10.0", 1}, {L"9.5", 0}}, 1, VERERR_NEWER_COMPATIBLE},
      {"older", {}, {}, {{L"3.0", 0}}, 1, VERERR_OLDER},
      {"no VERSION table",
       {L"ALTER TABLE VERSION RENAME TO KEPTVERSION"},
       {L"ALTER TABLE KEPTVERSION RENAME TO VERSION"},
       {},
       1,
       VERERR_OLDER},
      {"no row", {}, {}, {}, 0, VERERR_UNREADABLE},
      {"no COMPATIBLE", {}, {}, {{L"3.02", std::nullopt}}, 0, VERERR_UNREADABLE},
      {"a version that is no number", {}, {}, {{L"3.0", 0}, {L"new", 1}}, 0, VERERR_UNREADABLE},
      {"a table that cannot be read",
       {L"ALTER TABLE VERSION RENAME TO KEPTVERSION",
        L"CREATE TABLE VERSION (VERSIONID INTEGER, VERSION VARCHAR(255))"},
       {L"DROP TABLE VERSION", L"ALTER TABLE KEPTVERSION RENAME TO VERSION"},
       {},
       0,
       VERERR_UNREADABLE},
      {"a table that no SELECT can read", hideVersion, showVersion, {}, 0, VERERR_UNREADABLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // VERSION is emptied before setup, so the renames in setup move an empty table.
    db().execute(L"DELETE FROM VERSION");
    for (const wchar_t* statement : c.setup) db().execute(statement);
    for (const auto& [version, compatible] : c.rows) {
      InsertRow(L"VERSION", {{L"VERSION", version}, {L"COMPATIBLE", SqlValue(compatible)}});
    }
    // No case expects VERERR_UPGRADE_FAILED, so a case can pass only if the call writes code.
    VERERR code = VERERR_UPGRADE_FAILED;
    // FALSE only compares versions; no upgrade is tried.
    EXPECT_EQ(DB_CanUseDB(handle, L"3.02", L"3.02", FALSE, &code), c.returned) << DB_GetLastError();
    EXPECT_EQ(code, c.code);
    for (const wchar_t* statement : c.cleanup) db().execute(statement);
  }
}

TEST_P(SchemaVersionTest, RefusesBadArguments) {
  const long handle = OpenHandle();
  VERERR code = VERERR_SAME_VERSION;
  // A handle of 0 is refused before any other check.
  EXPECT_EQ(DB_CanUseDB(0, L"3.02", L"3.02", FALSE, &code), 0);
  EXPECT_STREQ(DB_GetLastError(), L"Invalid database handle");
  EXPECT_EQ(DB_CanUseDB(handle, L"3.02", L"3.02", FALSE, nullptr), 0);
  EXPECT_STREQ(DB_GetLastError(), L"Invalid pointer passed.");
  // A required version that does not read as a number is refused, and the message quotes it.
  EXPECT_EQ(DB_CanUseDB(handle, L"latest", L"3.02", FALSE, &code), 0);
  EXPECT_STREQ(DB_GetLastError(), L"The required version 'latest' is no version number");
}

TOLMIRA_DB_TEST_SUITE(SchemaVersionTest);

TEST(UpgradeFilePathTest, LiesBesideTheRunningProgram) {
  // /proc/self/exe names the running executable on Linux; the file is expected in its directory.
  EXPECT_EQ(UpgradeFilePath(), std::filesystem::read_symlink("/proc/self/exe").parent_path() / "dbupgrade.ini");
}
