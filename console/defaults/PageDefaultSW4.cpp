/*
 * Lists, with 21 columns of details, the clients from the sheet whose flash is too small for the
 * chosen image. Its text names the image size and the image name. Next checks for stored
 * configurations that match the chosen groups. It then goes to the overwrite page or the remote
 * page, making this page their Back target. Back always returns to the groups page.
 */
#include "console/defaults/PageDefaultSW4.h"

#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>

#include "console/app/SnapinIds.h"
#include "console/controls/VendorList.h"
#include "console/defaults/SheetDefaultSW.h"
#include "platform/text/format.h"

namespace quillane {
namespace {

// format fills %i with the sheet's image size and %s with the image name, in that order.
constexpr const wchar_t* kSmallFlashText =
    L"The following clients do not have the correct Disk On Chip size (%i) for the image you have selected (%s).  "
    L"These clients will not be assigned default image and software package settings.";

struct Column {
  const wchar_t* header;
  int width;
};
// The headers must stay in the order and count of the cells that ClientCells builds, because both
// are matched by position.
constexpr std::array<Column, 21> kColumns = {{
    {L"Name", 100}, {L"Flash Size", 70}, {L"I.P. Address", 90}, {L"Subnet", 90}, {L"MAC Address", 90},
    {L"O.S.", 34}, {L"Image Number", 90}, {L"ICA Client", 85}, {L"RDP Client", 85}, {L"%s Agent", 85},
    {L"Memory", 50}, {L"Taskbar", 80}, {L"I.P. Stack", 80}, {L"Platform", 90}, {L"Serial Number", 90},
    {L"Location", 90}, {L"Contact", 90}, {L"Custom 1", 90}, {L"Custom 2", 90}, {L"Custom 3", 90},
    {L"Client ID", 90},
}};

// The 21 texts come in column order; flash size and memory are turned into text with to_wstring,
// and the last cell is GetVendorName of CLIENTID.
QStringList ClientCells(const CLIENTINFO& client) {
  QStringList cells;
  for (const std::wstring& text :
       {client.CLNAME, std::to_wstring(client.FLASHSZ), client.IPADDR, client.SUBNET, client.CLMACADD, client.OS,
        client.IMAGE, client.ICAVERSION, client.RDPVERSION, client.AGENTVERSION, std::to_wstring(client.MEM),
        client.TASKBARVERSION, client.IPSTACKVERSION, client.PLATFORM, client.SERIALNUM, client.LOCATION,
        client.CONTACT, client.CUSTOM1, client.CUSTOM2, client.CUSTOM3, GetVendorName(client.CLIENTID)}) {
    cells << QString::fromStdWString(text);
  }
  return cells;
}

// Each client row's image.
constexpr int kClientImage = 18;

}  // namespace

CPageDefaultSW4::CPageDefaultSW4() : PropertyPage(kDefaultSWCaption, IDD_DEFSW_SMALL_FLASH) {
  setObjectName("CPageDefaultSW4");
  m_text = new QLabel(this);
  m_text->setWordWrap(true);
  m_clients = new QTreeWidget(this);
  m_clients->setObjectName("smallFlashClients");
  m_clients->setRootIsDecorated(false);
  QStringList headers;
  // format runs over every header, but only "%s Agent" has a placeholder, which takes
  // kProductName.
  for (const Column& column : kColumns) headers << QString::fromStdWString(tolmira::text::format(column.header, kProductName));
  m_clients->setHeaderLabels(headers);
  for (std::size_t i = 0; i < kColumns.size(); ++i) m_clients->setColumnWidth(static_cast<int>(i), kColumns[i].width);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_text);
  layout->addWidget(m_clients, 1);
}

void CPageDefaultSW4::OnSetActive() {
  CSheetDefaultSW* sheet = DefaultSWSheet(*this);
  sheet->SetWizardButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT);
  m_text->setText(QString::fromStdWString(tolmira::text::format(kSmallFlashText, sheet->m_nImageSize, sheet->m_strImageName)));
  m_clients->clear();
  // Without a client list the page shows only its text above an empty table.
  if (sheet->m_pSmallFlashClients == nullptr) return;
  for (const CLIENTINFO& client : *sheet->m_pSmallFlashClients) {
    auto* row = new QTreeWidgetItem(ClientCells(client));
    row->setIcon(0, m_images.Icon(kClientImage));
    m_clients->addTopLevelItem(row);
  }
}

int CPageDefaultSW4::OnWizardBack() { return IDD_DEFSW_GROUPS; }

int CPageDefaultSW4::OnWizardNext() {
  CSheetDefaultSW* sheet = DefaultSWSheet(*this);
  bool matches = false;
  // A failed lookup keeps the wizard on this page.
  if (!sheet->FindMatchingConfigurations(&matches)) return tolmira::ui::kWizardStay;
  if (matches) {
    sheet->m_nOverwriteBackPage = IDD_DEFSW_SMALL_FLASH;
    return IDD_DEFSW_OVERWRITE;
  }
  sheet->m_nRemoteBackPage = IDD_DEFSW_SMALL_FLASH;
  return IDD_DEFSW_REMOTE;
}

}  // namespace quillane
