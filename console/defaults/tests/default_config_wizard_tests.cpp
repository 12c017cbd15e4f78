// The default client configuration wizard run from the scope pane on an open
// database (both engines): a configuration saved through it is what the
// database server's default-image matching gives a client of its groups,
// and the wizard's refusals and its summary.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTimeEdit>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/controls/ScopeImages.h"
#include "console/defaults/DlgSelectSWPkg.h"
#include "console/defaults/PageDefaultSW6.h"
#include "console/defaults/SheetDefaultSW.h"
#include "platform/text/text.h"
#include "platform/ui/control_id.h"
#include "testing/console/scope_test_support.h"

namespace {

using quillane::IDD_DEFSW_OVERWRITE;
using quillane::IDD_DEFSW_PACKAGES;
using quillane::IDD_DEFSW_SUMMARY;
using tolmira::ui::PropertySheet;

// An image of a list, drawn, to compare with a piece of the scope strip.
QImage Drawn(const QIcon& icon) { return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32); }
// Draws the scope strip's icon at the index in the same way as Drawn, so that the two images
// compare pixel for pixel.
QImage StripImage(int index) { return Drawn(quillane::ScopeImages().Icon(index)); }

// Each test starts on an open database whose default configurations folder is selected, with admin
// rights, two image-matching XP packages, a CE package and two clients.
class DefaultConfigurationWizard : public scope_testing::ScopePaneFixture {
 protected:
  void SetUp() override {
    ScopePaneFixture::SetUp();
    // A fatal failure in the base setup stops here, before any files or rows are made.
    if (HasFatalFailure()) return;
    MakeDatabaseOpenable();
    // The MASTER share \\depot\master with an XP image of 64 MB and two packages.
    const std::filesystem::path master = root_.path() / "net" / "depot" / "master";
    std::filesystem::create_directories(master);
    // ReadImageInfo reads this ImageSize, so the summary and the stored MEDIASIZE are 64.
    std::ofstream(master / "xp-image.tsp") << "[Version]\r\nImageSize=64\r\nOS=XP\r\n";
    std::ofstream(master / "Office.tsp") << "[Version]\r\nOS=XP\r\n";
    std::ofstream(master / "CE Tool.tsp") << "[Version]\r\nOS=CE\r\n";
    db().execute(L"INSERT INTO SWPKGCAT (SWPKGCAT, ACTIVE) VALUES ('Images', 1), ('Apps', 1)");
    // XP Image, in the Images category, is the image the wizard offers; Office (XP) and CE Tool
    // (CE) test the operating system check.
    db().execute(L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SCRIPTFILE, OS, ACTIVE) VALUES "
                 L"('XP Image', 'Images', 'xp-image.tsp', 'XP', 1), ('Office', 'Apps', 'Office.tsp', 'XP', 1), "
                 L"('CE Tool', 'Apps', 'CE Tool.tsp', 'CE', 1)");
    // Both clients have GROUP2 NULL, GROUP3 Desk and 128 of flash, which is enough for the 64
    // image until a test lowers Bravo's.
    db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, GROUP1, GROUP2, GROUP3, FLASHSZ, MEM, CLIENTID) VALUES "
                 L"('0A0000000001', 'Alpha', 'North', NULL, 'Desk', 128, 64, 0), "
                 L"('0A0000000002', 'Bravo', 'South', NULL, 'Desk', 128, 64, 0)");
    StartScopePane();
    ASSERT_FALSE(HasFatalFailure());
    // The user name is known only after the scope pane starts; ADMIN=1 is needed because both
    // commands refuse everyone else.
    db().execute(L"INSERT INTO PERMISS (USERID, ADMIN, VIEWNAME) VALUES (?, 1, 'All Clients')",
                 {scope_->ConsoleUserName()});
    databaseNode_ = AddAndOpenDatabaseNode(scope_testing::ConnectionRecord(database()));
    ASSERT_NE(databaseNode_->m_pDatabaseHandle, nullptr);
    CNode* configuration = Child(databaseNode_, NODETYPE_CONFIGURATION_MANAGER);
    ASSERT_NE(configuration, nullptr);
    // Expanding the configuration manager builds its children, and only then can the folder be
    // found.
    ASSERT_EQ(driver_->expand(Item(configuration)), S_OK);
    folder_ = Child(configuration, NODETYPE_DEFAULT_CONFIGURATIONS);
    ASSERT_NE(folder_, nullptr);
    ASSERT_EQ(driver_->select(Item(folder_)), S_OK);
    // Boxes then reports only the message boxes shown by the test body, none from setup.
    boxes_.clear();
  }

  // Returns the first child of that node type, or null.
  static CNode* Child(const CNode* parent, std::int32_t type) {
    for (const auto& child : parent->Children()) {
      if (child->m_nNodeType == type) return child.get();
    }
    return nullptr;
  }

  // Runs the command while `script` acts on the wizard; a script that
  // leaves it open has it cancelled.
  void RunWizard(const std::function<void()>& command, const std::function<void(PropertySheet&)>& script) {
    // The zero timer runs the script only after command() has entered the wizard's modal loop; the
    // captured references stay valid because command() returns only when the wizard closes.
    QTimer::singleShot(0, [&] {
      auto* sheet = dynamic_cast<PropertySheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      script(*sheet);
      // Rejecting a wizard left open makes command() return, so a failed script cannot hang the
      // test.
      if (sheet->isVisible()) sheet->reject();
    });
    command();
  }
  static void Click(PropertySheet& sheet, int id) {
    static_cast<QPushButton*>(tolmira::ui::FindControl(&sheet, id))->click();
  }
  static int Page(PropertySheet& sheet) { return sheet.ActivePage()->DialogId(); }
  static void Choose(PropertySheet& sheet, const char* box, const QString& text) {
    auto* combo = sheet.findChild<QComboBox*>(box);
    // A missing text gives findText -1, which clears the box's selection.
    combo->setCurrentIndex(combo->findText(text));
  }
  // Adds a package through the picker: its category, its name; the images
  // the picker shows for them go to `images` when given.
  void PickPackage(PropertySheet& sheet, const QString& category, const QString& package,
                   std::vector<QImage>* images = nullptr) {
    // Values are captured by copy, and the zero timer reaches the picker once the Add click has
    // opened it modally.
    QTimer::singleShot(0, [category, package, images] {
      auto* picker = dynamic_cast<quillane::CDlgSelectSWPkg*>(QApplication::activeModalWidget());
      ASSERT_NE(picker, nullptr);
      auto* group = picker->findChild<QComboBox*>("group");
      group->setCurrentIndex(group->findText(category));
      auto* packages = picker->findChild<QListWidget*>("packages");
      QListWidgetItem* chosen = packages->findItems(package, Qt::MatchExactly).front();
      // The category's icon first, then the package's.
      if (images != nullptr) *images = {Drawn(group->itemIcon(group->currentIndex())), Drawn(chosen->icon())};
      packages->setCurrentItem(chosen);
      picker->findChild<QPushButton*>("ok")->click();
      // A picker that OK left open is rejected, so the Add click returns.
      if (picker->isVisible()) picker->reject();
    });
    sheet.findChild<QPushButton*>("add")->click();
  }
  std::vector<std::wstring> Boxes() const {
    std::vector<std::wstring> texts;
    for (const auto& box : boxes_) texts.push_back(box.text);
    return texts;
  }
  // The folder read again from the database; its number of configurations.
  std::size_t RebuildFolder() {
    // Clearing the built and expanded flags makes the expand read the folder again, which picks up
    // rows inserted straight into the database.
    folder_->DeleteChildren();
    folder_->m_bExpanded = false;
    folder_->m_bChildrenBuilt = false;
    driver_->expand(Item(folder_));
    return folder_->Children().size();
  }
  std::vector<std::wstring> Rows(const wchar_t* sql) { return scope_testing::ColumnTexts(db(), sql); }

  CNode* databaseNode_ = nullptr;
  CNode* folder_ = nullptr;
};

