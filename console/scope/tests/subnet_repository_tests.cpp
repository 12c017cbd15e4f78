// The subnet dialog and the software repository dialog, opened through
// their scope-pane commands against a real Gorvantrel on both engines: what
// they store, the real-time command each queues, the entries they refuse,
// and a repository added through its dialog serving the clients of its
// subnet by the server's client-to-repository rule.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <list>
#include <string>
#include <vector>

#include "console/scope/tests/configuration_fixture.h"
#include "console/scope/tests/dialog_driver.h"

namespace {

using quillane_testing::DialogDriver;
using scope_testing::ColumnTexts;
using scope_testing::SetField;

// Helpers that open the subnet and repository dialogs through their scope-pane commands and read
// the real-time commands those dialogs queue.
class SubnetRepositoryTest : public quillane_testing::ConfigurationTest {
 protected:
  // Makes the subnets folder current, then arms a DialogDriver for "editSubnet" before calling
  // OnNewSubnet, so the driver can fill the dialog the command opens; the outcome says whether the
  // dialog was shown and whether it stayed open after OK.
  DialogDriver::Outcome NewSubnet(const std::wstring& address, const std::wstring& mask,
                                  const std::wstring& repository = L"") {
    MakeCurrent(subnets_);
    DialogDriver driver("editSubnet", [&](QWidget& dialog) {
      SetField(dialog, "ipAddress", address);
      SetField(dialog, "subnetMask", mask);
      // An empty name leaves the combo box at its preselection, which
      // ANewSubnetIsKeyedByItsBroadcastAddress finds to be MASTER.
      if (!repository.empty()) {
        dialog.findChild<QComboBox*>("repository")->setCurrentText(QString::fromStdWString(repository));
      }
    });
    scope_->OnNewSubnet();
    return driver.Result();
  }

  // A valid entry by default: a UNC location with machine and share, a user with a domain prefix,
  // and verifications that match their passwords; each refusal case changes one field of it.
  struct Repository {
    std::wstring name = L"Branch";
    std::wstring location = L"\\\\SERVER\\SHARE";
    std::wstring user = L"DOMAIN\\administrator";
    std::wstring password = L"abc";
    std::wstring verification = L"abc";
    std::wstring ftpLocation = L"ftp://server/share";
    std::wstring ftpUser = L"ftpuser";
    std::wstring ftpPassword = L"ftppw";
    std::wstring ftpVerification = L"ftppw";
  };

  // Every field is set, even an empty one, so a cleared member reaches the dialog as empty text
  // rather than as the dialog's own default.
  DialogDriver::Outcome NewRepository(const Repository& entry) {
    MakeCurrent(repositories_);
    DialogDriver driver("editSWRep", [&](QWidget& dialog) {
      SetField(dialog, "name", entry.name);
      SetField(dialog, "location", entry.location);
      SetField(dialog, "user", entry.user);
      SetField(dialog, "password", entry.password);
      SetField(dialog, "verification", entry.verification);
      SetField(dialog, "ftpLocation", entry.ftpLocation);
      SetField(dialog, "ftpUser", entry.ftpUser);
      SetField(dialog, "ftpPassword", entry.ftpPassword);
      SetField(dialog, "ftpVerification", entry.ftpVerification);
    });
    scope_->OnNewRepository();
    return driver.Result();
  }

