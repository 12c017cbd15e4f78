#pragma once
// The distribution wizard's fixture: the scope pane in the recording
// console on a database of each engine, opened by an administrator, whose
// MASTER repository is the share \\localhost\rep of the test's root. The
// view "All Clients" groups by group1: North holds Alpha, Bravo and
// Charlie, South holds Delta. The category Office holds the package Writer
// (Writer.tsp on the share); the category ICA Settings the package ICALab.
// The wizard is run by the scope pane's New Update command on the Update
// Manager and driven by object names while it runs.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/distribution/SheetSWDistWiz.h"
#include "console/scope/menu/ScopeMenuItems.h"
#include "platform/text/text.h"
#include "platform/ui/control_id.h"
#include "testing/console/distribution_wizard_steps.h"
#include "testing/console/scope_test_support.h"
#include "testing/console/wizard_test_support.h"

namespace distribution_testing {

using quillane::distribution::CSheetSWDistWiz;
namespace ui = tolmira::ui;

struct ClientRow {
  const wchar_t* mac;
  const wchar_t* name;
  const wchar_t* group;
};
inline const std::vector<ClientRow> kClients{{L"0A0000000001", L"Alpha", L"North"},
                                             {L"0A0000000002", L"Bravo", L"North"},
                                             {L"0A0000000003", L"Charlie", L"North"},
                                             {L"0A0000000004", L"Delta", L"South"}};

// One PENDING row as the tests compare it.
struct PendingRow {
  std::wstring mac, package, type, status, user;
  int order = 0;
  friend bool operator==(const PendingRow&, const PendingRow&) = default;
};
inline void PrintTo(const PendingRow& row, std::ostream* out) {
  *out << tolmira::text::narrow(row.mac + L" " + row.package + L" " + row.type + L" " + row.status + L" " + row.user)
       << " " << row.order;
}

class DistributionWizardTest : public scope_testing::ScopePaneFixture {
 protected:
  void SetUp() override {
    ScopePaneFixture::SetUp();
    if (HasFatalFailure()) return;
    MakeDatabaseOpenable();
    db().execute(L"UPDATE SWREPS SET SWREPPATH = '\\\\localhost\\rep'");
    share_ = root_.path() / "shares" / "rep";
    std::filesystem::create_directories(share_);
    WritePackage("Writer.tsp", "DF \"c:\\writer.txt\"");
    SeedRows();
    StartScopePane();
    ASSERT_FALSE(HasFatalFailure());
    db().execute(L"INSERT INTO PERMISS (USERID, ADMIN, SWMGR, VIEWNAME) VALUES (?, 1, 1, 'All Clients')",
                 {scope_->ConsoleUserName()});
    databaseNode_ = AddAndOpenDatabaseNode(scope_testing::ConnectionRecord(database()));
    ASSERT_NE(databaseNode_->m_pDatabaseHandle, nullptr);
    updates_ = databaseNode_->FindNode(NODETYPE_UPDATE_MANAGER, 0);
    ASSERT_NE(updates_, nullptr);
    ASSERT_EQ(driver_->select(Item(updates_)), S_OK);
    ASSERT_TRUE(boxes_.empty()) << tolmira::text::narrow(boxes_[0].text);
  }

  void WritePackage(const std::string& file, const std::string& scriptLine, const std::string& versionLine = "") const {
    std::ofstream(share_ / file, std::ios::binary)
        << "[Version]\r\nNUMBER=1\r\n" << versionLine << "\r\n[Script]\r\n" << scriptLine << "\r\n";
  }

