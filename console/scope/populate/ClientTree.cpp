// The client tree of the current view: the Client Manager and the group
// nodes of levels 1 to 3 list either the next level's group values or, at
// the view's last level, the clients themselves.
#include <array>

#include "console/result/Component.h"
#include "console/scope/ComponentData.h"
#include "console/scope/populate/ColumnTexts.h"
#include "console/tree/NodeTypes.h"

namespace {

// The group path of `node` at `level`: the names from level 1 down to the
// node; no level chosen for any level outside 1 to 3.
struct NodeGroupPath {
  std::array<std::wstring, 3> names;
  GROUPPATH path;

  NodeGroupPath(int level, const CNode* node) {
    if (level < 1 || level > 3) return;
    for (int index = level - 1; index >= 0 && node != nullptr; --index, node = node->m_pParent) {
      names[index] = node->m_szName;
      path.GROUP[index] = &names[index];
    }
  }
};

}  // namespace

bool CComponentData::GetGroupClients(int level, const CNode* node, std::vector<CLIENTINFO>& clients) {
  IDatabaseComponent* database = Database();
  if (node == nullptr || database == nullptr || m_pCurrentNode == nullptr) return false;
  const NodeGroupPath group(level, node);
  std::list<CLIENTINFO>* list = nullptr;
  if (!database->GetClientList(m_pCurrentNode->m_pDatabaseHandle, nullptr, &group.path, &list) || list == nullptr) {
    ShowLastError();
    return false;
  }
  clients.assign(list->begin(), list->end());
  return true;
}

bool CComponentData::GetGroupNodes(int level, const CNode* node, std::vector<GROUPNODEINFO>& values) {
  IDatabaseComponent* database = Database();
  if (node == nullptr || database == nullptr || m_pCurrentNode == nullptr) return false;
  const NodeGroupPath group(level, node);
  std::list<GROUPNODEINFO>* list = nullptr;
  if (!database->GetGroupNodeList(m_pCurrentNode->m_pDatabaseHandle, &group.path, &list) || list == nullptr) {
    ShowLastError();
    return false;
  }
  values.assign(list->begin(), list->end());
  return true;
}

bool CComponentData::PopulateClientTree(CNode* node, int viewLevel, bool insertScope) {
  if (node == nullptr) return false;
  const std::optional<tag_VIEWINFO> view = GetCurrentViewInfo(false, node);
  if (!view) return false;

  if (viewLevel >= view->LEVELS) {
    if (!node->m_bChildrenBuilt) {
      std::vector<CLIENTINFO> clients;
      if (!GetGroupClients(viewLevel, node, clients)) return false;
      if (m_pComponent != nullptr) m_pComponent->SetClientCount(static_cast<int>(clients.size()));
      node->m_nChildItemType = NODETYPE_CLIENT;
      const NodeTypeDef def = *FindNodeType(NODETYPE_CLIENT);
      for (const CLIENTINFO& client : clients) {
        CNode* item = AddChildNode(node, NODETYPE_CLIENT, client.CLNAME, L"", def.image, 0, false, false);
        item->SetClientInfo(client);
        SetClientColumns(*item, client);
      }
    }
    UpdateResultPane(node);
    return true;
  }

  if (node->m_bChildrenBuilt) {
    ReinsertChildren(node);
  } else {
    std::vector<GROUPNODEINFO> values;
    if (!GetGroupNodes(viewLevel, node, values)) return false;
    node->m_nChildItemType = 0;
    const int childLevel = viewLevel + 1;
    // Once "Unassigned" came, it and every later value list clients.
    bool unassignedSeen = false;
    for (const GROUPNODEINFO& value : values) {
      unassignedSeen = unassignedSeen || value.VALUE == kUnassignedGroup;
      const std::int32_t childItemType =
          GroupChildItemType(childLevel, view->LEVELS, unassignedSeen ? std::wstring_view(kUnassignedGroup) : value.VALUE);
      AddChildNode(node, NODETYPE_CLIENT_MANAGER + childLevel, value.VALUE, L"", 2, childItemType, insertScope, true);
    }
  }
  UpdateResultPane(node);
  return true;
}
