// Refresh client information: "GetClientInfo" for every selected client,
// then, after the auto-refresh wait, the client tree rebuilt with the same
// groups selected again.
#include "console/dialogs/tools/DlgAutoRefresh.h"
#include "console/result/Component.h"
#include "console/scope/ComponentData.h"
#include "console/tree/Node.h"
#include "console/tree/NodeTypes.h"
#include "platform/ui/message_box.h"

namespace {

// Only the three names nearest the current node are remembered for reselection.
constexpr std::size_t kRememberedLevels = 3;

}  // namespace

HRESULT CComponent::RefreshClientInfo() {
  CNode* current = m_pComponentData != nullptr ? m_pComponentData->GetCurrentNode() : nullptr;
  if (current == nullptr || current->m_pDatabaseHandle == nullptr || m_pComponentData->Database() == nullptr ||
      m_pResultData == nullptr) {
    ShowNullPointer();
    return S_FALSE;
  }
  int count = 0;
  // The current node's child count is taken as the number of rows in the result list.
  current->GetChildCount(count);
  if (count == 0) return S_FALSE;

  int queued = 0;
  for (int index = 0; index < count; ++index) {
    RESULTDATAITEM item;
    item.mask = RDI_STATE | RDI_PARAM;
    item.nIndex = index;
    const HRESULT hr = m_pResultData->GetItem(&item);
    // A failed read returns its HRESULT; commands already queued for earlier rows stay queued.
    if (FAILED(hr)) return hr;
    if ((item.nState & LVIS_SELECTED) == 0) continue;
    const CNode* client = reinterpret_cast<const CNode*>(item.lParam);
    if (client == nullptr || !client->m_pClientInfo || client->m_pDatabaseHandle == nullptr) {
      ShowNullPointer();
      return S_FALSE;
    }
    // The first command that fails to queue ends the loop with S_FALSE.
    if (QueueCommand(client, L"GetClientInfo") != S_OK) return S_FALSE;
    ++queued;
  }
  // With no selected row, there is nothing to wait for.
  if (queued == 0) return S_OK;
  quillane::CDlgAutoRefresh wait(current->m_pDatabaseHandle);
  // Cancelling the wait leaves the tree as it is.
  if (wait.DoModal() != tolmira::ui::IDOK) return S_OK;

  // The path is taken before the manager is selected and rebuilt, since that changes the current
  // node.
  const std::vector<std::wstring> path = ClientPathOfCurrentNode();
  CNode* manager = m_pComponentData->GetClientManagerNode();
  if (manager == nullptr) return S_OK;
  m_pComponentData->SelectScopeNode(manager);
  m_pComponentData->RefreshClientManager();
  SelectClientPath(path);
  return S_OK;
}

// Walks up from the current node to the client manager, inserting each name at the front so the
// path reads top down. For example, "Lab" under "Floor2" under the manager gives {"Floor2",
// "Lab"}. Reaching a database or root node first means the current node lies outside the manager,
// and the result is empty.
std::vector<std::wstring> CComponent::ClientPathOfCurrentNode() const {
  std::vector<std::wstring> path;
  for (const CNode* node = m_pComponentData->GetCurrentNode();
       node != nullptr && node->m_nNodeType != NODETYPE_CLIENT_MANAGER && path.size() < kRememberedLevels;
       node = node->m_pParent) {
    if (node->m_nNodeType == NODETYPE_DATABASE || node->m_nNodeType == NODETYPE_ROOT) return {};
    path.insert(path.begin(), node->m_szName);
  }
  return path;
}

// Each level is expanded so its children exist before names are matched exactly. The walk stops at
// the first name not found, leaving the deepest match selected.
void CComponent::SelectClientPath(const std::vector<std::wstring>& path) {
  CNode* level = m_pComponentData->GetClientManagerNode();
  for (const std::wstring& name : path) {
    if (level == nullptr) return;
    m_pComponentData->ExpandNode(level);
    CNode* next = nullptr;
    for (const auto& child : level->Children()) {
      if (name == child->m_szName) {
        next = child.get();
        break;
      }
    }
    if (next == nullptr) return;
    m_pComponentData->SelectScopeNode(next);
    level = next;
  }
}
