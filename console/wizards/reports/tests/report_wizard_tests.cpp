// The report wizard driven by its controls from the scope pane's "New
// Report" command, against a real Gorvantrel on both engines: a client
// listing and a log report saved through it list their rows in the report
// folders; the preset kinds, the rights and the refusals of its pages.
#include "console/wizards/reports/SheetReportWiz.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "console/scope/ComponentData.h"
#include "console/scope/menu/ScopeMenuItems.h"
#include "console/wizards/reports/PageRepWiz1.h"
#include "console/wizards/reports/PageRepWiz2.h"
#include "console/wizards/reports/PageRepWiz3.h"
#include "console/wizards/reports/PageRepWiz4.h"
#include "console/wizards/reports/PageRepWiz5.h"
#include "testing/console/wizard_test_support.h"

namespace {

using namespace quillane;
using namespace wizard_testing;
using tolmira::time::DateTime;
using tolmira::ui::ID_WIZBACK;
using tolmira::ui::ID_WIZFINISH;
using tolmira::ui::ID_WIZNEXT;
namespace odbc = tolmira::odbc;

// The wizard scope pane with anna's view "All Clients" grouping by the first
// two levels, the Report Manager expanded into its two folders, and audit
// entries of anna and bob.
class ReportWizardTest : public WizardScopeTest {
 protected:
  // Extends the shared scope fixture. It gives the All Clients view two grouping columns,
  // refreshes the Client Manager under them, adds a second user and four dated log entries, and
  // then expands the Report Manager so that its two folders exist as nodes.
  void SetUp() override {
    WizardScopeTest::SetUp();
    // A fatal failure in the base setup leaves no database to change, so the rest is skipped.
    if (HasFatalFailure()) return;
    db().execute(L"UPDATE CLNTVIEW SET GROUP1 = 'group1', GROUP2 = 'group2' WHERE VIEWNAME = 'All Clients'");
    MakeCurrent(databaseNode_->FindNode(NODETYPE_CLIENT_MANAGER, 0));
    ASSERT_EQ(scope_->RefreshClientManager(), 0);
    // The rights test later opens the database as this user and expects the report right to be
    // refused.
    AddUser(L"bob", L"All Clients", {});
    // Entries on 3, 10, 11 and 20 March 2020 at 9:30. Within the log test's range of 5 to 15
    // March, the 10th and 11th fall inside, but only the 10th is the chosen user's.
    for (const auto& [day, user, action] : {std::tuple{3, L"anna", L"Early"}, std::tuple{10, L"anna", L"Inside"},
                                            std::tuple{11, L"bob", L"Bob inside"}, std::tuple{20, L"anna", L"Late"}}) {
      db().execute(L"INSERT INTO LOG (CREATETIME, ACTION, USERID, ERRCODE) VALUES (?, ?, ?, 0)",
                   {DateTime(2020, 3, day, 9, 30, 0).to_sql(), std::wstring(action), std::wstring(user)});
    }
    reportManager_ = databaseNode_->FindNode(NODETYPE_REPORT_MANAGER, 0);
    ASSERT_NE(reportManager_, nullptr);
    // Expanding the Report Manager creates the Log Reports and Client Listings folders that Folder
    // looks up.
    ASSERT_EQ(driver_->expand(Item(reportManager_)), S_OK);
  }

  CNode* Folder(std::int32_t type) const { return databaseNode_->FindNode(NODETYPE_REPORT_MANAGER, type); }

  // Runs "New Report" on the node as the scope menu does.
  void NewReport(const CNode* node, std::function<void(PropertySheet&)> steps) {
    // The steps are registered first because the command runs the wizard modally and returns only
    // after it closes.
    DriveNextWizard(std::move(steps));
    driver_->scope_command(kMenuNewReport, Item(node));
  }

  // Setting the name fires textChanged, which enables Next on page 2.
  static void SetName(PropertySheet& sheet, const std::wstring& name, const std::wstring& description = L"") {
    ByName<QLineEdit>(sheet, "name")->setText(QString::fromStdWString(name));
    ByName<QLineEdit>(sheet, "description")->setText(QString::fromStdWString(description));
  }

  // Checks the end's "given" button, which enables its pickers, then sets the date and the time
  // through the object names that page 3 builds from the prefix.
  static void SetRangeEnd(PropertySheet& sheet, const char* end, const DateTime& when) {
    const std::string prefix(end);
    ByName<QRadioButton>(sheet, (prefix + "Given").c_str())->setChecked(true);
    ByName<QDateEdit>(sheet, (prefix + "Date").c_str())->setDate(QDate(when.year(), when.month(), when.day()));
    ByName<QTimeEdit>(sheet, (prefix + "Time").c_str())->setTime(QTime(when.hour(), when.minute(), when.second()));
  }

