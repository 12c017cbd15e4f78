// The package, update and category dialogs from their commands, on both
// engines: each changes its row, with its audit entry, and refreshes; the
// rights each command checks; the rules of rescheduling an update.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <functional>

#include "console/packages/tests/package_fixture.h"
#include "console/util/system/RegistrySettings.h"
#include "platform/registry/registry.h"

namespace {

using package_testing::PackageTest;
using scope_testing::AnswerNextDialog;
using scope_testing::DialogShown;

// The category "Office Tools" with the package OFFICE, and a pending update
// of OFFICE for the client Alpha, each shown in the console tree.
class SoftwareDialogsTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    // Returning on a fatal failure of the base set-up keeps the rows below from being written to a
    // database or scope that was never made.
    if (HasFatalFailure()) return;
    // The category row goes in before the package row, whose SWPKGCAT column names it.
    db().execute(L"INSERT INTO SWPKGCAT (SWPKGCAT, CATDESC, KAVRINCT, ACTIVE) VALUES ('Office Tools', 'Tools', 0, 1)");
    db().execute(L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGDSC, SWPKGCAT, SCRIPTFILE, OS, KAVRINPK, ACTIVE) "
                 L"VALUES ('OFFICE', 'Office suite', 'Office Tools', 'OFFICE.tsp', 'NT', 0, 1)");
    // Alpha's MAC address is the one the pending update below names as its client.
    db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, OS) VALUES ('0A0000000001', 'Alpha', 'CE')");
    tag_UPDATEINFO update;
    update.CLMACADD = L"0A0000000001";
    update.SWPKGNAM = L"OFFICE";
    update.UPDTYPE = UPDATE_DEMAND;
    // The update is written through the scope pane's database component, on the database node's
    // handle, and is the one pending row the update folder must list further down.
    ASSERT_TRUE(scope_->Database()->SetPendingUpdate(databaseNode_->m_pDatabaseHandle, &update));

    // Each folder is expanded before its children are looked up, since Child only searches the
    // children a node has already built.
    manager_ = databaseNode_->FindNode(NODETYPE_SOFTWARE_MANAGER, 0);
    ASSERT_EQ(scope_->ExpandNode(manager_), 0);
    category_ = Child(*manager_, L"Office Tools");
    ASSERT_NE(category_, nullptr);
    ASSERT_EQ(scope_->ExpandNode(category_), 0);
    package_ = Child(*category_, L"OFFICE");
    ASSERT_NE(package_, nullptr);
    CNode* updates = databaseNode_->FindNode(NODETYPE_UPDATE_MANAGER, 0);
    ASSERT_EQ(scope_->ExpandNode(updates), 0);
    ASSERT_EQ(updates->Children().size(), 1u);
    update_ = updates->Children().front().get();
    // The audit log is read last, so NewActions leaves out every entry the set-up itself wrote and
    // counts only what a test's command adds.
    actionsBefore_ = LoggedActions();
  }

  // A linear search of the node's current children by exact display name; null when none matches,
  // which every caller asserts against.
  static CNode* Child(const CNode& parent, const std::wstring& name) {
    for (const auto& child : parent.Children()) {
      if (name == child->m_szName) return child.get();
    }
    return nullptr;
  }

  // The audit entries written since the set-up.
  std::vector<std::wstring> NewActions() {
    const std::vector<std::wstring> all = LoggedActions();
    // Skips as many entries as the set-up saw: with 3 entries then and 4 now, the result is the
    // last one alone. The log must not have shrunk since the set-up.
    return std::vector<std::wstring>(all.begin() + static_cast<long>(actionsBefore_.size()), all.end());
  }

  // The package and the category dialog both hold their flag in the checkbox named "active".
  static void Uncheck(QWidget& dialog) { dialog.findChild<QCheckBox*>("active")->setChecked(false); }

  CNode* manager_ = nullptr;
  CNode* category_ = nullptr;
  CNode* package_ = nullptr;
  CNode* update_ = nullptr;
  // The audit entries present when the set-up ended, the base of NewActions.
  std::vector<std::wstring> actionsBefore_;
};

