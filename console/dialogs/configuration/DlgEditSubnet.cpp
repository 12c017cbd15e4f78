/*
 * Lets the user add or change one subnet row. The constructor picks new or edit mode, and DoModal
 * runs OnInitDialog before exec; OnInitDialog fills the fields and the repository list that accept
 * later reads. The mask field and the bit-count spin box keep each other in step through two
 * handlers and the updatingBits_ flag. On OK, accept checks the address and mask, derives the
 * broadcast key, stores the row and queues RefreshSubnets, closing only when both succeed and
 * otherwise warning with the dialog left open.
 */
#include "console/dialogs/configuration/DlgEditSubnet.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/dialogs/DialogParts.h"
#include "console/dialogs/configuration/AddressField.h"
#include "console/dialogs/configuration/SubnetAddress.h"
#include "console/scope/ComponentData.h"
#include "console/tree/Node.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "platform/ui/control_id.h"

namespace quillane {
namespace {

constexpr const wchar_t* kHelpTopic = L"Configuration Manager/subnets.htm";
constexpr const wchar_t* kNote =
    L"Please enter in an I.P. address of a machine on the subnet you wish to add, along with the subnet mask.";
constexpr const wchar_t* kCaption = L"Edit Subnet Broadcast Address";
constexpr const wchar_t* kNewCaption = L"New Subnet Broadcast Address";
// FillRepositories fills the %s with kProductName; when the database lists no repository this
// message is shown and the dialog does not open.
constexpr const wchar_t* kNoRepositoryText =
    L"This database contains no software repository information.  Please run the %s Service to correct this "
    L"problem.  If that does not solve the problem then add the database to the console and double-click on the "
    L"error node to manually add the information.";
constexpr const wchar_t* kMissingFieldText =
    L"One of the fields in the I.P. address is missing.  Please make sure all fields are completed.";
constexpr const wchar_t* kNotContiguousText =
    L"Subnet Mask value does not contain all contiguous bits.\nUse the spin control to enter a valid subnet mask.";
constexpr const wchar_t* kMaskTooSmallText =
    L"The subnet mask you have entered\nis too small for the given address class.\nPlease enter another subnet mask.";
// A store error that starts with this text is a key clash, which is reported as kSubnetExistsText
// with the computed broadcast address instead.
constexpr const wchar_t* kDuplicateKeyText =
    L"Violation of PRIMARY KEY constraint 'PK_SUBNET'. Cannot insert duplicate key in object 'SUBNET'";
constexpr const wchar_t* kSubnetExistsText = L"The Subnet Broadcast Address '%s' already exists.";
constexpr const wchar_t* kNoInterfaceText =
    L"Error - could not obtain a pointer to the Database Interface COM object.";
constexpr int kDescriptionChars = 254;

}  // namespace

CDlgEditSubnet::CDlgEditSubnet(DbConnection* db, CComponentData* componentData, QWidget* parent)
    : QDialog(parent), db_(db), componentData_(componentData) {
  Build();
}

// Edit mode: clearing newSubnet_ makes OnInitDialog read the node's subnet record and makes
// FillRepositories preselect the text of the node's column 3.
CDlgEditSubnet::CDlgEditSubnet(CNode* node, CComponentData* componentData, QWidget* parent)
    : QDialog(parent),
      db_(node != nullptr ? node->m_pDatabaseHandle : nullptr),
      componentData_(componentData),
      node_(node),
      newSubnet_(false) {
  Build();
}

void CDlgEditSubnet::Build() {
  setObjectName("editSubnet");
  tolmira::ui::SetControlId(this, IDD_EDIT_SUBNET);
  setWindowTitle(QString::fromWCharArray(kCaption));
  auto* note = new QLabel(QString::fromWCharArray(kNote), this);
  note->setObjectName("note");
  note->setWordWrap(true);
  address_ = MakeAddressField("ipAddress", this);
  mask_ = MakeAddressField("subnetMask", this);
  bits_ = new QSpinBox(this);
  bits_->setObjectName("bitCount");
  bits_->setRange(0, 32);
  repository_ = new QComboBox(this);
  repository_->setObjectName("repository");
  description_ = new QLineEdit(this);
  description_->setObjectName("description");
  description_->setMaxLength(kDescriptionChars);

  auto* fields = new QFormLayout;
  fields->addRow(tr("&IP Address:"), address_);
  fields->addRow(tr("&Subnet Mask:"), mask_);
  fields->addRow(tr("No. of contiguous bits:"), bits_);
  fields->addRow(tr("Software &Repository:"), repository_);
  fields->addRow(tr("&Description:"), description_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note);
  layout->addLayout(fields);
  layout->addLayout(MakeDialogButtons(this, componentData_, kHelpTopic));
  setMinimumWidth(420);

  // Each control drives the other: a new bit count rewrites the mask text, and a mask text that
  // parses moves the spin box.
  connect(bits_, &QSpinBox::valueChanged, this, &CDlgEditSubnet::OnBitCountChanged);
  connect(mask_, &QLineEdit::textChanged, this, &CDlgEditSubnet::OnMaskChanged);
}

int CDlgEditSubnet::DoModal() {
  if (!OnInitDialog()) return IDCANCEL;
  return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CDlgEditSubnet::OnInitDialog() {
  // If any link is missing, the dialog shows the null-pointer message and does not open; in edit
  // mode the node must also carry a subnet record.
  if (componentData_ == nullptr || componentData_->Database() == nullptr || db_ == nullptr ||
      (!newSubnet_ && !node_->m_pSubnetInfo)) {
    MsgBoxText(kNullPointerText, this, kBoxError);
    return false;
  }
  if (newSubnet_) {
    setWindowTitle(QString::fromWCharArray(kNewCaption));
    mask_->setText(QStringLiteral("255.255.255.0"));
  } else {
    // From here record_ points at the node's own record, so accept writes the edits straight into
    // it. oldSubnet_ keeps the key the row is stored under, so the row can still be found when a
    // new address and mask give another key.
    record_ = node_->m_pSubnetInfo.get();
    address_->setText(QString::fromStdWString(record_->IP));
    mask_->setText(QString::fromStdWString(record_->SUBNETMASK));
    description_->setText(QString::fromStdWString(record_->SUBNETDS));
    oldSubnet_ = record_->SUBNET;
  }
  return FillRepositories();
}

bool CDlgEditSubnet::FillRepositories() {
  IDatabaseComponent* database = componentData_->Database();
  std::list<SWREPINFO>* list = nullptr;
  // A false result or a null list shows the component's last error text and keeps the dialog from
  // opening.
  if (!database->GetSWRepList(db_, &list) || list == nullptr) {
    Warn(*database->GetLastErrorText());
    return false;
  }
  repositories_.assign(list->begin(), list->end());
  if (repositories_.empty()) {
    Warn(tolmira::text::format(kNoRepositoryText, kProductName));
    return false;
  }
  // The names are sorted case-insensitively before they are added, so combo index i and
  // repositories_[i] name the same repository, which accept relies on.
  std::sort(repositories_.begin(), repositories_.end(), [](const SWREPINFO& a, const SWREPINFO& b) {
    return tolmira::text::icompare(a.SWREPNAME, b.SWREPNAME) < 0;
  });
  for (const SWREPINFO& repository : repositories_) repository_->addItem(QString::fromStdWString(repository.SWREPNAME));
  // The search starts after the first entry and wraps to it.
  const std::wstring preselect = newSubnet_ ? std::wstring(L"MASTER") : node_->GetColumnText(3);
  // The match is a case-insensitive prefix match. Example: for items Alpha, MASTER, Zeta and
  // preselect MASTER, step 1 checks index 1, which matches, so chosen is 1. Alpha at index 0 is
  // checked last, at step 3, since 3 % 3 is 0; with no match at all chosen stays 0.
  const int count = repository_->count();
  int chosen = 0;
  for (int step = 1; step <= count; ++step) {
    const int index = step % count;
    const std::wstring name = repository_->itemText(index).toStdWString();
    if (name.size() >= preselect.size() && tolmira::text::iequals(name.substr(0, preselect.size()), preselect)) {
      chosen = index;
      break;
    }
  }
  repository_->setCurrentIndex(chosen);
  return true;
}

void CDlgEditSubnet::OnBitCountChanged(int bits) {
  // The flag is set while OnMaskChanged moves the spin box, so the count it sets does not rewrite
  // the mask text being typed.
  if (updatingBits_) return;
  mask_->setText(QString::fromStdWString(DottedAddress(MaskFromBitCount(bits))));
}

void CDlgEditSubnet::OnMaskChanged() {
  const auto mask = ParseDottedAddress(mask_->text().toStdWString());
  // A half-typed mask that does not parse leaves the bit count as it was.
  if (!mask) return;
  updatingBits_ = true;
  bits_->setValue(BitCountFromMask(*mask));
  updatingBits_ = false;
}

void CDlgEditSubnet::Warn(const std::wstring& text) { MsgBoxText(text, this, kBoxWarning); }

void CDlgEditSubnet::accept() {
  const auto address = ParseDottedAddress(address_->text().toStdWString());
  const auto mask = ParseDottedAddress(mask_->text().toStdWString());
  // Both texts must parse before anything is written to the record.
  if (!address || !mask) return Warn(kMissingFieldText);
  if (!IsContiguousMask(*mask)) return Warn(kNotContiguousText);
  // The address and mask go into the record before the class check, so a later refusal still
  // leaves them in record_.
  record_->IP = DottedAddress(*address);
  record_->SUBNETMASK = DottedAddress(*mask);
  if (*mask < ClassMinimumMask(*address)) return Warn(kMaskTooSmallText);
  record_->SUBNET = DottedAddress(BroadcastAddress(*address, *mask));
  record_->SUBNETDS = description_->text().toStdWString();
  record_->SWREP = repositories_.at(static_cast<std::size_t>(repository_->currentIndex()));

  IDatabaseComponent* database = componentData_->Database();
  // oldSubnet_ names the row being replaced; for a new subnet it was never set.
  if (!database->SetSubnet(db_, &oldSubnet_, record_)) {
    const std::wstring error = *database->GetLastErrorText();
    return Warn(error.starts_with(kDuplicateKeyText) ? tolmira::text::format(kSubnetExistsText, record_->SUBNET)
                                                     : error);
  }
  // If queueing fails, the row is already stored but the dialog stays open with a warning.
  if (QueueRefreshSubnets()) QDialog::accept();
}

bool CDlgEditSubnet::QueueRefreshSubnets() {
  IDatabaseComponent* database = componentData_->Database();
  if (database == nullptr) {
    Warn(kNoInterfaceText);
    return false;
  }
  COMMANDINFO command;
  command.ACTION = L"RefreshSubnets";
  if (!database->AddCommand(db_, &command)) {
    Warn(*database->GetLastErrorText());
    return false;
  }
  return true;
}

}  // namespace quillane
