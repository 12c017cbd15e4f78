/*
 * Tests the server's report operations: client and log report definitions are added, renamed,
 * listed and deleted, checked against the REPORT right, and refused on bad arguments. ReportTest
 * builds on AdminAndClerkTest and makes a user holding the REPORT right current before each test.
 * Tests switch users through server().SetUser. Each failed call is followed by GetLastErrorText,
 * whose text is compared, and Count checks the stored rows directly with SQL.
 */
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "dbserver/operations/ResultLists.h"
#include "dbserver/tests/support/audit_rows.h"
#include "dbserver/tests/support/gorvantrel_test.h"
#include "testing/db/permissions.h"

namespace gorvantrel::testing {
namespace {

using tolmira::time::DateTime;

class ReportTest : public AdminAndClerkTest {
 protected:
  // The base SetUp runs first so its users exist; the current user is set last, so every test
  // starts as the user with the REPORT right.
  void SetUp() override {
    AdminAndClerkTest::SetUp();
    AddUser(L"reporter", false);
    GrantRights(sql(), L"reporter", {L"REPORT"});
    server().SetUser(L"reporter");
  }
  // Yields -1 when the query returns no value, which no COUNT result can equal.
  std::int64_t Count(const std::wstring& statement) { return sql().query_int64(statement).value_or(-1); }
};

TEST_P(ReportTest, ClientReportsAreKeptRenamedListedByNameAndDeleted) {
  std::list<CLIENTREPORTINFO>* list = nullptr;
  ASSERT_TRUE(server().GetClientReportList(db(), &list));
  // The pointer handed back is the global g_ClientReportList, so the list is shared rather than
  // owned by the caller.
  ASSERT_EQ(list, &g_ClientReportList);
  EXPECT_TRUE(list->empty());

  CLIENTREPORTINFO report{L"Zeta", L"", L"All Clients", {L"North", L"", L""}};
  // A null key adds a row; empty texts in the report end up as NULL, as the count of two rows with
  // NULL DESCRIPTION and GROUP2 shows.
  ASSERT_TRUE(server().SetClientReport(db(), nullptr, &report));
  report.NAME = L"Alpha";
  const std::wstring unknown = L"nothing";
  ASSERT_TRUE(server().SetClientReport(db(), &unknown, &report));  // a key without a row adds
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLIENTSREPORT WHERE DESCRIPTION IS NULL AND GROUP2 IS NULL"), 2);

  const std::wstring zeta = L"Zeta";
  CLIENTREPORTINFO renamed{L"Middle", L"described", L"All Clients", {L"South", L"x", L"y"}};
  // Saving under the key Zeta replaces that row, name included; the list comes back sorted by
  // name, so Alpha precedes Middle, and NULLs read back as empty strings.
  ASSERT_TRUE(server().SetClientReport(db(), &zeta, &renamed));
  ASSERT_TRUE(server().GetClientReportList(db(), &list));
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ(list->front().NAME, L"Alpha");
  EXPECT_EQ(list->front().DESCRIPTION, L"");
  EXPECT_EQ(list->front().GROUP[0], L"North");
  EXPECT_EQ(list->back().NAME, L"Middle");
  EXPECT_EQ(list->back().GROUP[2], L"y");

  // Type 0 selects client reports.
  ASSERT_TRUE(server().DeleteReport(db(), 0, &renamed.NAME));
  ASSERT_TRUE(server().DeleteReport(db(), 0, &unknown));  // not there: still a success
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLIENTSREPORT"), 1);
  // Report changes add no rows to the action log.
  EXPECT_TRUE(LoggedActions(sql()).empty());
}

TEST_P(ReportTest, LogReportsKeepTheirTimeRangeWithAMissingTimeAsNull) {
  LOGREPORTINFO report{L"Week", L"one week", L"anna", DateTime::null(), DateTime(2024, 3, 8, 17, 30), L"ignored"};
  ASSERT_TRUE(server().SetLogReport(db(), nullptr, &report));
  // The missing start time is stored as NULL while the end time is kept.
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM LOGREPORT WHERE STARTTIME IS NULL AND ENDTIME IS NOT NULL"), 1);

  std::list<LOGREPORTINFO>* list = nullptr;
  ASSERT_TRUE(server().GetLogReportList(db(), &list));
  ASSERT_EQ(list, &g_LogReportList);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(list->front().USERID, L"anna");
  EXPECT_EQ(list->front().STARTTIME.status(), DateTime::Status::null);
  EXPECT_EQ(list->front().ENDTIME, DateTime(2024, 3, 8, 17, 30));
  EXPECT_EQ(list->front().CLMACADD, L"");

  report.STARTTIME = DateTime(2024, 3, 1);
  // Saving under its own name updates the one row in place, so the later delete leaves the table
  // empty.
  ASSERT_TRUE(server().SetLogReport(db(), &report.NAME, &report));
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM LOGREPORT WHERE STARTTIME IS NOT NULL"), 1);
  // Type 2 selects log reports; type 1 is not a known type and fails with an error text.
  ASSERT_TRUE(server().DeleteReport(db(), 2, &report.NAME));
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM LOGREPORT"), 0);
  EXPECT_FALSE(server().DeleteReport(db(), 1, &report.NAME));
  EXPECT_EQ(*server().GetLastErrorText(), L"Unknown report type 1");
}

TEST_P(ReportTest, AUserWithoutTheReportRightIsRefused) {
  sql().execute(L"INSERT INTO CLIENTSREPORT (NAME) VALUES ('Kept')");
  server().SetUser(L"clerk");
  const std::wstring canReport = L"clerk does not have the right to report.";
  std::list<CLIENTREPORTINFO>* clientList = nullptr;
  std::list<LOGREPORTINFO>* logList = nullptr;
  CLIENTREPORTINFO client{L"New", L"", L"", {}};
  LOGREPORTINFO log{L"New", L"", L"", {}, {}, L""};
  const std::wstring kept = L"Kept";

  // Each call fails with a text naming the user and changes no rows; deleting uses a wording of
  // its own, checked below.
  EXPECT_FALSE(server().GetClientReportList(db(), &clientList));
  EXPECT_EQ(*server().GetLastErrorText(), canReport);
  EXPECT_FALSE(server().GetLogReportList(db(), &logList));
  EXPECT_EQ(*server().GetLastErrorText(), canReport);
  EXPECT_FALSE(server().SetClientReport(db(), nullptr, &client));
  EXPECT_EQ(*server().GetLastErrorText(), canReport);
  EXPECT_FALSE(server().SetLogReport(db(), nullptr, &log));
  EXPECT_EQ(*server().GetLastErrorText(), canReport);
  EXPECT_FALSE(server().DeleteReport(db(), 0, &kept));
  EXPECT_EQ(*server().GetLastErrorText(), L"clerk does not has the right to delete report information.");
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLIENTSREPORT"), 1);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM LOGREPORT"), 0);