// Page order with no small-flash client and no conflict: image, packages, groups, remote, summary;
// group 3 stays < All >, and the packages table counts Office plus the < None > row.
TEST_P(DefaultConfigurationWizard, ASavedConfigurationIsWhatTheServerMatchesForAClientOfItsGroups) {
  std::wstring summary;
  RunWizard([this] { scope_->OnNewDefaultConfiguration(); }, [&](PropertySheet& sheet) {
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    ASSERT_EQ(Page(sheet), IDD_DEFSW_PACKAGES);
    PickPackage(sheet, "Apps", "Office");
    EXPECT_EQ(sheet.findChild<QTableWidget*>("packages")->rowCount(), 2);
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    Choose(sheet, "group1", "North");
    Choose(sheet, "group2", "< Unassigned >");
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    ASSERT_EQ(Page(sheet), IDD_DEFSW_SUMMARY);
    summary = sheet.findChild<QPlainTextEdit*>("summary")->toPlainText().toStdWString();
    Click(sheet, tolmira::ui::ID_WIZFINISH);
  });
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{});
  EXPECT_EQ(summary,
            L"Default Image: XP Image\nDefault ImageSize: 64\nO.S.: XP\nDefault Software Packages: \n   1. Office\n"
            L"Group 1: North\nGroup 2: < Unassigned >\nGroup 3: < All >\n\n\n");
  // The unassigned group 2 is stored as NULL and < All > as "*".
  EXPECT_EQ(Rows(L"SELECT IMAGENAME || '/' || MEDIASIZE || '/' || GROUP1 || '/' || COALESCE(GROUP2, '(none)') || '/' "
                 L"|| GROUP3 || '/' || OS FROM DEFIMAGE"),
            std::vector<std::wstring>{L"XP Image/64/North/(none)/*/XP"});
  EXPECT_EQ(Rows(L"SELECT SWPKGNAME || ' ' || SEQUENCE FROM DEFSWPKG"), std::vector<std::wstring>{L"Office 1"});
  // SaveConfiguration's last step sets the DEFIMAGE parameter to 1.
  EXPECT_EQ(Rows(L"SELECT DEFIMAGE FROM PARAMTR"), std::vector<std::wstring>{L"1"});
  EXPECT_EQ(folder_->Children().size(), 1u) << "the folder shows the new configuration";

  // The database server's matching gives the client of North this image, and
  // the client of South none.
  IDatabaseComponent* database = scope_->Database();
  std::list<DEFIMAGEINFO>* stored = nullptr;
  ASSERT_TRUE(database->GetDefImageList(databaseNode_->m_pDatabaseHandle, &stored));
  ASSERT_EQ(stored->size(), 1u);
  const DEFIMAGEINFO saved = stored->front();
  // The saved configuration is asked for clients of each group 1 value in turn: Alpha is North,
  // Bravo is South.
  for (const auto& [group, expected] :
       {std::pair{L"North", std::vector<std::wstring>{L"Alpha XP Image"}}, std::pair{L"South", std::vector<std::wstring>{}}}) {
    DEFIMAGEINFO clients = saved;
    clients.GROUP1 = group;
    std::list<CLIENTIMAGEINFO>* matched = nullptr;
    ASSERT_TRUE(database->GetClientImageList(databaseNode_->m_pDatabaseHandle, &clients, &saved, &matched));
    std::vector<std::wstring> pairs;
    for (const CLIENTIMAGEINFO& match : *matched) pairs.push_back(match.CLNAME + L" " + match.IMAGENAME);
    EXPECT_EQ(pairs, expected) << tolmira::text::narrow(group);
  }
}

