// The discovery files on the MASTER share (IPRanges.txt, SelectedIPs.txt)
// as the IP range and discovery options dialogs write them, read back by
// the client-communications service's own reader of those files; the IP
// Ranges folder that lists them; and the entries both dialogs refuse. On
// both engines, through the real share connection and path mapping.
#include <gtest/gtest.h>

#include <QPushButton>

#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <fstream>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "console/controls/TreeCtrlX.h"
#include "console/dialogs/configuration/DlgDiscoveryOptions.h"
#include "console/scope/shares/IPRangeList.h"
#include "console/scope/tests/configuration_fixture.h"
#include "platform/odbc/statement/statement.h"
#include "console/scope/tests/dialog_driver.h"
#include "services/comms/realtime/DiscoveryPass.h"

namespace {

using quillane_testing::DialogDriver;

// Fixture for the discovery-file tests; each test starts with the discovery options dialog
// remembering subnet mode, and tests that need range mode switch it themselves.
class DiscoveryFilesTest : public quillane_testing::ConfigurationTest {
 protected:
  void SetUp() override {
    ConfigurationTest::SetUp();
    // If the base set-up failed fatally, the rest is skipped so nothing touches a share or
    // database that isn't there.
    if (HasFatalFailure()) return;
    // Subnet mode is the default for every test; the range-selection test turns it off, and the
    // find-clients test sets it per case.
    quillane::CDlgDiscoveryOptions::SetRememberedSubnetsMode(true);
  }

  // Reads in binary so the files' \r\n line ends come back unchanged for exact comparison; a file
  // that can't be opened inserts nothing and gives an empty string.
  std::string ShareFile(const char* name) const {
    std::ifstream in(share_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Binary mode writes \r\n as given; the temporary stream truncates the file and closes it at the
  // end of the statement, so the dialog reads the whole text afterwards.
  void WriteShareFile(const char* name, const std::string& text) const {
    std::ofstream(share_ / name, std::ios::binary) << text;
  }

  // Adds a range through the New IP Range command; its dialog entries are
  // the start address and the last octet of the end.
  DialogDriver::Outcome AddRange(const std::array<const char*, 4>& start, const char* finish4) {
    // The New IP Range command acts on the current node, so the ranges folder has to be current
    // first.
    MakeCurrent(ranges_);
    // The callback fills the "ipRange" dialog once it is shown; the driver then confirms it and
    // records whether it was shown and whether it stayed open.
    DialogDriver driver("ipRange", [&](QWidget& dialog) {
      for (int index = 0; index < 4; ++index) {
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("start%1").arg(index + 1));
        field->setText(QString::fromLatin1(start[index]));
        // setText does not emit textEdited, so the signal is raised by hand for the dialog's edit
        // handlers to react as they would to typing.
        emit field->textEdited(field->text());
      }
      auto* finish = dialog.findChild<QLineEdit*>("finish4");
      finish->setText(QString::fromLatin1(finish4));
    });
    scope_->OnNewIPRange();
    // Result is read after OnNewIPRange returns, when the dialog has been closed or refused.
    return driver.Result();
  }

  void AddSubnet(const wchar_t* subnet) {
    // One subnet row for the MASTER repository, with the subnet text used for both SUBNET and IP;
    // without a MASTER row the SELECT inserts nothing.
    db().execute(L"INSERT INTO SUBNET (SUBNET, IP, SUBNETMASK, SUBNETDS, SWREPID) "
                 L"SELECT ?, ?, '255.255.255.0', 'lab', SWREPID FROM SWREPS WHERE SWREPNAME = 'MASTER'",
                 {subnet, subnet});
  }
};

// What the service's reader makes of a range file.
std::vector<std::pair<std::wstring, std::wstring>> ServiceRanges(const std::string& text) {
  std::vector<std::pair<std::wstring, std::wstring>> ranges;
  // Converts the service's parsed ranges to plain pairs so EXPECT_EQ can compare them and print
  // them on failure.
  for (const IPRangeW& range : ParseRangeLines(text)) ranges.emplace_back(range.begin, range.end);
  return ranges;
}

TEST_P(DiscoveryFilesTest, RangesAddedThroughTheDialogAreTheRangesTheServiceReads) {
  // Two ranges exist before the add, so the new one has to land between them.
  WriteShareFile("IPRanges.txt", "10.0.0.1,10.0.0.3\r\n10.0.1.1,10.0.1.9\r\n");
  const auto driver = AddRange({"10", "0", "0", "5"}, "9");
  ASSERT_TRUE(driver.shown);
  EXPECT_FALSE(driver.stayedOpen) << LastBoxText();
  EXPECT_EQ(ShareFile("IPRanges.txt"), "10.0.0.1,10.0.0.3\r\n10.0.0.5,10.0.0.9\r\n10.0.1.1,10.0.1.9\r\n");
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {L"10.0.0.1", L"10.0.0.3"}, {L"10.0.0.5", L"10.0.0.9"}, {L"10.0.1.1", L"10.0.1.9"}};
  EXPECT_EQ(ServiceRanges(ShareFile("IPRanges.txt")), expected);