  // The queued real-time commands in the order they were inserted, so tests can compare the whole
  // sequence.
  std::vector<std::wstring> Commands() { return ColumnTexts(db(), L"SELECT ACTION FROM RTPEND ORDER BY RTPENDID"); }
};

TEST_P(SubnetRepositoryTest, ANewSubnetIsKeyedByItsBroadcastAddress) {
  const struct {
    const wchar_t* address;
    const wchar_t* mask;
    const wchar_t* stored;   // the SUBNET stored, or null
    const wchar_t* refusal;  // the message of a refusal
  } cases[] = {
      {L"10.1.2.3", L"255.255.0.0", L"10.1.255.255", nullptr},
      {L"10.1.2.3", L"255.255.255.0", L"10.1.2.255", nullptr},
      {L"200.1.2.3", L"255.255.255.252", L"200.1.2.3", nullptr},
      {L"172.16.1.1", L"255.0.0.0", nullptr,
       L"The subnet mask you have entered\nis too small for the given address class.\nPlease enter another subnet "
       L"mask."},
      {L"10.1.2.3", L"0.0.0.0", nullptr,
       L"Subnet Mask value does not contain all contiguous bits.\nUse the spin control to enter a valid subnet mask."},
      {L"10.1.2.3", L"255.0.255.0", nullptr,
       L"Subnet Mask value does not contain all contiguous bits.\nUse the spin control to enter a valid subnet mask."},
      {L"10.1.2", L"255.255.255.0", nullptr,
       L"One of the fields in the I.P. address is missing.  Please make sure all fields are completed."},
      {L"10.1.9.9", L"255.255.0.0", nullptr, L"The Subnet Broadcast Address '10.1.255.255' already exists."},
  };
  // Counts the accepted cases, so after each case the row count of SUBNET shows that a refusal
  // wrote nothing.
  std::size_t stored = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.address, c.address + std::wcslen(c.address)));
    // Cleared so LastBoxText reports this case's message and not one left by an earlier case.
    boxes_.clear();
    const auto outcome = NewSubnet(c.address, c.mask);
    ASSERT_TRUE(outcome.shown);
    // A refusal keeps the dialog open; an accepted entry closes it.
    EXPECT_EQ(outcome.stayedOpen, c.refusal != nullptr);
    if (c.refusal != nullptr) {
      EXPECT_EQ(LastBoxText(), c.refusal);
    } else {
      ++stored;
      // Looks the row up by its broadcast key and expects the mask exactly as typed.
      const std::wstring query = L"SELECT SUBNETMASK FROM SUBNET WHERE SUBNET = '" + std::wstring(c.stored) + L"'";
      EXPECT_EQ(ColumnTexts(db(), query.c_str()), std::vector<std::wstring>{c.mask});
    }
    EXPECT_EQ(ColumnTexts(db(), L"SELECT SUBNET FROM SUBNET").size(), stored);
  }
  // Each stored subnet queued one RefreshSubnets; its repository is MASTER.
  EXPECT_EQ(Commands(), std::vector<std::wstring>(stored, L"RefreshSubnets"));
  // NewSubnet named no repository here, so every stored subnet is tied to MASTER.
  EXPECT_EQ(ColumnTexts(db(), L"SELECT DISTINCT B.SWREPNAME FROM SUBNET A, SWREPS B WHERE A.SWREPID = B.SWREPID"),
            std::vector<std::wstring>{L"MASTER"});
  // The folder was read again after the last OK.
  EXPECT_EQ(subnets_->Children().size(), stored);
}

TEST_P(SubnetRepositoryTest, TheBitCountSetsTheMask) {
  MakeCurrent(subnets_);
  std::wstring countOfDefault;
  DialogDriver driver("editSubnet", [&](QWidget& dialog) {
    countOfDefault = dialog.findChild<QSpinBox*>("bitCount")->text().toStdWString();
    SetField(dialog, "ipAddress", L"10.0.0.1");
    dialog.findChild<QSpinBox*>("bitCount")->setValue(8);
  });
  scope_->OnNewSubnet();
  EXPECT_EQ(driver.Title(), L"New Subnet Broadcast Address");
  EXPECT_EQ(countOfDefault, L"24");
  EXPECT_EQ(ColumnTexts(db(), L"SELECT SUBNETMASK FROM SUBNET WHERE SUBNET = '10.255.255.255'"),
            std::vector<std::wstring>{L"255.0.0.0"});
}

TEST_P(SubnetRepositoryTest, EditingASubnetKeepsItsKeyUnlessTheAddressMoves) {
  ASSERT_FALSE(NewSubnet(L"10.1.2.3", L"255.255.255.0").stayedOpen) << LastBoxText();
  ASSERT_EQ(subnets_->Children().size(), 1u);
  CNode* subnet = subnets_->Children().front().get();
  MakeCurrent(subnets_);
  std::wstring shownAddress;
  DialogDriver edit("editSubnet", [&](QWidget& dialog) {
    shownAddress = dialog.findChild<QLineEdit*>("ipAddress")->text().toStdWString();
    SetField(dialog, "description", L"Lab floor");
    SetField(dialog, "ipAddress", L"10.1.3.3");
  });
  scope_->OnSubnetProperties(subnet);
  EXPECT_EQ(edit.Title(), L"Edit Subnet Broadcast Address");
  EXPECT_EQ(shownAddress, L"10.1.2.3");
  EXPECT_EQ(ColumnTexts(db(), L"SELECT SUBNET FROM SUBNET"), std::vector<std::wstring>{L"10.1.3.255"});
  EXPECT_EQ(ColumnTexts(db(), L"SELECT SUBNETDS FROM SUBNET"), std::vector<std::wstring>{L"Lab floor"});
  EXPECT_EQ(Commands(), (std::vector<std::wstring>{L"RefreshSubnets", L"RefreshSubnets"}));
}