TEST_P(SoftwareDialogsTest, ThePackageDialogInactivatesThePackage) {
  std::vector<DialogShown> shown;
  // The callback runs on the open dialog before it is answered with OK; `shown` collects the
  // caption and text of each dialog opened.
  AnswerNextDialog("ok", shown, [](QWidget& dialog) {
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("name")->isReadOnly());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("description")->text(), QString("Office suite"));
    Uncheck(dialog);
  });
  scope_->OnPackageProperties(package_);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"Edit Software Package");
  EXPECT_EQ(shown[0].text,
            L"Administrators may inactivate this software package by unchecking the \"Active\" button.  This prevents "
            L"the package from being scheduled for distribution.");
  // Field 5 of the package row is the flag the test checks, "0" once the box was unchecked and OK
  // pressed.
  EXPECT_EQ(PackageRow(L"OFFICE").at(5), L"0");
  // The category is read again: the package listed now holds the record.
  const CNode* listed = Child(*category_, L"OFFICE");
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->m_pPackageInfo->ACTIVE, FALSE);
  EXPECT_EQ(NewActions(), std::vector<std::wstring>{L"Inactivated software package \"OFFICE\""});
  // No message box was raised on the way.
  EXPECT_TRUE(boxes_.empty());
}

TEST_P(SoftwareDialogsTest, ThePackageDialogNeedsTheRegisterRightAndOnlyAnAdministratorChangesTheFlag) {
  // ADMIN is cleared as well as REGISTER, since an administrator passes the check without the
  // REGISTER right.
  db().execute(L"UPDATE PERMISS SET ADMIN = 0, REGISTER = 0");
  std::vector<DialogShown> shown;
  AnswerNextDialog("ok", shown);
  scope_->OnPackageProperties(package_);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"No Tolmira Permissions");
  EXPECT_EQ(shown[0].text,
            L"You do not have permission to create or edit software packages.  Please contact your administrator to "
            L"obtain permission.");

  // With REGISTER alone the dialog opens, but the user is no administrator, so the flag's box must
  // come up disabled.
  db().execute(L"UPDATE PERMISS SET REGISTER = 1");
  shown.clear();
  bool enabled = true;
  AnswerNextDialog("ok", shown, [&enabled](QWidget& dialog) {
    enabled = dialog.findChild<QCheckBox*>("active")->isEnabled();
  });
  scope_->OnPackageProperties(package_);
  EXPECT_FALSE(enabled);
  // OK still writes the row and the audit entry: the flag stays "1" and the entry reads Activated
  // although nothing was changed.
  EXPECT_EQ(PackageRow(L"OFFICE").at(5), L"1") << "the unchanged flag was sent";
  EXPECT_EQ(NewActions(), std::vector<std::wstring>{L"Activated software package \"OFFICE\""});
}

TEST_P(SoftwareDialogsTest, TheCategoryDialogInactivatesTheCategoryAndRebuildsTheSoftwareManager) {
  // OnCategoryProperties takes no node; it acts on the scope data object set through the driver,
  // so that is chosen first.
  driver_->scope_data_object(Item(category_));
  std::vector<DialogShown> shown;
  AnswerNextDialog("ok", shown, [](QWidget& dialog) {
    EXPECT_EQ(dialog.findChild<QLineEdit*>("name")->text(), QString("Office Tools"));
    Uncheck(dialog);
  });
  scope_->OnCategoryProperties();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"Edit Software Category");
  EXPECT_EQ(shown[0].text,
            L"Administrators may inactivate this software category by unchecking the \"Active\" button.  This "
            L"prevents its packages from being scheduled for distribution.");
  EXPECT_EQ(Row(L"SELECT ACTIVE, CATDESC FROM SWPKGCAT WHERE SWPKGCAT = 'Office Tools'", 2),
            (std::vector<std::wstring>{L"0", L"Tools"}));
  EXPECT_EQ(NewActions(), std::vector<std::wstring>{L"Inactivated software category \"Office Tools\""});
  // The rebuilt manager shows the category from the database again.
  const CNode* rebuilt = Child(*manager_, L"Office Tools");
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->m_pCategoryInfo->ACTIVE, FALSE);
  // The rebuilt node's image follows its flag, the inactive category's picture here.
  EXPECT_EQ(rebuilt->m_nImage, CategoryImage(false));
}

