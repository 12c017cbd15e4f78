/*
 * Dialog that edits one client's network settings and turns the changes into an "SN" script line.
 * The constructor builds two form columns of address fields, switches, the speed combo and the
 * domain edit, then fills them from the stored record. Entry gathers the fields into a
 * NetSettingsEntry. BuildLine checks the typed texts and passes them to BuildNetSettingsLine,
 * keeping the result in result_. OK and Preview both go through BuildLine, so a refused value
 * keeps the dialog open, and Changed/Line report the latest build.
 */
#include "console/dialogs/DlgQuickGuiNetSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/controls/MessageBoxes.h"
#include "console/dialogs/IPAddressField.h"
#include "platform/text/format.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {
namespace {

// Heading of the Preview message; the generated line or kNoChange follows it.
constexpr const wchar_t* kPreviewHead = L"The script command that would be generated is:\r\n\n  ";
constexpr const wchar_t* kNoChange = L"  <No Change or command to generate>";
constexpr const wchar_t* kRefusedValue =
    L"The value \"%s\" cannot be sent to the client: a line break or a double quote would break the script line.";

// Uses the control id both as the object name (in decimal) and as the control id.
template <typename Control>
Control* Named(Control* control, int id) {
  control->setObjectName(QString::number(id));
  tolmira::ui::SetControlId(control, id);
  return control;
}

IPAddressField* AddAddressRow(QWidget* dialog, QFormLayout* form, const char* label, int id) {
  auto* field = Named(new IPAddressField(dialog), id);
  form->addRow(QString::fromUtf8(label), field);
  return field;
}

QCheckBox* AddSwitchRow(QWidget* dialog, QFormLayout* form, const char* label, const char* text, int id) {
  auto* box = Named(new QCheckBox(QString::fromUtf8(text), dialog), id);
  form->addRow(QString::fromUtf8(label), box);
  return box;
}

void Fill(IPAddressField* field, const std::wstring& stored) {
  if (const auto octets = StoredAddressOctets(stored)) field->SetAddress(*octets);
}

}  // namespace

