/*
 * Tests the server's parameter record. GetParameters hands out the global g_Parameters after
 * reading the single PARAMTR row, and SetParameters writes that row plus one audit row for each
 * changed preference. The error texts for a null pointer, a closed connection and a missing row
 * are checked as well. The fixture makes anna the current user, reads the row back through
 * ReadParameters and renders LOG rows as "user: action". The change test puts the original row
 * back after each case, so every case starts from the same stored values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/tests/support/audit_rows.h"
#include "dbserver/tests/support/gorvantrel_test.h"

namespace gorvantrel::testing {
namespace {

using tolmira::time::DateTime;

class ParamsTest : public GorvantrelTest {
 protected:
  void SetUp() override {
    GorvantrelTest::SetUp();
    server().SetUser(L"anna");
  }

  // The stored row, read through the server.
  PARAMTRINFO Stored() {
    PARAMTRINFO params;
    // An expectation rather than an assertion, so on failure the caller still gets a default-built
    // record and the test goes on.
    EXPECT_TRUE(server().ReadParameters(db(), &params)) << *server().GetLastErrorText();
    return params;
  }

  // Each audit row as "user: action".
  std::vector<std::wstring> AuditActions() {
    std::vector<std::wstring> actions;
    for (const LoggedRow& row : LoggedRows(sql())) {
      // A NULL user or action shows as empty text, so a row with missing columns still compares
      // instead of throwing.
      actions.push_back(row.user.value_or(L"") + L": " + row.action.value_or(L""));
    }
    return actions;
  }
};

TEST_P(ParamsTest, GetParametersHandsOutTheRecordOfTheStoredRow) {
  PARAMTRINFO* params = nullptr;
  ASSERT_TRUE(server().GetParameters(db(), &params));
  ASSERT_EQ(params, &g_Parameters);
  // These are the values of the row the test database starts with.
  EXPECT_EQ(params->DBNAME, L"Tolmira");
  EXPECT_EQ(params->POLLINTR, 1000);
  EXPECT_EQ(params->POLLINTP, 5000);
  EXPECT_EQ(params->UPDTHRD, 3);
  EXPECT_EQ(params->RUNONCE, TRUE);
  EXPECT_EQ(params->WOLMAXRTRY, 4);
  EXPECT_EQ(params->SNMPSETCMNT, L"private");
  EXPECT_EQ(params->SNMPGETCMNT, L"public");
  EXPECT_EQ(params->RECONCILETIME, DateTime(2000, 1, 1, 2, 0, 0));
  EXPECT_EQ(params->IPWALKTIMEOUT, 2000);

  // A failed read leaves the record as it was, at the address handed out.
  sql().execute(L"DELETE FROM PARAMTR");
  params = nullptr;
  EXPECT_FALSE(server().GetParameters(db(), &params));
  EXPECT_EQ(params, &g_Parameters);
  EXPECT_EQ(*server().GetLastErrorText(), L"No record is found in paramter table.");
  EXPECT_EQ(g_Parameters.POLLINTR, 1000);

  EXPECT_FALSE(server().GetParameters(db(), nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid pointer passed.");
  EXPECT_FALSE(server().ReadParameters(db(), nullptr));
  // A default-built DbConnection counts as not open, and the error names the parameter recordset.
  DbConnection closed;
  EXPECT_FALSE(server().GetParameters(&closed, &params));
  EXPECT_EQ(*server().GetLastErrorText(), L"Parameter recordset is not open.");
}

TEST_P(ParamsTest, EachChangedPreferenceWritesOneAuditRow) {
  const struct {
    const char* name;
    std::function<void(PARAMTRINFO&)> change;
    std::vector<std::wstring> actions;
  } cases[] = {
      {"polling interval in seconds", [](PARAMTRINFO& p) { p.POLLINTR = 5000; },
       {L"anna: Changed preference \"Real-time Command Polling Interval\" from \"1\" to \"5\""}},
      {"distribution polling", [](PARAMTRINFO& p) { p.POLLINTP = 61999; },
       {L"anna: Changed preference \"Software Distribution Polling Interval\" from \"5\" to \"61\""}},
      {"decimal digits", [](PARAMTRINFO& p) { p.UPDTHRD = 40; },
       {L"anna: Changed preference \"Number of Simultaneous Updates\" from \"3\" to \"40\""}},
      {"switch on", [](PARAMTRINFO& p) { p.IMPORTFLAG = 1; }, {L"anna: Enable Import Polling"}},
      {"another switch on", [](PARAMTRINFO& p) { p.NEXTBOOT = TRUE; }, {L"anna: Enable next boot scheduling"}},
      {"switch off", [](PARAMTRINFO& p) { p.DEFIMAGE = FALSE; }, {L"anna: Disable Default Client Configurations"}},
      {"time of day", [](PARAMTRINFO& p) { p.RECONCILETIME = DateTime(2000, 1, 1, 3, 30, 0); },
       {L"anna: Changed preference \"Reconciliation time\" from \"02:00:00\" to \"03:30:00\""}},
      {"communities are not shown",
       [](PARAMTRINFO& p) {
         p.SNMPGETCMNT = L"n3wget";
         p.SNMPSETCMNT = L"";
       },
       {L"anna: Changed preference \"SNMP Get Community\" from \"********\" to \"********\"",
        L"anna: Changed preference \"SNMP Set Community\" from \"********\" to \"********\""}},
      {"several, in the order shown",
       [](PARAMTRINFO& p) {
         p.IPWALKTIMEOUT = 2500;
         p.CLIENTSEC = TRUE;
         p.WOLDELAY = 7;
         p.SWCOMPRESS = TRUE;
       },
       {L"anna: Changed preference \"Wake On LAN(WOL) Delay\" from \"5\" to \"7\"",
        L"anna: Enable client security ", L"anna: Enable software compress",
        L"anna: Changed preference \"IP Range walking database connection time out\" from \"2000\" to \"2500\""}},
      {"the same values", [](PARAMTRINFO&) {}, {}},
      {"name and first-run flag alone",
       [](PARAMTRINFO& p) {
         p.DBNAME = L"Renamed";
         p.RUNONCE = FALSE;
       },
       {}},
  };
  // DEFIMAGE starts at 1 so that the switch-off case has something to switch off.
  sql().execute(L"UPDATE PARAMTR SET DEFIMAGE = 1");
  const PARAMTRINFO original = Stored();
  for (const auto& c : cases) {
    // LOG is cleared for each case, so AuditActions sees only that case's rows.
    sql().execute(L"DELETE FROM LOG");
    PARAMTRINFO params = original;
    c.change(params);
    ASSERT_TRUE(server().SetParameters(db(), &params)) << c.name << ": " << *server().GetLastErrorText();
    EXPECT_EQ(AuditActions(), c.actions) << c.name;
    const PARAMTRINFO stored = Stored();
    EXPECT_EQ(stored.POLLINTR, params.POLLINTR) << c.name;
    EXPECT_EQ(stored.IMPORTFLAG, params.IMPORTFLAG) << c.name;
    EXPECT_EQ(stored.RECONCILETIME, params.RECONCILETIME) << c.name;
    EXPECT_EQ(stored.SNMPGETCMNT, params.SNMPGETCMNT) << c.name;
    EXPECT_EQ(stored.SNMPSETCMNT, params.SNMPSETCMNT) << c.name;
    EXPECT_EQ(stored.DBNAME, params.DBNAME) << c.name;
    EXPECT_EQ(stored.RUNONCE, params.RUNONCE) << c.name;
    EXPECT_EQ(stored.IPWALKTIMEOUT, params.IPWALKTIMEOUT) << c.name;
    EXPECT_EQ(stored.DEFIMAGE, params.DEFIMAGE) << c.name;
    // Put the row back for the next case.
    ASSERT_TRUE(server().SetParameters(db(), &original));
  }
}

// Clearing the community stores NULL, and a second write of the empty value logs nothing, so the
// NULL read back compares equal to empty text.
TEST_P(ParamsTest, AnEmptyCommunityIsStoredAsNull) {
  PARAMTRINFO params = Stored();
  params.SNMPSETCMNT.clear();
  ASSERT_TRUE(server().SetParameters(db(), &params));
  EXPECT_EQ(sql().query_int64(L"SELECT COUNT(*) FROM PARAMTR WHERE SNMPSETCMNT IS NULL"), 1);
  // Setting it again to empty is no change.
  sql().execute(L"DELETE FROM LOG");
  ASSERT_TRUE(server().SetParameters(db(), &params));
  EXPECT_EQ(sql().query_int64(L"SELECT COUNT(*) FROM LOG"), 0);
}

// With the kLogParameters option off, both a value change and a switch are stored and neither is
// logged.
TEST_P(ParamsTest, WithTheCategoryOffTheRowIsStoredAndNothingLogged) {
  SetLogOption(sql(), kLogParameters, false);
  PARAMTRINFO params = Stored();
  params.UPDTHRD = 9;
  params.NEXTBOOT = TRUE;
  ASSERT_TRUE(server().SetParameters(db(), &params));
  EXPECT_EQ(Stored().UPDTHRD, 9);
  EXPECT_EQ(Stored().NEXTBOOT, TRUE);
  EXPECT_TRUE(AuditActions().empty());
}

// The row is stored and the call returns TRUE even though the audit row fails; only the error text
// reports the failure.
TEST_P(ParamsTest, AnAuditRowThatCannotBeWrittenLeavesTheRowStored) {
  BreakAuditLog(sql());
  PARAMTRINFO params = Stored();
  params.UPDTHRD = 12;
  EXPECT_TRUE(server().SetParameters(db(), &params));
  EXPECT_EQ(Stored().UPDTHRD, 12);
  EXPECT_EQ(*server().GetLastErrorText(), L" Failed to open Log recordset.");
}

// The checks run in this order: the pointer, the connection, then the row. A missing row is
// reported and not created, so PARAMTR stays empty.
TEST_P(ParamsTest, SetParametersNeedsARecordAndARow) {
  EXPECT_FALSE(server().SetParameters(db(), nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid pointer passed.");

  PARAMTRINFO params = Stored();
  DbConnection closed;
  EXPECT_FALSE(server().SetParameters(&closed, &params));
  EXPECT_EQ(*server().GetLastErrorText(), L"Parameter recordset is not open.");

  sql().execute(L"DELETE FROM PARAMTR");
  EXPECT_FALSE(server().SetParameters(db(), &params));
  EXPECT_EQ(*server().GetLastErrorText(), L"No record is found in paramter table.");
  EXPECT_EQ(sql().query_int64(L"SELECT COUNT(*) FROM PARAMTR"), 0);
}

TOLMIRA_DB_TEST_SUITE(ParamsTest);

}  // namespace
}  // namespace gorvantrel::testing
