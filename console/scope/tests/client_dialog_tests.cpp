// Adding a client by hand (on both engines) and changing a client's
// descriptive data: the records the dialogs make, their checks in order, the
// input they refuse, and the dialog keeping what was typed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "console/dialogs/clients/DlgClientInfo.h"
#include "console/dialogs/clients/DlgNewClient.h"
#include "console/scope/ComponentData.h"
#include "console/scope/tests/dialog_answers.h"
#include "testing/console/scope_fixture.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/text.h"

namespace {

using quillane_testing::AnswerNextDialog;
using quillane_testing::Choose;
using quillane_testing::DialogShown;
using quillane_testing::FieldText;
using quillane_testing::Header;
using scope_testing::SetField;

struct TypedClient {
  std::wstring name = L"term9";
  std::wstring mac = L"00AABBCCDDEE";
  std::wstring ip = L"10.1.2.3";
  std::wstring media = L"64";
  std::wstring memory = L"128";
  QString os = "ZQ";
  std::wstring owner = {};
  std::wstring organization = {};
  std::wstring licence = {};
};

void Type(QWidget& dialog, const TypedClient& typed) {
  Choose(dialog, "os", typed.os);
  SetField(dialog, "name", typed.name);
  SetField(dialog, "mac", typed.mac);
  SetField(dialog, "ipAddress", typed.ip);
  SetField(dialog, "mediaSize", typed.media);
  SetField(dialog, "memory", typed.memory);
  SetField(dialog, "owner", typed.owner);
  SetField(dialog, "organization", typed.organization);
  SetField(dialog, "licence", typed.licence);
}

// The Client Manager of "Lab" with the level-1 group "North" (view "All
// Clients" by group1, then OS).
class NewClientTest : public quillane_testing::ScopeDatabaseTest {
 protected:
  void SetUp() override {
    ScopeDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    db().execute(L"INSERT INTO GROUPTYPE (GROUPNM, GROUPDSC, KAVRINGP, USERDESC) VALUES "
                 L"('OS', 'Operating System', 1, NULL)");
    db().execute(L"UPDATE CLNTVIEW SET GROUP1 = 'group1', GROUP2 = 'OS' WHERE VIEWNAME = 'All Clients'");
    db().execute(L"INSERT INTO SUBNET (SUBNET, SUBNETDS, SUBNETMASK, IP, SWREPID) VALUES "
                 L"('10.1.255.255', 'Hall', '255.255.0.0', '10.1.0.1', 1)");
    NODEINFO header = Header(L"Client Manager", NODETYPE_CLIENT_MANAGER, databaseNode_);
    manager_ = scope_->CreateNode(databaseNode_, &header, true, true);
    header = Header(L"North", NODETYPE_GROUP_LEVEL1, manager_);
    north_ = scope_->CreateNode(manager_, &header, true, true);
  }

  // The new-client command from `node`; OK after typing, then Cancel when
  // the dialog stayed open (its MAC field then in `keptMac`).
  void AddClient(CNode* node, const TypedClient& typed, std::wstring& keptMac) {
    driver_->scope_data_object(Item(node));
    std::vector<DialogShown> shown;
    quillane_testing::AnswerOkThenCancel(shown, [typed](QWidget& dialog) { Type(dialog, typed); }, "mac", keptMac);
    scope_->OnNewClient();
  }

  std::vector<std::wstring> Row(const wchar_t* mac) {
    std::vector<std::wstring> row;
    for (const wchar_t* column : {L"CLNAME", L"IPADDR", L"SUBNET", L"FLASHSZ", L"MEM", L"OS", L"GROUP1", L"OSLICKEY", L"OSLICORG",
                                  L"OSLICNAM", L"CLIENTID", L"MGMTTYPE"}) {
      const auto texts = scope_testing::ColumnTexts(
          db(), (std::wstring(L"SELECT ") + column + L" FROM CLIENTS WHERE CLMACADD = '" + mac + L"'").c_str());
      row.push_back(texts.empty() ? L"(none)" : texts[0]);
    }
    return row;
  }