  // The log reports as the database object lists them.
  std::list<LOGREPORTINFO> LogReports() {
    std::list<LOGREPORTINFO>* reports = nullptr;
    EXPECT_TRUE(scope_->Database()->GetLogReportList(databaseNode_->m_pDatabaseHandle, &reports));
    // A failed read gives an empty list after the recorded failure.
    return reports != nullptr ? *reports : std::list<LOGREPORTINFO>();
  }

  std::vector<std::wstring> ClientReportRow(const std::wstring& name) {
    odbc::Statement query(db(), L"SELECT DESCRIPTION, VIEWNAME, GROUP1, GROUP2, GROUP3 FROM CLIENTSREPORT WHERE NAME = ?");
    query.execute({name});
    std::vector<std::wstring> row;
    if (!query.fetch()) return row;
    // Columns 1 to 5 are the description, the view and three group names; a null column reads as
    // "(null)" so that missing groups can be compared.
    for (int column = 1; column <= 5; ++column) row.push_back(query.get_text(column).value_or(L"(null)"));
    return row;
  }

  // The child of `node` named `name`.
  static CNode* Child(const CNode* node, const std::wstring& name) {
    for (const auto& child : node->Children()) {
      // The names are compared exactly, with case.
      if (child->m_szName == name) return child.get();
    }
    return nullptr;
  }

  // The names in the first column of the node's result items once the
  // console expanded it.
  std::vector<std::wstring> ListedBy(const CNode* node, int column) {
    // Expanding through the driver makes the console read the report's result items, which then
    // appear as the node's children.
    EXPECT_EQ(driver_->expand(Item(node)), S_OK);
    std::vector<std::wstring> texts;
    for (const auto& child : node->Children()) texts.push_back(child->GetColumnText(column));
    return texts;
  }

  CNode* reportManager_ = nullptr;
};

// Walks a preset client listing from page 2 to page 5. It expands the Client Manager and its first
// group, chooses that group's first subgroup, and checks the stored row and the clients listed.
TEST_P(ReportWizardTest, AClientListingSavedThroughTheWizardListsItsGroupsClients) {
  std::vector<std::wstring> groups;
  int result = 0;
  NewReport(Folder(NODETYPE_CLIENT_LISTINGS), [&](PropertySheet& sheet) {
    EXPECT_EQ(ActivePageId(sheet), IDD_REPORT_WIZARD_2) << "a client listing is preset: no type page";
    // Back is off on page 2 because the kind page was never added.
    EXPECT_FALSE(ById<QPushButton>(sheet, ID_WIZBACK)->isEnabled());
    EXPECT_FALSE(ById<QPushButton>(sheet, ID_WIZNEXT)->isEnabled()) << "no name yet";
    SetName(sheet, L"North sales", L"Sales in the north");
    EXPECT_TRUE(ById<QPushButton>(sheet, ID_WIZNEXT)->isEnabled());
    Click(sheet, ID_WIZNEXT);
    EXPECT_EQ(ActivePageId(sheet), IDD_REPORT_WIZARD_5);
    EXPECT_NE(sheet.ActivePage()->findChild<QLabel*>("instructions"), nullptr);
    auto* tree = ByName<QTreeWidget>(sheet, "groups");
    QTreeWidgetItem* manager = tree->topLevelItem(0);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->text(0), "Client Manager");
    // Expanding the root replaces its placeholder with the first-level groups read from the
    // database.
    manager->setExpanded(true);
    for (int index = 0; index < manager->childCount(); ++index) groups.push_back(manager->child(index)->text(0).toStdWString());
    QTreeWidgetItem* north = manager->child(0);
    ASSERT_NE(north, nullptr);
    north->setExpanded(true);
    ASSERT_EQ(north->childCount(), 2);
    EXPECT_EQ(north->child(1)->childCount(), 0) << "the last level lists clients: nothing below it";
    // The chosen subgroup is stored as GROUP2 under North.
    tree->setCurrentItem(north->child(0));
    Click(sheet, ID_WIZFINISH);
    result = sheet.result();
  });
  EXPECT_EQ(result, tolmira::ui::ID_WIZFINISH);
  EXPECT_EQ(groups, (std::vector<std::wstring>{L"North", L"South"}));
  // The description, the view, then GROUP1 to GROUP3: two levels were chosen, so the third stays
  // null.
  EXPECT_EQ(ClientReportRow(L"North sales"),
            (std::vector<std::wstring>{L"Sales in the north", L"All Clients", L"North", L"Sales", L"(null)"}));
  EXPECT_TRUE(boxes_.empty());

