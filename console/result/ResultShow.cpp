// Showing a node in the result list: the client count, the columns of its
// child-item type, its children as items, and the status bar.
#include <list>
#include <optional>
#include <vector>

#include "console/app/SnapinIds.h"
#include "console/result/Component.h"
#include "console/result/ResultColumns.h"
#include "console/scope/ComponentData.h"
#include "console/tree/Node.h"
#include "console/tree/NodeTypes.h"
#include "console/util/files/FileVersionText.h"
#include "platform/text/format.h"

namespace {

constexpr const wchar_t* kClientCountText = L"   Number of Clients: %d";
constexpr const wchar_t* kCurrentViewText = L"Current View: %s";
constexpr const wchar_t* kVersionText = L"Version %s";

// True for each type from the Client Manager's through the client's, both included, so that
// family's types must be numbered between those two.
bool IsClientManagerType(std::int32_t type) { return type >= NODETYPE_CLIENT_MANAGER && type <= NODETYPE_CLIENT; }

bool IsClientColumnSet(std::int32_t childItemType) {
  return childItemType == NODETYPE_CLIENT || childItemType == NODETYPE_LISTED_CLIENT;
}

// The view level whose clients a client-manager node counts: its own level
// for a group, the whole current view for the Client Manager and a client.
int CountLevel(std::int32_t type) {
  // A group's level is its distance from the Client Manager's type, so the group types must follow
  // it in order; -1 lies outside 1 to 3, which GetGroupClients takes as the whole current view.
  return type >= NODETYPE_GROUP_LEVEL1 && type <= NODETYPE_GROUP_LEVEL3 ? type - NODETYPE_CLIENT_MANAGER : -1;
}

}  // namespace

// The count comes before the status texts, which print m_nClientCount; the node is recorded as
// shown even when it is null.
HRESULT CComponent::ShowNode(CNode* node) {
  if (m_pHeaderCtrl == nullptr || m_pResultData == nullptr) return E_UNEXPECTED;
  m_pShownNode = node;
  // With no node the header gets the columns of child type 0, the status bar keeps only its
  // version part, and S_FALSE says nothing was shown.
  if (node == nullptr) {
    InsertColumns(nullptr);
    SetStatusTexts(nullptr);
    return S_FALSE;
  }
  CountClients(node);
  InsertColumns(node);
  InsertResultItems(node);
  SetStatusTexts(node);
  if (node->m_bViewsChanged) {
    // The mark goes first: updating the pane shows a node, maybe this one.
    node->m_bViewsChanged = false;
    CNode* current = m_pComponentData != nullptr ? m_pComponentData->GetCurrentNode() : nullptr;
    // This node has just been shown: it is shown once.
    if (node->m_nNodeType == NODETYPE_CLIENT_VIEWS && current != nullptr && current != node) {
      m_pComponentData->UpdateResultPane(current);
    }
  }
  return S_OK;
}

void CComponent::InsertColumns(const CNode* node) {
  // Deleting column 0 until the header refuses removes every column, as the remaining ones move
  // down after each deletion.
  while (SUCCEEDED(m_pHeaderCtrl->DeleteColumn(0))) {
  }
  const std::int32_t childItemType = node != nullptr ? node->m_nChildItemType : 0;
  if (childItemType == NODETYPE_DEFAULT_IMAGE) return InsertDefaultImageGroupHeaders(node);
  int index = 0;
  for (const ResultColumn& column : ResultColumnSet(childItemType)) {
    m_pHeaderCtrl->InsertColumn(index++, ColumnTitle(column).c_str(), LVCFMT_LEFT, column.width);
  }
}

void CComponent::InsertDefaultImageGroupHeaders(const CNode* node) {
  IDatabaseComponent* database = m_pComponentData != nullptr ? m_pComponentData->Database() : nullptr;
  if (database == nullptr) return ShowNullPointer();
  std::list<GROUPTYPEINFO>* groupTypes = nullptr;
  // A refused list counts as none, so every group column falls back.
  if (!database->GetGroupTypeList(node->m_pDatabaseHandle, &groupTypes)) groupTypes = nullptr;
  // Finds the group type named "group" plus the number by exact comparison, e.g. group 2 seeks
  // L"group2"; none without a list or a match.
  const auto description = [groupTypes](int group) -> std::optional<std::wstring> {
    if (groupTypes == nullptr) return std::nullopt;
    const std::wstring name = L"group" + std::to_wstring(group);
    for (const GROUPTYPEINFO& type : *groupTypes) {
      if (type.GROUPNM == name) return type.GROUPDSC;
    }
    return std::nullopt;
  };
  std::wstring previous;
  int index = 0;
  for (const ResultColumn& column : ResultColumnSet(NODETYPE_DEFAULT_IMAGE)) {
    std::wstring title(column.title);
    // The column at kFirstGroupColumn is group 1, the next group 2, up to kGroupColumnCount; other
    // columns keep their fixed titles.
    const int group = index - kFirstGroupColumn + 1;
    // A group without a description repeats the title of the column before it.
    if (group >= 1 && group <= kGroupColumnCount) title = description(group).value_or(previous);
    m_pHeaderCtrl->InsertColumn(index++, title.c_str(), LVCFMT_LEFT, column.width);
    previous = title;
  }
}