  CNode* manager_ = nullptr;
  CNode* north_ = nullptr;
};

TEST_P(NewClientTest, TheClientIsAddedInTheGroupsOfItsPlace) {
  const struct {
    const char* name;
    TypedClient typed;
    bool fromNorth;
    std::vector<std::wstring> row;
  } cases[] = {
      {"ZQInNorth", {}, true,
       {L"term9", L"10.1.2.3", L"10.1.255.255", L"64", L"128", L"ZQ", L"North", L"(null)", L"(null)", L"(null)", L"1", L"Agent"}},
      {"CEWithSnmp", {.mac = L"00AABBCCDDE1", .os = "CE"}, false,
       {L"term9", L"10.1.2.3", L"10.1.255.255", L"64", L"128", L"CE", L"(null)", L"(null)", L"(null)", L"(null)", L"1", L"MGT"}},
      {"XPWithLicence",
       {.mac = L"00AABBCCDDE2", .ip = L"10.1.9.9", .memory = L"", .os = "XP", .owner = L"Ann", .organization = L"Lab",
        .licence = L"KEY-1"},
       false,
       {L"term9", L"10.1.9.9", L"10.1.255.255", L"64", L"0", L"XP", L"(null)", L"Ann", L"Lab", L"KEY-1", L"1", L"Agent"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring kept = L"(closed)";
    AddClient(c.fromNorth ? north_ : manager_, c.typed, kept);
    EXPECT_EQ(kept, L"(closed)");
    EXPECT_EQ(Row(c.typed.mac.c_str()), c.row);
    EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? std::string() : tolmira::text::narrow(boxes_[0].text));
    boxes_.clear();
  }
  // The Client Manager was read again: North now holds the first client.
  const CNode* manager = scope_->GetClientManagerNode();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(std::any_of(manager->Children().begin(), manager->Children().end(),
                          [](const auto& child) { return std::wstring(child->m_szName) == L"North"; }));
}

TEST_P(NewClientTest, BadInputIsRefusedInOrderAndTheDialogKeepsIt) {
  const struct {
    const char* name;
    TypedClient typed;
    const wchar_t* text;
  } cases[] = {
      {"NoName", {.name = L""}, L"Please enter the client's name."},
      {"ShortMac", {.mac = L"00AABBCCDDE"}, L"Please enter a 12 character MAC address for the client."},
      {"NoMedia", {.media = L""}, L"Please enter the size of the media in Megabytes."},
      {"ZeroMedia", {.media = L"0"}, L"Please enter the size of the media in Megabytes."},
      {"NTWithoutOwner", {.os = "NT", .organization = L"Lab", .licence = L"K"},
       L"Please enter the name of the owner of the license for the selected operating system."},
      {"2KWithoutOrganization", {.os = "2K", .owner = L"Ann", .licence = L"K"},
       L"Please enter the name of the organization the owner of the license belongs to."},
      {"XPWithoutLicence", {.os = "XP", .owner = L"Ann", .organization = L"Lab"},
       L"Please enter the license for this operating system."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.clear();
    std::wstring kept = L"(closed)";
    AddClient(manager_, c.typed, kept);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, c.text);
    EXPECT_EQ(boxes_[0].caption, L"Tolmira Warning");
    EXPECT_EQ(kept, c.typed.mac);
    EXPECT_EQ(Row(c.typed.mac.c_str())[0], L"(none)");
  }
}

TEST_P(NewClientTest, ADuplicateClientShowsTheDatabaseTextAndKeepsTheDialog) {
  db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME) VALUES ('00AABBCCDDEE', 'first')");
  std::wstring kept;
  AddClient(manager_, {}, kept);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, L"Tolmira Warning");
  EXPECT_FALSE(boxes_[0].text.empty());
  EXPECT_EQ(kept, L"00AABBCCDDEE");
  EXPECT_EQ(Row(L"00AABBCCDDEE")[0], L"first");
}

TEST_P(NewClientTest, AClientOutsideEverySubnetIsRefusedByTheDatabase) {
  for (const wchar_t* ip : {L"192.168.1.5", L"10.1.2."}) {
    boxes_.clear();
    std::wstring kept;
    AddClient(manager_, {.ip = ip}, kept);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text.find(L"MAC Address, Name, Operating System, Subnet"), 0u);
    EXPECT_EQ(kept, L"00AABBCCDDEE");
    EXPECT_EQ(Row(L"00AABBCCDDEE")[0], L"(none)");
  }
}

TEST_P(NewClientTest, WithoutTheRightNoDialogOpens) {
  db().execute(L"UPDATE PERMISS SET ADMIN = 0, MANADDCLIENT = 0");
  driver_->scope_data_object(Item(manager_));
  quillane_testing::ExpectPermissionRefusal(
      [this] { scope_->OnNewClient(); },
      L"You do not have permission to manually add clients.  Please contact your administrator to obtain permission.");
}

TOLMIRA_DB_TEST_SUITE(NewClientTest);

// The dialog on its own: the fields that steer each other.
class NewClientDialogTest : public quillane_testing::ScopeDatabaseTest {};

