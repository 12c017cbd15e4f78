/*
 * Builds and runs the dialog that adds one client by hand: name, MAC and IP address, media and
 * memory sizes, O.S., vendor, licence and SNMP choice. OK runs accept(), which checks the fields
 * in a fixed order. MakeRecord() then turns the entries into a CLIENTINFO,
 * AddGroupsOfCurrentNode() fills its group columns from the tree node the dialog was opened from,
 * and FindSubnet() sets its subnet from the address before AddClient stores it. The chosen O.S.
 * decides which licence and SNMP controls are usable, and NeedsLicence() is read both while
 * editing and when the record is built. A failed check or database call leaves the dialog open.
 */
#include "console/dialogs/clients/DlgNewClient.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <QVBoxLayout>
#include <arpa/inet.h>
#include <array>
#include <list>

#include "console/controls/VendorList.h"
#include "console/dialogs/DialogParts.h"
#include "console/dialogs/InvalidEntry.h"
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {
namespace {

// The O.S. codes in list order; a client's O.S. is stored as its code, "NT", "2K" and "XP" call
// for a licence, and "CE" allows SNMP.
constexpr const wchar_t* kOSWords[] = {L"2K", L"CE", L"LX", L"NT", L"ZQ", L"XP"};
constexpr int kFirstOS = 4;  // "ZQ"

constexpr const wchar_t* kNoNameText = L"Please enter the client's name.";
constexpr const wchar_t* kBadMacText = L"Please enter a 12 character MAC address for the client.";
constexpr const wchar_t* kNoMediaText = L"Please enter the size of the media in Megabytes.";
constexpr const wchar_t* kNoOwnerText =
    L"Please enter the name of the owner of the license for the selected operating system.";
constexpr const wchar_t* kNoOrganizationText =
    L"Please enter the name of the organization the owner of the license belongs to.";
constexpr const wchar_t* kNoLicenceText = L"Please enter the license for this operating system.";

// Strings 1029 to 1038, the tooltips of name, MAC, IP, media size, memory,
// O.S., owner, organization, licence and the SNMP box.
constexpr std::array<const wchar_t*, 10> kTips = {
    L"The computer name of the client machine.",
    L"The Media Access Control (MAC) address of the client.  The MAC address uniquely identifies the client on the "
    L"network.",
    L"The IP address of the client.  The IP address identifies the client on a TCP/IP network.  Network messages are "
    L"routed to the client based on the IP address.",
    L"The size of the client's Disc on Chip (DOC) or hard drive.",
    L"The amount of Random Access Memory (RAM) on the client.",
    L"The operating system on the client: Windows 2000 (2K), Windows CE (CE), Linux (LX), Windows NT (NT), NetWin "
    L"(NW), or Windows for Workgroups (WW).",
    L"The owner of the Windows license.",
    L"The name of the organization the license owner belongs to.",
    L"The Windows license.",
    L"Uncheck this checkbox if you do not want this client to be managed via the Simple Network Management Protocol "
    L"(SNMP).  Managing via SNMP is the default.",
};

// An IP address control: up to four fields of 0 to 255 between dots.
const QRegularExpression kAddressFields(R"(((25[0-5]|2[0-4]\d|1?\d?\d)?\.){0,3}(25[0-5]|2[0-4]\d|1?\d?\d)?)");

// Hex digits pass in either case, and FilterMacText upper-cases whatever passes; control
// characters pass as well.
bool IsMacCharacter(QChar c) {
  return c.category() == QChar::Other_Control || c.isDigit() || (c.toUpper() >= 'A' && c.toUpper() <= 'F');
}

// Text that is not a number counts as 0.
std::int32_t Number(const QLineEdit* edit) { return edit->text().toInt(); }

// The address in host order; none for a text that is not an IPv4 address.
std::optional<std::uint32_t> Address(const std::wstring& text) {
  in_addr address{};
  // inet_pton returns 1 only for a complete dotted IPv4 address, so partial entries such as "10.1"
  // and an empty text give none. The result is turned from network to host order so masks can be
  // compared as plain integers.
  if (inet_pton(AF_INET, QString::fromStdWString(text).toStdString().c_str(), &address) != 1) return std::nullopt;
  return ntohl(address.s_addr);
}

}  // namespace

CDlgNewClient::CDlgNewClient(DbConnection* database, CComponentData* scope, QWidget* parent)
    : QDialog(parent), database_(database), scope_(scope) {
  setObjectName("newClient");
  tolmira::ui::SetControlId(this, IDD_NEW_CLIENT);
  setWindowTitle(tr("Add A Client"));
  nameEdit_ = MakeEdit(this, "name", 226, 64);
  macEdit_ = MakeEdit(this, "mac", IDC_MAC_ADDRESS, 12);
  // textEdited fires only on user edits, so the setText inside FilterMacText does not trigger it
  // again.
  connect(macEdit_, &QLineEdit::textEdited, this, &CDlgNewClient::FilterMacText);
  ipEdit_ = MakeEdit(this, "ipAddress", IDC_IP_ADDRESS, 15);
  // Partial addresses such as "10.1." are allowed while typing; MakeRecord keeps the address only
  // when all four fields are present.
  ipEdit_->setValidator(new QRegularExpressionValidator(kAddressFields, ipEdit_));
  // One digits-only validator, owned by the dialog, serves both size fields; ten digits can still
  // exceed the int range, which Number then reads as 0.
  const auto* digits = new QRegularExpressionValidator(QRegularExpression(R"(\d{0,10})"), this);
  mediaEdit_ = MakeEdit(this, "mediaSize", 227, 10);
  mediaEdit_->setValidator(digits);
  memoryEdit_ = MakeEdit(this, "memory", 229, 10);
  memoryEdit_->setValidator(digits);
  osList_ = new QComboBox(this);
  osList_->setObjectName("os");
  tolmira::ui::SetControlId(osList_, IDC_OS_LIST);
  for (const wchar_t* word : kOSWords) osList_->addItem(QString::fromWCharArray(word));
  vendorList_ = new QComboBox(this);
  vendorList_->setObjectName("vendor");
  tolmira::ui::SetControlId(vendorList_, IDC_VENDOR_LIST);
  // With no vendor list the combo stays empty, and the record's CLIENTID reads 0 from the invalid
  // current data.
  if (const VendorList* vendors = GetVendorList()) {
    for (const VendorEntry& vendor : *vendors) {
      vendorList_->addItem(QString::fromStdWString(vendor.name).toUpper(), vendor.id);
    }
  }
  // Preselects the vendor whose id is 1; findData gives -1 when there is none, which std::max
  // turns into the first entry.
  vendorList_->setCurrentIndex(std::max(0, vendorList_->findData(1)));
  ownerEdit_ = MakeEdit(this, "owner", 228, 50);
  organizationEdit_ = MakeEdit(this, "organization", 327, 50);
  licenceEdit_ = MakeEdit(this, "licence", 328, 50);
  snmpBox_ = new QCheckBox(tr("Manage updates via SNM&P"), this);
  snmpBox_->setObjectName("manageSnmp");
  tolmira::ui::SetControlId(snmpBox_, IDC_MANAGE_SNMP);

  // The same order as kTips; the vendor list is not among them and gets no tip.
  const std::array<QWidget*, 10> tipped = {nameEdit_,  macEdit_,   ipEdit_,           mediaEdit_,   memoryEdit_,
                                           osList_,    ownerEdit_, organizationEdit_, licenceEdit_, snmpBox_};
  for (std::size_t i = 0; i < tipped.size(); ++i) tipped[i]->setToolTip(QString::fromWCharArray(kTips[i]));

  auto* form = new QFormLayout;
  form->addRow(tr("&Name:"), nameEdit_);
  form->addRow(tr("&MAC address:"), macEdit_);
  form->addRow(tr("&IP address:"), ipEdit_);
  form->addRow(tr("Media si&ze (MB):"), mediaEdit_);
  form->addRow(tr("Memor&y (MB):"), memoryEdit_);
  form->addRow(tr("&O.S.:"), osList_);
  form->addRow(tr("&Vendor:"), vendorList_);
  auto* licence = new QGroupBox(tr("Windows NT/2000 only"), this);
  auto* licenceForm = new QFormLayout(licence);
  licenceForm->addRow(tr("O&wner:"), ownerEdit_);
  licenceForm->addRow(tr("Or&ganization:"), organizationEdit_);
  licenceForm->addRow(tr("&License:"), licenceEdit_);
  auto* ce = new QGroupBox(tr("Windows CE only"), this);
  (new QVBoxLayout(ce))->addWidget(snmpBox_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(licence);
  layout->addWidget(ce);
  layout->addLayout(MakeDialogButtons(this, scope_, L"Client Manager/Manually_add_a_new_client.htm"));

  // Connected before the starting O.S. is set, so that change reaches OnOSChanged; the direct call
  // covers the case where the index did not change and no signal was sent.
  connect(osList_, &QComboBox::currentIndexChanged, this, &CDlgNewClient::OnOSChanged);
  osList_->setCurrentIndex(kFirstOS);
  OnOSChanged();
  resize(420, sizeHint().height());
}

// Drops each character IsMacCharacter rejects, upper-cases the rest and beeps only when something
// was dropped. The cursor moves back by the dropped count: typing ":" into "00A0" gives "00A0:"
// with the cursor at 5, which becomes "00A0" with the cursor at 5 - 1 = 4.
void CDlgNewClient::FilterMacText(const QString& text) {
  QString kept;
  for (const QChar c : text) {
    if (IsMacCharacter(c)) kept.append(c.toUpper());
  }
  if (kept.size() != text.size()) QApplication::beep();
  // Lowercase input alone changes the text without a beep, so the text is reset whenever it
  // differs, not only when characters were dropped.
  if (kept != text) {
    const int cursor = macEdit_->cursorPosition() - static_cast<int>(text.size() - kept.size());
    macEdit_->setText(kept);
    macEdit_->setCursorPosition(std::max(0, cursor));
  }
}

bool CDlgNewClient::NeedsLicence() const {
  const QString os = osList_->currentText();
  return os == "NT" || os == "2K" || os == "XP";
}

// The licence fields are usable only for NT, 2K and XP. The SNMP box is usable and checked only
// for CE, so switching away from CE also clears it.
void CDlgNewClient::OnOSChanged() {
  const bool licence = NeedsLicence();
  ownerEdit_->setEnabled(licence);
  organizationEdit_->setEnabled(licence);
  licenceEdit_->setEnabled(licence);
  const bool ce = osList_->currentText() == "CE";
  snmpBox_->setChecked(ce);
  snmpBox_->setEnabled(ce);
}

int CDlgNewClient::DoModal() {
  // Without a database connection the check gets a null scope instead of scope_; when the check
  // fails, the dialog is never shown and IDCANCEL is returned.
  if (!CheckDialogObjects(database_ != nullptr ? scope_ : nullptr)) return tolmira::ui::IDCANCEL;
  return exec() == QDialog::Accepted ? tolmira::ui::IDOK : tolmira::ui::IDCANCEL;
}

CLIENTINFO CDlgNewClient::MakeRecord() const {
  CLIENTINFO client;
  client.CLMACADD = macEdit_->text().toStdWString();
  client.CLNAME = nameEdit_->text().toStdWString();
  client.FLASHSZ = Number(mediaEdit_);
  client.MEM = Number(memoryEdit_);
  client.OS = osList_->currentText().toStdWString();
  // For an O.S. that needs no licence, the licence fields stay empty in the record even if text
  // remains in the disabled edits.
  if (NeedsLicence()) {
    client.OSLICKEY = ownerEdit_->text().toStdWString();
    client.OSLICORG = organizationEdit_->text().toStdWString();
    client.OSLICNAM = licenceEdit_->text().toStdWString();
  }
  client.CLIENTID = vendorList_->currentData().toInt();
  // MGT only for a CE client with SNMP checked; every other client gets Agent.
  client.MGMTTYPE = client.OS == L"CE" && snmpBox_->isChecked() ? L"MGT" : L"Agent";
  const QStringList fields = ipEdit_->text().split('.');
  const bool complete = fields.size() == 4 && std::none_of(fields.begin(), fields.end(), [](const QString& field) {
                          return field.isEmpty();
                        });
  if (complete) {
    client.IPADDR = QStringLiteral("%1.%2.%3.%4")
                        .arg(fields[0].toInt())
                        .arg(fields[1].toInt())
                        .arg(fields[2].toInt())
                        .arg(fields[3].toInt())
                        .toStdWString();
  }
  AddGroupsOfCurrentNode(client);
  return client;
}

// Walks from the current node up through its parents while they are group nodes of levels 1 to 3.
// Each group name goes into the record field that GetViewGroupFields bound to that level's view
// column. No current node or no view info leaves the record unchanged.
void CDlgNewClient::AddGroupsOfCurrentNode(CLIENTINFO& client) const {
  const CNode* node = scope_->GetCurrentNode();
  const std::optional<tag_VIEWINFO> view = node != nullptr ? scope_->GetCurrentViewInfo(false, node) : std::nullopt;
  if (!view) return;
  std::array<std::wstring*, 3> fields{};
  CComponentData::GetViewGroupFields(*view, client, fields);
  for (; node != nullptr && node->m_nNodeType >= NODETYPE_GROUP_LEVEL1 && node->m_nNodeType <= NODETYPE_GROUP_LEVEL3;
       node = node->m_pParent) {
    // level is counted from NODETYPE_CLIENT_MANAGER and used one-based to pick both the view's
    // GROUP column and the matching field pointer.
    const int level = node->m_nNodeType - NODETYPE_CLIENT_MANAGER;
    const QString column = QString::fromStdWString(view->GROUP[level - 1]);
    // The unassigned group, and a column named Image in any case, give no value; the walk goes on
    // to the parent.
    if (std::wstring(node->m_szName) == kUnassignedGroup || column.compare("Image", Qt::CaseInsensitive) == 0) continue;
    // A level with no field bound by GetViewGroupFields is skipped.
    if (fields[level - 1] != nullptr) *fields[level - 1] = node->m_szName;
  }
}

bool CDlgNewClient::FindSubnet(CLIENTINFO& client) const {
  const std::optional<std::uint32_t> address = Address(client.IPADDR);
  if (!address) return true;
  std::list<SUBNETINFO>* subnets = nullptr;
  if (!scope_->Database()->GetSubnetList(database_, &subnets) || subnets == nullptr) {
    ShowDatabaseError(scope_);
    return false;
  }
  for (const SUBNETINFO& subnet : *subnets) {
    const std::optional<std::uint32_t> member = Address(subnet.IP);
    const std::optional<std::uint32_t> mask = Address(subnet.SUBNETMASK);
    if (member && mask && (*member & *mask) == (*address & *mask)) {
      client.SUBNET = subnet.SUBNET;
      break;
    }
  }
  return true;
}

void CDlgNewClient::accept() {
  // The checks stop at the first failure, which returns without QDialog::accept so the dialog
  // stays open; memory and the IP address are not required.
  if (nameEdit_->text().isEmpty()) return RefuseField(kNoNameText, nameEdit_);
  // Only the length is checked here; the characters were filtered while typing.
  if (macEdit_->text().size() != 12) return RefuseField(kBadMacText, macEdit_);
  // Zero, empty and non-numeric sizes all read as 0 and are refused.
  if (Number(mediaEdit_) == 0) return RefuseField(kNoMediaText, mediaEdit_);
  if (NeedsLicence()) {
    if (ownerEdit_->text().isEmpty()) return RefuseField(kNoOwnerText, ownerEdit_);
    if (organizationEdit_->text().isEmpty()) return RefuseField(kNoOrganizationText, organizationEdit_);
    if (licenceEdit_->text().isEmpty()) return RefuseField(kNoLicenceText, licenceEdit_);
  }
  CLIENTINFO client = MakeRecord();
  // When the subnet list cannot be read, nothing is stored and the dialog stays open.
  if (!FindSubnet(client)) return;
  if (!scope_->Database()->AddClient(database_, &client)) return ShowDatabaseError(scope_);
  // Refreshed only after a successful add, before the dialog closes.
  scope_->RefreshClientManager();
  QDialog::accept();
}

}  // namespace quillane