  void SeedRows() {
    for (const ClientRow& client : kClients) {
      db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, GROUP1, OS, IMAGE) VALUES (?, ?, ?, 'XP', 'AB12')",
                   {std::wstring(client.mac), std::wstring(client.name), std::wstring(client.group)});
    }
    db().execute(L"UPDATE CLNTVIEW SET GROUP1 = 'group1' WHERE VIEWNAME = 'All Clients'");
    db().execute(L"INSERT INTO SWPKGCAT (SWPKGCAT, CATDESC, KAVRINCT, ACTIVE) VALUES ('Office', 'Office tools', 0, 1)");
    for (const wchar_t* category : {L"ICA Settings", L"RDP Settings"}) {
      db().execute(L"INSERT INTO SWPKGCAT (SWPKGCAT, CATDESC, KAVRINCT, ACTIVE) VALUES (?, 'Settings', 0, 1)",
                   {std::wstring(category)});
    }
    db().execute(L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SWPKGDSC, SCRIPTFILE, ACTIVE) VALUES "
                 L"('Writer', 'Office', 'Words', 'Writer.tsp', 1)");
    db().execute(L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SWPKGDSC, SCRIPTFILE, ACTIVE) VALUES "
                 L"('ICALab', 'ICA Settings', 'Lab servers', 'ICALab.tsp', 1)");
  }

  // Runs the New Update command while `steps` drive the wizard; a wizard
  // still open after them is cancelled.
  void RunWizard(const std::function<void()>& steps) {
    wizard_testing::DriveNextWizard([this, steps](ui::PropertySheet& sheet) {
      sheet_ = dynamic_cast<CSheetSWDistWiz*>(&sheet);
      ASSERT_NE(sheet_, nullptr);
      steps();
    });
    EXPECT_EQ(driver_->scope_command(kMenuNewUpdate, Item(updates_)), S_FALSE) << "commands answer S_FALSE";
  }

  QPushButton* Button(int id) const { return wizard_testing::ById<QPushButton>(*sheet_, id); }
  void Click(int id) const { wizard_testing::Click(*sheet_, id); }
  int CurrentPage() const { return wizard_testing::ActivePageId(*sheet_); }
  QWidget* Page(const char* name) const { return WizardPage(*sheet_, name); }
  QTreeWidget* List(const char* page) const { return PageList(*sheet_, page); }
  void ChooseUpToTheClientPage(const wchar_t* category, const wchar_t* package, const wchar_t* group) const {
    distribution_testing::ChooseUpToTheClientPage(*sheet_, category, package, group);
  }
  void ChooseUpToTheWhenPage(const wchar_t* package, const wchar_t* group) const {
    distribution_testing::ChooseUpToTheWhenPage(*sheet_, package, group);
  }
  // From the when page: past the summary, creates the updates and closes.
  void CreateFromTheWhenPage() const {
    Click(ui::ID_WIZNEXT);
    Click(ui::ID_WIZNEXT);
    EXPECT_EQ(Progress(), 100);
    Click(ui::ID_WIZFINISH);
  }
  QString Status() const { return Page("pageSWDistWiz9")->findChild<QLabel*>("status")->text(); }
  int Progress() const { return Page("pageSWDistWiz9")->findChild<QProgressBar*>("progress")->value(); }

  std::vector<PendingRow> Pending() {
    std::vector<PendingRow> rows;
    tolmira::odbc::Statement query(
        db(), L"SELECT CLMACADD, SWPKGNAM, UPDTYPE, STATUS, CRTUSER, \"ORDER\" FROM PENDING ORDER BY CLMACADD, \"ORDER\"");
    query.execute({});
    while (query.fetch()) {
      rows.push_back({query.get_text(1).value_or(L""), query.get_text(2).value_or(L""),
                      query.get_text(3).value_or(L""), query.get_text(4).value_or(L""),
                      query.get_text(5).value_or(L""), query.get_int32(6).value_or(-1)});
    }
    return rows;
  }
  // The rows the wizard makes for the clients of North: one package each
  // (Writer when none is named), first in order, of `type`.
  std::vector<PendingRow> NorthRows(const std::wstring& type, const std::wstring& package = L"Writer") const {
    std::vector<PendingRow> rows;
    for (const ClientRow& client : kClients) {
      if (std::wstring(client.group) == L"North") {
        rows.push_back({client.mac, package, type, L"PENDING", scope_->ConsoleUserName(), 1});
      }
    }
    return rows;
  }

  std::filesystem::path share_;
  CNode* databaseNode_ = nullptr;
  CNode* updates_ = nullptr;
  CSheetSWDistWiz* sheet_ = nullptr;
};

}  // namespace distribution_testing
