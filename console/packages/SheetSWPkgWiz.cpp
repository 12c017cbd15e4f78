/*
 * Builds the package wizard as a three-page sheet and runs it only when an open database, the
 * register right and a connected repository share are all in place. The constructor adds the file,
 * name and Create pages. It takes the connection record and handle from the current node's
 * database node. DoModal checks them, connects the share and only then shows the sheet. The
 * destructor disconnects the share only if that connect succeeded.
 */
#include "console/packages/SheetSWPkgWiz.h"

#include "console/app/QuillaneApp.h"
#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/packages/PackageRights.h"
#include "console/packages/PageSWPkgWiz2A.h"
#include "console/packages/PageSWPkgWiz3.h"
#include "console/packages/PageSWPkgWiz4.h"
#include "console/scope/ComponentData.h"
#include "console/util/system/WinEx.h"

namespace quillane {
namespace {

// String 130.
constexpr const wchar_t* kWizardCaption = L"Wizard";
// Message id 1249 of CWinEx::ConnectShare.
constexpr UINT kCannotRunWizardMessage = 1249;

}  // namespace

CSheetSWPkgWiz::CSheetSWPkgWiz(CComponentData* componentData, int mode, int startPage)
    : PropertySheet(kWizardCaption),
      m_pFilePage(new CPageSWPkgWiz2A(*this)),
      m_pNamePage(new CPageSWPkgWiz3(*this)),
      m_pCreatePage(new CPageSWPkgWiz4(*this)),
      m_pComponentData(componentData),
      m_nMode(mode),
      m_pDatabase(GetQuillaneApp().m_pDatabase) {
  setObjectName("swPkgWiz");
  AddPage(m_pFilePage);
  AddPage(m_pNamePage);
  AddPage(m_pCreatePage);
  SetActivePage(startPage);
  // With no component data or no current node, m_pDatabaseNode stays null, the record and handle
  // keep their null defaults, and DoModal answers with the null-pointer box.
  const CNode* current = componentData != nullptr ? componentData->GetCurrentNode() : nullptr;
  m_pDatabaseNode = current != nullptr ? current->m_pDatabaseNode : nullptr;
  if (m_pDatabaseNode != nullptr) {
    m_pConnectInfo = m_pDatabaseNode->m_pConnectInfo.get();
    m_hDatabase = m_pDatabaseNode->m_pDatabaseHandle;
  }
  SetWizardMode();
}

CSheetSWPkgWiz::~CSheetSWPkgWiz() {
  if (m_bShareConnected) CWinEx(nullptr, kProductName).DisconnectShare(m_repositoryPath, false);
}

int CSheetSWPkgWiz::DoModal() {
  if (m_hDatabase == nullptr || m_pConnectInfo == nullptr || m_pDatabase == nullptr) {
    MsgBoxText(kNullPointerText, nullptr, kBoxError);
    return -1;
  }
  // The rights are checked before the share is touched, so a refused user leaves no connection to
  // undo.
  if (!MayRegisterPackages(m_pDatabase, m_hDatabase)) return -1;
  m_repositoryPath = m_pConnectInfo->szMasterRepPath;
  // Opening the database left the password in the record in plain text.
  CWinEx helper(nullptr, kProductName);
  m_bShareConnected = helper.ConnectShare(m_repositoryPath, m_pConnectInfo->szMasterRepUser,
                                          m_pConnectInfo->szMasterRepPassword, kCannotRunWizardMessage);
  if (!m_bShareConnected) return -1;
  return PropertySheet::DoModal();
}

}  // namespace quillane