// Configuration 7, with every group "*", conflicts with the new one, so the overwrite page follows
// the groups page.
TEST_P(DefaultConfigurationWizard, ANewConfigurationForTheSameGroupsReplacesTheOldOneWhenAllowed) {
  db().execute(L"INSERT INTO DEFIMAGE (DEFIMGNUM, MEDIASIZE, IMAGENAME, GROUP1, GROUP2, GROUP3, OS) VALUES "
               L"(7, 64, 'Old Image', '*', '*', '*', 'XP')");
  db().execute(L"INSERT INTO DEFSWPKG (DEFIMGNUM, SWPKGNAME, SEQUENCE) VALUES (7, 'Office', 1)");
  RunWizard([this] { scope_->OnNewDefaultConfiguration(); }, [&](PropertySheet& sheet) {
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    ASSERT_EQ(Page(sheet), IDD_DEFSW_OVERWRITE);
    auto* next = static_cast<QPushButton*>(tolmira::ui::FindControl(&sheet, tolmira::ui::ID_WIZNEXT));
    EXPECT_FALSE(next->isEnabled()) << "Next waits for the overwrite check box";
    sheet.findChild<QAbstractButton*>("overwrite")->click();
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    ASSERT_EQ(Page(sheet), IDD_DEFSW_SUMMARY);
    EXPECT_TRUE(sheet.findChild<QPlainTextEdit*>("summary")->toPlainText().contains(
        "Overwrite Current Default Software Settings: YES"));
    Click(sheet, tolmira::ui::ID_WIZFINISH);
  });
  // The old image row and its Office package are deleted, and the new configuration adds no
  // packages.
  EXPECT_EQ(Rows(L"SELECT IMAGENAME FROM DEFIMAGE"), std::vector<std::wstring>{L"XP Image"});
  EXPECT_EQ(Rows(L"SELECT COUNT(*) FROM DEFSWPKG"), std::vector<std::wstring>{L"0"});
}