TEST_P(NewClientDialogTest, TheControlsFollowTheChosenOS) {
  quillane::CDlgNewClient dialog(databaseNode_->m_pDatabaseHandle, scope_);
  auto* os = dialog.findChild<QComboBox*>("os");
  auto* snmp = dialog.findChild<QCheckBox*>("manageSnmp");
  auto* owner = dialog.findChild<QLineEdit*>("owner");
  QStringList words;
  for (int i = 0; i < os->count(); ++i) words.append(os->itemText(i));
  EXPECT_EQ(words, (QStringList{"2K", "CE", "LX", "NT", "ZQ", "XP"}));
  EXPECT_EQ(os->currentText(), "ZQ");
  EXPECT_EQ(dialog.findChild<QComboBox*>("vendor")->currentText(), "TOLMIRA THIN CLIENT");
  EXPECT_FALSE(snmp->isEnabled());
  EXPECT_FALSE(snmp->isChecked());
  EXPECT_FALSE(owner->isEnabled());
  const struct {
    QString os;
    bool snmp, licence;
  } cases[] = {{"CE", true, false}, {"LX", false, false}, {"NT", false, true}, {"2K", false, true},
               {"XP", false, true}, {"ZQ", false, false}};
  for (const auto& c : cases) {
    os->setCurrentIndex(os->findText(c.os));
    EXPECT_EQ(snmp->isEnabled(), c.snmp) << c.os.toStdString();
    EXPECT_EQ(snmp->isChecked(), c.snmp) << c.os.toStdString();
    EXPECT_EQ(owner->isEnabled(), c.licence) << c.os.toStdString();
  }
  // CE with the box cleared is managed as an agent; LX never by SNMP.
  os->setCurrentIndex(os->findText("CE"));
  snmp->setChecked(false);
  EXPECT_EQ(dialog.MakeRecord().MGMTTYPE, L"Agent");
  EXPECT_FALSE(dialog.findChild<QLineEdit*>("name")->toolTip().isEmpty());
}

TEST_P(NewClientDialogTest, TheMacFieldTakesOnlyHexDigitsInUpperCase) {
  quillane::CDlgNewClient dialog(databaseNode_->m_pDatabaseHandle, scope_);
  auto* mac = dialog.findChild<QLineEdit*>("mac");
  quillane_testing::TypeKeys(mac, "00aG1-bz:C");
  EXPECT_EQ(mac->text(), "00A1BC");
  quillane_testing::TypeKeys(mac, "0123456789ABCDEF");
  EXPECT_EQ(mac->text().size(), 12);
  // The IP address control takes four fields of 0 to 255 only; with one
  // field empty the client has no address.
  auto* ip = dialog.findChild<QLineEdit*>("ipAddress");
  quillane_testing::TypeKeys(ip, "999.x1");
  EXPECT_EQ(ip->text(), "99.1");
  ip->clear();
  quillane_testing::TypeKeys(ip, "10.0.0.");
  EXPECT_EQ(dialog.MakeRecord().IPADDR, L"");
  quillane_testing::TypeKeys(ip, "7.8");
  EXPECT_EQ(dialog.MakeRecord().IPADDR, L"10.0.0.78");
  auto* media = dialog.findChild<QLineEdit*>("mediaSize");
  quillane_testing::TypeKeys(media, "6a4");
  EXPECT_EQ(media->text(), "64");
}

TOLMIRA_DB_TEST_SUITE(NewClientDialogTest);

// Change Client Information edits the caller's record.
class ClientInfoDialogTest : public quillane_testing::ScopeDatabaseTest {};

TEST_P(ClientInfoDialogTest, OkWritesTheFieldsAndTheRebootChoice) {
  CLIENTINFO client;
  client.CLNAME = L"term1";
  client.LOCATION = L"Hall";
  client.CUSTOM2 = L"two";
  quillane::CDlgClientInfo dialog(client, scope_);
  EXPECT_EQ(FieldText(dialog, "location"), L"Hall");
  EXPECT_EQ(dialog.NoteText(), L"Note: The User will not be prompted before the reboot occurs");
  dialog.findChild<QCheckBox*>("rebootNow")->click();
  EXPECT_EQ(dialog.NoteText(), L"WARNING: Changes will not occur until the client reboots");
  SetField(dialog, "name", L"  term2  ");
  SetField(dialog, "contact", L"Bo");
  SetField(dialog, "custom3", L"three");
  QTimer::singleShot(0, &dialog, [&] { dialog.findChild<QPushButton*>("ok")->click(); });
  EXPECT_EQ(dialog.DoModal(), tolmira::ui::IDOK);
  EXPECT_EQ(client.CLNAME, L"term2");
  EXPECT_EQ(client.CONTACT, L"Bo");
  EXPECT_EQ(client.CUSTOM2, L"two");
  EXPECT_EQ(client.CUSTOM3, L"three");
  EXPECT_FALSE(dialog.RebootImmediately());
}

TEST_P(ClientInfoDialogTest, ABlankNameIsRefusedAndTheRecordStays) {
  CLIENTINFO client;
  client.CLNAME = L"term1";
  quillane::CDlgClientInfo dialog(client, scope_);
  std::wstring kept;
  QTimer::singleShot(0, &dialog, [&] {
    SetField(dialog, "name", L"   ");
    SetField(dialog, "location", L"Yard");
    dialog.findChild<QPushButton*>("ok")->click();
    kept = FieldText(dialog, "location");
    dialog.findChild<QPushButton*>("cancel")->click();
  });
  EXPECT_EQ(dialog.DoModal(), tolmira::ui::IDCANCEL);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, L"Please enter a name for the machine.");
  EXPECT_EQ(kept, L"Yard");
  EXPECT_EQ(client.CLNAME, L"term1");
  EXPECT_EQ(client.LOCATION, L"");
}

TOLMIRA_DB_TEST_SUITE(ClientInfoDialogTest);

}  // namespace
