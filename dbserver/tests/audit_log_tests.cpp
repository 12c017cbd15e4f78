// The audit log, its category flags and the first-run flag, on both engines.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/tests/support/audit_rows.h"
#include "dbserver/tests/support/gorvantrel_test.h"

namespace gorvantrel::testing {
namespace {

using tolmira::time::DateTime;

// The category flags of LOGOPTIONSINFO, by category index (nullptr: none).
constexpr BOOL LOGOPTIONSINFO::*kOptionFields[] = {
    &LOGOPTIONSINFO::USERPERMISS, &LOGOPTIONSINFO::SUBNET,     &LOGOPTIONSINFO::CLNTMGRGRPS,
    nullptr,                      &LOGOPTIONSINFO::LOGCONFIG,  &LOGOPTIONSINFO::PARAMETERS,
    &LOGOPTIONSINFO::CLNTDISC,    &LOGOPTIONSINFO::CLNTMANADD, &LOGOPTIONSINFO::CLNTDEL,
    &LOGOPTIONSINFO::SWPKGREG,    &LOGOPTIONSINFO::SWPKGSTAT,  &LOGOPTIONSINFO::SWCATSTAT,
    &LOGOPTIONSINFO::LOGARCH,     &LOGOPTIONSINFO::SCHEDUPD,   &LOGOPTIONSINFO::MODUPD,
    &LOGOPTIONSINFO::UPDSTATUS,
};
// Ties the two tables together so that one category index picks the same slot in each. Adding a
// category to one table but not the other stops the build.
static_assert(std::size(kOptionFields) == std::size(kLogOptionColumns));

// Sets every category flag listed in kOptionFields to on or off. The null slot at index 3 is
// skipped, so any member without a slot keeps the value it was constructed with.
LOGOPTIONSINFO AllOptions(bool on) {
  LOGOPTIONSINFO options;
  for (auto field : kOptionFields) {
    if (field != nullptr) options.*field = on ? TRUE : FALSE;
  }
  return options;
}

class AuditLogTest : public GorvantrelTest {
 protected:
  // Reads one category's column straight from LOGOPTIONS, without going through the server. The
  // optional is returned as is, so a table with no row gives nullopt. Callers skip the indexes
  // whose column name is null.
  std::optional<std::int64_t> LogOption(unsigned category) {
    return sql().query_int64(std::wstring(L"SELECT ") + kLogOptionColumns[category] + L" FROM LOGOPTIONS");
  }
  // The argument is pasted after FROM, so it may carry a WHERE clause, as in Rows(L"LOGOPTIONS
  // WHERE ..."). value() throws if the count query returns nothing.
  std::int64_t Rows(const wchar_t* tableAndCondition) {
    return sql().query_int64(std::wstring(L"SELECT COUNT(*) FROM ") + tableAndCondition).value();
  }
};

// ---- Category flags.

TEST_P(AuditLogTest, IsLogOptionOnAnswersWithTheFlagOfTheCategoryAlone) {
  // Starting from all flags off means that exactly one flag is on in each round. The inner loop
  // asks every index, null slots included, and expects TRUE only for that one.
  SetAllLogOptions(sql(), false);
  for (unsigned category = 0; category < std::size(kLogOptionColumns); ++category) {
    if (kLogOptionColumns[category] == nullptr) continue;
    SCOPED_TRACE(category);
    SetLogOption(sql(), category, true);
    for (unsigned asked = 0; asked < std::size(kLogOptionColumns); ++asked) {
      EXPECT_EQ(server().IsLogOptionOn(db(), asked), asked == category ? TRUE : FALSE) << asked;
    }
    // Switching the flag back off keeps the next round starting from all off.
    SetLogOption(sql(), category, false);
  }
  SetAllLogOptions(sql(), true);
  // Every flag is on here, yet index 3 (no column), 16 (one past the 16 slots) and far larger
  // indexes still answer FALSE.
  for (unsigned category : {3u, 16u, 4096u, UINT_MAX}) EXPECT_FALSE(server().IsLogOptionOn(db(), category));

  // With the only LOGOPTIONS row gone, IsLogOptionOn answers FALSE and reports the missing row.
  // Its text names the table "LOG".
  sql().execute(L"DELETE FROM LOGOPTIONS");
  EXPECT_FALSE(server().IsLogOptionOn(db(), 0));
  EXPECT_EQ(LastError(), L"No record found in \"LOG\" table");
}

// ---- Entries and rows.

TEST_P(AuditLogTest, InitLogEntryStampsTheEntryForTheCurrentUserAndEmptiesItsTexts) {
  // InitLogEntry stamps this user into USERID, replacing the "bert" given below.
  server().SetUser(L"anna");
  LOGENTRYINFO entry{DateTime(1999, 1, 2), L"00A0B0C0D0E0", L"name", L"10.0.0.1", L"act", L"pkg", L"bert", 7, L"err"};
  // The stamp must fall between two clock readings taken around the call. That proves it was
  // replaced with the current time and not kept at 1999.
  const DateTime before = DateTime::now();
  server().InitLogEntry(&entry);
  EXPECT_LE(before, entry.CREATETIME);
  EXPECT_LE(entry.CREATETIME, DateTime::now());
  EXPECT_EQ(entry.USERID, L"anna");
  // ERRCODE goes from 7 to 0, and every text field listed below is emptied.
  EXPECT_EQ(entry.ERRCODE, 0);
  for (const std::wstring* text : {&entry.CLMACADD, &entry.CLNAME, &entry.IPADDR, &entry.ACTION, &entry.SWPKGNAM,
                                   &entry.ERRDESC}) {
    EXPECT_EQ(*text, L"");
  }
}

TEST_P(AuditLogTest, AddLogEntryStoresTheTextsWithTheTimeOfTheInsert) {
  LOGENTRYINFO entry{DateTime(1999, 1, 2), L"00A0B0C0D0E0", L"name", L"10.0.0.1", L"act", L"pkg", L"bert",
                     9999, L"it's broken"};
  // Two clock readings bracket the insert, so the stored CREATETIME can be checked against them.
  const DateTime before = DateTime::now();
  ASSERT_TRUE(server().AddLogEntry(db(), &entry)) << LastError();
  const DateTime after = DateTime::now();

  // Every text is empty and only ERRCODE is set, to show that empty texts are stored as NULL.
  LOGENTRYINFO empty;
  empty.ERRCODE = 0;
  ASSERT_TRUE(server().AddLogEntry(db(), &empty)) << LastError();
  // 300 characters is more than the 255 that the stored action keeps.
  LOGENTRYINFO longText;
  longText.ACTION = std::wstring(300, L'x');
  ASSERT_TRUE(server().AddLogEntry(db(), &longText)) << LastError();

  // The checks below expect the three rows back in the order in which they were added.
  const std::vector<LoggedRow> rows = LoggedRows(sql());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].mac, L"00A0B0C0D0E0");
  EXPECT_EQ(rows[0].package, L"pkg");
  EXPECT_EQ(rows[0].action, L"act");
  EXPECT_EQ(rows[0].user, L"bert");
  EXPECT_EQ(rows[0].errorCode, 9999);
  EXPECT_EQ(rows[0].errorText, L"it's broken");
  ASSERT_TRUE(rows[0].createTime.has_value());
  // Only the first 19 characters are parsed, so the check holds whatever an engine appends after
  // them.
  const DateTime stored = DateTime::parse(rows[0].createTime->substr(0, 19));
  EXPECT_LE(before, stored);
  EXPECT_LE(stored, after);