// With no rows in SWREPS the command refuses before the dialog opens and queues nothing.
TEST_P(SubnetRepositoryTest, WithoutRepositoriesTheSubnetDialogDoesNotOpen) {
  db().execute(L"DELETE FROM SWREPS");
  const auto outcome = NewSubnet(L"10.1.2.3", L"255.255.255.0");
  EXPECT_FALSE(outcome.shown);
  EXPECT_EQ(LastBoxText(),
            L"This database contains no software repository information.  Please run the Tolmira Service to correct "
            L"this problem.  If that does not solve the problem then add the database to the console and double-click "
            L"on the error node to manually add the information.");
  EXPECT_TRUE(Commands().empty());
}

// The location is stored with a trailing backslash added, and both passwords are stored as hex
// text that differs from what was typed; one RebuildBootFloppy is queued.
TEST_P(SubnetRepositoryTest, ARepositoryIsStoredWithItsPasswordsScrambled) {
  const auto outcome = NewRepository({});
  ASSERT_TRUE(outcome.shown);
  EXPECT_FALSE(outcome.stayedOpen) << LastBoxText();
  EXPECT_EQ(ColumnTexts(db(), L"SELECT SWREPPATH FROM SWREPS WHERE SWREPNAME = 'Branch'"),
            std::vector<std::wstring>{L"\\\\SERVER\\SHARE\\"});
  EXPECT_EQ(ColumnTexts(db(), L"SELECT SWREPPWD FROM SWREPS WHERE SWREPNAME = 'Branch'"),
            std::vector<std::wstring>{L"9E9D9C"});
  EXPECT_EQ(ColumnTexts(db(), L"SELECT FTPPWD FROM SWREPS WHERE SWREPNAME = 'Branch'"),
            std::vector<std::wstring>{L"998B8F8F88"});
  EXPECT_EQ(Commands(), std::vector<std::wstring>{L"RebuildBootFloppy"});
  // No box, and so no log, ever carried a password.
  for (const auto& box : boxes_) EXPECT_EQ(box.text.find(L"abc"), std::wstring::npos);
}

TEST_P(SubnetRepositoryTest, ARepositoryAddedThroughItsDialogServesTheClientsOfItsSubnet) {
  ASSERT_FALSE(NewRepository({}).stayedOpen) << LastBoxText();
  ASSERT_FALSE(NewSubnet(L"10.7.0.1", L"255.255.255.0", L"Branch").stayedOpen) << LastBoxText();
  db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, SUBNET) VALUES ('0A0000000070', 'Kiosk', '10.7.0.255')");
  db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, SUBNET) VALUES ('0A0000000071', 'Desk', '10.8.0.255')");

  IDatabaseComponent* database = scope_->Database();
  // The client list holds one entry, looked up by MAC address; the same list is reused below with
  // another MAC.
  std::list<CLIENTINFO> clients(1);
  clients.front().CLMACADD = L"0A0000000070";
  std::list<SWREPINFO>* served = nullptr;
  ASSERT_TRUE(database->GetClientSWRepList(databaseNode_->m_pDatabaseHandle, &clients, &served))
      << *database->GetLastErrorText();
  ASSERT_NE(served, nullptr);
  ASSERT_EQ(served->size(), 1u);
  EXPECT_EQ(served->front().SWREPNAME, L"Branch");
  EXPECT_EQ(served->front().SWREPPATH, L"\\\\SERVER\\SHARE\\");
  EXPECT_EQ(served->front().SWREPPWD, L"9E9D9C");
  // A client of a subnet without a repository of its own is served by the MASTER.
  clients.front().CLMACADD = L"0A0000000071";
  ASSERT_TRUE(database->GetClientSWRepList(databaseNode_->m_pDatabaseHandle, &clients, &served));
  ASSERT_EQ(served->size(), 1u);
  EXPECT_EQ(served->front().SWREPNAME, L"MASTER");
}

