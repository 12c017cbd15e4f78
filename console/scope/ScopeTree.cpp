// The tree services of the scope pane: creating and inserting nodes, and
// finding nodes and client fields in the tree.
#include <memory>

#include "console/app/DebugOutput.h"
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"

namespace {

// What the debug output says when the console refused an item.
const wchar_t* InsertFailureText(HRESULT hr) {
  // Only the three failure codes that have their own text are told apart; every other HRESULT gets
  // the generic message.
  switch (hr) {
    case E_UNEXPECTED:
      return L"An unexpected error occurred.\n";
    case E_OUTOFMEMORY:
      return L"Memory allocation failed.\n";
    case E_INVALIDARG:
      return L"An invalid argument was passed.\n";
    default:
      return L"An unknown error occurred.\n";
  }
}

}  // namespace

// Returns nullptr without building anything when parent or info is null. Otherwise ownership
// passes to the parent through AddChild, and the pointer AddChild returns is handed back.
CNode* CComponentData::CreateNode(CNode* parent, const NODEINFO* info, bool insert, bool hasChildren) {
  if (parent == nullptr || info == nullptr) return nullptr;
  auto created = std::make_unique<CNode>();
  created->SetNodeInfo(*info);
  // The node's own address is its cookie, so a cookie the console passes back leads straight to
  // this node.
  created->m_cookie = reinterpret_cast<MMC_COOKIE>(created.get());
  // m_pParent comes from info, not from the parent argument; Load passes &m_root for both.
  created->m_pParent = info->pParent;
  CNode* node = parent->AddChild(std::move(created));
  // With insert false the node exists only in the tree; ReinsertChildren can give it a scope item
  // later.
  if (insert) InsertScopeItem(parent, node, hasChildren);
  return node;
}

HRESULT CComponentData::InsertScopeItem(CNode* parent, CNode* node, bool hasChildren) {
  if (parent == nullptr || node == nullptr || m_pConsoleNameSpace == nullptr) return E_POINTER;
  SCOPEDATAITEM item;
  item.mask = SDI_STR | SDI_IMAGE | SDI_OPENIMAGE | SDI_PARAM;
  // Setting SDI_CHILDREN with a count of 0 tells the console the item has no children, so no
  // expand mark is drawn. When children are expected, the flag is left out.
  if (!hasChildren) {
    item.mask |= SDI_CHILDREN;
    item.cChildren = 0;
  }
  // MMC_CALLBACK makes the console ask the snap-in for the name each time it draws the item,
  // instead of storing a copy.
  item.displayname = MMC_CALLBACK;
  item.nImage = node->m_nImage;
  // The open image is the next index after the closed one, so a node with image 0 shows image 1
  // when expanded.
  item.nOpenImage = node->m_nImage + 1;
  // lParam carries the node pointer, the same value as its cookie.
  item.lParam = reinterpret_cast<LPARAM>(node);
  // The root's scope item is the static node's.
  item.relativeID = parent->m_hScopeItem;
  const HRESULT hr = m_pConsoleNameSpace->InsertItem(&item);
  if (SUCCEEDED(hr)) {
    // InsertItem fills item.ID. SelectScopeNode needs it, and it skips nodes whose handle is still
    // 0.
    node->m_hScopeItem = item.ID;
  } else {
    DebugOutput(InsertFailureText(hr));
  }
  return hr;
}

void CComponentData::ReinsertChildren(CNode* node) {
  if (node == nullptr) return;
  // Every child is inserted as possibly having children. The HRESULT of each insert is dropped, so
  // one failure does not stop the rest.
  for (const auto& child : node->Children()) InsertScopeItem(node, child.get(), true);
}

HRESULT CComponentData::QueryCurrentNode(CNode** node) const {
  if (node == nullptr) return E_POINTER;
  *node = m_pCurrentNode;
  return S_OK;
}

CNode* CComponentData::GetClientManagerNode() const {
  return m_pCurrentNode != nullptr ? m_pCurrentNode->FindNode(NODETYPE_CLIENT_MANAGER, 0) : nullptr;
}

bool CComponentData::GetViewGroupFields(const tag_VIEWINFO& view, CLIENTINFO& client,
                                        std::array<std::wstring*, 3>& fields) {
  fields = {};
  // At most three levels are filled. With LEVELS 2 only fields[0] and fields[1] are set, and
  // fields[2] stays null from the reset above.
  for (int level = 0; level < 3 && level < view.LEVELS; ++level) {
    const std::wstring& column = view.GROUP[level];
    if (column == L"group1") {
      fields[level] = &client.GROUP[0];
    } else if (column == L"group2") {
      fields[level] = &client.GROUP[1];
    } else if (column == L"group3") {
      fields[level] = &client.GROUP[2];
    } else if (column == L"OS") {
      fields[level] = &client.OS;
    } else if (column == L"Image") {
      fields[level] = &client.IMAGE;
    } else {
      // An unknown column name returns false with the earlier levels already set and the later
      // ones still null.
      return false;
    }
  }
  return true;
}

void CComponentData::CollectClientNodes(const CNode* node, std::vector<CNode*>& clients) {
  if (node == nullptr) return;
  for (const auto& child : node->Children()) {
    // A client node is collected but its children are not visited; every other node is searched
    // recursively.
    if (child->m_nNodeType == NODETYPE_CLIENT) {
      clients.push_back(child.get());
    } else {
      CollectClientNodes(child.get(), clients);
    }
  }
}

void CComponentData::SelectScopeNode(const CNode* node) {
  // Nodes not yet inserted into the console, with scope item 0, are silently not selected.
  if (node != nullptr && m_pConsole != nullptr && node->m_hScopeItem != 0) m_pConsole->SelectScopeItem(node->m_hScopeItem);
}
