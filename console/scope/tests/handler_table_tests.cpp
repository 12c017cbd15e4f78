// The scope pane's command handlers as one table, on both engines: each
// opens its own dialog or wizard (found by its object name) for a user who
// holds its right, and shows the refusal instead, opening nothing, for one
// who does not.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "console/scope/populate/PreferenceItems.h"
#include "console/scope/tests/result_pane_fixture.h"

namespace {

// Every modal window that comes up while it lives: its object name and
// text, then closed as Cancel (or Escape) would close it.
class ModalRecorder {
 public:
  // The dialog's object name and the text of its child QLabel named "text", which is empty when
  // the dialog has no such label.
  struct Shown {
    std::string name;
    std::wstring text;
  };

  // With an interval of 0 the timer fires whenever the event loop is idle, including the nested
  // loop of a modal dialog, so every modal dialog that opens while the recorder lives is recorded
  // and closed.
  ModalRecorder() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
    timer_.start();
  }

  const std::vector<Shown>& shown() const { return shown_; }

 private:
  // Only a QDialog counts; a tick with no modal dialog does nothing. Rejecting the dialog ends its
  // modal loop, so the handler returns, or opens its next window, which the next tick records.
  void Step() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    const auto* text = dialog->findChild<QLabel*>("text");
    shown_.push_back({dialog->objectName().toStdString(), text ? text->text().toStdWString() : std::wstring()});
    dialog->reject();
  }

  QTimer timer_;
  std::vector<Shown> shown_;
};

// The handler table runs on the result-pane fixture; MakeCurrent, SetRights, Run and FirstChild
// set up each row.
class HandlerTableTest : public result_testing::ResultPaneTest {
 protected:
  // The node becomes the console's current node, as a menu command finds it.
  void MakeCurrent(const CNode* node) { driver_->scope_data_object(node->m_hScopeItem); }

  // Every right in the list is cleared, ADMIN included, and then only `granted` is set; it is
  // spliced in as a column name, so L"SUBNET" gives "UPDATE PERMISS SET SUBNET = 1" and an empty
  // string grants nothing.
  void SetRights(const std::wstring& granted) {
    db().execute(L"UPDATE PERMISS SET ADMIN = 0, CRTCLVWS = 0, CHGCLGRP = 0, CHGCLINFO = 0, CLSEARCH = 0, "
                 L"DELCLNT = 0, CRTSWCAT = 0, REGISTER = 0, DISTRSW = 0, MODPEND = 0, SUBNET = 0, "
                 L"ARCHIVELOG = 0, REMOTESDW = 0, MANADDCLIENT = 0");
    if (!granted.empty()) db().execute(L"UPDATE PERMISS SET " + granted + L" = 1");
  }

  // What came up while `run` ran.
  std::vector<ModalRecorder::Shown> Run(const std::function<void()>& run) {
    // The recorder exists before `run` starts, so its timer is already running when the handler's
    // modal loop begins; the result is returned by value before the recorder is destroyed.
    ModalRecorder recorder;
    run();
    return recorder.shown();
  }

  // The folder is expanded first so that its children are read from the database; nullptr means
  // the folder has no children.
  CNode* FirstChild(std::int32_t folderType) {
    CNode* folder = Folder(folderType);
    EXPECT_EQ(driver_->expand(Item(folder)), S_OK);
    return folder->Children().empty() ? nullptr : folder->Children().front().get();
  }
};