// CE Tool is refused because it is not for XP, so only the < None > row stays, and deleting that
// row is refused as well; cancelling stores nothing.
TEST_P(DefaultConfigurationWizard, APackageForAnotherSystemAndTheNoneRowAreRefused) {
  RunWizard([this] { scope_->OnNewDefaultConfiguration(); }, [&](PropertySheet& sheet) {
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    ASSERT_EQ(Page(sheet), IDD_DEFSW_PACKAGES);
    std::vector<QImage> images;
    PickPackage(sheet, "Apps", "CE Tool", &images);
    // The category and the package with their images.
    EXPECT_EQ(images, (std::vector<QImage>{StripImage(2), StripImage(34)}));
    auto* list = sheet.findChild<QTableWidget*>("packages");
    EXPECT_EQ(list->rowCount(), 1);
    list->setCurrentCell(0, 1);
    sheet.findChild<QPushButton*>("delete")->click();
    EXPECT_EQ(list->rowCount(), 1);
  });
  EXPECT_EQ(Boxes(), (std::vector<std::wstring>{
                         L"The target operating system for this software package (CE) does not match the operating "
                         L"system (XP) for the image you have selected (XP Image).",
                         L"Please select a valid software package in the list before deleting.\nSelection < None > can "
                         L"not be deleted."}));
  EXPECT_EQ(Rows(L"SELECT COUNT(*) FROM DEFIMAGE"), std::vector<std::wstring>{L"0"});
}