  // The folder lists them, refreshed after the dialog's OK.
  ASSERT_EQ(ranges_->Children().size(), 3u);
  // Child 1 is the added range; its name joins start and end with " - ", and column 1 holds the
  // end alone.
  EXPECT_EQ(std::wstring(ranges_->Children()[1]->m_szName), L"10.0.0.5 - 10.0.0.9");
  EXPECT_EQ(ranges_->Children()[1]->GetColumnText(1), L"10.0.0.9");
}

TEST_P(DiscoveryFilesTest, ARangeSelectionIsTheSelectionTheServiceReads) {
  WriteShareFile("IPRanges.txt", "192.168.1.10,192.168.1.20\r\n192.168.2.1,192.168.2.9\r\n");
  // Range mode, so the dialog's tree lists the ranges of IPRanges.txt rather than subnets.
  quillane::CDlgDiscoveryOptions::SetRememberedSubnetsMode(false);
  MakeCurrent(databaseNode_);
  DialogDriver driver("discoveryOptions", [](QWidget& dialog) {
    auto* tree = dialog.findChild<QTreeWidget*>("tree");
    // One top-level item for each line of the range file, in file order.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("192.168.2.1 - 192.168.2.9"));
    // Only the second range is checked, so only it may reach SelectedIPs.txt.
    quillane::CTreeCtrlX::SetState(tree->topLevelItem(1), quillane::CTreeCtrlX::kChecked);
  });
  bool preferSubnets = true;
  // The flag goes in true and must come back false: RunDiscoveryOptions reports the kind chosen
  // through it and returns true on OK.
  EXPECT_TRUE(scope_->RunDiscoveryOptions(preferSubnets)) << LastBoxText();
  EXPECT_FALSE(preferSubnets);
  EXPECT_EQ(ShareFile("SelectedIPs.txt"), "192.168.2.1,192.168.2.9\r\n");
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {{L"192.168.2.1", L"192.168.2.9"}};
  EXPECT_EQ(ServiceRanges(ShareFile("SelectedIPs.txt")), expected);
  // The remembered mode follows the confirmed choice, so the next dialog opens on ranges.
  EXPECT_FALSE(quillane::CDlgDiscoveryOptions::RememberedSubnetsMode());
}

TEST_P(DiscoveryFilesTest, ASubnetSelectionIsTheSelectionTheServiceReads) {
  AddSubnet(L"10.1.2.255");
  AddSubnet(L"10.9.0.255");
  MakeCurrent(databaseNode_);
  // Without SelectedIPs.txt every subnet starts checked.
  std::vector<Qt::CheckState> states;
  // The states are recorded while the dialog is up, before the driver confirms it.
  DialogDriver driver("discoveryOptions", [&](QWidget& dialog) {
    auto* tree = dialog.findChild<QTreeWidget*>("tree");
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
      states.push_back(quillane::CTreeCtrlX::GetState(tree->topLevelItem(row)) == quillane::CTreeCtrlX::kChecked
                           ? Qt::Checked
                           : Qt::Unchecked);
    }
    // The subnets button is on because SetUp left subnet mode remembered.
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("subnets")->isChecked());
  });
  bool preferSubnets = false;
  EXPECT_TRUE(scope_->RunDiscoveryOptions(preferSubnets)) << LastBoxText();
  EXPECT_EQ(states, (std::vector<Qt::CheckState>{Qt::Checked, Qt::Checked}));
  EXPECT_TRUE(preferSubnets);
  // Subnet selections are written as bare addresses, one per line, with no comma.
  EXPECT_EQ(ShareFile("SelectedIPs.txt"), "10.1.2.255\r\n10.9.0.255\r\n");
  // The service reads such a file as single addresses, and as ranges it yields nothing.
  SubnetList lines = ParseAddressLines(ShareFile("SelectedIPs.txt"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(std::wstring(lines[0].text), L"10.1.2.255");
  EXPECT_EQ(std::wstring(lines[1].text), L"10.9.0.255");
  // A range selection the service reads is none.
  EXPECT_TRUE(ParseRangeLines(ShareFile("SelectedIPs.txt")).empty());
}

// With a range selection saved, switching the dialog to subnets must not carry any check over to
// the subnets.
TEST_P(DiscoveryFilesTest, ARangeSelectionLeavesEverySubnetUnchecked) {
  AddSubnet(L"10.1.2.255");
  WriteShareFile("IPRanges.txt", "10.1.2.1,10.1.2.9\r\n");
  WriteShareFile("SelectedIPs.txt", "10.1.2.1,10.1.2.9\r\n");
  MakeCurrent(databaseNode_);
  int checked = -1;
  DialogDriver driver(
      "discoveryOptions",
      [&](QWidget& dialog) {
        // click() changes the mode as a user would, so the dialog's own handler rebuilds the tree
        // before the state is read.
        dialog.findChild<QRadioButton*>("subnets")->click();
        checked = quillane::CTreeCtrlX::GetState(dialog.findChild<QTreeWidget*>("tree")->topLevelItem(0));
      },
      "cancel");
  bool preferSubnets = true;
  // Cancelling makes RunDiscoveryOptions return false.
  EXPECT_FALSE(scope_->RunDiscoveryOptions(preferSubnets));
  EXPECT_EQ(checked, quillane::CTreeCtrlX::kUnchecked);
}

TEST_P(DiscoveryFilesTest, FindingClientsQueuesTheRefreshThenTheDiscoveryOfTheChosenKind) {
  AddSubnet(L"10.1.2.255");
  // No automatic refresh of the Client Manager after the commands.
  db().execute(L"UPDATE PARAMTR SET AUTOREFRESH = 0");
  const struct {
    bool allClients;
    bool subnets;
    // ARG1 and ARG2 expected on the DiscoverClients row: "1","1" for subnets without all clients,
    // "0","0" for ranges with all clients.
    std::vector<std::wstring> discovery;  // ARG1, ARG2
  } cases[] = {
      {false, true, {L"1", L"1"}},
      {true, false, {L"0", L"0"}},
  };
  // A range must exist for the ranges case, or the dialog would have nothing to select.
  WriteShareFile("IPRanges.txt", "10.0.0.1,10.0.0.9\r\n");
  for (const auto& c : cases) {
    // The queue is emptied for each case so only that case's rows are compared.
    db().execute(L"DELETE FROM RTPEND");
    quillane::CDlgDiscoveryOptions::SetRememberedSubnetsMode(c.subnets);
    MakeCurrent(databaseNode_);
    DialogDriver driver("discoveryOptions", [](QWidget& dialog) {
      // Select All checks every entry so OK is accepted.
      dialog.findChild<QPushButton*>("selectAll")->click();
    });
    scope_->OnFindClients(c.allClients);
    ASSERT_TRUE(driver.Shown()) << LastBoxText();
    // Ordering by RTPENDID gives the order of queuing, which is what puts the refresh before the
    // discovery.
    tolmira::odbc::Statement rows(db(), L"SELECT ACTION, ARG1, ARG2 FROM RTPEND ORDER BY RTPENDID");
    rows.execute();
    std::vector<std::vector<std::wstring>> queued;
    while (rows.fetch()) {
      // Null arguments become empty strings so the RefreshParameters row compares equal to
      // {L"RefreshParameters", L"", L""}.
      queued.push_back({rows.get_text(1).value_or(L""), rows.get_text(2).value_or(L""), rows.get_text(3).value_or(L"")});
    }
    const std::vector<std::vector<std::wstring>> expected = {
        {L"RefreshParameters", L"", L""}, {L"DiscoverClients", c.discovery[0], c.discovery[1]}};
    EXPECT_EQ(queued, expected) << c.allClients;
  }
}

TEST_P(DiscoveryFilesTest, ADeletedRangeLeavesTheFileTheServiceReads) {
  WriteShareFile("IPRanges.txt", "10.0.0.1,10.0.0.9\r\n10.0.1.1,10.0.1.5\r\n");
  // Selecting the folder in the scope pane fills the result pane with its two ranges.
  ASSERT_EQ(driver_->select(ranges_->m_hScopeItem), S_OK);
  ASSERT_EQ(ranges_->Children().size(), 2u);
  ASSERT_EQ(driver_->select_results({0}), S_OK);
  std::vector<scope_testing::DialogShown> shown;
  // The confirmation that the delete asks for is answered yes.
  scope_testing::AnswerNextDialog("yes", shown);
  // MMCN_DELETE on the selected result deletes that range and rewrites the file without it.
  EXPECT_EQ(driver_->notify_results(MMCN_DELETE), S_OK);
  EXPECT_EQ(ShareFile("IPRanges.txt"), "10.0.1.1,10.0.1.5\r\n");
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {{L"10.0.1.1", L"10.0.1.5"}};
  EXPECT_EQ(ServiceRanges(ShareFile("IPRanges.txt")), expected);
  EXPECT_EQ(ranges_->Children().size(), 1u);
}

TEST_P(DiscoveryFilesTest, TheRefusalsShowTheirMessageAndWriteNothing) {
  const std::string ranges = "10.0.0.1,10.0.0.3\r\n";
  const struct {
    const char* name;
    std::array<const char*, 4> start;
    const char* finish4;
    std::wstring message;
  } cases[] = {
      {"finish before start", {"192", "168", "1", "20"}, "10",
       L"The finish IP address has to be higher than the start IP address."},
      {"start octet above a host", {"192", "168", "1", "255"}, "255",
       L"The last number in the Start IP Range field ( 192.168.1.255 ) must be a value from 1 to 254."},
      {"start octet not an address", {"192", "168", "1", "999"}, "999",
       L"The last number in the Start IP Range field ( 192.168.1.999 ) must be a value from 1 to 254."},
      {"finish octet above a host", {"192", "168", "1", "20"}, "255",
       L"The last number in the Finish IP Range field ( 192.168.1.255 ) must be a value from 1 to 254."},
      {"a range that exists", {"10", "0", "0", "1"}, "3",
       L"IP Range : 10.0.0.1 - 10.0.0.3 exists. Please reenter a new one."},
  };
  for (const auto& c : cases) {
    // Names the failing case in each failure message.
    SCOPED_TRACE(c.name);
    WriteShareFile("IPRanges.txt", ranges);
    // Boxes are cleared so LastBoxText is this case's message and not an earlier one.
    boxes_.clear();
    const auto driver = AddRange(c.start, c.finish4);
    EXPECT_TRUE(driver.stayedOpen);
    EXPECT_EQ(LastBoxText(), c.message);
    // A refused entry leaves the file byte for byte as it was.
    EXPECT_EQ(ShareFile("IPRanges.txt"), ranges);
  }
  // Equal last octets are a range of one address.
  const auto single = AddRange({"192", "168", "1", "10"}, "10");
  EXPECT_FALSE(single.stayedOpen) << LastBoxText();
  EXPECT_EQ(ShareFile("IPRanges.txt"), ranges + "192.168.1.10,192.168.1.10\r\n");
}

TEST_P(DiscoveryFilesTest, AFileWithGarbageIsReportedAndNeverRewritten) {
  // A line without a comma is not range data: it has no end address.
  const std::string garbage = "10.0.0.1\r\n";
  WriteShareFile("IPRanges.txt", garbage);
  // The folder stays unexpanded after the message.
  EXPECT_EQ(scope_->ExpandNode(ranges_), 1);
  EXPECT_EQ(LastBoxText(), L"Data in file: IPRanges.txt is not IP Range data");
  EXPECT_TRUE(ranges_->Children().empty());
  // The dialog stays open on OK and writes nothing.
  const auto driver = AddRange({"10", "0", "0", "5"}, "9");
  EXPECT_TRUE(driver.stayedOpen);
  // The dialog won't write over a file it cannot read as ranges.
  EXPECT_EQ(ShareFile("IPRanges.txt"), garbage);
  // The service's reader skips such lines.
  EXPECT_TRUE(ParseRangeLines(garbage + "not,addresses\r\n\x01\x02,\r\n").empty());
}

TEST_P(DiscoveryFilesTest, ConfirmingWithNothingCheckedKeepsTheDialogOpen) {
  AddSubnet(L"10.1.2.255");
  MakeCurrent(databaseNode_);
  DialogDriver driver("discoveryOptions", [](QWidget& dialog) {
    // Clear All unchecks everything before OK is pressed.
    dialog.findChild<QPushButton*>("clearAll")->click();
  });
  bool preferSubnets = true;
  EXPECT_FALSE(scope_->RunDiscoveryOptions(preferSubnets));
  EXPECT_TRUE(driver.StayedOpen());
  EXPECT_EQ(LastBoxText(),
            L"Please select one or more Subnet or IP Ranges before you continue or return to the Subnet or IP Range "
            L"nodes\nunder Configuration Manager to verify that at least one Subnet or IP Range entry exists.");
  // A refused OK writes no selection file.
  EXPECT_FALSE(std::filesystem::exists(share_ / "SelectedIPs.txt"));
}

TEST_P(DiscoveryFilesTest, NothingToDiscoverCancelsTheDialog) {
  // No subnet rows and no range file, so the dialog has nothing to list and the call returns false
  // after its message.
  MakeCurrent(databaseNode_);
  bool preferSubnets = true;
  EXPECT_FALSE(scope_->RunDiscoveryOptions(preferSubnets));
  EXPECT_EQ(LastBoxText(),
            L"Tolmira has determined that there are no Subnets or IP Ranges existing to use in the discovery process.\n"
            L"Please verify that at least one Subnet or IP Range has been created from the Subnet or IP Ranges "
            L"nodes\nunder the Configuration Manager.");
}

TEST_P(DiscoveryFilesTest, WithoutAMasterPathTheFilesAreNotTouched) {
  // An empty MASTER repository path leaves nowhere to read or write the files.
  databaseNode_->m_pConnectInfo->szMasterRepPath[0] = L'\0';
  std::list<tag_IPRANGEINFO> ranges;
  // Both the read and the write fail, with a single message expected for the two of them.
  EXPECT_FALSE(scope_->ReadIPRangeFile(ranges_, quillane::kIPRangesFileName, ranges));
  EXPECT_FALSE(scope_->WriteIPRangeFile(ranges_, quillane::kIPRangesFileName, {{L"10.0.0.1", L"10.0.0.2"}}));
  EXPECT_EQ(LastBoxText(), L"Please check the database. Tolmira could not find a Master Software Repository path.");
  // The failed write created no file on the share.
  EXPECT_FALSE(std::filesystem::exists(share_ / "IPRanges.txt"));
}

TEST_P(DiscoveryFilesTest, ARightIsNeededForRangesAndSubnets) {
  // Both rights are taken away, so the command must refuse before any dialog opens.
  db().execute(L"UPDATE PERMISS SET ADMIN = 0, SUBNET = 0");
  std::vector<scope_testing::DialogShown> shown;
  // The refusal box is answered ok and recorded in shown for its caption and text.
  scope_testing::AnswerNextDialog("ok", shown);
  MakeCurrent(ranges_);
  scope_->OnNewIPRange();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"No Tolmira Permissions");
  EXPECT_EQ(shown[0].text,
            L"You do not have permission to modify IP ranges.  Please contact your administrator to obtain "
            L"permission.");
  // SUBNET alone is enough.
  db().execute(L"UPDATE PERMISS SET SUBNET = 1");
  // With SUBNET restored and ADMIN still off, the dialog opens.
  const auto driver = AddRange({"10", "0", "0", "5"}, "9");
  EXPECT_TRUE(driver.shown);
}

