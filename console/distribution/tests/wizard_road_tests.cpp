// The distribution wizard on both engines, run by the scope pane's New
// Update command and driven by object names: the road from a category to
// the pending updates, the update types, a client whose update the
// database refuses, and Create run once.
#include <gtest/gtest.h>

#include "console/distribution/tests/distribution_fixture.h"
#include <QDateEdit>
#include <QRadioButton>
#include <QTimeEdit>

#include <algorithm>
#include <memory>

#include "console/result/Component.h"
#include "platform/text/format.h"
#include "testing/db/refused_writes.h"

namespace distribution_testing {
namespace {

using Road = DistributionWizardTest;

TEST_P(Road, ThePackageIsScheduledForEveryChosenClientOfTheGroup) {
  std::vector<int> pages;
  std::vector<bool> backEnabled;
  // Each of the five steps records the page and the state of Back before pressing Next, making the
  // choice the page needs: category on 338, package on 340, group on 342, clients on 344.
  RunWizard([&] {
    EXPECT_EQ(sheet_->windowTitle(), QString("Wizard"));
    for (int step = 0; step < 5; ++step) {
      pages.push_back(CurrentPage());
      backEnabled.push_back(Button(ui::ID_WIZBACK)->isEnabled());
      if (CurrentPage() == 338) Choose(List("pageSWDistWiz1"), L"Office");
      if (CurrentPage() == 340) Choose(List("pageSWDistWiz2"), L"Writer");
      if (CurrentPage() == 342) {
        auto* tree = Page("pageSWDistWiz3")->findChild<QTreeWidget*>("tree");
        ASSERT_EQ(tree->topLevelItem(0)->text(0), QString("Client Manager"));
        // The Client Manager opens to its two groups; North, child 0, has no children because
        // groups do not expand to clients.
        tree->topLevelItem(0)->setExpanded(true);
        ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
        EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), QString("South"));
        EXPECT_EQ(tree->topLevelItem(0)->child(0)->childCount(), 0) << "a group of clients does not open";
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
      }
      if (CurrentPage() == 344) {
        QTreeWidget* clients = List("pageSWDistWiz4");
        ASSERT_EQ(clients->topLevelItemCount(), 3);
        // Column 8 holds the management type and column 3 the MAC address.
        EXPECT_EQ(clients->headerItem()->text(8), QString("Tolmira Agent"));
        EXPECT_EQ(clients->topLevelItem(0)->text(3), QString("0A0000000001"));
        Page("pageSWDistWiz4")->findChild<QPushButton*>("selectAll")->click();
      }
      Click(ui::ID_WIZNEXT);
    }
    EXPECT_EQ(CurrentPage(), 351);
    // On the summary page Next reads Create.
    EXPECT_EQ(Button(ui::ID_WIZNEXT)->text(), QString("Create"));
    EXPECT_FALSE(Page("pageSWDistWiz9")->findChild<QLabel*>("note")->isVisibleTo(sheet_)) << "no settings to fetch";
    Click(ui::ID_WIZNEXT);
    EXPECT_EQ(Progress(), 100);
    // The status keeps the text of the last client scheduled.
    EXPECT_EQ(Status(), QString("Scheduling distribution of 'Writer' to client 'Charlie'"));
    EXPECT_TRUE(Button(ui::ID_WIZFINISH)->isVisible() && Button(ui::ID_WIZFINISH)->isEnabled());
    EXPECT_FALSE(Button(ui::ID_WIZNEXT)->isVisible());
    EXPECT_FALSE(Button(ui::ID_WIZBACK)->isEnabled());
    EXPECT_FALSE(Button(ui::IDCANCEL_BUTTON)->isEnabled());
    // Create runs once, whatever asks for it again.
    EXPECT_EQ(sheet_->ActivePage()->OnWizardNext(), ui::kWizardStay);
    Click(ui::ID_WIZFINISH);
  });
  EXPECT_EQ(pages, (std::vector<int>{338, 340, 342, 344, 346}));
  EXPECT_EQ(backEnabled, (std::vector<bool>{false, true, true, true, true}));
  EXPECT_TRUE(boxes_.empty()) << tolmira::text::narrow(boxes_[0].text);
  EXPECT_EQ(Pending(), NorthRows(L"DEMAND"));
  // One 'Scheduled update' row per client.
  EXPECT_EQ(scope_testing::ColumnTexts(db(), L"SELECT ACTION FROM LOG WHERE ACTION = 'Scheduled update'").size(), 3u);
  // Finish shows the new updates in the Update Manager.
  EXPECT_EQ(driver_->console().result_items().size(), 3u);
}

