// The audit log's report, time range, purge and archive, on both engines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/tests/support/audit_rows.h"
#include "dbserver/tests/support/gorvantrel_test.h"
#include "platform/odbc/statement/statement.h"
#include "testing/db/refused_writes.h"

namespace gorvantrel::testing {
namespace {

namespace odbc = tolmira::odbc;
using tolmira::time::DateTime;

// AddRows makes kDesk a client. kGone appears only in log rows, so the report shows it as
// "Deleted".
constexpr const wchar_t* kDesk = L"00A0B0C0D0E0";
constexpr const wchar_t* kGone = L"111111111111";

// An invalid date (month 13).
const DateTime kInvalid(2024, 13, 1);

// The archive of the rows that LogTest::AddRows puts in March, tab-separated.
constexpr std::string_view kMarchArchive =
    "CREATE TIME\tMAC ADDRESS\tSOFTWARE PACKAGE\tACTION\tUSER ID\tERROR CODE\tERROR DESCRIPTION\r\n"
    "\r\n03/05/24 09:00:00 AM\t\t\tFind New Clients\tbert\t0\t"
    "\r\n03/05/24 02:07:09 PM\t00A0B0C0D0E0\tB\xc3\xbcro\tInstalled\tanna\t5\tnot shown"
    "\r\n03/06/24 12:30:05 AM\t111111111111\tTools\tFailed, again\tanna\t9999\tdisk full";

// The file is read in binary so that "\r\n" is compared byte for byte. A missing file gives an
// empty string.
std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Tests run as admin unless they switch to clerk. Clerk lacks the REPORT and ARCHIVELOG rights
// until PERMISS is updated.
class LogTest : public AdminAndClerkTest {
 protected:
  void AddLogRow(const DateTime& when, const std::wstring& mac, const std::wstring& package, const std::wstring& action,
                 const std::wstring& user, std::int32_t code, const std::wstring& error = {}) {
    // An empty string is written as NULL, and these NULLs show up as empty fields in the archive.
    const auto textOrNull = [](const std::wstring& value) { return value.empty() ? odbc::Value() : odbc::Value(value); };
    sql().execute(
        L"INSERT INTO LOG (CREATETIME, CLMACADD, SWPKGNAM, ACTION, USERID, ERRCODE, ERRDESC) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {odbc::Value(when.to_sql()), textOrNull(mac), textOrNull(package), action, user, code, textOrNull(error)});
  }

  // Three rows in March 2024 (one without a client, one of a client that is
  // gone) and one in April; kDesk is a client.
  void AddRows() {
    // The client row and error code 5 let the report fill in the client's name and IP and the
    // short error text.
    sql().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, IPADDR) VALUES (?, 'desk', '10.0.0.9')",
                  {std::wstring(kDesk)});
    sql().execute(L"INSERT INTO ERRCODE (ERRCODE, ERRSDESC, ERRLDESC) VALUES (5, 'short five', 'long five')");
    AddLogRow(DateTime(2024, 3, 5, 14, 7, 9), kDesk, L"Büro", L"Installed", L"anna", 5, L"not shown");
    // This row is added after the 14:07 row but is older, so the order of results comes from the
    // time, not from insertion.
    AddLogRow(DateTime(2024, 3, 5, 9, 0, 0), L"", L"", L"Find New Clients", L"bert", 0);
    AddLogRow(DateTime(2024, 3, 6, 0, 30, 5), kGone, L"Tools", L"Failed, again", L"anna", 9999, L"disk full");
    AddLogRow(DateTime(2024, 4, 1, 12, 0, 0), kDesk, L"Tools", L"Installed", L"bert", 0);
  }

  // The report's actions, in order. A failure is reported through EXPECT, and the vector is then
  // empty.
  std::vector<std::wstring> ListedActions(const LOGREPORTINFO& query) {
    std::list<LOGENTRYINFO>* list = nullptr;
    EXPECT_TRUE(server().GetLogEntryList(db(), &query, &list)) << LastError();
    std::vector<std::wstring> actions;
    if (list != nullptr) {
      for (const LOGENTRYINFO& entry : *list) actions.push_back(entry.ACTION);
    }
    return actions;
  }

  std::int64_t LogRows() { return sql().query_int64(L"SELECT COUNT(*) FROM LOG").value(); }

  std::filesystem::path ArchivePath() const { return database().folder() / "archive.txt"; }