  CNode* listing = Child(Folder(NODETYPE_CLIENT_LISTINGS), L"North sales");
  ASSERT_NE(listing, nullptr);
  EXPECT_EQ(listing->m_nNodeType, NODETYPE_CLIENT_LISTING);
  EXPECT_EQ(driver_->scope_text(Item(listing)), L"North sales");
  // Two of the four clients that the whole-view listing shows.
  EXPECT_EQ(ListedBy(listing, 0), (std::vector<std::wstring>{L"Alpha", L"Bravo"}));
  // Read again from the database, the folder lists the one report.
  MakeCurrent(Folder(NODETYPE_CLIENT_LISTINGS));
  // Read afresh from the database, the folder still shows a single node for the new report.
  ASSERT_EQ(scope_->RefreshReportFolder(NODETYPE_CLIENT_LISTINGS), 0);
  EXPECT_EQ(ScopeChildren(Item(Folder(NODETYPE_CLIENT_LISTINGS))), std::vector<std::wstring>{L"North sales"});
}

// Finishing on page 5 without touching the tree uses the Client Manager selected by default. Its
// level is 0, so no group column is set and the listing holds every client of the view.
TEST_P(ReportWizardTest, AClientListingOfTheClientManagerCoversTheWholeView) {
  NewReport(Folder(NODETYPE_CLIENT_LISTINGS), [&](PropertySheet& sheet) {
    SetName(sheet, L"Everyone");
    Click(sheet, ID_WIZNEXT);
    Click(sheet, ID_WIZFINISH);
  });
  // The empty description reads back as null.
  EXPECT_EQ(ClientReportRow(L"Everyone"),
            (std::vector<std::wstring>{L"(null)", L"All Clients", L"(null)", L"(null)", L"(null)"}));
  EXPECT_EQ(ListedBy(Child(Folder(NODETYPE_CLIENT_LISTINGS), L"Everyone"), 0),
            (std::vector<std::wstring>{L"Alpha", L"Bravo", L"Charlie", L"Delta"}));
}

// Walks the unpreset path through pages 1 to 4, with a range of 5 to 15 March and one user, and
// checks the stored report and the entries it lists.
TEST_P(ReportWizardTest, ALogReportSavedThroughTheWizardListsTheEntriesOfItsRangeAndUser) {
  std::vector<int> pages;
  std::vector<std::wstring> users;
  // Each page says what it asks for.
  const auto noteInstructions = [](PropertySheet& sheet) {
    const auto* instructions = sheet.ActivePage()->findChild<QLabel*>("instructions");
    ASSERT_NE(instructions, nullptr) << ActivePageId(sheet);
    EXPECT_FALSE(instructions->text().isEmpty());
  };
  // Started on the Report Manager itself, the kind is not preset, so page 1 comes first.
  NewReport(reportManager_, [&](PropertySheet& sheet) {
    pages.push_back(ActivePageId(sheet));
    noteInstructions(sheet);
    EXPECT_TRUE(ByName<QRadioButton>(sheet, "logReport")->isChecked());
    Click(sheet, ID_WIZNEXT);
    pages.push_back(ActivePageId(sheet));
    noteInstructions(sheet);
    SetName(sheet, L"Anna in March", L"Her week");
    Click(sheet, ID_WIZNEXT);
    pages.push_back(ActivePageId(sheet));
    noteInstructions(sheet);
    // "No start date" is checked at first, so its pickers start disabled.
    EXPECT_FALSE(ByName<QDateEdit>(sheet, "startDate")->isEnabled()) << "no start date at first";
    SetRangeEnd(sheet, "start", DateTime(2020, 3, 5, 0, 0, 0));
    SetRangeEnd(sheet, "end", DateTime(2020, 3, 15, 23, 0, 0));
    EXPECT_TRUE(ByName<QDateEdit>(sheet, "startDate")->isEnabled());
    Click(sheet, ID_WIZNEXT);
    pages.push_back(ActivePageId(sheet));
    noteInstructions(sheet);
    auto* user = ByName<QComboBox>(sheet, "user");
    for (int index = 0; index < user->count(); ++index) users.push_back(user->itemText(index).toStdWString());
    // The combo's text, not its index, decides the stored user.
    user->setCurrentIndex(user->findText("anna"));
    Click(sheet, ID_WIZFINISH);
  });
  EXPECT_EQ(pages, (std::vector<int>{IDD_REPORT_WIZARD_1, IDD_REPORT_WIZARD_2, IDD_REPORT_WIZARD_3,
                                     IDD_REPORT_WIZARD_4}));
  // ALL comes first, then the users sorted.
  EXPECT_EQ(users, (std::vector<std::wstring>{L"ALL", L"anna", L"bob"}));
  const std::list<LOGREPORTINFO> reports = LogReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports.front().NAME, L"Anna in March");
  EXPECT_EQ(reports.front().DESCRIPTION, L"Her week");
  EXPECT_EQ(reports.front().USERID, L"anna");
  EXPECT_EQ(reports.front().STARTTIME, DateTime(2020, 3, 5, 0, 0, 0));
  EXPECT_EQ(reports.front().ENDTIME, DateTime(2020, 3, 15, 23, 0, 0));

  CNode* report = Child(Folder(NODETYPE_LOG_REPORTS), L"Anna in March");
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->m_nNodeType, NODETYPE_LOG_REPORT);
  // The action column of the entries the report lists.
  EXPECT_EQ(ListedBy(report, 2), std::vector<std::wstring>{L"Inside"});
  EXPECT_TRUE(boxes_.empty());
}

