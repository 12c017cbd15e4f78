// The software repository commands (administrators only) and the repair of
// a database node whose MASTER repository has no location.
#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/dialogs/configuration/DlgEditSWRep.h"
#include "console/scope/ComponentData.h"
#include "console/util/system/WinEx.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"

namespace {

constexpr const wchar_t* kNoRepositoryRightText =
    L"Only %s administrators have permission to create, edit, or delete Software Repositories.";

}  // namespace

// Needs the ADMIN right, with the refusal text built on each call from the product name; the
// current node is refreshed after OK.
void CComponentData::OnNewRepository() {
  if (RequireHandle(m_pCurrentNode) == nullptr) return;
  const std::wstring refusal = tolmira::text::format(kNoRepositoryRightText, kProductName);
  if (!HasRight(m_pCurrentNode, &CPermissions::ADMIN, refusal.c_str())) return;
  quillane::CDlgEditSWRep dialog(m_pCurrentNode->m_pDatabaseHandle, this);
  if (dialog.DoModal() == IDOK) RefreshItemFolder(m_pCurrentNode);
}

void CComponentData::OnRepositoryProperties(CNode* node) {
  // The node must carry repository info, which is read again after the dialog.
  if (RequireHandle(node) == nullptr || !node->m_pRepositoryInfo) return;
  const std::wstring refusal = tolmira::text::format(kNoRepositoryRightText, kProductName);
  if (!HasRight(node, &CPermissions::ADMIN, refusal.c_str())) return;
  quillane::CDlgEditSWRep dialog(node, this);
  if (dialog.DoModal() != IDOK) return;
  // The dialog has given the database node the new MASTER logon; the scope
  // pane keeps it as the MASTER values of the database opened last.
  const bool master = node->m_pRepositoryInfo->SWREPNAME == L"MASTER";
  RefreshItemFolder(node->m_pParent);
  if (master) dialog.GetRepositoryLogon(m_strMasterRepPath, m_strMasterRepUser, m_strMasterRepPassword);
}

// Repairs a database whose MASTER repository has no location. After OK it stores the new path on
// the database node, removes node from the console and the tree, and drops the handle and the
// expanded and built flags, so ExpandNode connects again and rebuilds the children.
bool CComponentData::OnRepairRepository(CNode* node) {
  CNode* databaseNode = node != nullptr ? node->m_pDatabaseNode : nullptr;
  if (databaseNode == nullptr || !databaseNode->m_pConnectInfo) {
    ShowNullPointer();
    return false;
  }
  quillane::CDlgEditSWRep dialog(databaseNode->m_pConnectInfo.get(), this);
  if (dialog.DoModal() != IDOK) return false;
  std::wstring path;
  std::wstring user;
  std::wstring password;
  dialog.GetRepositoryLogon(path, user, password);
  databaseNode->SetRepositoryPath(path);

  if (m_pConsoleNameSpace != nullptr && node->m_hScopeItem != 0) {
    m_pConsoleNameSpace->DeleteItem(node->m_hScopeItem, TRUE);
  }
  // The current node is moved to the database before node is removed, so it never points at the
  // removed node.
  if (m_pCurrentNode == node) m_pCurrentNode = databaseNode;
  databaseNode->RemoveChild(node);
  SelectScopeNode(databaseNode);
  databaseNode->m_pDatabaseHandle = nullptr;
  databaseNode->m_bExpanded = false;
  databaseNode->m_bChildrenBuilt = false;

  // The server share is the text before the last backslash, so "\\host\inst" gives "\\host"; a
  // name with no backslash gives an empty string. Only a name starting with "\\" is disconnected.
  std::wstring server(tolmira::text::field_view(databaseNode->m_pConnectInfo->szServer));
  server = server.substr(0, server.rfind(L'\\') == std::wstring::npos ? 0 : server.rfind(L'\\'));
  if (server.starts_with(L"\\\\")) quillane::CWinEx(nullptr, kProductName).DisconnectShare(server, true);
  ExpandNode(databaseNode);
  return true;
}
