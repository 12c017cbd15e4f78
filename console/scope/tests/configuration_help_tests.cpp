// The Help button of each subnet, IP range, discovery, repository and user
// dialog shows the dialog's page of the help folder through the console.
#include <gtest/gtest.h>

#include <QPushButton>
#include <functional>
#include <list>
#include <string>

#include "console/dialogs/configuration/DlgSWRepLocalPath.h"
#include "console/scope/tests/configuration_fixture.h"
#include "console/scope/tests/dialog_driver.h"
#include "console/util/system/RegistrySettings.h"
#include "platform/registry/registry.h"

namespace {

using quillane_testing::DialogDriver;

class ConfigurationHelpTest : public quillane_testing::ConfigurationTest {
 protected:
  void SetUp() override {
    ConfigurationTest::SetUp();
    if (HasFatalFailure()) return;
    tolmira::registry::Key product;
    // Creates the product key before RegSetString writes the help path value into it.
    ASSERT_EQ(product.create(tolmira::registry::HKEY_LOCAL_MACHINE, quillane::kProductKey), ERROR_SUCCESS);
    ASSERT_TRUE(quillane::RegSetString(tolmira::registry::HKEY_LOCAL_MACHINE, quillane::kProductKey,
                                       quillane::kHelpFilePath, L"/help"));
    db().execute(L"INSERT INTO SUBNET (SUBNET, IP, SUBNETMASK, SUBNETDS, SWREPID) "
                 L"SELECT '10.1.2.255', '10.1.2.3', '255.255.255.0', 'lab', SWREPID FROM SWREPS");
  }

  // Makes a user node under the User Permissions folder for the first entry of the database's
  // permission list, which the user properties case opens; the list must hold at least one entry
  // for front() to be valid.
  CNode* AnnaNode() {
    std::list<PERMISSINFO>* users = nullptr;
    EXPECT_TRUE(scope_->Database()->GetUserPermissionList(databaseNode_->m_pDatabaseHandle, &users));
    NODEINFO header = quillane_testing::Header(L"anna", NODETYPE_USER, users_);
    CNode* node = scope_->CreateNode(users_, &header, false, false);
    node->SetPermissionInfo(users->front());
    return node;
  }
};

// DialogDriver calls this once the dialog is shown, clicking the button named "help".
void PressHelp(QWidget& dialog) { dialog.findChild<QPushButton*>("help")->click(); }

// Each case makes the dialog's folder current, as a menu command would find it, then opens the
// dialog while the driver presses Help and then Cancel. The console's last help topic must be the
// help path, "::/" and the page: the subnet case gives "/help::/Configuration
// Manager/subnets.htm".
TEST_P(ConfigurationHelpTest, EachDialogShowsItsPage) {
  const struct {
    const char* dialog;
    CNode* current;
    std::function<void()> open;
    std::wstring topic;
  } cases[] = {
      {"editSubnet", subnets_, [this] { scope_->OnNewSubnet(); }, L"Configuration Manager/subnets.htm"},
      {"ipRange", ranges_, [this] { scope_->OnNewIPRange(); }, L"Configuration Manager/Configuring_IP_Ranges.htm"},
      {"discoveryOptions", databaseNode_,
       [this] {
         // RunDiscoveryOptions takes its argument by reference, so it needs a named variable.
         bool subnets = true;
         scope_->RunDiscoveryOptions(subnets);
       },
       L"Client Manager/finding_new_clients.htm"},
      {"editSWRep", repositories_, [this] { scope_->OnNewRepository(); },
       L"Configuration Manager/Adding_and_Editing_Software_Repositories.htm#Editing an Existing Software "
       L"Repository"},
      {"swRepLocalPath", repositories_, [this] { quillane::CDlgSWRepLocalPath(scope_).DoModal(); },
       L"Software Manager/dist_software_pack.htm"},
      {"userPerms", users_, [this] { scope_->OnUserProperties(AnnaNode()); },
       L"Configuration Manager/user_permissions.htm#Editing_User_Permissions"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog);
    MakeCurrent(c.current);
    // The driver is made before open() so that it is already waiting when the dialog appears.
    DialogDriver driver(c.dialog, PressHelp, "cancel");
    c.open();
    ASSERT_TRUE(driver.Shown());
    // Checking for emptiness first keeps back() from being read on an empty list.
    ASSERT_FALSE(driver_->console().help_topics().empty());
    EXPECT_EQ(driver_->console().help_topics().back(), L"/help::/" + c.topic);
  }
}

TOLMIRA_DB_TEST_SUITE(ConfigurationHelpTest);

}  // namespace