TEST_P(HandlerTableTest, EachHandlerOpensItsDialogWithItsRightAndRefusesWithout) {
  db().execute(L"INSERT INTO SWREPS (SWREPNAME, SWREPPATH) VALUES ('Depot', '\\\\depot\\second\\')");
  CNode* subnet = FirstChild(NODETYPE_SUBNETS);
  CNode* user = FirstChild(NODETYPE_USER_PERMISSIONS);
  CNode* view = FirstChild(NODETYPE_CLIENT_VIEWS);
  CNode* groupType = FirstChild(NODETYPE_GROUP_TYPES);
  CNode* configuration = FirstChild(NODETYPE_DEFAULT_CONFIGURATIONS);
  CNode* update = FirstChild(NODETYPE_UPDATE_MANAGER);
  // The category folder is kept because it is also the current node of the package case.
  CNode* category = Folder(NODETYPE_CATEGORY);
  ASSERT_EQ(driver_->expand(Item(category)), S_OK);
  CNode* package = category->Children().empty() ? nullptr : category->Children().front().get();
  // Every properties handler below needs an existing item, so each fixture folder must hold at
  // least one child.
  for (CNode* node : {subnet, user, view, groupType, configuration, update, package}) ASSERT_NE(node, nullptr);
  const std::wstring adminOnlyRepositories =
      L"Only Tolmira administrators have permission to create, edit, or delete Software Repositories.";
  const std::wstring adminOnlyConfigurations =
      L"Only Tolmira administrators have permission to create, edit, or delete Default Client Configuration "
      L"Settings.";

  // Each row gives the handler, the node made current for it, the right that lets it open, the
  // object name of what it opens, and the refusal shown without that right.
  const struct Case {
    const char* handler;
    CNode* current;
    std::function<void()> run;
    std::wstring right;    // the right that lets it open (empty: none needed)
    std::string dialog;    // the object name of what it opens
    std::wstring refusal;  // without the right
  } cases[] = {
      {"OnNewSubnet", Folder(NODETYPE_SUBNETS), [this] { scope_->OnNewSubnet(); }, L"SUBNET", "editSubnet",
       L"You do not have permission to modify subnets.  Please contact your administrator to obtain permission."},
      {"OnNewIPRange", Folder(NODETYPE_IP_RANGES), [this] { scope_->OnNewIPRange(); }, L"SUBNET", "ipRange",
       L"You do not have permission to modify IP ranges.  Please contact your administrator to obtain permission."},
      {"OnNewClient", manager_, [this] { scope_->OnNewClient(); }, L"MANADDCLIENT", "newClient",
       L"You do not have permission to manually add clients.  Please contact your administrator to obtain "
       L"permission."},
      {"OnNewRepository", Folder(NODETYPE_REPOSITORIES), [this] { scope_->OnNewRepository(); }, L"ADMIN",
       "editSWRep", adminOnlyRepositories},
      {"OnArchiveLog", databaseNode_, [this] { scope_->OnArchiveLog(); }, L"ARCHIVELOG", "archiveLog",
       L"You do not have permission to archive log items.  Please contact your administrator to obtain permission."},
      {"OnNewDefaultConfiguration", Folder(NODETYPE_DEFAULT_CONFIGURATIONS),
       [this] { scope_->OnNewDefaultConfiguration(); }, L"ADMIN", "CSheetDefaultSW", adminOnlyConfigurations},
      {"OnNewGroup", north_, [this] { scope_->OnNewGroup(); }, L"CHGCLGRP", "newGroup",
       L"You do not have permission to create or modify client groups.  Please contact your administrator to "
       L"obtain permission."},
      {"OnFindClients", manager_, [this] { scope_->OnFindClients(false); }, L"CLSEARCH", "discoveryOptions",
       L"You do not have permission to search for new clients.  Please contact your administrator to obtain "
       L"permission."},
      {"OnSubnetProperties", Folder(NODETYPE_SUBNETS), [this, subnet] { scope_->OnProperties(subnet); }, L"SUBNET",
       "editSubnet",
       L"You do not have permission to modify subnets.  Please contact your administrator to obtain permission."},
      {"OnUserProperties", Folder(NODETYPE_USER_PERMISSIONS), [this, user] { scope_->OnProperties(user); },
       L"ADMIN", "userPerms",
       L"You do not have permission to modify user permissions.   Please contact your administrator to obtain "
       L"permission."},
      {"OnViewProperties", Folder(NODETYPE_CLIENT_VIEWS), [this, view] { scope_->OnProperties(view); },
       L"CRTCLVWS", "newCMView",
       L"You do not have permission to create or edit views.   Please contact your administrator to obtain "
       L"permission."},
      {"OnGroupTypeProperties", Folder(NODETYPE_GROUP_TYPES), [this, groupType] { scope_->OnProperties(groupType); },
       L"CHGCLGRP", "editGroupType",
       L"You do not have permission to create or modify client groups.  Please contact your administrator to "
       L"obtain permission."},
      {"OnDefaultConfigurationProperties", Folder(NODETYPE_DEFAULT_CONFIGURATIONS),
       [this, configuration] { scope_->OnProperties(configuration); }, L"ADMIN", "CSheetDefaultSW",
       adminOnlyConfigurations},
      {"OnUpdateProperties", Folder(NODETYPE_UPDATE_MANAGER), [this, update] { scope_->OnProperties(update); },
       L"MODPEND", "editUpdate",
       L"You do not have permission to modify updates.  Please contact your administrator to obtain permission."},
      {"OnPackageProperties", category, [this, package] { scope_->OnProperties(package); }, L"REGISTER",
       "editSWPkg",
       L"You do not have permission to create or edit software packages.  Please contact your administrator to "
       L"obtain permission."},
      {"OnExportTables", databaseNode_, [this] { scope_->OnExportTables(); }, L"", "exportTables", L""},
      {"OnSNMPSettings", databaseNode_, [this] { scope_->OnSNMPSettings(); }, L"", "editSNMP", L""},
      {"RunWizardChooser", manager_, [this] { scope_->RunWizardChooser(); }, L"", "runWizard", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    // The row's current node must exist, since MakeCurrent reads its scope item.
    ASSERT_NE(c.current, nullptr);
    MakeCurrent(c.current);
    // An empty refusal marks a handler that needs no right, so only the granted run is made.
    if (!c.refusal.empty()) {
      SetRights(L"");
      const auto refused = Run(c.run);
      // Exactly one window, the "information" box with the refusal text; the handler's own dialog
      // never opens.
      ASSERT_EQ(refused.size(), 1u);
      EXPECT_EQ(refused[0].name, "information");
      EXPECT_EQ(refused[0].text, c.refusal);
    }
    // Only this row's right is granted, with every other right still 0, so the right alone must be
    // enough.
    SetRights(c.right);
    // The node is made current again so the second run does not depend on what the refused run
    // left behind.
    MakeCurrent(c.current);
    const auto opened = Run(c.run);
    // Only the first window is compared; later windows from the same run are closed and ignored.
    ASSERT_FALSE(opened.empty()) << "nothing opened";
    EXPECT_EQ(opened[0].name, c.dialog);
  }
}

// Instantiates the suite so that the TEST_P case runs.
TOLMIRA_DB_TEST_SUITE(HandlerTableTest);

}  // namespace