// With both ends open and ALL as the user, the report stores an empty user and null times. It
// lists every entry, including the one that logged the fixture user's creation.
TEST_P(ReportWizardTest, ALogReportWithoutDatesForAllUsersStoresNoBoundsAndNoUser) {
  NewReport(Folder(NODETYPE_LOG_REPORTS), [&](PropertySheet& sheet) {
    SetName(sheet, L"Everything");
    Click(sheet, ID_WIZNEXT);
    // The second Next passes page 3 with both ends at no date.
    Click(sheet, ID_WIZNEXT);
    Click(sheet, ID_WIZFINISH);
  });
  const std::list<LOGREPORTINFO> reports = LogReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports.front().USERID, L"");
  EXPECT_EQ(reports.front().STARTTIME.status(), DateTime::Status::null);
  EXPECT_EQ(reports.front().ENDTIME.status(), DateTime::Status::null);
  EXPECT_EQ(ListedBy(Child(Folder(NODETYPE_LOG_REPORTS), L"Everything"), 2),
            (std::vector<std::wstring>{L"Early", L"Inside", L"Bob inside", L"Late", L"Created user \"anna\""}));
}

// Returns the Report Manager to its state before any expansion, then makes a log report from it.
// ReportFolder must expand the Report Manager, so that its folders and the report each appear
// once.
TEST_P(ReportWizardTest, AReportMadeBeforeTheReportManagerWasExpandedLandsInItsFolder) {
  // The console items, the node's children and m_bExpanded are all reset, so nothing of the
  // fixture's expansion remains.
  driver_->remove_children(Item(reportManager_));
  reportManager_->DeleteChildren();
  reportManager_->m_bExpanded = false;
  NewReport(reportManager_, [&](PropertySheet& sheet) {
    // The first Next leaves the kind page with log report, its default.
    Click(sheet, ID_WIZNEXT);
    SetName(sheet, L"Early bird");
    Click(sheet, ID_WIZNEXT);
    Click(sheet, ID_WIZNEXT);
    Click(sheet, ID_WIZFINISH);
  });
  // ReportFolder expanded the Report Manager while making the report.
  EXPECT_TRUE(reportManager_->m_bExpanded);
  EXPECT_EQ(ScopeChildren(Item(reportManager_)), (std::vector<std::wstring>{L"Log Reports", L"Client Listings"}));
  EXPECT_EQ(ScopeChildren(Item(Folder(NODETYPE_LOG_REPORTS))), std::vector<std::wstring>{L"Early bird"})
      << "the folder was filled before the report joined it: one node";
  EXPECT_EQ(LogReports().size(), 1u);
  EXPECT_TRUE(boxes_.empty());
}

