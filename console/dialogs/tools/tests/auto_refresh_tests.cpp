// The auto-refresh wait on both engines: its length from AUTOREFRESH, the
// countdown of its bar, and the Client Manager read again once it is over,
// showing a client changed behind the console's back.
#include <gtest/gtest.h>

#include "console/dialogs/tools/DlgAutoRefresh.h"
#include "testing/console/database_node_fixture.h"

namespace {

using quillane::CDlgAutoRefresh;
using scope_testing::DriveNextDialog;

// The length of the wait comes from AUTOREFRESH in PARAMTR, in seconds.
class AutoRefreshTest : public scope_testing::DatabaseNodeFixture {
 protected:
  void SetAutoRefresh(int seconds) { db().execute(L"UPDATE PARAMTR SET AUTOREFRESH = ?", {seconds}); }
};

TEST_P(AutoRefreshTest, TheBarCountsDownAndTheLastTickEndsTheWait) {
  SetAutoRefresh(10);
  CDlgAutoRefresh dialog(databaseNode_->m_pDatabaseHandle);
  std::vector<int> positions;
  bool openAfterNineteen = false;
  std::wstring text;
  // Ticks are driven by hand. The bar starts at 100 and loses 5 per OnTimer, so nineteen ticks
  // leave it at 5 with the dialog still shown, and the twentieth reaches 0 and ends the wait with
  // IDOK.
  DriveNextDialog([&](QWidget&) {
    text = dialog.Text();
    positions.push_back(dialog.Position());
    for (int tick = 1; tick <= 19; ++tick) {
      dialog.OnTimer();
      positions.push_back(dialog.Position());
    }
    openAfterNineteen = dialog.isVisible();
    dialog.OnTimer();
    positions.push_back(dialog.Position());
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // Ten seconds give a total of 10000 ms.
  EXPECT_EQ(dialog.TotalMs(), 10000);
  EXPECT_EQ(text,
            L"Tolmira will automatically refresh the client list in 10 seconds after allowing the Tolmira Services "
            L"Interface time to gather client information.  For long client lists you may need to wait longer and hit "
            L"the refresh button or F5.");
  ASSERT_EQ(positions.size(), 21u);
  EXPECT_EQ(positions[0], 100);
  EXPECT_EQ(positions[1], 95);
  EXPECT_EQ(positions[19], 5);
  EXPECT_EQ(positions[20], 0);
  EXPECT_TRUE(openAfterNineteen);
}

TEST_P(AutoRefreshTest, NoWaitShowsNothingAndALongOneIsCutToFiveMinutes) {
  SetAutoRefresh(0);
  CDlgAutoRefresh none(databaseNode_->m_pDatabaseHandle);
  // A zero wait returns -1 without showing a dialog.
  EXPECT_EQ(none.DoModal(), -1);

  // 900 seconds would be 900000 ms; the total is capped at 300000, five minutes. Closing the
  // window counts as IDCANCEL.
  SetAutoRefresh(900);
  CDlgAutoRefresh longWait(databaseNode_->m_pDatabaseHandle);
  DriveNextDialog([](QWidget& dialog) { dialog.close(); });
  EXPECT_EQ(longWait.DoModal(), IDCANCEL);
  EXPECT_EQ(longWait.TotalMs(), 300000);
  EXPECT_TRUE(boxes_.empty());

  // A null handle also returns -1, and it is reported with the null-pointer message box.
  CDlgAutoRefresh withoutHandle(nullptr);
  EXPECT_EQ(withoutHandle.DoModal(), -1);
  EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{kNullPointerText});
}

TEST_P(AutoRefreshTest, TheClientManagerIsReadAgainWhenTheWaitIsOver) {
  db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, OS) VALUES ('0A0000000001', 'Alpha', 'CE')");
  CNode* manager = Folder(NODETYPE_CLIENT_MANAGER);
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(driver_->select(Item(manager)), S_OK);
  ASSERT_EQ(manager->Children().size(), 1u);
  EXPECT_STREQ(manager->Children()[0]->m_szName, L"Alpha");

  // The services rename the client while the console waits.
  db().execute(L"UPDATE CLIENTS SET CLNAME = 'Bravo'");
  SetAutoRefresh(1);
  // One second keeps the real wait short. The call returns true once the wait runs out, and the
  // folder's children are read again from CLIENTS.
  EXPECT_TRUE(scope_->AutoRefreshClientManager(databaseNode_->m_pDatabaseHandle));
  manager = Folder(NODETYPE_CLIENT_MANAGER);
  ASSERT_EQ(manager->Children().size(), 1u);
  EXPECT_STREQ(manager->Children()[0]->m_szName, L"Bravo");
  EXPECT_TRUE(boxes_.empty());

  // Closed early, nothing is read again.
  db().execute(L"UPDATE CLIENTS SET CLNAME = 'Charlie'");
  // Closing the dialog makes the call return false, and the tree keeps "Bravo".
  DriveNextDialog([](QWidget& dialog) { dialog.close(); });
  EXPECT_FALSE(scope_->AutoRefreshClientManager(databaseNode_->m_pDatabaseHandle));
  EXPECT_STREQ(Folder(NODETYPE_CLIENT_MANAGER)->Children()[0]->m_szName, L"Bravo");
}

}  // namespace

// Runs each test of the fixture once per database engine.
TOLMIRA_DB_TEST_SUITE(AutoRefreshTest);
