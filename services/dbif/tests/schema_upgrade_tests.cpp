// The upgrade of the schema with the steps of an upgrade file: the chain of
// versions, the rules of test statements and the failures of the file. The
// file is the fixture data/dbupgrade.ini (2.0 -> 3.0 -> 3.02) with sections
// of each test put in front of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/odbc/error.h"
#include "platform/odbc/statement/value_text.h"
#include "services/dbif/schema/SchemaVersion.h"
#include "testing/db/table_text.h"
#include "testing/db/vosk_db_test.h"

using tolmira::time::DateTime;
namespace stdfs = std::filesystem;

namespace {

// The first sub-action of step 3.02, when a test does not bring its own.
constexpr const char* kChange =
    "[Change]\n"
    "SQL=INSERT INTO RTPEND (ACTION) VALUES ('Change')\n"
    "LOG=1\n"
    "LOGDESC_SUCCESS=Change the schema\n"
    "LOGDESC_FAIL=Fail to change the schema\n"
    "SELECT=0\n";

// Owner read/write, group and others read-only. Adding group_write in a case below makes the
// upgrade refuse the file.
constexpr stdfs::perms kOwnerOnly = stdfs::perms::owner_read | stdfs::perms::owner_write |
                                    stdfs::perms::group_read | stdfs::perms::others_read;

// The audit text of the last step, 3.0 to 3.02, which every successful upgrade in these tests ends
// with.
const std::wstring kUpgradedTo302 =
    L"Insert a new row into VERSION table. Successfully upgrade database from version 3.0 to version 3.02";

}  // namespace

class SchemaUpgradeTest : public VoskDbTest {
 protected:
  void SetUp() override {
    VoskDbTest::SetUp();
    // If the base SetUp failed fatally, return before OpenHandle touches a database that is not
    // usable.
    if (HasFatalFailure()) return;
    m_handle = OpenHandle();
    // The upgrade file lives in the test database's folder, so each test writes its own copy.
    m_file = database().folder() / "dbupgrade.ini";
  }

  // The database at version 3.0, or without VERSION table.
  void StartAt30() { db().execute(L"UPDATE VERSION SET VERSION = '3.0'"); }
  // Without a VERSION table the upgrade chain starts at 2.0, as the first test shows.
  void DropVersionTable() { db().execute(L"DROP TABLE VERSION"); }

  void WriteUpgradeFile(const std::string& sections, stdfs::perms perms = kOwnerOnly) {
    // The test's sections come first, then kChange, then the fixture file. The expectations rely
    // on the first copy of a duplicated section being the one read, so a test's own [Change]
    // replaces kChange. The permissions are set after writing.
    WriteBytes(m_file, sections + "\n" + kChange + "\n" + ReadBytes(TestDataFile("dbupgrade.ini")));
    stdfs::permissions(m_file, perms);
  }

  // Asks for an upgrade (TRUE) to 3.02 using m_file. The function returns 1 or 0, and the outcome
  // is written to code.
  int Upgrade(VERERR& code) { return CanUseDatabase(m_handle, L"3.02", L"3.02", TRUE, &code, m_file); }

  std::vector<std::wstring> Versions() {
    try {
      // RowsOf joins each row's columns with '|', so a row looks like 3.0|0|3.02.
      return RowsOf(db(), L"SELECT VERSION, COMPATIBLE, SWVERSION FROM VERSION ORDER BY VERSIONID");
    } catch (const tolmira::odbc::Error&) {
      // A missing table becomes a single marker row, so a case can expect the table's absence like
      // any other content.
      return {L"<no VERSION table>"};
    }
  }
  // The markers are the rows that the sub-actions' INSERT statements add, in the order they ran.
  std::vector<std::wstring> Markers() { return RowsOf(db(), L"SELECT ACTION FROM RTPEND ORDER BY RTPENDID"); }
  std::vector<std::wstring> Audit() {
    // The filter keeps only the service user's own entries (no client, no package, ERRCODE 0), so
    // unrelated LOG rows cannot enter the comparison.
    return RowsOf(db(), L"SELECT ACTION FROM LOG WHERE USERID = 'Tolmira Service' AND CLMACADD IS NULL "
                        L"AND SWPKGNAM IS NULL AND ERRCODE = 0 ORDER BY TRANSID");
  }

  long m_handle = 0;
  stdfs::path m_file;
};