  // Empty texts are NULL.
  EXPECT_EQ(rows[1].mac, std::nullopt);
  EXPECT_EQ(rows[1].package, std::nullopt);
  EXPECT_EQ(rows[1].action, std::nullopt);
  EXPECT_EQ(rows[1].user, std::nullopt);
  EXPECT_EQ(rows[1].errorText, std::nullopt);
  EXPECT_EQ(rows[1].errorCode, 0);
  // A text longer than its column is cut to the column.
  EXPECT_EQ(rows[2].action, std::wstring(255, L'x'));

  // A null entry is refused with its own text.
  EXPECT_FALSE(server().AddLogEntry(db(), nullptr));
  EXPECT_EQ(LastError(), L"Invalid log entry pointer.");
  // Once the audit log is broken, the recordset cannot be opened. The expected text begins with a
  // space.
  BreakAuditLog(sql());
  EXPECT_FALSE(server().AddLogEntry(db(), &entry));
  EXPECT_EQ(LastError(), L" Failed to open Log recordset.");
}

TEST_P(AuditLogTest, WriteAuditRowWritesOnlyUnderACategoryThatIsOn) {
  server().SetUser(L"anna");
  const AuditEntry entry{L"Did it", L"00A0B0C0D0E0", L"pkg"};
  SetAllLogOptions(sql(), false);
  // Counts the rows that should exist so far. Each category adds exactly one row, and only on its
  // second write.
  std::size_t written = 0;
  for (unsigned category = 0; category < std::size(kLogOptionColumns); ++category) {
    if (kLogOptionColumns[category] == nullptr) continue;
    SCOPED_TRACE(category);
    // The first write happens while the category is off, so the row count must stay the same.
    WriteAuditRow(server(), db(), static_cast<AuditCategory>(category), entry);
    EXPECT_EQ(LoggedRows(sql()).size(), written);
    SetLogOption(sql(), category, true);
    WriteAuditRow(server(), db(), static_cast<AuditCategory>(category), entry);
    EXPECT_EQ(LoggedRows(sql()).size(), ++written);
    SetLogOption(sql(), category, false);
  }
  // Every flag is off at this point, so the extra row shows that WriteAuditRowAlways ignores the
  // flags.
  WriteAuditRowAlways(server(), db(), {L"Always"});

  const std::vector<LoggedRow> rows = LoggedRows(sql());
  ASSERT_EQ(rows.size(), written + 1);
  // The first row carries the entry's texts and the user given to SetUser.
  EXPECT_EQ(rows.front().action, L"Did it");
  EXPECT_EQ(rows.front().mac, L"00A0B0C0D0E0");
  EXPECT_EQ(rows.front().package, L"pkg");
  EXPECT_EQ(rows.front().user, L"anna");
  EXPECT_EQ(rows.back().action, L"Always");
  // Fields left out of the brace initializer are stored as NULL.
  EXPECT_EQ(rows.back().mac, std::nullopt);
}