void CComponent::InsertResultItems(const CNode* node) {
  m_pResultData->DeleteAllRsltItems();
  int index = 0;
  for (const auto& child : node->Children()) InsertResultItem(child.get(), index++);
}

void CComponent::InsertResultItem(CNode* child, int index) {
  // A folder listed beside the items stays the scope pane's: the console
  // asks the scope pane for its data object, and its scope item is kept.
  const auto def = FindNodeType(child->m_nNodeType);
  const bool scopeItem = def && def->kind != NodeKind::result;
  RESULTDATAITEM item;
  item.mask = RDI_STR | RDI_IMAGE | RDI_PARAM | RDI_INDEX;
  item.bScopeItem = scopeItem ? TRUE : FALSE;
  item.str = MMC_CALLBACK;
  item.nImage = child->m_nImage;
  // The row carries the node pointer, which is how later notifications find the node, so the node
  // must outlive its row.
  item.lParam = reinterpret_cast<LPARAM>(child);
  item.nIndex = index;
  // Only result items take the new row's ID; a failed insertion leaves m_hScopeItem as it was.
  if (SUCCEEDED(m_pResultData->InsertItem(&item)) && !scopeItem) child->m_hScopeItem = item.itemID;
}

void CComponent::CountClients(const CNode* node) {
  // The flag is cleared only after a good count, so a refusal is retried on the next show while
  // the old count stays.
  if (!IsClientManagerType(node->m_nNodeType) || node->Children().empty() || !m_bRecount) return;
  if (m_pComponentData == nullptr) return;
  std::vector<CLIENTINFO> clients;
  if (!m_pComponentData->GetGroupClients(CountLevel(node->m_nNodeType), node, clients)) return;
  m_nClientCount = static_cast<int>(clients.size());
  m_bRecount = false;
}

void CComponent::SetStatusTexts(const CNode* node) {
  const bool clientManager = node != nullptr && IsClientManagerType(node->m_nNodeType);
  if (clientManager) {
    std::wstring count = tolmira::text::format(kClientCountText, m_nClientCount);
    m_pResultData->SetDescBarText(count.data());
    m_strMiddleStatus = std::move(count);
  } else {
    m_strMiddleStatus.clear();
  }

  std::wstring left;
  if (node != nullptr) {
    const bool clientColumns = IsClientColumnSet(node->m_nChildItemType);
    // True when the child type's set is the very array type 0 gets, which is how a type without
    // its own columns is recognised.
    const bool defaultColumns = ResultColumnSet(node->m_nChildItemType).data() == ResultColumnSet(0).data();
    const bool namesView =
        clientColumns || (defaultColumns && node->m_nNodeType >= NODETYPE_CLIENT_MANAGER &&
                          node->m_nNodeType <= NODETYPE_GROUP_LEVEL3);
    if (namesView) {
      const std::optional<tag_VIEWINFO> view =
          m_pComponentData != nullptr ? m_pComponentData->GetCurrentViewInfo(false, node) : std::nullopt;
      // Without a view the status bar stays as it was.
      if (!view) return;
      left = tolmira::text::format(kCurrentViewText, view->VIEWNAME);
    } else if (defaultColumns && node->m_nNodeType == NODETYPE_DATABASE && node->m_pConnectInfo) {
      left = node->m_pConnectInfo->szServer;
    }
  }

  std::wstring version;
  quillane::GetFileVersionShort(version);
  const std::wstring right = tolmira::text::format(kVersionText, version);
  // Left, middle and right are joined by '|'; with no middle text the middle part is the literal
  // %0, an escaped percent followed by 0.
  std::wstring status = m_strMiddleStatus.empty() ? tolmira::text::format(L"%s|%%%i|%s", left, 0, right)
                                                  : tolmira::text::format(L"%s|%s|%s", left, m_strMiddleStatus, right);
  // Without a console nothing is shown, yet m_strMiddleStatus has already changed.
  if (m_pConsole != nullptr) m_pConsole->SetStatusText(status.data());
}
