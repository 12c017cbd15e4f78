/*
 * Builds the page that collects the subnets a new database manages, and validates each address and
 * mask pair with SubnetOf. Entered subnets wait in the sheet's pending set-up, m_setup.SUBNETS,
 * keyed by broadcast address. FillList shows the database's subnets, then the pending ones. Next
 * stores the whole pending set-up through the sheet. When a repository path was entered, it then
 * hands the share account over to the service.
 */
#include "console/dbsetup/PageDBWiz8.h"

#include <arpa/inet.h>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <bit>

#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/dbsetup/SheetDBWiz.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace quillane {
namespace {

constexpr const wchar_t* kSubnetsText =
    L"%s only manages the clients on the subnets defined in the database.  Please click the 'Add a New Subnet' "
    L"button to enter each subnet you wish to manage with this database.";
constexpr const wchar_t* kBadSubnetText = L"Please enter a valid I.P. address and subnet mask.";
constexpr int kMaxDescription = 254;

std::optional<std::uint32_t> Address(const std::wstring& text) {
  in_addr address{};
  if (::inet_pton(AF_INET, tolmira::text::narrow(text).c_str(), &address) != 1) return std::nullopt;
  return ntohl(address.s_addr);
}

// The inverse of Address: a host-order number back to dotted text, converted to network order
// first.
std::wstring DottedText(std::uint32_t address) {
  const in_addr value{htonl(address)};
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &value, text, sizeof text);
  return tolmira::text::widen(text);
}

}  // namespace

std::optional<SUBNETINFO> SubnetOf(const std::wstring& address, const std::wstring& mask,
                                   const std::wstring& description) {
  const std::optional<std::uint32_t> ip = Address(address);
  const std::optional<std::uint32_t> bits = Address(mask);
  // A mask is a run of ones from the top, at least one and not all of them.
  if (!ip || !bits || *bits == 0 || *bits == 0xFFFFFFFFu || std::countl_one(*bits) != std::popcount(*bits)) {
    return std::nullopt;
  }
  SUBNETINFO subnet;
  subnet.IP = DottedText(*ip);
  subnet.SUBNETMASK = DottedText(*bits);
  subnet.SUBNET = DottedText((*ip & *bits) | ~*bits);
  subnet.SUBNETDS = description;
  return subnet;
}

CPageDBWiz8::CPageDBWiz8() : PropertyPage(kDBWizCaption, IDD_DBWIZ_SUBNETS) {
  setObjectName("CPageDBWiz8");
  auto* text = new QLabel(QString::fromStdWString(tolmira::text::format(kSubnetsText, kProductName)), this);
  text->setWordWrap(true);
  m_address = new QLineEdit(this);
  m_address->setObjectName("ipAddress");
  m_mask = new QLineEdit(this);
  m_mask->setObjectName("subnetMask");
  m_description = new QLineEdit(this);
  m_description->setObjectName("subnetDescription");
  m_description->setMaxLength(kMaxDescription);
  auto* add = new QPushButton("&Add a New Subnet", this);
  add->setObjectName("addSubnet");
  connect(add, &QPushButton::clicked, this, [this] { OnAddSubnet(); });
  m_list = new QListWidget(this);
  m_list->setObjectName("subnets");
  m_list->setViewMode(QListView::ListMode);

  auto* fields = new QFormLayout;
  fields->addRow("&IP Address:", m_address);
  fields->addRow("&Subnet Mask:", m_mask);
  fields->addRow("&Description:", m_description);
  fields->addRow(QString(), add);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(fields);
  layout->addWidget(m_list, 1);
}

void CPageDBWiz8::FillList() {
  CSheetDBWiz* sheet = DBWizSheet(*this);
  m_list->clear();
  IDatabaseComponent* database = sheet->Database();
  if (database == nullptr) return;
  std::list<SUBNETINFO>* subnets = nullptr;
  // A failed query or a null list shows the database's last error and leaves the list empty.
  if (!database->GetSubnetList(sheet->m_pDatabase, &subnets) || subnets == nullptr) {
    MsgBoxText(*database->GetLastErrorText(), this, kBoxWarning);
    return;
  }
  for (const SUBNETINFO& subnet : *subnets) m_list->addItem(QString::fromStdWString(subnet.SUBNET));
  // Pending subnets follow the stored ones.
  for (const SUBNETINFO& subnet : sheet->m_setup.SUBNETS) m_list->addItem(QString::fromStdWString(subnet.SUBNET));
}

void CPageDBWiz8::OnSetActive() {
  CSheetDBWiz* sheet = DBWizSheet(*this);
  // Marking the page as shown makes the finish page send Back here.
  sheet->m_bSubnetPageShown = true;
  sheet->SetWizardButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT);
  FillList();
}

void CPageDBWiz8::OnAddSubnet() {
  CSheetDBWiz* sheet = DBWizSheet(*this);
  const std::optional<SUBNETINFO> subnet =
      SubnetOf(m_address->text().trimmed().toStdWString(), m_mask->text().trimmed().toStdWString(),
               m_description->text().toStdWString());
  if (!subnet) {
    MsgBoxText(kBadSubnetText, this, kBoxWarning);
    return;
  }
  std::list<SUBNETINFO>& subnets = sheet->m_setup.SUBNETS;
  const auto same = [&](const SUBNETINFO& other) { return other.SUBNET == subnet->SUBNET; };
  // A subnet with the same broadcast address as a pending one is not added again, but the fields
  // are cleared in both cases.
  if (std::none_of(subnets.begin(), subnets.end(), same)) subnets.push_back(*subnet);
  m_address->clear();
  m_mask->clear();
  m_description->clear();
  FillList();
}

int CPageDBWiz8::OnWizardNext() {
  CSheetDBWiz* sheet = DBWizSheet(*this);
  // Back and Next again after the set-up was stored find it stored.
  if (sheet->m_nFirstUse == 0) return IDD_DBWIZ_FINISH;
  // StoreFirstSetUp writes the repository path, users and subnets in one call and clears the
  // first-use flag; on failure the page stays so Next can try again.
  if (!sheet->StoreFirstSetUp()) return tolmira::ui::kWizardStay;
  // Only when the repository page collected a path is the account written to swrep.ini and the
  // service restarted.
  if (!sheet->m_setup.SWREPPATH.empty()) sheet->HandOverRepositoryAccount();
  return IDD_DBWIZ_FINISH;
}

}  // namespace quillane