TEST_P(SoftwareDialogsTest, ACategoryWithoutANameCannotBeConfirmed) {
  // Emptying the name in the node's record makes the dialog open with an empty name box.
  category_->m_pCategoryInfo->SWPKGCAT.clear();
  driver_->scope_data_object(Item(category_));
  std::vector<DialogShown> shown;
  // Two answers are queued: OK, which the empty name refuses with a message box while the dialog
  // stays open, and then Cancel, which closes it.
  AnswerNextDialog("ok", shown);
  AnswerNextDialog("cancel", shown);
  scope_->OnCategoryProperties();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, L"Please enter a value for each edit box.");
  EXPECT_EQ(boxes_[0].caption, L"Invalid Entry");
  EXPECT_EQ(shown.size(), 2u) << "the dialog stayed until Cancel";
  // A cancelled dialog writes no audit entry.
  EXPECT_TRUE(NewActions().empty());
}

TEST_P(SoftwareDialogsTest, TheUpdateDialogReschedulesButNeverIntoThePast) {
  // Taken once, so the time entered and the day checked at the end come from the same moment.
  const QDateTime tomorrow = QDateTime::currentDateTime().addDays(1);
  // Returns a dialog callback: it checks that the dialog opens on "now" with the date box
  // disabled, since the update was stored as a demand update, then clicks "scheduled", which
  // enables the date, and enters `when`.
  const auto schedule = [](const QDateTime& when) {
    return [when](QWidget& dialog) {
      EXPECT_TRUE(dialog.findChild<QRadioButton*>("now")->isChecked());
      EXPECT_FALSE(dialog.findChild<QDateEdit*>("date")->isEnabled());
      dialog.findChild<QRadioButton*>("scheduled")->click();
      EXPECT_TRUE(dialog.findChild<QDateEdit*>("date")->isEnabled());
      dialog.findChild<QDateEdit*>("date")->setDate(when.date());
      dialog.findChild<QTimeEdit*>("time")->setTime(when.time());
    };
  };
  // A minute ago: refused, and the dialog stays until it is cancelled.
  std::vector<DialogShown> shown;
  // A minute in the past is refused, even when it falls on today's date.
  AnswerNextDialog("ok", shown, schedule(QDateTime::currentDateTime().addSecs(-60)));
  AnswerNextDialog("cancel", shown);
  scope_->OnUpdateProperties(update_);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, L"Updates may only be scheduled for current or future dates.");
  EXPECT_EQ(boxes_[0].caption, L"Tolmira Information");
  // The refused schedule left the stored type as it was.
  EXPECT_EQ(Row(L"SELECT UPDTYPE FROM PENDING", 1), std::vector<std::wstring>{L"DEMAND"});

  // Tomorrow: stored, with the audit entry, and the update listed (the
  // folder is read again) holds the record.
  shown.clear();
  AnswerNextDialog("ok", shown, schedule(tomorrow));
  scope_->OnUpdateProperties(update_);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"Edit Update");
  EXPECT_EQ(Row(L"SELECT UPDTYPE FROM PENDING", 1), std::vector<std::wstring>{L"SCHEDULED"});
  // The folder is read again after the change, so its children are fetched anew rather than taken
  // from update_.
  const CNode* updates = databaseNode_->FindNode(NODETYPE_UPDATE_MANAGER, 0);
  ASSERT_EQ(updates->Children().size(), 1u);
  const CNode* listed = updates->Children().front().get();
  EXPECT_EQ(listed->m_pUpdateInfo->UPDTYPE, UPDATE_SCHEDULED);
  EXPECT_EQ(listed->m_pUpdateInfo->SCHDATETIME.day(), tomorrow.date().day());
  const std::vector<std::wstring> actions = NewActions();
  ASSERT_EQ(actions.size(), 1u);
  // Only the fixed start of the entry is matched; on failure the whole entry is printed.
  EXPECT_TRUE(actions[0].starts_with(L"Rescheduled update originally scheduled for")) << actions[0];
}