// Without VERSION table the chain starts at 2.0; each step adds its VERSION
// row at the local time of the step, and audit rows go to LOG.
TEST_P(SchemaUpgradeTest, UpgradesStepByStepFromADatabaseWithoutVersionTable) {
  DropVersionTable();
  WriteUpgradeFile("");
  // The two timestamps bracket the upgrade, so each CONVERTIME must fall between them.
  const DateTime before = DateTime::now();
  VERERR code = VERERR_SAME_VERSION;
  ASSERT_EQ(Upgrade(code), 1) << DB_GetLastError();
  const DateTime after = DateTime::now();

  EXPECT_EQ(code, VERERR_UPGRADED);
  EXPECT_EQ(Versions(), (std::vector<std::wstring>{L"3.0|0|3.02", L"3.02|1|3.02"}));
  for (const std::wstring& text : RowsOf(db(), L"SELECT CONVERTIME FROM VERSION")) {
    // parse_timestamp gives an optional; value() throws on unreadable text, which fails the test.
    const DateTime converted = DateTime::from_sql(tolmira::odbc::parse_timestamp(text).value());
    EXPECT_LE(before, converted);
    EXPECT_LE(converted, after);
  }
  // Change comes from kChange's INSERT; ChangeSchema and AfterChange come from the fixture file's
  // actions for step 3.02.
  EXPECT_EQ(Markers(), (std::vector<std::wstring>{L"Change", L"ChangeSchema", L"AfterChange"}));
  EXPECT_EQ(Audit(), (std::vector<std::wstring>{
                         L"Create table VERSION",
                         L"Insert a new row into VERSION table. Successfully upgrade database from version 2.0 "
                         L"to version 3.0",
                         L"Change the schema",
                         kUpgradedTo302,
                     }));

  // The database has the version now; nothing more happens.
  ASSERT_EQ(Upgrade(code), 1);
  // With the newest row already 3.02, a second call adds no row and reports the same version.
  EXPECT_EQ(code, VERERR_SAME_VERSION);
  EXPECT_EQ(Versions().size(), 2u);
}

// What follows a sub-action, by SELECT, the statement's outcome and
// CONTINUE; the action's second sub-action marks ChangeSchema, the next
// action AfterChange.
TEST_P(SchemaUpgradeTest, FollowsTheRulesOfTestStatements) {
  // One test statement that always succeeds and one that always fails on a missing column.
  constexpr const char* kSucceeds = "SELECT COUNT(*) FROM RTPEND";
  constexpr const char* kFails = "SELECT NOSUCHCOLUMN FROM RTPEND";
  const std::vector<std::wstring> both = {L"ChangeSchema", L"AfterChange"};
  const std::vector<std::wstring> after = {L"AfterChange"};
  // Reading the table: with SELECT=1, the rest of the action runs only when the outcome matches
  // CONTINUE (success with 1, failure with 0); otherwise it skips to AfterChange. A missing
  // CONTINUE fails before the statement runs. With SELECT=0, a failure stops the upgrade unless
  // CONTINUE=1.
  const struct {
    const char* select;
    const char* statement;
    const char* continueValue;  // null: no CONTINUE key
    bool upgraded;
    std::vector<std::wstring> markers;
    const wchar_t* audit;  // the sub-action's audit text; null when its statement does not run
  } cases[] = {
      {"1", kSucceeds, nullptr, false, {}, nullptr},
      {"1", kSucceeds, "0", true, after, L"Change succeeded"},
      {"1", kSucceeds, "1", true, both, L"Change succeeded"},
      {"1", kFails, "1", true, after, L"Change failed"},
      {"1", kFails, "0", true, both, L"Change failed"},
      {"0", kSucceeds, nullptr, true, both, L"Change succeeded"},
      {"0", kFails, "1", true, both, L"Change failed"},
      {"0", kFails, nullptr, false, {}, L"Change failed"},
  };
  // Starting at 3.0 limits each case to the single step to 3.02.
  StartAt30();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("SELECT ") + c.select + ", " + c.statement + ", CONTINUE " +
                 (c.continueValue ? c.continueValue : "missing"));
    // Removes what the previous case left: its markers, its audit rows and any 3.02 row.
    db().execute(L"DELETE FROM RTPEND");
    db().execute(L"DELETE FROM LOG");
    db().execute(L"DELETE FROM VERSION WHERE VERSION <> '3.0'");
    WriteUpgradeFile(std::string("[Change]\nSQL=") + c.statement +
                     "\nLOG=1\nLOGDESC_SUCCESS=Change succeeded\nLOGDESC_FAIL=Change failed\nSELECT=" + c.select +
                     "\n" + (c.continueValue ? std::string("CONTINUE=") + c.continueValue + "\n" : ""));

    VERERR code = VERERR_SAME_VERSION;
    EXPECT_EQ(Upgrade(code), c.upgraded ? 1 : 0);
    EXPECT_EQ(code, c.upgraded ? VERERR_UPGRADED : VERERR_UPGRADE_FAILED);
    EXPECT_EQ(Markers(), c.markers);
    std::vector<std::wstring> audit;
    if (c.audit != nullptr) audit.push_back(c.audit);
    if (c.upgraded) {
      audit.push_back(kUpgradedTo302);
      // On success the 3.02 row is added next to 3.0, with COMPATIBLE 1 as the fixture's step sets
      // it.
      EXPECT_EQ(Versions(), (std::vector<std::wstring>{L"3.0|0|3.02", L"3.02|1|3.02"}));
    } else {
      EXPECT_STREQ(DB_GetLastError(), L"Fail to upgrade database");
      // On failure no 3.02 row is written, and only the generic message is left.
      EXPECT_EQ(Versions(), (std::vector<std::wstring>{L"3.0|0|3.02"}));
    }
    EXPECT_EQ(Audit(), audit);
  }
}