TEST_P(Road, AMasterShareThatCarriesAnAccountAdmitsTheRepositoryLogin) {
  GuardShareWithMasterAccount(share_);
  RunWizard([&] {
    // The share requires an account; reaching the when page without a box shows the repository
    // login is admitted.
    ChooseUpToTheWhenPage(L"Writer", L"North");
    EXPECT_EQ(CurrentPage(), 346);
  });
  EXPECT_TRUE(boxes_.empty()) << tolmira::text::narrow(boxes_[0].text);
}

TEST_P(Road, UpdatesRunNowAtTheNextBootOrAtADateThatHasNotPassed) {
  const QDateTime tomorrow = QDateTime::currentDateTime().addDays(1);
  const struct Case {
    const char* choice;
    std::wstring type;
  } cases[] = {{"nextBoot", L"LOGIN"}, {"atDate", L"SCHEDULED"}};
  // Both cases share one test, so PENDING is cleared before each run; the single box counted
  // afterwards comes from the past date in the atDate case.
  for (const Case& c : cases) {
    db().execute(L"DELETE FROM PENDING");
    RunWizard([&] {
      ChooseUpToTheWhenPage(L"Writer", L"North");
      ASSERT_EQ(CurrentPage(), 346);
      QWidget* when = Page("pageSWDistWiz8");
      when->findChild<QRadioButton*>(c.choice)->setChecked(true);
      if (std::string(c.choice) == "atDate") {
        // Yesterday is refused: Next stays on the when page (346) and shows the box.
        when->findChild<QDateEdit*>("date")->setDate(QDate::currentDate().addDays(-1));
        Click(ui::ID_WIZNEXT);
        EXPECT_EQ(CurrentPage(), 346) << "a past date is refused";
        when->findChild<QDateEdit*>("date")->setDate(tomorrow.date());
        // Seconds are set to 0 so the booked time can be compared to the minute.
        when->findChild<QTimeEdit*>("time")->setTime(QTime(tomorrow.time().hour(), tomorrow.time().minute(), 0));
      }
      Click(ui::ID_WIZNEXT);
      Click(ui::ID_WIZNEXT);
      Click(ui::ID_WIZFINISH);
    });
    EXPECT_EQ(Pending(), NorthRows(c.type)) << c.choice;
  }
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, L"Updates may only be scheduled for current or future dates.");
  const auto scheduled =
      scope_testing::ColumnTexts(db(), L"SELECT SCHDATETIME FROM PENDING WHERE CLMACADD = '0A0000000002'");
  const tolmira::time::DateTime expected(tomorrow.date().year(), tomorrow.date().month(), tomorrow.date().day(),
                                         tomorrow.time().hour(), tomorrow.time().minute(), 0);
  ASSERT_EQ(scheduled.size(), 1u);
  // Only the first 19 characters of the stored value are parsed, so any text after the seconds is
  // ignored.
  EXPECT_EQ(tolmira::time::DateTime::parse(scheduled[0].substr(0, 19)), expected) << tolmira::text::narrow(scheduled[0]);
}

// The ICA page, reached back from the when page once the image is known to
// carry ICA settings, adds the ICA Settings package after each package. The
// database refuses Bravo's: Bravo gets neither update (its package update
// is never seen, so neither booked nor taken back in the audit log), and
// the others keep both.
TEST_P(Road, ARefusedUpdateTakesBackTheUpdatesTheClientGotBeforeIt) {
  // INSERTs into PENDING for Bravo with ICALab are refused with the message "Bravo may not have
  // ICALab".
  tolmira::testing::refuse_writes(db(), engine(), L"refuse_bravo_ica", L"INSERT", L"PENDING",
                                  L"Bravo may not have ICALab",
                                  L"NEW.CLMACADD = '0A0000000002' AND NEW.SWPKGNAM = 'ICALab'");
  RunWizard([&] {
    ChooseUpToTheWhenPage(L"Writer", L"North");
    sheet_->m_bImageHasICASettings = true;
    Click(ui::ID_WIZBACK);
    // Back from the when page goes to the ICA page (348).
    ASSERT_EQ(CurrentPage(), 348);
    QWidget* ica = Page("pageSWDistWiz5");
    EXPECT_EQ(ica->findChild<QLabel*>("text")->text(),
              QString("This image contains ICA Settings, please choose how you would like handle them when "
                      "distributing this image:"));
    // The package list is disabled until distributeCategory is chosen.
    EXPECT_FALSE(List("pageSWDistWiz5")->isEnabled());
    ica->findChild<QRadioButton*>("distributeCategory")->setChecked(true);
    EXPECT_TRUE(List("pageSWDistWiz5")->isEnabled());
    Choose(List("pageSWDistWiz5"), L"ICALab");
    Click(ui::ID_WIZNEXT);
    ASSERT_EQ(CurrentPage(), 346);
    CreateFromTheWhenPage();
  });
  std::vector<PendingRow> expected;
  for (const wchar_t* mac : {L"0A0000000001", L"0A0000000003"}) {
    expected.push_back({mac, L"Writer", L"DEMAND", L"PENDING", scope_->ConsoleUserName(), 1});
    expected.push_back({mac, L"ICALab", L"DEMAND", L"PENDING", scope_->ConsoleUserName(), 2});
  }
  EXPECT_EQ(Pending(), expected);
  ASSERT_EQ(boxes_.size(), 1u);
  // The warning carries the database's message text.
  EXPECT_NE(boxes_[0].text.find(L"Bravo may not have ICALab"), std::wstring::npos) << tolmira::text::narrow(boxes_[0].text);
  EXPECT_EQ(boxes_[0].caption, L"Tolmira Warning");
  // Ordered by TRANSID, only Alpha and Charlie appear, with two 'Scheduled update' rows each;
  // Bravo has neither a scheduled nor a deleted entry.
  EXPECT_EQ(scope_testing::ColumnTexts(db(), L"SELECT CLMACADD FROM LOG WHERE ACTION IN ('Scheduled update', "
                                             L"'Deleted update') ORDER BY TRANSID"),
            (std::vector<std::wstring>{L"0A0000000001", L"0A0000000001", L"0A0000000003", L"0A0000000003"}));
}

