/*
 * Lists the clients of the sheet's group node and, on Next, turns the selected rows into the
 * sheet's target clients. OnSetActive refills both the list widget and m_rows, and tags each item
 * with its index in m_rows, so the item order can differ from m_rows. OnWizardNext passes each
 * selected client through Accepts and then picks the next page. That is page 8 when an image copy
 * was just made, otherwise whatever RepositoryPage decides from the remote repositories that serve
 * the targets. Back returns to whichever page recorded itself in m_nPreviousPage.
 */
#include "console/distribution/pages/PageSWDistWiz4.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <algorithm>

#include "console/controls/ConsoleStrings.h"
#include "console/controls/MessageBoxes.h"
#include "console/distribution/pages/ListControls.h"
#include "console/distribution/PlatformProfiles.h"
#include "console/distribution/SheetSWDistWiz.h"
#include "console/scope/ComponentData.h"
#include "console/scope/populate/ColumnTexts.h"
#include "console/tree/NodeTypes.h"
#include "console/util/files/IniSettings.h"
#include "platform/text/format.h"

namespace quillane::distribution {
namespace {

constexpr const wchar_t* kClientPageText =
    L"Please confirm which clients you wish to distribute the package to.  You may select individual clients by "
    L"holding down the CTRL key and clicking on them.";
constexpr const wchar_t* kNoQuelbyText = L"NOTE: Quelby clients can not be added to distribution list.";
constexpr const wchar_t* kSelectAllNote = L"Click 'Select All' to select all of the clients";
constexpr const wchar_t* kNoCategoryText =
    L"Could not determine the category for this software package.  Please try running the distribution wizard "
    L"from the beginning.";
constexpr const wchar_t* kNoClientText = L"Please select a client before continuing.";
constexpr const wchar_t* kOSNotSupportedText =
    L"Client \"%s\"'s operating system \"%s\" does not support software packages of type \"%s\"";
constexpr const wchar_t* kPlatformMismatchText =
    L"The target platform '%s' for package '%s'  does not match the client platform type for client '%s'.  The "
    L"package will not be scheduled for distribution to this client.";
// The client OS value for which Accepts refuses packages of the RDP settings category.
constexpr std::wstring_view kNoRDPSettingsOS = L"NW";
// Item data role, on column 0, that holds the client's index in m_rows.
constexpr int kRowRole = Qt::UserRole + 1;

}  // namespace

CPageSWDistWiz4::CPageSWDistWiz4(CSheetSWDistWiz& sheet) : CDistWizPage(sheet, IDD_SWDISTWIZ4) {
  setObjectName("pageSWDistWiz4");
  AddText(kClientPageText, "text", IDC_PAGE_TEXT);
  AddText(kNoQuelbyText, "quelbyNote");
  const std::wstring agentTitle = tolmira::text::format(L"%s Agent", LoadConsoleString(IDS_PRODUCT_NAME));
  // Header texts paired with widths. The agent column's heading carries the product name, built
  // just above.
  m_list = MakeListControl(
      this, "list", IDC_ITEM_LIST,
      {{L"Name", 100},          {L"I.P. Address", 90}, {L"Subnet", 90},    {L"MAC Address", 90},  {L"O.S.", 34},
       {L"Image Number", 90},   {L"ICA Client", 85},   {L"RDP Client", 85}, {agentTitle.c_str(), 85},
       {L"Flash Size", 70},     {L"Memory", 50},       {L"Taskbar", 80},   {L"I.P. Stack", 80},   {L"Platform", 90},
       {L"Serial Number", 90},  {L"Location", 90},     {L"Contact", 90},   {L"Custom 1", 90},     {L"Custom 2", 90},
       {L"Custom 3", 90},       {L"Client ID", 90}},
      true);
  m_layout->addWidget(m_list);

  auto* row = new QHBoxLayout;
  auto* selectAll = new QPushButton(tr("Select &All"), this);
  selectAll->setObjectName("selectAll");
  // Selects every row and gives focus back to the list, so the selection is shown as active.
  connect(selectAll, &QPushButton::clicked, this, [this] {
    m_list->selectAll();
    m_list->setFocus();
  });
  row->addWidget(selectAll);
  auto* note = new QLabel(QString::fromWCharArray(kSelectAllNote), this);
  note->setObjectName("selectAllNote");
  PaintAsNote(*note);
  row->addWidget(note, 1);
  m_layout->addLayout(row);
}

void CPageSWDistWiz4::OnSetActive() {
  // Back is left out only when the wizard started in drop mode and no page has yet recorded itself
  // as previous (m_nPreviousPage still 0).
  const bool firstPage = m_sheet.m_nStartMode == kDropMode && m_sheet.m_nPreviousPage == 0;
  SetButtons(firstPage ? tolmira::ui::PSWIZB_NEXT : tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT);
  // Both the widget and m_rows are cleared on every activation. A missing group or a failed fetch
  // therefore leaves an empty list, and Next then reports that no client is selected.
  m_list->clear();
  m_rows.clear();
  CNode* group = m_sheet.m_pGroupNode;
  if (group == nullptr ||
      !m_sheet.m_pComponentData->GetGroupClients(group->m_nNodeType - NODETYPE_CLIENT_MANAGER, group, m_rows)) {
    return;
  }
  for (std::size_t index = 0; index < m_rows.size(); ++index) {
    // A scratch node receives the client's column texts from SetClientColumns. Its first
    // kNodeColumnCount texts are then copied into the item.
    CNode columns;
    SetClientColumns(columns, m_rows[index]);
    auto* item = new QTreeWidgetItem(m_list);
    for (int column = 0; column < kNodeColumnCount; ++column) {
      item->setText(column, QString::fromStdWString(columns.GetColumnText(column)));
    }
    // The index into m_rows lets Next find the CLIENTINFO of a selected item whatever the item's
    // position.
    item->setData(0, kRowRole, static_cast<int>(index));
  }
}

// Two refusals, each announced in an information box. The first is a package of the RDP settings
// category for a client whose OS is kNoRDPSettingsOS. The second is a non-empty platform type that
// ClientMatchesPlatform rejects for the client's image. Needs m_pCategoryNode and m_pPackageNode
// non-null, which OnWizardNext checks first.
bool CPageSWDistWiz4::Accepts(const CLIENTINFO& client, const std::wstring& platformType) {
  const std::wstring category = m_sheet.m_pCategoryNode->m_szName;
  if (category == kRDPSettingsCategory && client.OS == kNoRDPSettingsOS) {
    MsgBoxText(tolmira::text::format(kOSNotSupportedText, client.CLNAME, client.OS, category), this, kBoxInformation);
    return false;
  }
  if (!platformType.empty() && !ClientMatchesPlatform(platformType, client.IMAGE, this)) {
    MsgBoxText(tolmira::text::format(kPlatformMismatchText, platformType, m_sheet.m_pPackageNode->m_szName,
                                     client.CLNAME),
               this, kBoxInformation);
    return false;
  }
  return true;
}

int CPageSWDistWiz4::OnWizardNext() {
  WaitCursor wait;
  if (m_sheet.m_pCategoryNode == nullptr) {
    MsgBoxText(kNoCategoryText, this, kBoxError);
    return tolmira::ui::kWizardStay;
  }
  if (m_sheet.m_pPackageNode == nullptr) {
    m_sheet.ShowNullPointer();
    return tolmira::ui::kWizardStay;
  }
  std::wstring platformType;
  // PlatformType from the [Version] section of the package script. An empty value turns off the
  // platform check in Accepts.
  GetIniString(m_sheet.GetPackageScriptPath(), L"Version", L"PlatformType", platformType);
  // Targets are rebuilt on each Next, so running Next again does not add the clients of earlier
  // runs a second time.
  m_sheet.m_clients.clear();
  if (m_list->selectedItems().isEmpty()) {
    MsgBoxText(kNoClientText, this, kBoxInformation);
    return tolmira::ui::kWizardStay;
  }
  for (int index = 0; index < m_list->topLevelItemCount(); ++index) {
    const QTreeWidgetItem* item = m_list->topLevelItem(index);
    if (!item->isSelected()) continue;
    // The row index stored in OnSetActive maps the item back to its client.
    const CLIENTINFO& client = m_rows[static_cast<std::size_t>(item->data(0, kRowRole).toInt())];
    if (Accepts(client, platformType)) m_sheet.AddTargetClient(client);
  }
  // When every selected client was refused, the page stays; each refusal has already shown its
  // box.
  if (m_sheet.m_clients.empty()) return tolmira::ui::kWizardStay;
  // The image copy was made in the MASTER repository just now: no remote
  // repository is checked for it.
  if (m_sheet.m_bImageCopyMade) return IDD_SWDISTWIZ8;
  // Only reached without a fresh image copy. For example, with two selected clients, one refused,
  // only the accepted one is sent to the repository query.
  return RepositoryPage();
}

// Resets m_pRemoteRepositories first, so a failed query cannot leave the previous list for the
// verification page. A missing or empty list brings a warning and the page stays. Otherwise page
// 4A follows when at least one repository is not MASTER and the sheet holds that page
// (PageIndexOfId >= 0). A list holding only MASTER goes straight to page 8.
int CPageSWDistWiz4::RepositoryPage() {
  IDatabaseComponent* database = m_sheet.Database();
  m_sheet.m_pRemoteRepositories = nullptr;
  if (database == nullptr ||
      !database->GetClientSWRepList(m_sheet.m_hDatabase, &m_sheet.m_clients, &m_sheet.m_pRemoteRepositories) ||
      m_sheet.m_pRemoteRepositories == nullptr || m_sheet.m_pRemoteRepositories->empty()) {
    MsgBoxText(tolmira::text::format(kNoRemoteListText, LoadConsoleString(IDS_PRODUCT_NAME)), this, kBoxWarning);
    return tolmira::ui::kWizardStay;
  }
  const bool remote = std::any_of(m_sheet.m_pRemoteRepositories->begin(), m_sheet.m_pRemoteRepositories->end(),
                                  [](const SWREPINFO& repository) { return repository.SWREPNAME != kMasterRepository; });
  return remote && m_sheet.PageIndexOfId(IDD_SWDISTWIZ4A) >= 0 ? IDD_SWDISTWIZ4A : IDD_SWDISTWIZ8;
}

// Returns to the page that recorded itself last, whether the image page, an earlier one or 0 when
// none did.
int CPageSWDistWiz4::OnWizardBack() {
  // The image page makes a new copy at its next Next.
  if (m_sheet.m_nPreviousPage == IDD_SWDISTWIZ3A) m_sheet.DeleteImageCopy();
  return m_sheet.m_nPreviousPage;
}

}  // namespace quillane::distribution
