/*
 * Runs the dialog that picks what client discovery searches: the database's subnets or the ranges
 * file's IP ranges, shown as a checkable list. DoModal first runs OnInitDialog, which reads the
 * ranges file, the previous selection and the subnet list. It refuses to open when pointers are
 * missing, when the subnet list fails, or when there is nothing to discover, and it shows the mode
 * remembered from the last OK. The radio buttons refill the list through FillTree. OK writes the
 * checked items back to the selection file, as subnet names or as start and end address pairs. The
 * remembered mode is one variable for the whole process, shared by every dialog.
 */
#include "console/dialogs/configuration/DlgDiscoveryOptions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "console/controls/MessageBoxes.h"
#include "console/controls/TreeCtrlX.h"
#include "console/dialogs/configuration/DialogButtons.h"
#include "console/scope/ComponentData.h"
#include "console/scope/shares/IPRangeList.h"
#include "console/tree/Node.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "platform/ui/control_id.h"

namespace quillane {
namespace {

constexpr const wchar_t* kHelpTopic = L"Client Manager/finding_new_clients.htm";
constexpr const wchar_t* kCaption = L"Client Discovery Options";
constexpr const wchar_t* kNote =
    L"To discover clients via UDP broadcast, select one or more subnets. To discover clients without UDP broadcast, "
    L"select one or more IP ranges.";
constexpr const wchar_t* kNothingToDiscoverText =
    L"Tolmira has determined that there are no Subnets or IP Ranges existing to use in the discovery process.\n"
    L"Please verify that at least one Subnet or IP Range has been created from the Subnet or IP Ranges nodes\n"
    L"under the Configuration Manager.";
constexpr const wchar_t* kNothingCheckedText =
    L"Please select one or more Subnet or IP Ranges before you continue or return to the Subnet or IP Range nodes\n"
    L"under Configuration Manager to verify that at least one Subnet or IP Range entry exists.";
constexpr const wchar_t* kRangeSeparator = L" - ";

// Starts as subnets and changes only through SetRememberedSubnetsMode, which accept calls.
bool rememberedSubnetsMode = true;

std::wstring RangeText(const tag_IPRANGEINFO& range) {
  return tolmira::text::format(L"%s - %s", range.StartAddress, range.EndAddress);
}

}  // namespace

bool CDlgDiscoveryOptions::RememberedSubnetsMode() { return rememberedSubnetsMode; }
void CDlgDiscoveryOptions::SetRememberedSubnetsMode(bool subnets) { rememberedSubnetsMode = subnets; }

CDlgDiscoveryOptions::CDlgDiscoveryOptions(CNode* node, CComponentData* componentData, QWidget* parent)
    : QDialog(parent), node_(node), componentData_(componentData) {
  setObjectName("discoveryOptions");
  tolmira::ui::SetControlId(this, IDD_DISCOVERY_OPTIONS);
  setWindowTitle(QString::fromWCharArray(kCaption));
  auto* note = new QLabel(QString::fromWCharArray(kNote), this);
  note->setObjectName("note");
  note->setWordWrap(true);
  subnetsMode_ = new QRadioButton(tr("&Subnets"), this);
  subnetsMode_->setObjectName("subnets");
  rangesMode_ = new QRadioButton(tr("&IP Ranges"), this);
  rangesMode_->setObjectName("ipRanges");
  auto* selectAll = new QPushButton(tr("Select &All"), this);
  selectAll->setObjectName("selectAll");
  auto* clearAll = new QPushButton(tr("&Clear All"), this);
  clearAll->setObjectName("clearAll");
  tree_ = new CTreeCtrlX(this);
  tree_->setObjectName("tree");
  tree_->setHeaderHidden(true);

  auto* modes = new QHBoxLayout;
  modes->addWidget(subnetsMode_);
  modes->addWidget(rangesMode_);
  modes->addStretch();
  modes->addWidget(selectAll);
  modes->addWidget(clearAll);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note);
  layout->addLayout(modes);
  layout->addWidget(tree_);
  layout->addWidget(MakeDialogButtons(*this, componentData_, kHelpTopic));
  resize(460, 360);

  connect(subnetsMode_, &QRadioButton::clicked, this, [this] { FillTree(true); });
  connect(rangesMode_, &QRadioButton::clicked, this, [this] { FillTree(false); });
  connect(selectAll, &QPushButton::clicked, this, [this] { tree_->CheckAll(); });
  connect(clearAll, &QPushButton::clicked, this, [this] { tree_->UncheckAll(); });
}