// 300 clients: two batches, the first of which the database cannot write
// (another connection holds its write lock past the wait). Its clients fail,
// with the database's text once, and the second batch's clients get their
// update; the bar shows the share of the clients taken, batch by batch.
TEST_P(Road, ABatchTheDatabaseCannotWriteFailsItsClientsAndTheNextGoesOn) {
  // With the three North clients of the fixture, 297 more make 300.
  for (int client = 0; client < 297; ++client) {
    db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, GROUP1, OS, IMAGE) VALUES (?, ?, 'North', 'XP', 'AB12')",
                 {tolmira::text::format(L"0D%010d", client), tolmira::text::format(L"Terminal%03d", client)});
  }
  // A second connection holds the write lock: on SQLite an uncommitted UPDATE takes the database's
  // write lock, on PostgreSQL an exclusive lock on PENDING.
  std::unique_ptr<tolmira::odbc::Connection> holder = connect();
  holder->begin();
  holder->execute(engine() == tolmira::odbc::Engine::sqlite ? L"UPDATE PARAMTR SET DBNAME = DBNAME"
                                                            : L"LOCK TABLE PENDING IN EXCLUSIVE MODE");
  // The answerer rolls the holder back when the warning appears, so the second batch can write.
  tolmira::ui::SetMessageBoxAnswerer([&](const tolmira::ui::MessageBoxRequest& request) {
    boxes_.push_back(request);
    holder->rollback();
    return tolmira::ui::IDOK;
  });
  std::vector<std::wstring> chosen;
  std::vector<int> progress;
  RunWizard([&] {
    ChooseUpToTheWhenPage(L"Writer", L"North");
    ASSERT_EQ(CurrentPage(), 346);
    for (const CLIENTINFO& client : sheet_->m_clients) chosen.push_back(client.CLMACADD);
    Click(ui::ID_WIZNEXT);
    // A zero interval fires on each pass of the event loop; only changes of the bar are recorded.
    auto* watch = new QTimer(sheet_);
    QObject::connect(watch, &QTimer::timeout, [&] {
      if (progress.empty() || progress.back() != Progress()) progress.push_back(Progress());
    });
    watch->start(0);
    Click(ui::ID_WIZNEXT);
    EXPECT_EQ(Progress(), 100);
    Click(ui::ID_WIZFINISH);
  });
  ASSERT_EQ(chosen.size(), 300u);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, L"Tolmira Warning");
  EXPECT_FALSE(boxes_[0].text.empty());
  std::vector<PendingRow> expected;
  // The first batch is clients 0 to 249, so only the last 50 are expected in PENDING.
  for (std::size_t client = 250; client < chosen.size(); ++client) {
    expected.push_back({chosen[client], L"Writer", L"DEMAND", L"PENDING", scope_->ConsoleUserName(), 1});
  }
  // Sorted by MAC address, the order Pending() is compared in.
  std::sort(expected.begin(), expected.end(), [](const PendingRow& a, const PendingRow& b) { return a.mac < b.mac; });
  EXPECT_EQ(Pending(), expected);
  EXPECT_EQ(scope_testing::ColumnTexts(db(), L"SELECT CLMACADD FROM LOG WHERE ACTION = 'Scheduled update'").size(),
            50u);
  // After the first batch 250 of 300 clients are taken: 250 * 100 / 300 = 83.3, shown as 83.
  EXPECT_NE(std::find(progress.begin(), progress.end(), 83), progress.end()) << "the bar after the first batch";
}

TOLMIRA_DB_TEST_SUITE(Road);

}  // namespace
}  // namespace distribution_testing
