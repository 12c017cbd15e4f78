// The service's run-time parameters and the script pause hand-over, read
// from and written to each database engine.
#include <gtest/gtest.h>

#include "services/comms/ComServiceState.h"
#include "testing/comms/comms_test_support.h"
#include "services/ipclient/brantock_globals.h"

namespace {

class RunParametersTest : public CommsDbTest {};

// The cases below show the precedence. With POLLINTR 0 and arguments 0, 0, the real-time period
// falls back to 1000 while POLLINTP 7000 is taken. Non-zero arguments 300 and 400 win over the
// table. Handle 0 gives the defaults 1000 and 5000 even though 300 and 400 were passed. An empty
// PARAMTR table logs an error.
TEST_P(RunParametersTest, PollingPeriodsComeFromTheArgumentsTheTableOrTheDefaults) {
  const long db = OpenHandle();
  Execute(L"UPDATE PARAMTR SET POLLINTR = 0, POLLINTP = 7000");
  GetParameter(db, 0, 0);
  EXPECT_EQ(GetRealTimePeriod(), 1000);
  EXPECT_EQ(GetDistributionPeriod(), 7000);
  GetParameter(db, 300, 400);
  EXPECT_EQ(GetRealTimePeriod(), 300);
  EXPECT_EQ(GetDistributionPeriod(), 400);
  // An invalid handle ignores the arguments as well, not just the table.
  GetParameter(0, 300, 400);
  EXPECT_EQ(GetRealTimePeriod(), 1000);
  EXPECT_EQ(GetDistributionPeriod(), 5000);
  EXPECT_TRUE(window.Logged("Unable to set polling periods from database. Using defaults."));
  // With no PARAMTR row the read itself fails, which logs a different line from the invalid-handle
  // case.
  Execute(L"DELETE FROM PARAMTR");
  GetParameter(db, 0, 0);
  EXPECT_TRUE(window.Logged("GetParameter() error, setting default polling periods"));
}

// One RefreshRunParameters call spreads a single PARAMTR read over the update pool size, both
// polling periods and the transfer settings. The FTP values are those that
// InsertMasterAndParameters writes.
TEST_P(RunParametersTest, TheParametersReachTheirUsers) {
  InsertMasterAndParameters(L"\\\\localhost\\rep\\folder\\", L"DOM\\admin", L"secret");
  Execute(L"UPDATE PARAMTR SET UPDTHRD = 5, POLLINTR = 250, POLLINTP = 900, WOLMAXRTRY = 7, WOLDELAY = 2");
  const long db = OpenHandle();
  RefreshRunParameters(db);
  EXPECT_EQ(GetUpdateThreadCount(), 5);
  EXPECT_EQ(GetRealTimePeriod(), 250);
  EXPECT_EQ(GetDistributionPeriod(), 900);
  const GlobalTransferSettings settings = GetGlobalTransferSettings();
  // The stored path "\\\\localhost\\rep\\folder\\" is cut to server and first component,
  // "\\\\localhost\\rep". "DOM\\admin" splits at its backslash into domain and user.
  EXPECT_EQ(settings.share, L"\\\\localhost\\rep");
  EXPECT_EQ(settings.shareDomain, L"DOM");
  EXPECT_EQ(settings.shareUser, L"admin");
  EXPECT_EQ(settings.sharePassword, L"secret");
  EXPECT_EQ(settings.ftpServer, L"ftp.example");
  EXPECT_EQ(settings.ftpUser, L"ftpuser");
  EXPECT_EQ(settings.ftpPassword, L"ftppw");
  EXPECT_EQ(settings.wolRetries, 7);
  EXPECT_EQ(settings.wolRetryDelay, 2);

  // A second read tells of a changed pool size and of a path that names no
  // share; a user without a domain is the account itself.
  Execute(L"UPDATE PARAMTR SET UPDTHRD = 2");
  InsertMasterAndParameters(L"\\\\localhost", L"other", L"secret");
  RefreshRunParameters(db);
  EXPECT_TRUE(window.Logged("Update Thread Count changed."));
  EXPECT_TRUE(window.Logged("is an invalid share path"));
  EXPECT_EQ(GetGlobalTransferSettings().shareUser, L"other");
  // Zero is not taken as a pool size, so the count read from the table, 2, stays.
  SetUpdateThreadCount(0);
  EXPECT_EQ(GetUpdateThreadCount(), 2);
}

// The state runs from 0, through a request (false) to SCRIPTS_PAUSE_REQUESTED, then through a
// confirmation (true) to SCRIPTS_PAUSED. A confirmation without a request only logs the current
// state.
TEST_P(RunParametersTest, ThePauseHandOverSetsTheImporterFlagOnceAllScriptsEnded) {
  InsertMasterAndParameters(L"\\\\localhost\\rep\\", L"DOM\\admin", L"secret");
  Execute(L"UPDATE PARAMTR SET IMPORTFLAG = 1");
  const long db = OpenHandle();
  PauseScripts(db, true);  // nothing was requested
  EXPECT_TRUE(window.Logged("Unknown state in PauseScripts; current: 0"));
  PauseScripts(db, false);
  EXPECT_EQ(GetPauseState(), SCRIPTS_PAUSE_REQUESTED);
  PauseScripts(db, true);
  EXPECT_EQ(GetPauseState(), SCRIPTS_PAUSED);
  EXPECT_TRUE(window.Logged("Import flag set."));
  tag_PARAMETERINFO info;
  ASSERT_NE(DB_GetParameter(db, &info), 0);
  // Reaching SCRIPTS_PAUSED turns IMPORTFLAG 1 into 3.
  EXPECT_EQ(info.IMPORTFLAG, 3);
  PauseScripts(0, false);  // a paused service ignores further requests
  EXPECT_FALSE(window.Logged("PauseScripts did not receive valid db handle"));
  // SetPauseState refuses 5 but accepts 0. Only after this reset to 0 is the handle checked again
  // and the bad handle logged.
  EXPECT_FALSE(SetPauseState(5));
  EXPECT_TRUE(SetPauseState(0));
  PauseScripts(0, false);
  EXPECT_TRUE(window.Logged("PauseScripts did not receive valid db handle"));
}

TOLMIRA_DB_TEST_SUITE(RunParametersTest);

}  // namespace