TEST_P(SoftwareDialogsTest, ABootUpdateOpensWithNoChoiceAndIsSentUnchanged) {
  // The type is changed in the node's record only; the row reading BOOT afterwards shows that OK
  // sends the record's type when no choice was made.
  update_->m_pUpdateInfo->UPDTYPE = UPDATE_BOOT;
  std::vector<DialogShown> shown;
  AnswerNextDialog("ok", shown, [](QWidget& dialog) {
    for (const char* name : {"now", "nextBoot", "scheduled"}) {
      EXPECT_FALSE(dialog.findChild<QRadioButton*>(name)->isChecked()) << name;
    }
    // With no choice checked, the date box still comes up enabled.
    EXPECT_TRUE(dialog.findChild<QDateEdit*>("date")->isEnabled());
  });
  scope_->OnUpdateProperties(update_);
  EXPECT_EQ(Row(L"SELECT UPDTYPE FROM PENDING", 1), std::vector<std::wstring>{L"BOOT"});
}

TEST_P(SoftwareDialogsTest, TheUpdateDialogNeedsTheModifyRight) {
  // ADMIN is cleared too, as an administrator would pass the MODPEND check.
  db().execute(L"UPDATE PERMISS SET ADMIN = 0, MODPEND = 0");
  std::vector<DialogShown> shown;
  AnswerNextDialog("ok", shown);
  scope_->OnUpdateProperties(update_);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text,
            L"You do not have permission to modify updates.  Please contact your administrator to obtain permission.");
  // The refusal writes no audit entry.
  EXPECT_TRUE(NewActions().empty());
}

TEST_P(SoftwareDialogsTest, EachDialogsHelpShowsItsPage) {
  tolmira::registry::Key product;
  // The help file path is read from the product key; each topic shown is built from it, "/help"
  // plus "::/" plus the page.
  ASSERT_EQ(product.create(tolmira::registry::HKEY_LOCAL_MACHINE, quillane::kProductKey), ERROR_SUCCESS);
  ASSERT_EQ(product.set_string(quillane::kHelpFilePath, L"/help"), ERROR_SUCCESS);
  const struct {
    const char* dialog;
    std::function<void()> open;
    std::wstring topic;
  } cases[] = {
      {"package", [this] { scope_->OnPackageProperties(package_); }, L"Software Manager/about_software_man.htm"},
      {"category",
       [this] {
         driver_->scope_data_object(Item(category_));
         scope_->OnCategoryProperties();
       },
       L"Software Manager/about_software_man.htm"},
      {"update", [this] { scope_->OnUpdateProperties(update_); },
       L"Update Manager/update_man.htm#Editing_a_Software_Package_Update"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog);
    std::vector<DialogShown> shown;
    AnswerNextDialog("cancel", shown, [](QWidget& dialog) {
      auto* help = dialog.findChild<QPushButton*>("help");
      ASSERT_NE(help, nullptr);
      // Every dialog's help button carries the control identifier 9.
      EXPECT_EQ(tolmira::ui::ControlId(help), 9);
      help->click();
    });
    // Help topics pile up across the cases, so each case counts from the number already there.
    const std::size_t before = driver_->console().help_topics().size();
    c.open();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(driver_->console().help_topics().size(), before + 1);
    EXPECT_EQ(driver_->console().help_topics().back(), L"/help::/" + c.topic);
  }
  // Each dialog was closed with Cancel, so none of the three may have written an audit entry.
  EXPECT_TRUE(NewActions().empty()) << "Cancel changes nothing";
}

// Each TEST_P of this fixture runs once for every database engine the suite is set up with.
TOLMIRA_DB_TEST_SUITE(SoftwareDialogsTest);

}  // namespace