CDlgQuickGuiNetSettings::CDlgQuickGuiNetSettings(const CLIENTINFO& client, QWidget* owner)
    : QDialog(owner), client_(client) {
  setObjectName("quickGuiNetSettings");
  tolmira::ui::SetControlId(this, IDD_QUICKGUI_NETSETTINGS);
  setWindowTitle(QStringLiteral("Change Client Network Settings"));

  auto* addresses = new QFormLayout;
  dhcp_ = AddAddressRow(this, addresses, "DHCP:(1)", IDC_NET_DHCP);
  ip_ = AddAddressRow(this, addresses, "IP Address:(2)", IDC_NET_IPADDRESS);
  subnet_ = AddAddressRow(this, addresses, "Subnet:(3)", IDC_NET_SUBNET);
  gateway_ = AddAddressRow(this, addresses, "Gateway:(4)", IDC_NET_GATEWAY);
  speed_ = Named(new QComboBox(this), IDC_NET_SPEED);
  // Editable so the user can type a speed that is not in the list; NoInsert keeps typed text out
  // of the list, so Entry still sees the same entries that SpeedListFor produced.
  speed_->setEditable(true);
  speed_->setInsertPolicy(QComboBox::NoInsert);
  addresses->addRow(QStringLiteral("Network Speed:(5)"), speed_);

  auto* names = new QFormLayout;
  dns_ = AddSwitchRow(this, names, "DNS:(6)", "  0 (off)  1 (on)", IDC_NET_DNS);
  defDomain_ = Named(new QLineEdit(this), IDC_NET_DEFDOMAIN);
  names->addRow(QStringLiteral("Default:(7)"), defDomain_);
  dns1_ = AddAddressRow(this, names, "DNS 1:(8)", IDC_NET_DNS1);
  dns2_ = AddAddressRow(this, names, "DNS 2:(9)", IDC_NET_DNS2);
  wins_ = AddSwitchRow(this, names, "WINS:(10)", "  0 (off)   1 (on)", IDC_NET_WINS);
  wins1_ = AddAddressRow(this, names, "WINS 1:(11)", IDC_NET_WINS1);
  wins2_ = AddAddressRow(this, names, "WINS 2:(12)", IDC_NET_WINS2);

  auto* columns = new QHBoxLayout;
  columns->addLayout(addresses);
  columns->addSpacing(16);
  columns->addLayout(names);

  reboot_ = Named(new QCheckBox(QStringLiteral("&Reboot client immediately after changing settings"), this),
                  IDC_NET_REBOOT);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
  auto* preview = Named(new QPushButton(QStringLiteral("&Preview"), this), IDC_NET_PREVIEW);
  buttons->addButton(preview, QDialogButtonBox::ActionRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Preview builds the line without closing the dialog.
  connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addWidget(reboot_);
  layout->addWidget(buttons);
  // Filling needs every control to exist already, so it runs last in the constructor.
  OnInitDialog();
}

void CDlgQuickGuiNetSettings::OnInitDialog() {
  // When the stored speed matches no standard entry, the list gets that text as an extra first
  // entry and selects it.
  const SpeedList speeds = SpeedListFor(client_.NTWRKSPEED);
  for (const std::wstring& entry : speeds.entries) speed_->addItem(QString::fromStdWString(entry));
  speed_->setCurrentIndex(speeds.selected);
  // With nothing selected the edit text is cleared. An untouched blank speed then compares equal
  // to an empty stored speed and adds no parameter.
  if (speeds.selected < 0) speed_->setEditText(QString());
  Fill(ip_, client_.IPADDR);
  Fill(subnet_, client_.SUBNETMASK);
  Fill(gateway_, client_.GATEWAY);
  Fill(dns1_, client_.DNS1);
  Fill(dns2_, client_.DNS2);
  Fill(wins1_, client_.WINS1);
  Fill(wins2_, client_.WINS2);
  // Any non-zero stored BOOL counts as on.
  dns_->setChecked(client_.DNS != FALSE);
  wins_->setChecked(client_.WINS != FALSE);
  defDomain_->setText(QString::fromStdWString(client_.DEFDOMAIN));
}

int CDlgQuickGuiNetSettings::DoModal() {
  return exec() == QDialog::Accepted ? tolmira::ui::IDOK : tolmira::ui::IDCANCEL;
}

NetSettingsEntry CDlgQuickGuiNetSettings::Entry() const {
  NetSettingsEntry entry;
  entry.ip = ip_->GetAddress();
  entry.subnet = subnet_->GetAddress();
  entry.gateway = gateway_->GetAddress();
  // The list entries are passed along with the index and text, so AddSpeed can tell a picked entry
  // from typed text and whether the list is the standard one.
  for (int i = 0; i < speed_->count(); ++i) entry.speedEntries.push_back(speed_->itemText(i).toStdWString());
  entry.speedSelected = speed_->currentIndex();
  entry.speedText = speed_->currentText().toStdWString();
  entry.dns = dns_->isChecked();
  entry.defDomain = defDomain_->text().toStdWString();
  entry.dns1 = dns1_->GetAddress();
  entry.dns2 = dns2_->GetAddress();
  entry.wins = wins_->isChecked();
  entry.wins1 = wins1_->GetAddress();
  entry.wins2 = wins2_->GetAddress();
  entry.reboot = reboot_->isChecked();
  return entry;
}

bool CDlgQuickGuiNetSettings::BuildLine() {
  const NetSettingsEntry entry = Entry();
  // Only the two free-text values are checked; address fields, switches and list picks cannot hold
  // a line break or a quote.
  for (const std::wstring* typed : {&entry.speedText, &entry.defDomain}) {
    if (!IsScriptArgumentText(*typed)) {
      MsgBoxText(tolmira::text::format(kRefusedValue, *typed), this, kBoxWarning);
      return false;
    }
  }
  // Stored in result_ so Changed() and Line() expose it after exec() returns.
  result_ = BuildNetSettingsLine(client_, entry);
  return true;
}

void CDlgQuickGuiNetSettings::accept() {
  // On refusal, QDialog::accept is skipped and the dialog stays open with the message shown.
  if (BuildLine()) QDialog::accept();
}

void CDlgQuickGuiNetSettings::OnPreview() {
  if (!BuildLine()) return;
  // When nothing differs from the stored record, the no-change text stands in for the line.
  const std::wstring text = kPreviewHead + (result_.changed ? result_.line : std::wstring(kNoChange));
  MsgBoxText(text, this, kBoxInformation);
}

}  // namespace quillane