// Instantiates the parameterised suite once for each database engine.
TOLMIRA_DB_TEST_SUITE(DiscoveryFilesTest);

// Tests the range-list helpers directly, without share or database.
TEST(IPRangeList, OrdersByStartThenByTheLastOctetOfTheEnd) {
  std::list<tag_IPRANGEINFO> ranges = {{L"10.0.0.1", L"10.0.0.3"}, {L"10.0.1.1", L"10.0.1.9"}};
  quillane::InsertIPRange(ranges, {L"10.0.0.5", L"10.0.0.9"});
  quillane::InsertIPRange(ranges, {L"10.0.0.1", L"10.0.0.2"});
  quillane::InsertIPRange(ranges, {L"9.255.255.1", L"9.255.255.2"});
  quillane::InsertIPRange(ranges, {L"10.0.2.1", L"10.0.2.2"});
  std::vector<std::wstring> lines;
  for (const tag_IPRANGEINFO& range : ranges) lines.push_back(quillane::IPRangeLine(range));
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"9.255.255.1,9.255.255.2", L"10.0.0.1,10.0.0.2", L"10.0.0.1,10.0.0.3",
                                              L"10.0.0.5,10.0.0.9", L"10.0.1.1,10.0.1.9", L"10.0.2.1,10.0.2.2"}));
  EXPECT_TRUE(quillane::SameIPRange({L"10.0.0.1", L"10.0.0.3"}, {L"10.0.0.1", L"10.0.9.3"}));
  tag_IPRANGEINFO range;
  EXPECT_FALSE(quillane::ParseIPRangeLine(L"10.0.0.1", range));
  // An empty end is refused, like a missing comma.
  EXPECT_FALSE(quillane::ParseIPRangeLine(L"10.0.0.1,", range));
  EXPECT_TRUE(quillane::ParseIPRangeLine(L"10.0.0.1,10.0.0.2,x", range));
  // The line splits at the first comma only, so everything after it, including a second comma,
  // becomes the end address.
  EXPECT_EQ(range.EndAddress, L"10.0.0.2,x");
}

}  // namespace
