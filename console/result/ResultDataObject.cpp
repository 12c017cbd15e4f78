// The data objects of result items, built from the list's selection: one
// item, or several as a multi-selection object that carries each item's own.
#include <new>
#include <vector>

#include "console/app/SnapinIds.h"
#include "console/result/Component.h"
#include "console/scope/ComponentData.h"
#include "console/tree/DataObject.h"
#include "console/tree/Node.h"
#include "console/tree/NodeTypes.h"

namespace {

// The kinds of result items that have data objects.
bool OffersDataObject(std::int32_t kind) {
  // Kinds are matched as raw node-type numbers. Any kind outside this list falls back to
  // IsPreferenceItemType, so preference items also get data objects.
  switch (kind) {
    case 6: case 10: case 13: case 17: case 22: case 24: case 30: case 34: case 37:
    case 40: case 43: case 51: case 68: case 71:
      return true;
    default:
      return IsPreferenceItemType(kind);
  }
}

// The type that stands for several items of a kind.
std::int32_t PluralType(std::int32_t kind) {
  // Only these seven kinds have a separate multi-selection type. Any other kind comes back
  // unchanged, so its multi-selection carries the single-item type.
  switch (kind) {
    case NODETYPE_CLIENT: return 7;
    case NODETYPE_PACKAGE: return 11;
    case NODETYPE_UPDATE: return 14;
    case NODETYPE_SUBNET: return 38;
    case NODETYPE_VIEW: return 44;
    case NODETYPE_REPOSITORY: return 52;
    case NODETYPE_IP_RANGE: return 72;
    default: return kind;
  }
}

}  // namespace

HRESULT CComponent::QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES type, IDataObject** dataObject) {
  if (dataObject == nullptr) return E_POINTER;
  *dataObject = nullptr;
  // Scope items, and cookie 0 for the snap-in's root, are answered by the component data. Only
  // result items are built here.
  if (type == CCT_SCOPE || cookie == 0) {
    return m_pComponentData != nullptr ? m_pComponentData->QueryDataObject(cookie, type, dataObject) : E_UNEXPECTED;
  }
  std::vector<CNode*> selected;
  RESULTDATAITEM item;
  // Index -1 starts the search before the first item, and the LVIS_SELECTED state makes
  // GetNextItem step over selected items only. Each lParam is read back as a CNode pointer.
  item.nIndex = -1;
  item.nState = LVIS_SELECTED;
  while (m_pResultData != nullptr && m_pResultData->GetNextItem(&item) == S_OK) {
    selected.push_back(reinterpret_cast<CNode*>(item.lParam));
  }
  if (selected.empty() || selected.front() == nullptr) return S_FALSE;
  const CNode* parent = selected.front()->m_pParent;
  if (parent == nullptr || parent->Children().empty()) return S_FALSE;
  // The kind comes from the parent's first child, not from each selected node, so every selected
  // item is taken to be of that one kind.
  const std::int32_t kind = parent->Children().front()->m_nNodeType;
  if (!OffersDataObject(kind)) return S_FALSE;

  auto* object = new (std::nothrow) CDataObject();
  if (object == nullptr) return E_OUTOFMEMORY;
  if (selected.size() == 1) {
    object->SetCookie(cookie, CCT_RESULT, kind);
    *dataObject = object;
    return S_OK;
  }
  object->SetOwnership(true, true, true);
  object->SetCookie(cookie, CCT_RESULT, PluralType(kind));
  for (CNode* node : selected) {
    // Each selected node adds one node type, one single-item data object whose cookie is the node
    // itself, and the node.
    object->AddNodeType(cNodeTypeScopePane);
    auto* single = new (std::nothrow) CDataObject();
    if (single == nullptr) {
      object->Release();
      return E_OUTOFMEMORY;
    }
    single->SetCookie(reinterpret_cast<MMC_COOKIE>(node), CCT_RESULT, kind);
    object->AddItemDataObject(single);
    object->AddNode(node);
  }
  *dataObject = object;
  return S_OK;
}