int CDlgDiscoveryOptions::DoModal() {
  if (!OnInitDialog()) return IDCANCEL;
  return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CDlgDiscoveryOptions::OnInitDialog() {
  // Each of these is used below without a further check, so a missing one stops the dialog before
  // it opens.
  if (componentData_ == nullptr || componentData_->Database() == nullptr || node_ == nullptr ||
      node_->m_pDatabaseHandle == nullptr) {
    MsgBoxText(kNullPointerText, this, kBoxError);
    return false;
  }
  const CNode* databaseNode = node_->m_pDatabaseNode;
  if (databaseNode == nullptr || !databaseNode->m_pConnectInfo ||
      databaseNode->m_pConnectInfo->szMasterRepPath[0] == L'\0') {
    // The share files' own message; the dialog then opens without content.
    std::list<tag_IPRANGEINFO> none;
    componentData_->ReadIPRangeFile(node_, kIPRangesFileName, none);
    return true;
  }
  // The selected ranges are read only when no subnets are selected, so a selection file that holds
  // subnets yields no range selection.
  componentData_->ReadIPRangeFile(node_, kIPRangesFileName, ranges_);
  componentData_->ReadSubnetSelectionFile(node_, kSelectedIPsFileName, selectedSubnets_);
  if (selectedSubnets_.empty()) componentData_->ReadIPRangeFile(node_, kSelectedIPsFileName, selectedRanges_);
  // Subnets are preferred unless the file holds ranges and no subnets: when both are empty the
  // result is true.
  subnetsPreferred_ = selectedSubnets_.size() > 0 || selectedRanges_.empty();

  IDatabaseComponent* database = componentData_->Database();
  std::list<SUBNETINFO>* subnets = nullptr;
  if (!database->GetSubnetList(node_->m_pDatabaseHandle, &subnets) || subnets == nullptr) {
    MsgBoxText(*database->GetLastErrorText(), this, kBoxWarning);
    return false;
  }
  // Only the subnet names are kept, because the list shows them and the selection file stores
  // them.
  for (const SUBNETINFO& subnet : *subnets) subnets_.push_back(subnet.SUBNET);
  if (subnets_.empty() && ranges_.empty()) {
    MsgBoxText(kNothingToDiscoverText, this, kBoxWarning);
    return false;
  }
  // The mode shown comes from the last OK in this process, not from the file. With a range
  // selection on file and subnets remembered, no subnet starts checked, because subnetsPreferred_
  // is false.
  const bool subnetsMode = RememberedSubnetsMode();
  (subnetsMode ? subnetsMode_ : rangesMode_)->setChecked(true);
  FillTree(subnetsMode);
  return true;
}

void CDlgDiscoveryOptions::FillTree(bool subnets) {
  // The list is rebuilt from the file's selection on every mode switch, so checks clicked before
  // the switch are lost.
  tree_->clear();
  const auto add = [this](const std::wstring& text, bool checked) {
    auto* item = new QTreeWidgetItem(tree_, QStringList(QString::fromStdWString(text)));
    CTreeCtrlX::SetState(item, checked ? CTreeCtrlX::kChecked : CTreeCtrlX::kUnchecked);
  };
  if (subnets) {
    // Every subnet starts checked only when the file has no selection of either kind.
    const bool all = selectedSubnets_.empty() && subnetsPreferred_;
    for (const std::wstring& subnet : subnets_) {
      add(subnet, all || std::find(selectedSubnets_.begin(), selectedSubnets_.end(), subnet) != selectedSubnets_.end());
    }
    return;
  }
  for (const tag_IPRANGEINFO& range : ranges_) {
    // A range counts as selected when both its start and its end address equal those of a selected
    // range.
    const bool checked = std::any_of(selectedRanges_.begin(), selectedRanges_.end(), [&](const tag_IPRANGEINFO& s) {
      return s.StartAddress == range.StartAddress && s.EndAddress == range.EndAddress;
    });
    add(RangeText(range), checked);
  }
}

void CDlgDiscoveryOptions::accept() {
  const bool subnets = !rangesMode_->isChecked();
  // The mode is remembered before the empty check, so a refused OK still changes what the next
  // dialog shows.
  SetRememberedSubnetsMode(subnets);
  QStringList checked;
  tree_->GetCheckedItems(checked);
  if (checked.isEmpty()) return MsgBoxText(kNothingCheckedText, this, kBoxWarning);
  if (subnets) {
    std::list<std::wstring> selection;
    for (const QString& text : checked) selection.push_back(text.toStdWString());
    // A failed write returns without closing the dialog.
    if (!componentData_->WriteSubnetSelectionFile(node_, kSelectedIPsFileName, selection)) return;
    subnetsPreferred_ = true;
    return QDialog::accept();
  }
  std::list<tag_IPRANGEINFO> selection;
  for (const QString& text : checked) {
    const std::wstring item = text.toStdWString();
    const std::size_t separator = item.find(kRangeSeparator);
    const std::size_t end = separator + std::wstring_view(kRangeSeparator).size();
    if (separator == std::wstring::npos || end >= item.size()) return;
    selection.push_back({item.substr(0, separator), item.substr(end)});
  }
  if (!componentData_->WriteIPRangeFile(node_, kSelectedIPsFileName, selection)) return;
  // Tells the caller, through SubnetsPreferred, that ranges were chosen.
  subnetsPreferred_ = false;
  QDialog::accept();
}

}  // namespace quillane
