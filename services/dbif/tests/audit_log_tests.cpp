// Audit rows written by DB_SetLog on both engines.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/odbc/statement/statement.h"
#include "platform/text/bounded_copy.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/database/SqlText.h"
#include "testing/db/vosk_db_test.h"

namespace {

// One LOG row as read back: a NULL text or code is an empty optional, and created stays kNoDate
// when CREATETIME is NULL.
struct LogRow {
  std::optional<std::wstring> action, mac, package, user, description;
  std::optional<std::int32_t> code;
  DBTIME created = kNoDate;
};

// The clock in the same DBTIME seconds as CREATETIME, so that the tests can bracket a write.
DBTIME Now() { return tolmira::time::DateTime::now().to_time_t(); }

}  // namespace

class AuditLogTest : public VoskDbTest {
 protected:
  std::vector<LogRow> LogRows() {
    // TRANSID order returns the rows in the order in which they were written.
    tolmira::odbc::Statement select(
        db(), L"SELECT ACTION, CLMACADD, SWPKGNAM, USERID, ERRDESC, ERRCODE, CREATETIME FROM LOG ORDER BY TRANSID");
    select.execute();
    std::vector<LogRow> rows;
    while (select.fetch()) {
      // Columns are numbered from 1, in the order of the SELECT list.
      const auto created = select.get_timestamp(7);
      rows.push_back({select.get_text(1), select.get_text(2), select.get_text(3), select.get_text(4),
                      select.get_text(5), select.get_int32(6),
                      created ? DateFromTimestamp(*created) : kNoDate});
    }
    return rows;
  }
};

TEST_P(AuditLogTest, AnEntryIsWrittenWithItsTextsAndTheTimeOfTheCall) {
  const long handle = OpenHandle();
  tag_LOGINFO entry;
  InitLogInfo(&entry);
  // This CREATETIME is overridden: the checks below expect the time of the call, between before
  // and after.
  entry.CREATETIME = 1000;
  tolmira::text::copy_bounded(entry.ACTION, L"Client's update failed");
  tolmira::text::copy_bounded(entry.CLMACADD, L"00A0B1C2D3E4");
  // DB_SetLog drops the quote characters from the package name, as the expected L"OBrien Tools"
  // shows, while the apostrophe in ACTION is kept.
  tolmira::text::copy_bounded(entry.SWPKGNAM, L"O'Brien \"Tools\"");
  tolmira::text::copy_bounded(entry.USERID, L"Services");
  tolmira::text::copy_bounded(entry.ERRDESC, L"Timeout; retry");
  entry.ERRCODE = 9999;

  const DBTIME before = Now();
  ASSERT_EQ(DB_SetLog(handle, &entry), 1) << DB_GetLastError();
  const DBTIME after = Now();

  const std::vector<LogRow> rows = LogRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].action, L"Client's update failed");
  EXPECT_EQ(rows[0].mac, L"00A0B1C2D3E4");
  EXPECT_EQ(rows[0].package, L"OBrien Tools");
  EXPECT_EQ(rows[0].user, L"Services");
  EXPECT_EQ(rows[0].description, L"Timeout; retry");
  EXPECT_EQ(rows[0].code, 9999);
  EXPECT_GE(rows[0].created, before);
  EXPECT_LE(rows[0].created, after);
}

TEST_P(AuditLogTest, EmptyTextsAreWrittenAsNull) {
  const long handle = OpenHandle();
  tag_LOGINFO entry;
  InitLogInfo(&entry);
  ASSERT_EQ(DB_SetLog(handle, &entry), 1) << DB_GetLastError();
  const std::vector<LogRow> rows = LogRows();
  ASSERT_EQ(rows.size(), 1u);
  // Each empty text of a freshly initialised entry is written as NULL.
  EXPECT_EQ(rows[0].action, std::nullopt);
  EXPECT_EQ(rows[0].mac, std::nullopt);
  EXPECT_EQ(rows[0].package, std::nullopt);
  EXPECT_EQ(rows[0].user, std::nullopt);
  EXPECT_EQ(rows[0].description, std::nullopt);
  // The code is written as 0, not as NULL.
  EXPECT_EQ(rows[0].code, 0);
}

TEST_P(AuditLogTest, TwoRowsOfOneSecondCarryTheSameTime) {
  const long handle = OpenHandle();
  tag_LOGINFO entry;
  InitLogInfo(&entry);
  // Repeated until both rows were written within one second of the clock.
  for (int attempt = 0; attempt < 5; ++attempt) {
    db().execute(L"DELETE FROM LOG");
    const DBTIME before = Now();
    ASSERT_EQ(DB_SetLog(handle, &entry), 1) << DB_GetLastError();
    ASSERT_EQ(DB_SetLog(handle, &entry), 1) << DB_GetLastError();
    // If the clock ticked during the two writes, their times may differ, so the attempt clears LOG
    // and starts again.
    if (Now() != before) continue;
    const std::vector<LogRow> rows = LogRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].created, before);
    EXPECT_EQ(rows[1].created, before);
    return;
  }
  FAIL() << "no two writes fell within one second";
}

TEST_P(AuditLogTest, ANullEntryOrAClosedHandleIsRefused) {
  const long handle = OpenHandle();
  // A null entry is refused with its own message. A closed handle is refused as well, and the
  // count at the end shows that neither call wrote a row.
  EXPECT_EQ(DB_SetLog(handle, nullptr), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"Invalid pointer passed.");
  tag_LOGINFO entry;
  InitLogInfo(&entry);
  DB_CloseDatabase(handle);
  EXPECT_EQ(DB_SetLog(handle, &entry), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"Invalid database handle");
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM LOG"), 0);
}

TOLMIRA_DB_TEST_SUITE(AuditLogTest);
