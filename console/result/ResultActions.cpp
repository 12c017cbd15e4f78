// What the user does in the result list: selecting, double-clicking and
// refreshing items.
#include <array>
#include <unordered_set>

#include "console/result/Component.h"
#include "console/scope/ComponentData.h"
#include "console/scope/PaneCommands.h"
#include "console/tree/DataObject.h"
#include "console/tree/DataObjectExtract.h"
#include "console/tree/Node.h"
#include "console/tree/NodeTypes.h"

namespace {

// Double-click opens these in the scope pane.
constexpr auto kOpenedInScope = std::to_array<std::int32_t>({1, 2, 3, 4, 5, 8, 9, 12, 15, 16, 17, 21, 22, 32, 33, 36, 39, 42, 48, 70});
// Double-click shows the properties of these (and of the preference items).
constexpr auto kItemsWithProperties = std::to_array<std::int32_t>({6, 10, 13, 34, 37, 40, 43, 51, 64, 68});
// Refresh rebuilds these folders in place ...
constexpr auto kRefreshedInPlace = std::to_array<std::int32_t>({9, 12, 17, 22, 33, 36, 42, 48, 50, 67, 70});
// ... and these items through their parent.
constexpr auto kRefreshedThroughParent = std::to_array<std::int32_t>({6, 10, 13, 24, 30, 34, 37, 40, 43, 51, 68, 71});
// The child-item types whose lists a refresh rebuilds.
constexpr auto kRebuiltLists = std::to_array<std::int32_t>({6, 10, 13, 17, 22, 24, 30, 34, 37, 40, 43, 49, 50, 51, 68, 71});

}  // namespace

HRESULT CComponent::OnSelect(IDataObject* dataObject, LPARAM arg) {
  const bool scopeItem = LOWORD(arg) != 0;
  if (HIWORD(arg) == 0) {
    if (dataObject != nullptr && !scopeItem) SetDeselectionVerbs();
    return S_OK;
  }
  CNode* node = ExtractNodePointer(dataObject, false);
  const CDataObject* object = ExtractDataObjectContainer(dataObject, false);
  if (node == nullptr && object != nullptr) node = object->GetNode(0);
  m_pSelectedNode = node;
  if (object != nullptr) SetSelectionVerbs(object->GetNodeType(), scopeItem);
  return S_OK;
}

HRESULT CComponent::OnDoubleClick(IDataObject* dataObject) {
  CNode* node = ExtractNodePointer(dataObject, false);
  if (node == nullptr || m_pComponentData == nullptr) return S_FALSE;
  const std::int32_t type = node->m_nNodeType;
  if (type == NODETYPE_ROOT) return S_OK;
  if (IsOneOf(type, kOpenedInScope)) {
    if (m_pConsole != nullptr) m_pConsole->SelectScopeItem(node->m_hScopeItem);
    return S_OK;
  }
  if (IsOneOf(type, kItemsWithProperties) || IsPreferenceItemType(type)) {
    m_pComponentData->Commands().Properties(*m_pComponentData, node);
    return S_OK;
  }
  if (type == NODETYPE_IP_RANGE) m_pComponentData->Commands().Properties(*m_pComponentData, node);
  return S_FALSE;
}

HRESULT CComponent::OnRefresh(IDataObject* dataObject) {
  CNode* node = ExtractNodePointer(dataObject, false);
  if (node == nullptr || m_pComponentData == nullptr) return S_FALSE;
  // A node right-clicked in the tree while another is shown is refreshed
  // in passing: the list stays the shown node's.
  m_pRefreshedInPassing = node != m_pShownNode ? node : nullptr;
  const HRESULT hr = Refresh(node);
  m_pRefreshedInPassing = nullptr;
  return hr;
}

void CComponent::UpdateList(CNode* node) {
  if (node != m_pRefreshedInPassing) ShowNode(node);
}

HRESULT CComponent::Refresh(CNode* node) {
  const std::int32_t type = node->m_nNodeType;
  switch (type) {
    case NODETYPE_CLIENT_LISTINGS:
    case NODETYPE_LOG_REPORTS:
      m_pComponentData->RefreshReportFolder(type);
      return S_OK;
    case NODETYPE_CLIENT_MANAGER:
      m_pComponentData->RefreshClientManager();
      return S_OK;
    case NODETYPE_SOFTWARE_MANAGER:
      m_pComponentData->RefreshSoftwareManager();
      return S_OK;
    case NODETYPE_GROUP_LEVEL1:
    case NODETYPE_GROUP_LEVEL2:
    case NODETYPE_GROUP_LEVEL3:
      if (node->m_nChildItemType == NODETYPE_CLIENT) return RefreshNode(node);
      m_pComponentData->RefreshClientManager();
      return S_OK;
    default:
      break;
  }
  if (IsOneOf(type, kRefreshedInPlace)) return RefreshNode(node);
  if ((IsOneOf(type, kRefreshedThroughParent) || IsPreferenceItemType(type)) && node->m_pParent != nullptr) {
    CNode* parent = node->m_pParent;
    const HRESULT hr = RefreshNode(parent);
    m_pComponentData->SelectScopeNode(parent);
    return hr;
  }
  return S_FALSE;
}

namespace {

// The addresses of the children of `node` and of theirs; only addresses are
// compared with them, so a node already freed is never read.
void CollectBelow(const CNode* node, std::unordered_set<const void*>& below) {
  for (const auto& child : node->Children()) {
    below.insert(child.get());
    CollectBelow(child.get(), below);
  }
}

}  // namespace

bool CComponent::ForgetItemsBelow(const CNode* node) {
  if (node == nullptr) return false;
  std::unordered_set<const void*> below;
  CollectBelow(node, below);
  if (below.contains(m_pSelectedNode)) m_pSelectedNode = nullptr;
  if (below.contains(m_pShownNode)) m_pShownNode = nullptr;
  if (m_pResultData == nullptr) return false;
  RESULTDATAITEM item;
  item.mask = RDI_PARAM;
  for (item.nIndex = 0;; ++item.nIndex) {
    item.itemID = 0;
    if (FAILED(m_pResultData->GetItem(&item))) return false;
    if (below.contains(reinterpret_cast<const void*>(item.lParam))) break;
  }
  m_pResultData->DeleteAllRsltItems();
  return true;
}

bool CComponent::ShowingScopeItems() const {
  RESULTDATAITEM first;
  first.nIndex = 0;
  return m_pResultData != nullptr && SUCCEEDED(m_pResultData->GetItem(&first)) && first.bScopeItem;
}

HRESULT CComponent::RefreshNode(CNode* node) {
  const bool shown = node == m_pShownNode;
  if ((shown && ShowingScopeItems()) || !IsOneOf(node->m_nChildItemType, kRebuiltLists)) return S_FALSE;
  // The list forgets the node's items whether or not it is the one shown.
  ForgetItemsBelow(node);
  node->DeleteChildren();
  node->m_bExpanded = false;
  node->m_bChildrenBuilt = false;
  m_pComponentData->ExpandNode(node);
  if (shown) InsertResultItems(node);
  return S_OK;
}