// Without an image there is nothing to build: the first page says so, and
// every button of the wizard is off; the window's close button or Escape
// leaves it, and nothing is stored.
TEST_P(DefaultConfigurationWizard, WithoutAnImageEveryButtonIsOffAndTheWindowStillCloses) {
  // With no package in the Images category, the image box has nothing to offer.
  db().execute(L"DELETE FROM SWPKGS WHERE SWPKGCAT = 'Images'");
  struct ButtonSeen {
    const char* name;
    bool usable;
  };
  std::vector<ButtonSeen> buttons;
  bool noteShown = false;
  QString imageText;
  bool imageEnabled = true;
  bool closedByEscape = false;
  RunWizard([this] { scope_->OnNewDefaultConfiguration(); }, [&](PropertySheet& sheet) {
    noteShown = sheet.findChild<QWidget*>("noImages")->isVisible();
    auto* image = sheet.findChild<QComboBox*>("image");
    imageText = image->currentText();
    imageEnabled = image->isEnabled();
    for (const auto& [name, id] : {std::pair{"Back", tolmira::ui::ID_WIZBACK}, std::pair{"Next", tolmira::ui::ID_WIZNEXT},
                                   std::pair{"Finish", tolmira::ui::ID_WIZFINISH},
                                   std::pair{"Cancel", tolmira::ui::IDCANCEL_BUTTON},
                                   std::pair{"Help", tolmira::ui::IDHELP_BUTTON}}) {
      const QWidget* button = tolmira::ui::FindControl(&sheet, id);
      buttons.push_back({name, button->isVisible() && button->isEnabled()});
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape still closes the wizard when Cancel is off.
    QApplication::sendEvent(&sheet, &escape);
    closedByEscape = !sheet.isVisible();
  });
  EXPECT_TRUE(noteShown);
  EXPECT_EQ(imageText, "None Available");
  EXPECT_FALSE(imageEnabled);
  ASSERT_EQ(buttons.size(), 5u);
  for (const ButtonSeen& button : buttons) EXPECT_FALSE(button.usable) << button.name;
  EXPECT_TRUE(closedByEscape);
  EXPECT_EQ(Rows(L"SELECT COUNT(*) FROM DEFIMAGE"), std::vector<std::wstring>{L"0"});
}

// On a database without configurations, the preferences command opens this wizard, which the
// constructor's object name identifies.
TEST_P(DefaultConfigurationWizard, ThePreferencesOfADatabaseWithoutConfigurationsRunTheWizard) {
  std::string shown;
  RunWizard([this] { scope_->OnDefaultConfigurationPreferences(folder_); },
            [&](PropertySheet& sheet) { shown = sheet.objectName().toStdString(); });
  EXPECT_EQ(shown, "CSheetDefaultSW");
}

// Every right except ADMIN; the new command and the properties of a configuration each show the
// same single refusal.
TEST_P(DefaultConfigurationWizard, BothCommandsRefuseAUserWithEveryRightButAdmin) {
  db().execute(L"UPDATE PERMISS SET ADMIN = 0, SWMGR = 1, REGISTER = 1, DISTRSW = 1, CLSEARCH = 1, DELCLNT = 1, "
               L"MODPEND = 1, REPORT = 1, CHGCLGRP = 1, CRTSWCAT = 1, CHGCLINFO = 1, CRTCLVWS = 1, SUBNET = 1, "
               L"ARCHIVELOG = 1, REMOTESDW = 1, MANADDCLIENT = 1");
  db().execute(L"INSERT INTO DEFIMAGE (DEFIMGNUM, MEDIASIZE, IMAGENAME, GROUP1, GROUP2, GROUP3, OS) VALUES "
               L"(7, 64, 'XP Image', '*', '*', '*', 'XP')");
  // The folder is rebuilt so that the inserted configuration has a node for the properties
  // command.
  ASSERT_EQ(RebuildFolder(), 1u);
  for (const auto& command : std::vector<std::function<void()>>{
           [this] { scope_->OnNewDefaultConfiguration(); },
           [this] { scope_->OnDefaultConfigurationProperties(folder_->Children().front().get()); }}) {
    std::vector<scope_testing::DialogShown> shown;
    scope_testing::AnswerNextDialog("ok", shown);
    command();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"No Tolmira Permissions");
    EXPECT_EQ(shown[0].text, L"Only Tolmira administrators have permission to create, edit, or delete Default Client "
                             L"Configuration Settings.");
  }
}

// The pages open filled from configuration 7: its package and the groups, with NULL shown as <
// Unassigned >.
TEST_P(DefaultConfigurationWizard, EditingAConfigurationKeepsItsNumberAndReplacesItsPackages) {
  db().execute(L"INSERT INTO DEFIMAGE (DEFIMGNUM, MEDIASIZE, IMAGENAME, GROUP1, GROUP2, GROUP3, OS) VALUES "
               L"(7, 64, 'XP Image', 'North', NULL, '*', 'XP')");
  db().execute(L"INSERT INTO DEFSWPKG (DEFIMGNUM, SWPKGNAME, SEQUENCE) VALUES (7, 'Office', 1)");
  ASSERT_EQ(RebuildFolder(), 1u);
  CNode* configuration = folder_->Children().front().get();
  RunWizard([&] { scope_->OnDefaultConfigurationProperties(configuration); }, [&](PropertySheet& sheet) {
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    auto* list = sheet.findChild<QTableWidget*>("packages");
    ASSERT_EQ(list->rowCount(), 2) << "the stored package and the < None > row";
    list->setCurrentCell(0, 1);
    sheet.findChild<QPushButton*>("delete")->click();
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    EXPECT_EQ(sheet.findChild<QComboBox*>("group1")->currentText(), QString("North"));
    EXPECT_EQ(sheet.findChild<QComboBox*>("group2")->currentText(), QString("< Unassigned >"));
    Choose(sheet, "group3", "Desk");
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    ASSERT_EQ(Page(sheet), IDD_DEFSW_SUMMARY);
    Click(sheet, tolmira::ui::ID_WIZFINISH);
  });
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{});
  // The number 7 stays, group 3 becomes Desk, and deleting the one package leaves none stored.
  EXPECT_EQ(Rows(L"SELECT DEFIMGNUM || ' ' || GROUP3 FROM DEFIMAGE"), std::vector<std::wstring>{L"7 Desk"});
  EXPECT_EQ(Rows(L"SELECT COUNT(*) FROM DEFSWPKG"), std::vector<std::wstring>{L"0"});
}