// ---- The writers of this area: no row when their category is off, and a
// ---- failed row never fails their change.

struct Writer {
  // Used in SCOPED_TRACE to tell the writers apart in failure output.
  const char* name;
  // The category index whose flag decides whether the writer's audit row is written.
  unsigned category;
  // Performs the change through the server and returns its result.
  std::function<BOOL(CDatabaseIF&, DbConnection*)> run;
  // The change the writer made, as it reads in the database.
  const wchar_t* check;
};

// root is an administrator and anna is not. Each writer runs as root.
class AuditWritersTest : public AuditLogTest {
 protected:
  void SetUp() override {
    AuditLogTest::SetUp();
    AddUser(L"root", true);
    AddUser(L"anna", false);
    server().SetUser(L"root");
  }
  // Two categories are covered: index 0 for the three user writers and index 4 for the options
  // writer. Every check query is written so that success reads 1, for example "1 - COUNT(*)" after
  // a deletion.
  std::vector<Writer> Writers() {
    return {
        {"create user", 0,
         [](CDatabaseIF& s, DbConnection* c) {
           PERMISSINFO bert;
           bert.USERID = L"bert";
           const std::wstring name = L"bert";
           return s.SetUserPermission(c, &name, &bert, FALSE);
         },
         L"SELECT COUNT(*) FROM PERMISS WHERE USERID = 'bert'"},
        {"modify user", 0,
         [](CDatabaseIF& s, DbConnection* c) {
           PERMISSINFO anna;
           anna.USERID = L"anna";
           anna.REPORT = TRUE;
           const std::wstring name = L"anna";
           return s.SetUserPermission(c, &name, &anna, FALSE);
         },
         L"SELECT REPORT FROM PERMISS WHERE USERID = 'anna'"},
        {"delete user", 0,
         [](CDatabaseIF& s, DbConnection* c) {
           const std::wstring name = L"anna";
           return s.DeleteUser(c, &name);
         },
         L"SELECT 1 - COUNT(*) FROM PERMISS WHERE USERID = 'anna'"},
        {"set log options", 4,
         [](CDatabaseIF& s, DbConnection* c) {
           // Switches one category off and keeps the others as they are.
           LOGOPTIONSINFO options;
           // Returns FALSE if the options can't be read, so the test's ASSERT reports the failure.
           if (!s.GetLogOptions(c, &options)) return FALSE;
           options.SUBNET = FALSE;
           return s.SetLogOptions(c, &options);
         },
         L"SELECT 1 - SUBNET FROM LOGOPTIONS"},
    };
  }
};