  BOOL Archive(const std::wstring& separator, const DateTime& from, const DateTime& to) {
    const std::wstring name = ArchivePath().wstring();
    return server().ArchiveLog(db(), &name, &separator, &from, &to);
  }

  // Makes every deletion from LOG fail.
  void KeepLogRows() {
    // Installs a refusal so that every DELETE on LOG fails with "log is kept". Tests look for that
    // text in the error.
    tolmira::testing::refuse_writes(sql(), engine(), L"KEEP_LOG", L"DELETE", L"LOG", L"log is kept");
  }
};

// ---- The report.

TEST_P(LogTest, TheReportListsRowsByTimeUserAndClientWithTheirClientAndErrorText) {
  // With both bounds null, all four rows come back oldest first. Known codes take ERRCODE's short
  // text ("short five" replaces "not shown"); unknown codes keep LOG's own ERRDESC. A missing
  // client reads "Deleted" with an empty IP.
  AddRows();
  LOGREPORTINFO query;
  query.STARTTIME = DateTime::null();
  query.ENDTIME = DateTime::null();
  std::list<LOGENTRYINFO>* list = nullptr;
  ASSERT_TRUE(server().GetLogEntryList(db(), &query, &list)) << LastError();
  ASSERT_EQ(list->size(), 4u);
  auto entry = list->begin();
  EXPECT_EQ(entry->ACTION, L"Find New Clients");
  EXPECT_EQ(entry->CLNAME, L"");
  EXPECT_EQ(entry->ERRDESC, L"");
  ++entry;
  EXPECT_EQ(entry->CREATETIME, DateTime(2024, 3, 5, 14, 7, 9));
  EXPECT_EQ(entry->CLMACADD, kDesk);
  EXPECT_EQ(entry->CLNAME, L"desk");
  EXPECT_EQ(entry->IPADDR, L"10.0.0.9");
  EXPECT_EQ(entry->SWPKGNAM, L"Büro");
  EXPECT_EQ(entry->USERID, L"anna");
  EXPECT_EQ(entry->ERRCODE, 5);
  EXPECT_EQ(entry->ERRDESC, L"short five");
  ++entry;
  EXPECT_EQ(entry->CLNAME, L"Deleted");
  EXPECT_EQ(entry->IPADDR, L"");
  EXPECT_EQ(entry->ERRDESC, L"disk full");

  struct Case {
    const wchar_t* mac;
    const wchar_t* user;
    DateTime start;
    DateTime end;
    std::vector<std::wstring> actions;
  };
  // The user matches regardless of case ("ANNA"). Both bounds include the row at exactly 14:07:09.
  // A start after the end gives an empty list, and a start in 1900 includes everything.
  const std::vector<Case> cases = {
      {kDesk, L"", DateTime::null(), DateTime::null(), {L"Installed", L"Installed"}},
      {L"", L"ANNA", DateTime::null(), DateTime::null(), {L"Installed", L"Failed, again"}},
      {kDesk, L"bert", DateTime::null(), DateTime::null(), {L"Installed"}},
      {L"", L"", DateTime(2024, 3, 5, 14, 7, 9), DateTime::null(), {L"Installed", L"Failed, again", L"Installed"}},
      {L"", L"", DateTime::null(), DateTime(2024, 3, 5, 14, 7, 9), {L"Find New Clients", L"Installed"}},
      {L"", L"", DateTime(2024, 3, 5, 14, 7, 9), DateTime(2024, 3, 6, 0, 30, 5), {L"Installed", L"Failed, again"}},
      {L"", L"", DateTime(2024, 3, 7), DateTime(2024, 3, 1), {}},
      {L"", L"", DateTime(1900, 1, 1), DateTime::null(), {L"Find New Clients", L"Installed", L"Failed, again",
                                                          L"Installed"}},
  };
  for (const Case& c : cases) {
    query.CLMACADD = c.mac;
    query.USERID = c.user;
    query.STARTTIME = c.start;
    query.ENDTIME = c.end;
    EXPECT_EQ(ListedActions(query), c.actions) << c.mac << " " << c.user << " " << c.start.format(L"%Y-%m-%d %H:%M:%S")
                                               << " " << c.end.format(L"%Y-%m-%d %H:%M:%S");
  }
}

// Refused bounds leave the out-pointer null. A refused user leaves the earlier shared list intact
// with its four entries.
TEST_P(LogTest, TheReportRefusesBadBoundsAndUsersWithoutTheRightAndKeepsTheLastList) {
  AddRows();
  LOGREPORTINFO query;
  query.STARTTIME = DateTime::null();
  query.ENDTIME = DateTime::null();
  std::list<LOGENTRYINFO>* list = nullptr;
  ASSERT_TRUE(server().GetLogEntryList(db(), &query, &list));
  struct Case {
    DateTime start;
    DateTime end;
    const wchar_t* error;
  };
  const Case cases[] = {
      {kInvalid, DateTime::null(), L"Given time is invalid."},
      {DateTime(1899, 12, 31), DateTime::null(), L"Start year should be greater than 1899."},
      {DateTime::null(), kInvalid, L"Invalid date."},
      {DateTime::null(), DateTime(1899, 12, 31), L"Ending year must be greater than 1899."},
  };
  for (const Case& c : cases) {
    query.STARTTIME = c.start;
    query.ENDTIME = c.end;
    std::list<LOGENTRYINFO>* refused = nullptr;
    EXPECT_FALSE(server().GetLogEntryList(db(), &query, &refused));
    EXPECT_EQ(LastError(), c.error);
    EXPECT_EQ(refused, nullptr);
  }
  EXPECT_FALSE(server().GetLogEntryList(db(), nullptr, &list));
  EXPECT_EQ(LastError(), L"Invalid pinfo pointer.");

  server().SetUser(L"clerk");
  EXPECT_FALSE(server().GetLogEntryList(db(), &query, &list));
  EXPECT_EQ(LastError(), L"clerk does not have the right to report.");
  EXPECT_EQ(list->size(), 4u);
  sql().execute(L"UPDATE PERMISS SET REPORT = 1 WHERE USERID = 'clerk'");
  // The loop left the end at 1899, so both bounds are reset before trying again.
  query.STARTTIME = DateTime::null();
  query.ENDTIME = DateTime::null();
  EXPECT_TRUE(server().GetLogEntryList(db(), &query, &list)) << LastError();
}

// ---- The time range.

TEST_P(LogTest, TheTimeRangeIsThatOfTheOldestAndTheNewestRow) {
  DateTime first;
  DateTime last;
  // With an empty LOG the call fails with the no-record text.
  EXPECT_FALSE(server().GetLogTimeRange(db(), &first, &last));
  EXPECT_EQ(LastError(), L"No record found in table");
  AddRows();
  ASSERT_TRUE(server().GetLogTimeRange(db(), &first, &last)) << LastError();
  // The oldest and newest times, whatever the order in which the rows were inserted.
  EXPECT_EQ(first, DateTime(2024, 3, 5, 9, 0, 0));
  EXPECT_EQ(last, DateTime(2024, 4, 1, 12, 0, 0));
  EXPECT_FALSE(server().GetLogTimeRange(db(), nullptr, &last));
  EXPECT_EQ(LastError(), L"Invalid first date or last date pointer passed");
}

// ---- Purge.

TEST_P(LogTest, APurgeDeletesBeforeTheEndOrFromTheStartToTheEndInclusive) {
  // With a null start, only rows strictly before the end are deleted: the 09:00 and 14:07 rows go,
  // while the 00:30:05 row and the April row stay.
  AddRows();
  const DateTime noStart = DateTime::null();
  const DateTime end(2024, 3, 6, 0, 30, 5);
  ASSERT_TRUE(server().DeleteLogEntries(db(), &noStart, &end)) << LastError();
  EXPECT_EQ(LogRows(), 2);  // the end itself is kept

  const DateTime start(2024, 3, 6, 0, 30, 5);
  const DateTime april(2024, 4, 1, 12, 0, 0);
  // With a start, both ends are inclusive, so the remaining two rows go. No audit row is added for
  // a purge.
  ASSERT_TRUE(server().DeleteLogEntries(db(), &start, &april));
  EXPECT_EQ(LogRows(), 0);
  EXPECT_TRUE(LoggedActions(sql()).empty());
}

TEST_P(LogTest, APurgeRefusesBadRangesUsersWithoutTheRightAndReportsAFailedDelete) {
  AddRows();
  struct Case {
    DateTime from;
    DateTime to;
    const wchar_t* error;
  };
  // A null start is allowed but a null end is not. A start after the end is refused.
  const Case cases[] = {
      {kInvalid, DateTime(2024, 5, 1), L"Start date is invalid"},
      {DateTime(2024, 1, 1), DateTime::null(), L"End date is empty"},
      {DateTime(2024, 1, 1), kInvalid, L"End date is invalid"},
      {DateTime(2024, 5, 2), DateTime(2024, 5, 1), L"Start date should not later than end date"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(server().DeleteLogEntries(db(), &c.from, &c.to));
    EXPECT_EQ(LastError(), c.error);
  }
  const DateTime from = DateTime::null();
  const DateTime to(2030, 1, 1);
  server().SetUser(L"clerk");
  EXPECT_FALSE(server().DeleteLogEntries(db(), &from, &to));
  EXPECT_EQ(LastError(), L"\"clerk\" doesn't have the right to archive log");
  EXPECT_EQ(LogRows(), 4);

  // With the right granted, a refused DELETE makes the purge fail with the database's text and
  // keeps all four rows.
  sql().execute(L"UPDATE PERMISS SET ARCHIVELOG = 1 WHERE USERID = 'clerk'");
  KeepLogRows();
  EXPECT_FALSE(server().DeleteLogEntries(db(), &from, &to));
  EXPECT_NE(LastError().find(L"log is kept"), std::wstring::npos) << LastError();
  EXPECT_EQ(LogRows(), 4);
}

// ---- Archive.

TEST_P(LogTest, AnArchiveWritesTheRangeInTheFileFormatThenDeletesItAndAuditsIt) {
  // The header is followed by "\r\n", and each row is preceded by "\r\n", so a blank line follows
  // the header and the last row has no line end. Dates are written as MM/DD/YY with AM/PM. NULL
  // gives an empty field. The error text is LOG's own ("not shown"), not ERRCODE's text. Commas
  // inside values are not quoted.
  AddRows();
  ASSERT_TRUE(Archive(L"\t", DateTime(2024, 3, 5), DateTime(2024, 3, 6, 23, 59, 59))) << LastError();
  EXPECT_EQ(FileBytes(ArchivePath()), kMarchArchive);
  const std::vector<LoggedRow> left = LoggedRows(sql());
  ASSERT_EQ(left.size(), 2u);
  // The April row stays, and one audit row by admin records the range with four-digit years.
  EXPECT_EQ(left[0].createTime.value().substr(0, 10), L"2024-04-01");
  EXPECT_EQ(left[1].action, L"Archived log entries from \"03/05/2024 12:00:00 AM\" to \"03/06/2024 11:59:59 PM\" "
                            L"to file \"" + ArchivePath().wstring() + L"\"");
  EXPECT_EQ(left[1].user, L"admin");
}

TEST_P(LogTest, AnEmptyRangeGivesTheLabelsAloneAndAnOpenRangeArchivesEverything) {
  // With no rows in the range, the file holds the header alone, ending in "\r\n".
  ASSERT_TRUE(Archive(L",", DateTime(2024, 3, 5), DateTime(2024, 3, 6))) << LastError();
  EXPECT_EQ(FileBytes(ArchivePath()),
            "CREATE TIME,MAC ADDRESS,SOFTWARE PACKAGE,ACTION,USER ID,ERROR CODE,ERROR DESCRIPTION\r\n");

  // Clears the audit row the first archive may have written, so the next count starts from AddRows
  // alone.
  sql().execute(L"DELETE FROM LOG");
  AddRows();
  // Turning off archive logging means no audit row is added, so a count of zero proves that all
  // four rows were archived and deleted.
  SetLogOption(sql(), kLogLogArch, false);
  ASSERT_TRUE(Archive(L",", DateTime::null(), DateTime::null())) << LastError();
  EXPECT_EQ(LogRows(), 0);
  const std::string bytes = FileBytes(ArchivePath());
  EXPECT_NE(bytes.find("\r\n04/01/24 12:00:00 PM,00A0B0C0D0E0,Tools,Installed,bert,0"), std::string::npos) << bytes;
}

TEST_P(LogTest, AnArchiveWithAnOpenBoundKeepsRowsOutsideItAndAuditsTheTimeOfTheArchive) {
  AddRows();
  // The open start archives both rows of 03/05 up to 23:00. The audit text shows the time of the
  // archive as its start, not a date in March.
  ASSERT_TRUE(Archive(L",", DateTime::null(), DateTime(2024, 3, 5, 23, 0, 0))) << LastError();
  std::vector<std::wstring> actions = LoggedActions(sql());
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0], L"Failed, again");
  EXPECT_EQ(actions[1], L"Installed");
  // The open start reads as the time of the archive.
  EXPECT_EQ(actions[2].find(L"Archived log entries from \"03/05/2024"), std::wstring::npos) << actions[2];
  EXPECT_NE(actions[2].find(L"\" to \"03/05/2024 11:00:00 PM\" to file \""), std::wstring::npos) << actions[2];