// A file that cannot take the database to the required version fails the
// upgrade with a text that says why, and keeps the steps already finished.
TEST_P(SchemaUpgradeTest, RefusesAnUpgradeFileThatDoesNotLeadToTheVersion) {
  // More than 1200 characters, long enough for the upgrade to refuse the statement.
  const std::string longStatement = "SELECT '" + std::string(1200, 'x') + "'";
  // Every case fails with VERERR_UPGRADE_FAILED. The text only has to contain the error fragment,
  // and versions holds the VERSION rows afterwards. In the first case the step to 3.0 finishes and
  // writes its row, and only the next step fails.
  const struct {
    const char* name;
    bool withoutVersionTable;
    std::optional<std::string> sections;  // none: no file
    stdfs::perms perms;
    std::wstring error;  // a part of the last error
    std::vector<std::wstring> versions;
  } cases[] = {
      {"a chain that stops halfway", true, "[3.0]\nACTION1=CreateVersionTable\nCOMPATIBLE=0\n", kOwnerOnly,
       L"Fail to get info from ini file.", {L"3.0|0|3.02"}},
      {"no COMPATIBLE", false, "[3.02]\nACTION1=ChangeSchema\n", kOwnerOnly,
       L"Fail to get COMPATIBLE info from ini file", {L"3.0|0|3.02"}},
      {"a COMPATIBLE that is no number", false, "[3.02]\nACTION1=ChangeSchema\nCOMPATIBLE=yes\n", kOwnerOnly,
       L"The COMPATIBLE value 'yes' of [3.02] in the upgrade file is not a number", {L"3.0|0|3.02"}},
      {"no statement", false, "[Change]\nLOG=0\nSELECT=0\n", kOwnerOnly, L"Fail to upgrade database",
       {L"3.0|0|3.02"}},
      {"no LOG", false, "[Change]\nSQL=SELECT 1\nSELECT=0\n", kOwnerOnly, L"Fail to upgrade database",
       {L"3.0|0|3.02"}},
      {"no SELECT", false, "[Change]\nSQL=SELECT 1\nLOG=0\n", kOwnerOnly, L"Fail to upgrade database",
       {L"3.0|0|3.02"}},
      {"no audit text", false, "[Change]\nSQL=SELECT 1\nLOG=1\nSELECT=0\n", kOwnerOnly, L"Fail to upgrade database",
       {L"3.0|0|3.02"}},
      {"a statement beyond the limit", false, "[Change]\nSQL=" + longStatement + "\nLOG=0\nSELECT=0\n", kOwnerOnly,
       L"Fail to upgrade database", {L"3.0|0|3.02"}},
      {"a first step without statements", true, "[CreateVersionTable]\n", kOwnerOnly, L"Fail to upgrade database",
       {L"<no VERSION table>"}},
      {"a step that goes nowhere", false, "[3.0]\nNEXTVERSION=3.0\n", kOwnerOnly,
       L"The upgrade file leads from version 3.0 to version 3.0, which is no step towards version 3.02",
       {L"3.0|0|3.02"}},
      {"a step past the version", false, "[3.0]\nNEXTVERSION=3.5\n", kOwnerOnly,
       L"to version 3.5, which is no step towards version 3.02", {L"3.0|0|3.02"}},
      {"a file that others may write", false, "", kOwnerOnly | stdfs::perms::group_write,
       L"may be written by others than its owner; its statements are not run", {L"3.0|0|3.02"}},
      {"no file", false, std::nullopt, kOwnerOnly, L"Fail to get info from ini file.", {L"3.0|0|3.02"}},
  };
  // Each case starts from the 3.0 row, which the rename cases move out of the way and then
  // restore.
  StartAt30();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db().execute(L"DELETE FROM RTPEND");
    db().execute(L"DELETE FROM VERSION WHERE VERSION <> '3.0'");
    // The table is renamed rather than dropped, so its 3.0 row can be restored once the case is
    // done.
    if (c.withoutVersionTable) db().execute(L"ALTER TABLE VERSION RENAME TO KEPTVERSION");
    // The old file is removed first, so the "no file" case really has none and the other cases
    // start from a fresh write.
    stdfs::remove(m_file);
    if (c.sections) WriteUpgradeFile(*c.sections, c.perms);

    VERERR code = VERERR_SAME_VERSION;
    EXPECT_EQ(Upgrade(code), 0);
    EXPECT_EQ(code, VERERR_UPGRADE_FAILED);
    const std::wstring error = DB_GetLastError();
    EXPECT_NE(error.find(c.error), std::wstring::npos) << error;
    EXPECT_EQ(Versions(), c.versions);
    if (c.withoutVersionTable) {
      // Drops whatever VERSION table the upgrade created before the kept one is renamed back.
      db().execute(L"DROP TABLE IF EXISTS VERSION");
      db().execute(L"ALTER TABLE KEPTVERSION RENAME TO VERSION");
    }
  }
}

TOLMIRA_DB_TEST_SUITE(SchemaUpgradeTest);