TEST_P(AuditWritersTest, AWriterWritesNoRowWhileItsCategoryIsOff) {
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.name);
    // All flags are on except the writer's own. The options writer reads the options back, so its
    // new options also keep category 4 off. A later test shows that the new options decide that
    // row.
    SetAllLogOptions(sql(), true);
    SetLogOption(sql(), writer.category, false);
    // The check below then confirms that the change really reached the database.
    ASSERT_TRUE(writer.run(server(), db())) << LastError();
    EXPECT_EQ(sql().query_int64(writer.check), 1);
    EXPECT_TRUE(LoggedRows(sql()).empty());
  }
}

TEST_P(AuditWritersTest, AFailedAuditRowLeavesTheChangeAndItsSuccess) {
  // The log is broken once, before all writers. Each change must still succeed and be stored,
  // while the error text keeps the audit failure.
  BreakAuditLog(sql());
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.name);
    // Clearing the text before each writer shows that the expected text comes from this writer's
    // failed row.
    server().SetLastErrorText(L"");
    ASSERT_TRUE(writer.run(server(), db()));
    EXPECT_EQ(sql().query_int64(writer.check), 1);
    EXPECT_EQ(LastError(), L" Failed to open Log recordset.");
  }
}

TEST_P(AuditWritersTest, WithoutLogOptionsTheWritersStillSucceedAndLogNothing) {
  // IsLogOptionOn answers FALSE with no LOGOPTIONS row, so no writer should add a row.
  sql().execute(L"DELETE FROM LOGOPTIONS");
  for (const Writer& writer : Writers()) {
    if (writer.category == 4) continue;  // it would create the row
    SCOPED_TRACE(writer.name);
    ASSERT_TRUE(writer.run(server(), db())) << LastError();
    EXPECT_EQ(sql().query_int64(writer.check), 1);
  }
  EXPECT_TRUE(LoggedRows(sql()).empty());
}

// ---- Log options.

TEST_P(AuditLogTest, LogOptionsAreReadAndStoredFlagByName) {
  AddUser(L"root", true);
  server().SetUser(L"root");
  for (unsigned category = 0; category < std::size(kLogOptionColumns); ++category) {
    if (kLogOptionColumns[category] == nullptr) continue;
    SCOPED_TRACE(category);
    // Exactly one flag is stored as on in each round. The loop that follows checks every column
    // directly in the table.
    LOGOPTIONSINFO options = AllOptions(false);
    options.*kOptionFields[category] = TRUE;
    ASSERT_TRUE(server().SetLogOptions(db(), &options)) << LastError();
    for (unsigned other = 0; other < std::size(kLogOptionColumns); ++other) {
      if (kLogOptionColumns[other] != nullptr) {
        EXPECT_EQ(LogOption(other), other == category ? 1 : 0) << other;
      }
    }
    // Starting with every flag on means each FALSE read back must have been written by
    // GetLogOptions.
    LOGOPTIONSINFO read = AllOptions(true);
    ASSERT_TRUE(server().GetLogOptions(db(), &read)) << LastError();
    for (unsigned other = 0; other < std::size(kOptionFields); ++other) {
      if (kOptionFields[other] != nullptr) {
        EXPECT_EQ(read.*kOptionFields[other], other == category ? TRUE : FALSE) << other;
      }
    }
  }
  // Repeated SetLogOptions calls updated the single row instead of adding rows.
  EXPECT_EQ(Rows(L"LOGOPTIONS"), 1);
}

