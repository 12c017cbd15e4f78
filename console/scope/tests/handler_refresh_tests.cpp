// Every command handler whose dialog ends with OK or whose wizard ends with
// Finish and refreshes a list, as one table on both engines: with the item
// selected in the list, the handler runs, and the rows the console then
// lists are read through the snap-in (a row that names a freed node fails
// under AddressSanitizer) and compared with a fresh read of the database;
// where the dialog changes one row's value, that value, changed. The
// selected item the result pane keeps is either cleared or still a node of
// the tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/defaults/SheetDefaultSW.h"
#include "console/distribution/DistributionIds.h"
#include "console/packages/SheetSWPkgWiz.h"
#include "console/wizards/reports/PageRepWiz5.h"
#include "console/scope/populate/PreferenceItems.h"
#include "console/scope/tests/dialog_driver.h"
#include "console/scope/tests/result_pane_fixture.h"
#include "platform/fs/paths/roots.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "testing/console/distribution_wizard_steps.h"
#include "testing/console/package_files.h"

namespace {

using quillane_testing::DialogDriver;
using scope_testing::SetField;

class HandlerRefreshTest : public result_testing::ResultPaneTest {
 protected:
  // The texts of `column` of every row the console lists, in order: each
  // read through the snap-in, as the window draws it.
  std::vector<std::wstring> Listed(int column) {
    std::vector<std::wstring> texts;
    for (std::size_t row = 0; row < driver_->console().result_items().size(); ++row) {
      texts.push_back(driver_->result_text(static_cast<int>(row), column));
    }
    std::sort(texts.begin(), texts.end());
    return texts;
  }
  // The text of `column` in the row whose first column is `name`.
  std::wstring ListedIn(const std::wstring& name, int column) {
    for (int row = 0; row < static_cast<int>(driver_->console().result_items().size()); ++row) {
      if (driver_->result_text(row, 0) == name) return driver_->result_text(row, column);
    }
    return L"(no row " + name + L")";
  }
  std::vector<std::wstring> Stored(const wchar_t* sql) {
    std::vector<std::wstring> texts = scope_testing::ColumnTexts(db(), sql);
    std::sort(texts.begin(), texts.end());
    return texts;
  }
  CNode* Opened(std::int32_t type) {
    CNode* folder = Folder(type);
    EXPECT_NE(folder, nullptr) << type;
    if (folder != nullptr) EXPECT_EQ(driver_->expand(Item(folder)), S_OK) << type;
    return folder;
  }
  // The first node of `type` named `name` in the database's tree.
  CNode* Named(std::int32_t type, std::wstring_view name) const { return FindNamed(databaseNode_, type, name); }
  static CNode* FindNamed(CNode* node, std::int32_t type, std::wstring_view name) {
    for (const auto& child : node->Children()) {
      if (child->m_nNodeType == type && name == child->m_szName) return child.get();
      if (CNode* found = FindNamed(child.get(), type, name)) return found;
    }
    return nullptr;
  }
  static CNode* ChildOfType(const CNode* folder, std::int32_t type) {
    for (const auto& child : folder->Children()) {
      if (child->m_nNodeType == type) return child.get();
    }
    return nullptr;
  }
  // Selects the folder and the item (when there is one) as the
  // administrator does before running a handler on it.
  void SelectIn(CNode* folder, CNode* item) {
    ASSERT_EQ(driver_->select(Item(folder)), S_OK);
    if (item == nullptr) return;
    const auto& rows = driver_->console().result_items();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [item](const auto& r) { return reinterpret_cast<CNode*>(r.cookie) == item; });
    ASSERT_NE(row, rows.end());
    ASSERT_EQ(driver_->select_results({static_cast<int>(row - rows.begin())}), S_OK);
    ASSERT_EQ(Pane().SelectedNode(), item);
  }
  // Runs the handler while its dialog is answered with `fill` and OK; true
  // when the dialog closed.
  static bool AnswerOk(const char* dialog, const DialogDriver::Fill& fill, const std::function<void()>& run) {
    DialogDriver driver(dialog, fill);
    run();
    return driver.Shown() && !driver.StayedOpen();
  }
  // Runs the handler while its wizard, its fields set (or its first pages
  // taken) with `fill`, is taken with Next to `lastPage` until Finish shows
  // there (a page's Create comes first; a page that asks before replacing
  // what is stored is answered yes) and finished; true when Finish closed it.
  static bool FinishWizard(int lastPage, const DialogDriver::Fill& fill, const std::function<void()>& run) {
    bool finished = false;
    QTimer::singleShot(0, [&] {
      auto* sheet = dynamic_cast<tolmira::ui::PropertySheet*>(QApplication::activeModalWidget());
      if (sheet == nullptr) return;
      if (fill) fill(*sheet);
      const auto button = [sheet](int id) { return static_cast<QPushButton*>(tolmira::ui::FindControl(sheet, id)); };
      const auto finishShown = [&] {
        return sheet->ActivePage()->DialogId() == lastPage && button(tolmira::ui::ID_WIZFINISH)->isVisibleTo(sheet);
      };
      for (int step = 0; step < 10 && !finishShown(); ++step) {
        auto* replace = sheet->ActivePage()->findChild<QAbstractButton*>("overwrite");
        if (replace != nullptr && !replace->isChecked()) replace->click();
        button(tolmira::ui::ID_WIZNEXT)->click();
      }
      if (finishShown()) {
        button(tolmira::ui::ID_WIZFINISH)->click();
        finished = !sheet->isVisible();
      }
      if (sheet->isVisible()) sheet->reject();
    });
    run();
    return finished;
  }
  // Whether `node` is still in the tree below `from` (addresses only).
  static bool IsInTree(const CNode* from, const CNode* node) {
    if (from == node) return true;
    for (const auto& child : from->Children()) {
      if (IsInTree(child.get(), node)) return true;
    }
    return false;
  }
};

