// MMC's delete verb on a scope node: a database node leaves the console, a
// saved report is deleted from the database and then from the console.
#include "console/dialogs/DlgConfirmDelete.h"
#include "console/scope/ComponentData.h"
#include "console/tree/DataObjectExtract.h"
#include "console/tree/NodeTypes.h"
#include "platform/ui/message_box.h"

namespace {

// Report types of DeleteReport.
constexpr int kClientListingReport = 0;
constexpr int kLogReport = 2;

}  // namespace

HRESULT CComponentData::OnDelete(IDataObject* dataObject) {
  CNode* node = ExtractNodePointer(dataObject, true);
  quillane::CDlgConfirmDelete confirm(true);
  confirm.SetNode(node);
  if (confirm.DoModal() != tolmira::ui::IDYES) return S_OK;
  if (node->m_nNodeType == NODETYPE_DATABASE) {
    DeleteDatabaseNode(node);
  } else if (node->m_nNodeType == NODETYPE_CLIENT_LISTING || node->m_nNodeType == NODETYPE_LOG_REPORT) {
    DeleteReportNode(node);
  }
  return S_OK;
}

void CComponentData::DeleteDatabaseNode(CNode* node) {
  if (m_pConsoleNameSpace != nullptr && node->m_hScopeItem != 0) m_pConsoleNameSpace->DeleteItem(node->m_hScopeItem, TRUE);
  // The current node may lie in the subtree that goes.
  m_pCurrentNode = nullptr;
  CNode* parent = node->m_pParent != nullptr ? node->m_pParent : &m_root;
  // The client sheets of the database read through its handle.
  CloseClientSheets(node);
  // Destroying the node closes its database.
  parent->RemoveChild(node);
}

void CComponentData::DeleteReportNode(CNode* node) {
  const bool listing = node->m_nNodeType == NODETYPE_CLIENT_LISTING;
  const std::wstring* name = nullptr;
  if (listing && node->m_pClientReportInfo != nullptr) name = &node->m_pClientReportInfo->NAME;
  if (!listing && node->m_pLogReportInfo != nullptr) name = &node->m_pLogReportInfo->NAME;
  IDatabaseComponent* database = Database();
  if (name == nullptr || database == nullptr) {
    ShowNullPointer();
    return;
  }
  if (!database->DeleteReport(node->m_pDatabaseHandle, listing ? kClientListingReport : kLogReport, name)) {
    ShowLastError();
    return;
  }
  DeleteDatabaseNode(node);
}
