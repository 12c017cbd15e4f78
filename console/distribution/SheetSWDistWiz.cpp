// The wizard's construction, its rights check and the client record the
// Create step works on.
#include "console/distribution/SheetSWDistWiz.h"

#include "console/controls/ConsoleStrings.h"
#include "console/controls/MessageBoxes.h"
#include "console/distribution/pages/PageSWDistWiz1.h"
#include "console/distribution/pages/PageSWDistWiz2.h"
#include "console/distribution/pages/PageSWDistWiz3.h"
#include "console/distribution/pages/PageSWDistWiz3A.h"
#include "console/distribution/pages/PageSWDistWiz4.h"
#include "console/distribution/pages/PageSWDistWiz4A.h"
#include "console/distribution/pages/PageSWDistWiz8.h"
#include "console/distribution/create/PageSWDistWiz9.h"
#include "console/distribution/pages/SettingsPages.h"
#include "console/scope/ComponentData.h"
#include "console/scope/rights/PermissionRefusal.h"
#include "console/util/system/ShareMessages.h"
#include "console/util/system/WinEx.h"
#include "platform/text/format.h"

namespace quillane::distribution {
namespace {

constexpr const wchar_t* kNoDistributeRightText =
    L"You do not have permission to distribute software packages.  Please contact your administrator to obtain "
    L"permission.";
constexpr const wchar_t* kUnreadableScriptText = L"The software package script '%s' could not be processed.";

}  // namespace

CSheetSWDistWiz::CSheetSWDistWiz(CComponentData* componentData, int startMode, const CNode* packageNode,
                                 QWidget* parent)
    : PropertySheet(kWizardCaption, parent),
      m_nStartMode(startMode),
      m_pComponentData(componentData),
      m_pPackageNode(packageNode) {
  setObjectName("sheetSWDistWiz");
  CNode* current = componentData != nullptr ? componentData->GetCurrentNode() : nullptr;
  // Without a connection no page is added and m_bBuilt stays false, so DoModal returns -1.
  if (!Connect(current)) return;
  bool configurable = false;
  // The script is read only in drop mode. In full mode configurable stays false, and AddPages adds
  // the image page because of the mode.
  if (m_nStartMode == kDropMode && !ReadImageConfigLine(configurable)) {
    // An unreadable script is reported here and leaves the sheet unbuilt.
    MsgBoxText(tolmira::text::format(kUnreadableScriptText, GetPackageScriptPath()), this, kBoxWarning);
    return;
  }
  AddPages(configurable);
  SetWizardMode();
  // Set last, so it is true only when every step above succeeded.
  m_bBuilt = true;
}

bool CSheetSWDistWiz::Connect(CNode* currentNode) {
  // Set even on failure, possibly to null. FindSettingsCategory checks for that.
  m_pDatabaseNode = currentNode != nullptr ? currentNode->m_pDatabaseNode : nullptr;
  if (m_pDatabaseNode == nullptr || m_pDatabaseNode->m_pConnectInfo == nullptr ||
      m_pDatabaseNode->m_pDatabaseHandle == nullptr) {
    return false;
  }
  m_hDatabase = m_pDatabaseNode->m_pDatabaseHandle;
  const DBCONNECTINFO& info = *m_pDatabaseNode->m_pConnectInfo;
  m_masterPath = info.szMasterRepPath;
  // m_pComponentData cannot be null here, because a null one gives no current node and Connect has
  // already returned false.
  if (!m_pComponentData->GetCurrentViewInfo(true)) return false;
  // Opening the database left the password in the record in plain text.
  CWinEx helper(this, LoadConsoleString(IDS_PRODUCT_NAME));
  // Connects the MASTER share with the user and password from the connection record. Connect's
  // result is the result of this call.
  return helper.ConnectShare(m_masterPath, info.szMasterRepUser, info.szMasterRepPassword,
                             IDS_WIZARD_REPOSITORY_CONNECT);
}

void CSheetSWDistWiz::AddPages(bool configurable) {
  // The order of AddPage is the order of the pages. In drop mode the first page is 3A or 4.
  if (m_nStartMode == kFullMode) {
    AddPage(new CPageSWDistWiz1(*this));
    AddPage(new CPageSWDistWiz2(*this));
    AddPage(new CPageSWDistWiz3(*this));
  }
  // The image page always appears in full mode, and in drop mode only when the script has a
  // configuration line.
  if (m_nStartMode == kFullMode || configurable) AddPage(new CPageSWDistWiz3A(*this));
  AddPage(new CPageSWDistWiz4(*this));
  AddPage(new CPageSWDistWiz4A(*this));
  AddPage(new CPageSWDistWiz5(*this));
  AddPage(new CPageSWDistWiz6(*this));
  AddPage(new CPageSWDistWiz7(*this));
  AddPage(new CPageSWDistWiz8(*this));
  AddPage(new CPageSWDistWiz9(*this));
}

int CSheetSWDistWiz::DoModal() {
  // Checked before the rights, so a sheet without a database handle shows the null-pointer box
  // instead of a refusal.
  if (m_hDatabase == nullptr) {
    ShowNullPointer();
    return -1;
  }
  const CPermissions rights(Database(), m_hDatabase,
                            [this](const std::wstring& text) { MsgBoxText(text, this, kBoxWarning); });
  // Rights are checked before the built flag, so an unbuilt sheet still shows a refusal when the
  // user lacks the right.
  if (!CheckPermission(rights, &CPermissions::DISTRSW, kNoDistributeRightText, ShowPermissionRefusal)) return -1;
  if (!m_bBuilt) return -1;
  return PropertySheet::DoModal();
}

void CSheetSWDistWiz::SetCurrentClient(const CLIENTINFO& client) {
  // Copies field by field rather than the whole record. A CLIENTINFO field the Create step needs
  // must be added here, or m_currentClient keeps its old value.
  m_currentClient.FLASHSZ = client.FLASHSZ;
  m_currentClient.MEM = client.MEM;
  // The eighteen texts from the MAC address through the I.P. stack version.
  m_currentClient.CLMACADD = client.CLMACADD;
  m_currentClient.CLNAME = client.CLNAME;
  m_currentClient.IPADDR = client.IPADDR;
  m_currentClient.IPTYPE = client.IPTYPE;
  m_currentClient.IMAGE = client.IMAGE;
  m_currentClient.OS = client.OS;
  m_currentClient.FLASHMFG = client.FLASHMFG;
  m_currentClient.GROUP = client.GROUP;
  m_currentClient.ICAVERSION = client.ICAVERSION;
  m_currentClient.RDPVERSION = client.RDPVERSION;
  m_currentClient.AGENTVERSION = client.AGENTVERSION;
  m_currentClient.TASKBARVERSION = client.TASKBARVERSION;
  m_currentClient.IPSTACKVERSION = client.IPSTACKVERSION;
  m_currentClient.PLATFORM = client.PLATFORM;
  m_currentClient.SERIALNUM = client.SERIALNUM;
  m_currentClient.LOCATION = client.LOCATION;
  m_currentClient.CONTACT = client.CONTACT;
  m_currentClient.CUSTOM1 = client.CUSTOM1;
  m_currentClient.CUSTOM2 = client.CUSTOM2;
  m_currentClient.CUSTOM3 = client.CUSTOM3;
  m_currentClient.CLIENTID = client.CLIENTID;
}

void CSheetSWDistWiz::ShowNullPointer() { MsgBoxText(kNullPointerText, this, kBoxError); }

IDatabaseComponent* CSheetSWDistWiz::Database() const {
  // Null without component data. FreeImageCopyName treats null as no name found.
  return m_pComponentData != nullptr ? m_pComponentData->Database() : nullptr;
}

}  // namespace quillane::distribution