  server().SetUser(L"admin");  // an administrator needs no REPORT right
  EXPECT_TRUE(server().DeleteReport(db(), 0, &kept));
  // An empty user name fails with its own text.
  server().SetUser(L"");
  EXPECT_FALSE(server().GetLogReportList(db(), &logList));
  EXPECT_EQ(*server().GetLastErrorText(), L"User name not known!");
}

TEST_P(ReportTest, BadArgumentsAreRefusedFirst) {
  const CLIENTREPORTINFO unnamed;
  const std::wstring empty;
  const struct {
    std::function<BOOL()> call;
    const wchar_t* text;
  } cases[] = {
      {[&] { return server().GetClientReportList(db(), nullptr); }, L"Invalid report list pointer"},
      {[&] { return server().GetLogReportList(db(), nullptr); }, L"Invalid report list pointer"},
      {[&] { return server().SetClientReport(db(), nullptr, nullptr); }, L"Invalid report pointer passed."},
      {[&] { return server().SetLogReport(db(), nullptr, nullptr); }, L"Invalid report pointer passed."},
      {[&] { return server().SetClientReport(db(), nullptr, &unnamed); }, L"Report name can not be empty."},
      {[&] { return server().DeleteReport(db(), 0, nullptr); }, L"Given report name can not be empty"},
      {[&] { return server().DeleteReport(db(), 0, &empty); }, L"Given report name can not be empty"},
  };
  // Each call gets a null or empty argument. The current user holds the REPORT right, so only the
  // argument can cause the failure, and its text must match.
  for (const auto& c : cases) {
    EXPECT_FALSE(c.call());
    EXPECT_EQ(*server().GetLastErrorText(), c.text);
  }
}

TOLMIRA_DB_TEST_SUITE(ReportTest);

}  // namespace
}  // namespace gorvantrel::testing