  // The earlier audit row lies in this range and is archived with it.
  ASSERT_TRUE(Archive(L",", DateTime(2024, 4, 1), DateTime::null())) << LastError();
  actions = LoggedActions(sql());
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0], L"Failed, again");
  EXPECT_EQ(actions[1].substr(0, 54), L"Archived log entries from \"04/01/2024 12:00:00 AM\" to ");
  EXPECT_NE(FileBytes(ArchivePath()).find(",admin,0"), std::string::npos);
}

// The file is written before the delete is tried, so it holds the March range while all four rows
// remain.
TEST_P(LogTest, AFailedDeletionKeepsTheRowsAndClaimsNoArchive) {
  AddRows();
  KeepLogRows();
  EXPECT_FALSE(Archive(L"\t", DateTime(2024, 3, 5), DateTime(2024, 3, 6, 23, 59, 59)));
  EXPECT_NE(LastError().find(L"log is kept"), std::wstring::npos) << LastError();
  EXPECT_EQ(FileBytes(ArchivePath()), kMarchArchive);
  EXPECT_EQ(LogRows(), 4);
}

TEST_P(LogTest, ARefusedArchiveDeletesNothing) {
  AddRows();
  const std::string earlier = "an earlier archive";
  std::ofstream(ArchivePath(), std::ios::binary) << earlier;
  // The earlier archive is made read-only for its owner before the refused calls.
  std::filesystem::permissions(ArchivePath(), std::filesystem::perms::owner_read);

  // Bad dates are found after the file was made: it is left empty.
  struct Case {
    DateTime from;
    DateTime to;
    const wchar_t* error;
  };
  const Case cases[] = {
      {kInvalid, DateTime::null(), L"Start date is invalid"},
      {DateTime::null(), kInvalid, L"End date is invalid"},
      {DateTime(2024, 5, 2), DateTime(2024, 5, 1), L"Start date should not later than end date"},
  };
  // Each refusal leaves the file empty rather than holding the earlier text.
  for (const Case& c : cases) {
    EXPECT_FALSE(Archive(L",", c.from, c.to));
    EXPECT_EQ(LastError(), c.error);
    EXPECT_EQ(FileBytes(ArchivePath()), "");
  }
  // After the refused calls, the file is writable by its owner.
  EXPECT_NE(std::filesystem::status(ArchivePath()).permissions() & std::filesystem::perms::owner_write,
            std::filesystem::perms::none);

  const DateTime from = DateTime::null();
  const DateTime to = DateTime::null();
  const std::wstring separator = L",";
  const std::wstring missingFolder = (database().folder() / "missing" / "archive.txt").wstring();
  // A missing folder is reported with the file's name. A null file name and a null separator each
  // have their own text.
  EXPECT_FALSE(server().ArchiveLog(db(), &missingFolder, &separator, &from, &to));
  EXPECT_EQ(LastError(), L"Failed to open \"" + missingFolder + L"\" to write");
  EXPECT_FALSE(server().ArchiveLog(db(), nullptr, &separator, &from, &to));
  EXPECT_EQ(LastError(), L"No file has been supplied");
  const std::wstring name = ArchivePath().wstring();
  EXPECT_FALSE(server().ArchiveLog(db(), &name, nullptr, &from, &to));
  EXPECT_EQ(LastError(), L"No separator has been supplied");

  // Clerk is refused and no rows are deleted. After ARCHIVELOG is granted, the same call succeeds.
  server().SetUser(L"clerk");
  EXPECT_FALSE(server().ArchiveLog(db(), &name, &separator, &from, &to));
  EXPECT_EQ(LastError(), L"\"clerk\" doesn't have the right to archive log");
  EXPECT_EQ(LogRows(), 4);
  sql().execute(L"UPDATE PERMISS SET ARCHIVELOG = 1 WHERE USERID = 'clerk'");
  EXPECT_TRUE(server().ArchiveLog(db(), &name, &separator, &from, &to)) << LastError();
}

}  // namespace

TOLMIRA_DB_TEST_SUITE(LogTest);

}  // namespace gorvantrel::testing