TEST_P(AuditLogTest, ChangingTheLogOptionsIsLoggedWhenTheNewOptionsSaySo) {
  AddUser(L"root", true);
  server().SetUser(L"root");
  const LOGOPTIONSINFO on = AllOptions(true), off = AllOptions(false);
  // Called twice with all flags off, and no row appears.
  ASSERT_TRUE(server().SetLogOptions(db(), &off));
  ASSERT_TRUE(server().SetLogOptions(db(), &off));
  EXPECT_TRUE(LoggedRows(sql()).empty());
  // Only the change to all on is logged.
  ASSERT_TRUE(server().SetLogOptions(db(), &on));
  EXPECT_EQ(LoggedActions(sql()), std::vector<std::wstring>{L"Changed log configuration"});
  // Switching back to off is not logged even though the old options were on, so only the new
  // options count.
  ASSERT_TRUE(server().SetLogOptions(db(), &off));
  EXPECT_EQ(LoggedRows(sql()).size(), 1u);
}

TEST_P(AuditLogTest, SetLogOptionsOnAnEmptyTableCreatesTheRow) {
  AddUser(L"root", true);
  server().SetUser(L"root");
  sql().execute(L"DELETE FROM LOGOPTIONS");
  LOGOPTIONSINFO options = AllOptions(false);
  options.MODUPD = TRUE;
  ASSERT_TRUE(server().SetLogOptions(db(), &options)) << LastError();
  // The created row carries DBNAME 'Tolmira' and the flags passed in.
  EXPECT_EQ(Rows(L"LOGOPTIONS WHERE DBNAME = 'Tolmira' AND MODUPD = 1 AND USERPERMISS = 0"), 1);
  EXPECT_EQ(Rows(L"LOGOPTIONS"), 1);
}

TEST_P(AuditLogTest, LogOptionsRefuseWithTheTextOfTheirCase) {
  AddUser(L"anna", false);
  const LOGOPTIONSINFO off = AllOptions(false);
  LOGOPTIONSINFO read;
  server().SetUser(L"anna");
  EXPECT_FALSE(server().SetLogOptions(db(), &off));
  EXPECT_EQ(LastError(), L"\"anna\" isn't an administrator");
  // The refused call left category 0 stored as on.
  EXPECT_EQ(LogOption(0), 1);
  EXPECT_FALSE(server().SetLogOptions(db(), nullptr));
  EXPECT_EQ(LastError(), L"Invalid LOGOPTIONSINFO pointer passed");
  EXPECT_FALSE(server().GetLogOptions(db(), nullptr));
  EXPECT_EQ(LastError(), L"Invalid LOGOPTIONSINFO pointer passed");
  // A default-constructed connection was never opened, so opening a recordset on it fails.
  DbConnection closed;
  EXPECT_FALSE(server().GetLogOptions(&closed, &read));
  EXPECT_EQ(LastError(), L"Failed to open \"LOGOPTIONS\" recordset");
  sql().execute(L"DELETE FROM LOGOPTIONS");
  EXPECT_FALSE(server().GetLogOptions(db(), &read));
  EXPECT_EQ(LastError(), L"No record found in \"LOGOPTIONS\" table");
  // None of these refusals writes an audit row.
  EXPECT_TRUE(LoggedRows(sql()).empty());
}

// ---- The first-run flag.

TEST_P(AuditLogTest, SetRunOnceStoresTheFlagWithoutRightOrAuditRow) {
  // 7 is a non-zero BOOL. It is stored as 1, just as TRUE is.
  for (BOOL runOnce : {FALSE, TRUE, 7, FALSE}) {
    ASSERT_TRUE(server().SetRunOnce(db(), runOnce)) << LastError();
    EXPECT_EQ(sql().query_int64(L"SELECT RUNONCE FROM PARAMTR"), runOnce ? 1 : 0);
  }
  EXPECT_TRUE(LoggedRows(sql()).empty());

  DbConnection closed;
  EXPECT_FALSE(server().SetRunOnce(&closed, TRUE));
  EXPECT_EQ(LastError(), L"Failed to open parameter table.");
  // With PARAMTR emptied, SetRunOnce creates no row and fails with the text below.
  sql().execute(L"DELETE FROM PARAMTR");
  EXPECT_FALSE(server().SetRunOnce(db(), TRUE));
  EXPECT_EQ(LastError(), L"Open failed. There is no record in parameter table.");
}

// Instantiates the parameterized tests of each fixture through the project's suite macro.
TOLMIRA_DB_TEST_SUITE(AuditLogTest);
TOLMIRA_DB_TEST_SUITE(AuditWritersTest);

}  // namespace
}  // namespace gorvantrel::testing