// Builds each case as a copy of the valid default with one change applied.
TEST_P(SubnetRepositoryTest, TheRepositoryRefusalsWriteNothing) {
  const auto with = [](auto change) {
    Repository entry;
    change(entry);
    return entry;
  };
  const std::wstring empty = L"Please enter a value for each field.";
  const std::wstring share =
      L"You must provide a machine name and share folder separated by a '\\' for the software repository "
      L"location\n( e.g. \\\\MACHINE\\Tolmira\\ ).";
  // "master" is refused although the reserved name is stored as MASTER, so the name check ignores
  // case. The location cases cover no share, an IP address and a path that climbs out of the
  // share.
  const struct {
    const char* name;
    Repository entry;
    std::wstring message;
  } cases[] = {
      {"no name", with([](Repository& r) { r.name.clear(); }), empty},
      {"the reserved name", with([](Repository& r) { r.name = L"master"; }),
       L"The Software Repository name 'MASTER' is reserved."},
      {"no location", with([](Repository& r) { r.location.clear(); }), empty},
      {"not a UNC path", with([](Repository& r) { r.location = L"SERVER\\SHARE"; }),
       L"Please enter a UNC path to the Software Repository (e.g. \\\\MACHINE\\Tolmira\\)"},
      {"a machine alone", with([](Repository& r) { r.location = L"\\\\SERVER"; }), share},
      {"a machine and a backslash", with([](Repository& r) { r.location = L"\\\\SERVER\\"; }), share},
      {"an address", with([](Repository& r) { r.location = L"\\\\10.0.0.5\\share"; }),
       L"The Windows Software Repository location cannot contain an IP address."},
      {"a path out of the share", with([](Repository& r) { r.location = L"\\\\SERVER\\SHARE\\..\\..\\etc"; }),
       L"The Windows Software Repository location '\\\\SERVER\\SHARE\\..\\..\\etc' is not a share path of this "
       L"machine or of a mounted machine: The specified path is invalid.\r\n"},
      {"a user without domain", with([](Repository& r) { r.user = L"administrator"; }),
       L"You must provide a domain before the username for a domain account (e.g. DOMAIN\\User) or a machine name "
       L"before the username for a local account (e.g. MACHINE\\User)."},
      {"no password", with([](Repository& r) { r.password.clear(); }), empty},
      {"no FTP location", with([](Repository& r) { r.ftpLocation.clear(); }), empty},
      {"another verification", with([](Repository& r) { r.verification = L"ABC"; }),
       L"The Windows verification password doesn't match the original."},
      {"another FTP verification", with([](Repository& r) { r.ftpVerification = L"x"; }),
       L"The FTP verification password doesn't match the original."},
  };
  // Every case must leave the dialog open with its own message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.clear();
    const auto outcome = NewRepository(c.entry);
    EXPECT_TRUE(outcome.stayedOpen);
    EXPECT_EQ(LastBoxText(), c.message);
  }
  // After all the refusals only the MASTER row remains and no command is queued.
  EXPECT_EQ(ColumnTexts(db(), L"SELECT SWREPNAME FROM SWREPS"), std::vector<std::wstring>{L"MASTER"});
  EXPECT_TRUE(Commands().empty());
}

// ADMIN is cleared first so that the following UPDATE grants the listed rights without
// administrator status.
TEST_P(SubnetRepositoryTest, RepositoriesAndSubnetsNeedTheirRights) {
  db().execute(L"UPDATE PERMISS SET ADMIN = 0");  // every right but ADMIN
  db().execute(L"UPDATE PERMISS SET SUBNET = 1, CRTCLVWS = 1, CHGCLGRP = 1, CHGCLINFO = 1");
  std::vector<scope_testing::DialogShown> shown;
  // The answers gathered in shown accumulate across calls, so the second refusal appears at index
  // 1.
  scope_testing::AnswerNextDialog("ok", shown);
  EXPECT_FALSE(NewRepository({}).shown);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"Only Tolmira administrators have permission to create, edit, or delete Software "
                           L"Repositories.");
  // SUBNET alone opens the subnet dialog; without it the refusal comes.
  EXPECT_TRUE(NewSubnet(L"10.1.2.3", L"255.255.255.0").shown);
  // With SUBNET cleared, the subnet command refuses through a dialog instead of opening the
  // editor.
  db().execute(L"UPDATE PERMISS SET SUBNET = 0");
  scope_testing::AnswerNextDialog("ok", shown);
  EXPECT_FALSE(NewSubnet(L"10.1.2.4", L"255.255.255.0").shown);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].text,
            L"You do not have permission to modify subnets.  Please contact your administrator to obtain permission.");
}

TOLMIRA_DB_TEST_SUITE(SubnetRepositoryTest);

}  // namespace