TEST_P(HandlerRefreshTest, AfterOkTheListShowsWhatTheDatabaseHolds) {
  // A question (such as whether to change a view) is answered Yes.
  tolmira::ui::SetMessageBoxAnswerer([this](const tolmira::ui::MessageBoxRequest& request) {
    boxes_.push_back(request);
    return tolmira::ui::IDYES;
  });
  db().execute(L"INSERT INTO SWREPS (SWREPNAME, SWREPPATH) VALUES ('Depot', '\\\\depot\\second\\')");
  db().execute(L"INSERT INTO GROUPTYPE (GROUPNM, GROUPDSC, USERDESC, KAVRINGP) VALUES ('desk', 'Desk', 'Desks', 0)");
  // An image package on the MASTER share, for the default configurations.
  std::ofstream(tolmira::fs::net_dir() / "depot" / "master" / "Base.tsp") << "[Version]\r\nImageSize=32\r\nOS=CE\r\n";
  db().execute(L"INSERT INTO SWPKGCAT (SWPKGCAT, CATDESC, KAVRINCT, ACTIVE) VALUES ('Images', 'Boot images', 0, 1)");
  db().execute(L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SWPKGDSC, SCRIPTFILE, OS, ACTIVE) VALUES ('Base', 'Images', "
               L"'Base image', 'Base.tsp', 'CE', 1)");
  // Writer's package file on the MASTER share, for the distribution wizard,
  // and an Office package on a disc, for the package wizard.
  db().execute(L"UPDATE SWPKGS SET SCRIPTFILE = 'Writer.tsp' WHERE SWPKGNAM = 'Writer'");
  std::ofstream(tolmira::fs::net_dir() / "depot" / "master" / "Writer.tsp") << "[Version]\r\nNumber=Writer\r\n";
  package_testing::PackageFixture suite;
  suite.category = L"Office";
  const std::wstring suiteFile = package_testing::WritePackageFile(suite, root_.path() / "disc").wstring();
  for (const std::int32_t type : {NODETYPE_SUBNETS, NODETYPE_USER_PERMISSIONS, NODETYPE_CLIENT_VIEWS,
                                  NODETYPE_GROUP_TYPES, NODETYPE_DEFAULT_CONFIGURATIONS, NODETYPE_UPDATE_MANAGER,
                                  NODETYPE_CATEGORY, NODETYPE_PREFERENCES, NODETYPE_REPOSITORIES,
                                  NODETYPE_CLIENT_LISTINGS}) {
    ASSERT_NE(Opened(type), nullptr);
  }
  const auto repository = [](const wchar_t* name, const wchar_t* location) {
    return std::vector<std::pair<const char*, std::wstring>>{
        {"name", name}, {"location", location}, {"user", L"DOMAIN\\administrator"}, {"password", L"abc"},
        {"verification", L"abc"}, {"ftpLocation", L"ftp://server/share"}, {"ftpUser", L"ftpuser"},
        {"ftpPassword", L"ftppw"}, {"ftpVerification", L"ftppw"}};
  };
  const auto fill = [](std::vector<std::pair<const char*, std::wstring>> fields) {
    return [fields](QWidget& dialog) {
      for (const auto& [name, text] : fields) SetField(dialog, name, text);
    };
  };
  // The first child of a folder, or its child of a type.
  const auto first = [this](std::int32_t folder) -> CNode* {
    CNode* found = Folder(folder);
    return found != nullptr && !found->Children().empty() ? found->Children().front().get() : nullptr;
  };

  const struct Case {
    const char* handler;
    std::int32_t folder;                   // the folder shown, the handler's current node
    std::function<CNode*()> item;          // the item selected, whose properties open (none: a new one)
    std::function<void(CNode*)> run;       // the handler, given the item
    const char* dialog;                    // the dialog answered with OK ...
    DialogDriver::Fill answer;             // (the fields set in the dialog or wizard)
    int column;                            // the column compared ...
    const wchar_t* stored;                 // ... with this read of the database (null: the rows before)
    int wizardEnd = 0;                     // ... or the page of the wizard finished there
    const wchar_t* folderName = nullptr;   // the folder's name (none: the first of its type)
    const wchar_t* changedRow = nullptr;   // the one row compared, whose value the dialog changes (none: all)
  } cases[] = {
      {"OnNewSubnet", NODETYPE_SUBNETS, nullptr, [this](CNode*) { scope_->OnNewSubnet(); }, "editSubnet",
       fill({{"ipAddress", L"10.9.0.1"}, {"subnetMask", L"255.255.0.0"}, {"description", L"Ninth"}}), 4,
       L"SELECT SUBNETDS FROM SUBNET"},
      {"OnSubnetProperties", NODETYPE_SUBNETS, [&] { return first(NODETYPE_SUBNETS); },
       [this](CNode* item) { scope_->OnProperties(item); }, "editSubnet", fill({{"description", L"Renamed net"}}), 4,
       L"SELECT SUBNETDS FROM SUBNET"},
      {"OnNewRepository", NODETYPE_REPOSITORIES, nullptr, [this](CNode*) { scope_->OnNewRepository(); }, "editSWRep",
       fill(repository(L"Branch", L"\\\\SERVER\\SHARE")),
       0, L"SELECT SWREPNAME FROM SWREPS"},
      {"OnRepositoryProperties", NODETYPE_REPOSITORIES, [this] { return Named(NODETYPE_REPOSITORY, L"Depot"); },
       [this](CNode* item) { scope_->OnProperties(item); }, "editSWRep",
       fill(repository(L"Depot", L"\\\\depot\\third")), 0,
       L"SELECT SWREPNAME FROM SWREPS"},
      {"OnUserProperties", NODETYPE_USER_PERMISSIONS, [&] { return first(NODETYPE_USER_PERMISSIONS); },
       [this](CNode* item) { scope_->OnProperties(item); }, "userPerms", {}, 0, L"SELECT USERID FROM PERMISS"},
      {"OnViewProperties", NODETYPE_CLIENT_VIEWS, [&] { return first(NODETYPE_CLIENT_VIEWS); },
       [this](CNode* item) { scope_->OnProperties(item); }, "newCMView", {}, 0, L"SELECT VIEWNAME FROM CLNTVIEW"},
      {"OnGroupTypeProperties", NODETYPE_GROUP_TYPES, [this] { return Named(NODETYPE_GROUP_TYPE, L"Desk"); },
       [this](CNode* item) { scope_->OnProperties(item); }, "editGroupType", fill({{"description", L"Work desks"}}),
       0, nullptr},
      {"OnPackageProperties", NODETYPE_CATEGORY, [&] { return first(NODETYPE_CATEGORY); },
       [this](CNode* item) { scope_->OnProperties(item); }, "editSWPkg", fill({{"description", L"Letters"}}), 1,
       L"SELECT SWPKGDSC FROM SWPKGS WHERE SWPKGCAT = 'Office'"},
      {"OnUpdateProperties", NODETYPE_UPDATE_MANAGER, [&] { return first(NODETYPE_UPDATE_MANAGER); },
       [this](CNode* item) { scope_->OnProperties(item); }, "editUpdate", {}, 3, L"SELECT SWPKGNAM FROM PENDING"},
      // Each preference turned the other way: its row shows the value stored.
      {"OnPreferenceProperties", NODETYPE_PREFERENCES,
       [this] { return ChildOfType(Folder(NODETYPE_PREFERENCES), kPreferenceImportPolling); },
       [this](CNode* item) { scope_->OnProperties(item); }, "editPrefs",
       [](QWidget& dialog) {
         const char* other = dialog.findChild<QAbstractButton*>("enable")->isChecked() ? "disable" : "enable";
         dialog.findChild<QAbstractButton*>(other)->click();
       },
       1, L"SELECT CASE WHEN IMPORTFLAG = 1 THEN 'Enabled' ELSE 'Disabled' END FROM PARAMTR", 0, nullptr,
       L"Import Polling"},
      {"OnDefaultConfigurationPreferences", NODETYPE_PREFERENCES,
       [this] { return ChildOfType(Folder(NODETYPE_PREFERENCES), kPreferenceDefaultConfigurations); },
       [this](CNode* item) { scope_->OnProperties(item); }, "CDlgEditDefaultSWPrefs",
       [](QWidget& dialog) { dialog.findChild<QAbstractButton*>("activate")->click(); }, 1,
       L"SELECT CASE WHEN DEFIMAGE <> 0 THEN 'Enabled' ELSE 'Disabled' END FROM PARAMTR", 0, nullptr,
       L"Default Client Configurations"},
      {"OnCategoryProperties", NODETYPE_CATEGORY, nullptr, [this](CNode*) { scope_->OnCategoryProperties(); },
       "newSWCat", fill({{"description", L"Office suites"}}), 1, L"SELECT CATDESC FROM SWPKGCAT"},
      {"OnNewDefaultConfiguration", NODETYPE_DEFAULT_CONFIGURATIONS, nullptr,
       [this](CNode*) { scope_->OnNewDefaultConfiguration(); }, nullptr, {}, 0, L"SELECT IMAGENAME FROM DEFIMAGE",
       quillane::IDD_DEFSW_SUMMARY},
      {"OnDefaultConfigurationProperties", NODETYPE_DEFAULT_CONFIGURATIONS,
       [&] { return first(NODETYPE_DEFAULT_CONFIGURATIONS); }, [this](CNode* item) { scope_->OnProperties(item); },
       nullptr, {}, 0, L"SELECT IMAGENAME FROM DEFIMAGE", quillane::IDD_DEFSW_SUMMARY},
      {"OnNewReport", NODETYPE_CLIENT_LISTINGS, nullptr, [this](CNode*) { scope_->OnNewReport(); }, nullptr,
       fill({{"name", L"Everyone"}}), 0, L"SELECT NAME FROM CLIENTSREPORT", quillane::IDD_REPORT_WIZARD_5},
      // The package file's category is the one shown.
      {"OnNewPackage", NODETYPE_CATEGORY, nullptr, [this](CNode*) { scope_->OnNewPackage(); }, nullptr,
       fill({{"path", suiteFile}}), 0, L"SELECT SWPKGNAM FROM SWPKGS WHERE SWPKGCAT = 'Office'",
       quillane::IDD_SWPKGWIZ_CREATE, L"Office"},
      // Writer for every client of South, listed by client.
      {"OnNewUpdate", NODETYPE_UPDATE_MANAGER, nullptr, [this](CNode*) { scope_->OnNewUpdate(); }, nullptr,
       [](QWidget& sheet) {
         distribution_testing::ChooseUpToTheWhenPage(dynamic_cast<tolmira::ui::PropertySheet&>(sheet), L"Writer",
                                                     L"South");
       },
       2, L"SELECT CLIENTS.CLNAME FROM PENDING JOIN CLIENTS ON CLIENTS.CLMACADD = PENDING.CLMACADD",
       quillane::distribution::IDD_SWDISTWIZ9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    CNode* folder = c.folderName != nullptr ? Named(c.folder, c.folderName) : Folder(c.folder);
    ASSERT_NE(folder, nullptr);
    CNode* item = c.item ? c.item() : nullptr;
    if (c.item) ASSERT_NE(item, nullptr);
    SelectIn(folder, item);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::wstring> before = Listed(c.column);
    const std::wstring rowBefore = c.changedRow != nullptr ? ListedIn(c.changedRow, c.column) : L"";
    boxes_.clear();
    const auto run = [&] { c.run(item); };
    const bool answered =
        c.wizardEnd != 0 ? FinishWizard(c.wizardEnd, c.answer, run) : AnswerOk(c.dialog, c.answer, run);
    ASSERT_TRUE(answered) << (boxes_.empty() ? "" : std::string(boxes_[0].text.begin(), boxes_[0].text.end()));
    QApplication::processEvents();
    // Every row is read: one that names a freed node fails here.
    const std::vector<std::wstring> listed = Listed(c.column);
    if (c.changedRow != nullptr) {
      const std::wstring shown = ListedIn(c.changedRow, c.column);
      EXPECT_EQ(std::vector<std::wstring>{shown}, Stored(c.stored));
      EXPECT_NE(shown, rowBefore) << "the dialog changed the value";
    } else if (c.stored != nullptr) {
      EXPECT_EQ(listed, Stored(c.stored));
    } else {
      EXPECT_EQ(listed, before);
    }
    const CNode* selected = Pane().SelectedNode();
    EXPECT_TRUE(selected == nullptr || IsInTree(databaseNode_, selected)) << "the selected item outlived its node";
  }
}

TOLMIRA_DB_TEST_SUITE(HandlerRefreshTest);

}  // namespace