TEST_P(DefaultConfigurationWizard, ThePreferencesStoreTheReconcileTimeAndTellTheServices) {
  db().execute(L"INSERT INTO DEFIMAGE (DEFIMGNUM, MEDIASIZE, IMAGENAME, GROUP1, GROUP2, GROUP3, OS) VALUES "
               L"(7, 64, 'XP Image', '*', '*', '*', 'XP')");
  // DEFIMAGE is cleared, so the test shows that the dialog's activate box sets it again.
  db().execute(L"UPDATE PARAMTR SET DEFIMAGE = 0, IMMDRECONCILE = 1");
  std::vector<scope_testing::DialogShown> shown;
  scope_testing::AnswerNextDialog("ok", shown, [](QWidget& dialog) {
    EXPECT_EQ(dialog.objectName(), QString("CDlgEditDefaultSWPrefs"));
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("immediately")->isChecked());
    EXPECT_FALSE(dialog.findChild<QTimeEdit*>("time")->isEnabled());
    dialog.findChild<QCheckBox*>("activate")->setChecked(true);
    dialog.findChild<QRadioButton*>("atTime")->setChecked(true);
    EXPECT_TRUE(dialog.findChild<QTimeEdit*>("time")->isEnabled());
    dialog.findChild<QTimeEdit*>("time")->setTime(QTime(2, 30));
  });
  scope_->OnDefaultConfigurationPreferences(folder_);
  ASSERT_EQ(shown.size(), 1u);
  // Choosing a time clears IMMDRECONCILE, and saving queues a RefreshParameters action.
  EXPECT_EQ(Rows(L"SELECT DEFIMAGE || ' ' || IMMDRECONCILE FROM PARAMTR"), std::vector<std::wstring>{L"1 0"});
  PARAMTRINFO* parameters = nullptr;
  ASSERT_TRUE(scope_->Database()->GetParameters(databaseNode_->m_pDatabaseHandle, &parameters));
  EXPECT_EQ(parameters->RECONCILETIME.hour(), 2);
  EXPECT_EQ(parameters->RECONCILETIME.minute(), 30);
  EXPECT_EQ(Rows(L"SELECT ACTION FROM RTPEND"), std::vector<std::wstring>{L"RefreshParameters"});
}

TEST_P(DefaultConfigurationWizard, ClientsWithTooLittleFlashAreShownAndLeftOut) {
  // A flash size of 32 is below the image's 64, so Bravo becomes a small-flash client.
  db().execute(L"UPDATE CLIENTS SET FLASHSZ = 32 WHERE CLNAME = 'Bravo'");
  RunWizard([this] { scope_->OnNewDefaultConfiguration(); }, [&](PropertySheet& sheet) {
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    Choose(sheet, "group1", "South");
    Choose(sheet, "group2", "< Unassigned >");
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    ASSERT_EQ(Page(sheet), quillane::IDD_DEFSW_SMALL_FLASH);
    auto* clients = sheet.findChild<QTreeWidget*>("smallFlashClients");
    ASSERT_EQ(clients->topLevelItemCount(), 1);
    EXPECT_EQ(clients->topLevelItem(0)->text(0), QString("Bravo"));
    EXPECT_EQ(clients->topLevelItem(0)->text(1), QString("32"));
    EXPECT_FALSE(StripImage(18).isNull());
    EXPECT_EQ(Drawn(clients->topLevelItem(0)->icon(0)), StripImage(18));
    EXPECT_EQ(clients->headerItem()->text(9), QString("Tolmira Agent"));
    Click(sheet, tolmira::ui::ID_WIZNEXT);
    // Next from the small-flash page leads to the remote page, and Back from there returns to the
    // small-flash page, not to the groups page.
    EXPECT_EQ(Page(sheet), quillane::IDD_DEFSW_REMOTE);
    Click(sheet, tolmira::ui::ID_WIZBACK);
    EXPECT_EQ(Page(sheet), quillane::IDD_DEFSW_SMALL_FLASH) << "Back returns to the page it came from";
  });
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{});
}

// Instantiates the parameterized tests above through the suite macro.
TOLMIRA_DB_TEST_SUITE(DefaultConfigurationWizard);

}  // namespace