// Opens the database as the added user, who lacks the report right. DoModal's rights check must
// refuse before any page shows.
TEST_P(ReportWizardTest, AUserWithoutTheReportRightNeverSeesTheWizard) {
  CNode* other = OpenAs(L"bob");
  const CNode* reports = other->FindNode(NODETYPE_REPORT_MANAGER, 0);
  bool shown = false;
  // The refusal box is answered with its ok button and recorded in dialogs_.
  AnswerWindow("information", "ok", dialogs_);
  // A wizard that reached its steps would set shown.
  DriveNextWizard([&](PropertySheet&) { shown = true; }, 20);
  MakeCurrent(reports);
  // Called directly on the scope object with the Report Manager current, as the menu command does.
  scope_->OnNewReport();
  EXPECT_FALSE(shown);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].caption, L"No Tolmira Permissions");
  EXPECT_EQ(dialogs_[0].text,
            L"You do not have permission to create or view reports.  Please contact your administrator to obtain "
            L"permission.");
}

// Input on the name or the date page, what the wizard says and where it
// stays (0: the wizard finished).
struct BadInputCase {
  const char* what;
  std::wstring name;
  bool invertedRange;
  // The texts of the expected message boxes, in order.
  std::vector<std::wstring> boxes;
  int pageAfter;
};

// Runs six inputs through fresh wizards: three names refused on page 2, an inverted range refused
// on page 3, and two names the wizard accepts.
TEST_P(ReportWizardTest, RefusesBadInputWithItsMessageAndStaysOnThePage) {
  // A stored report named Weekly; the lower-case "weekly" case replaces it because names compare
  // without case.
  db().execute(L"INSERT INTO LOGREPORT (NAME, DESCRIPTION) VALUES ('Weekly', 'stored before')");
  const std::wstring badName =
      L"Report names must contain more than just spaces and cannot use the following characters: ' |";
  // Each case starts a new wizard on the Log Reports folder with the description "new".
  const std::vector<BadInputCase> cases = {
      {"blank name", L"   ", false, {badName}, IDD_REPORT_WIZARD_2},
      {"name with a quote", L"Anna's", false, {badName}, IDD_REPORT_WIZARD_2},
      {"name with a bar", L"a|b", false, {badName}, IDD_REPORT_WIZARD_2},
      {"range ending before it starts", L"Backwards", true, {L"Start date should not later than end date"},
       IDD_REPORT_WIZARD_3},
      {"too long a name is cut to 127 characters", std::wstring(200, L'r'), false, {}, 0},
      {"a name that exists replaces that report", L"weekly", false, {}, 0},
  };
  for (const BadInputCase& input : cases) {
    SCOPED_TRACE(input.what);
    boxes_.clear();
    int pageAfter = -1;
    NewReport(Folder(NODETYPE_LOG_REPORTS), [&](PropertySheet& sheet) {
      SetName(sheet, input.name, L"new");
      Click(sheet, ID_WIZNEXT);
      // A refused name keeps page 2, so the range step runs only when Next has reached page 3.
      if (ActivePageId(sheet) == IDD_REPORT_WIZARD_3) {
        if (input.invertedRange) {
          SetRangeEnd(sheet, "start", DateTime(2020, 3, 15, 0, 0, 0));
          SetRangeEnd(sheet, "end", DateTime(2020, 3, 14, 23, 59, 59));
        }
        Click(sheet, ID_WIZNEXT);
      }
      if (ActivePageId(sheet) == IDD_REPORT_WIZARD_4) Click(sheet, ID_WIZFINISH);
      // A closed sheet means Finish succeeded, and it counts as page 0.
      pageAfter = sheet.isVisible() ? ActivePageId(sheet) : 0;
    });
    std::vector<std::wstring> texts;
    for (const auto& box : boxes_) texts.push_back(box.text);
    EXPECT_EQ(texts, input.boxes);
    // Every refusal appears under the warning caption.
    for (const auto& box : boxes_) EXPECT_EQ(box.caption, L"Tolmira Warning");
    EXPECT_EQ(pageAfter, input.pageAfter);
  }
  std::vector<std::wstring> names;
  for (const LOGREPORTINFO& report : LogReports()) names.push_back(report.NAME + L": " + report.DESCRIPTION);
  // The 200-character name was stored as 127 characters, the name field's limit, and "weekly"
  // replaced Weekly with the new description.
  EXPECT_EQ(names, (std::vector<std::wstring>{std::wstring(127, L'r') + L": new", L"weekly: new"}))
      << "the report of that name was replaced";
  EXPECT_EQ(ScopeChildren(Item(Folder(NODETYPE_LOG_REPORTS))),
            (std::vector<std::wstring>{L"weekly", std::wstring(127, L'r')}))
      << "the replaced report keeps its one node, under the name stored";
}

TOLMIRA_DB_TEST_SUITE(ReportWizardTest);

}  // namespace
