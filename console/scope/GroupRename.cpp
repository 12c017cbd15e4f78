// Renaming a node in place. A client group's new name is written into every
// client of the group as one change of the database: either every client is
// stored or, at the first refusal, none is, so the group is never left half
// renamed.
#include <list>

#include "console/controls/MessageBoxes.h"
#include "console/scope/ComponentData.h"
#include "console/scope/rights/PermissionRefusal.h"
#include "console/tree/DataObjectExtract.h"
#include "console/tree/NodeTypes.h"
#include "console/util/text/NameChecks.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"

namespace {

constexpr const wchar_t* kNoGroupRightText =
    L"You do not have permission to create or modify client groups.  Please contact your administrator to obtain "
    L"permission.";
constexpr const wchar_t* kNoClientInfoRightText =
    L"You do not have permission to modify client information, including the groups they belong to.  Please contact "
    L"your administrator to obtain permission.";
constexpr const wchar_t* kRenamedGroupAction = L"Changed group name from \"%s\" to \"%s\"";
// A view level whose column is none the rename can write.
constexpr const wchar_t* kUnknownLevelColumnText =
    L"The group cannot be renamed: its level of the current view names no client column that a group name can be "
    L"written to.";

bool IsGroupNode(const CNode& node) {
  return node.m_nNodeType >= NODETYPE_GROUP_LEVEL1 && node.m_nNodeType <= NODETYPE_GROUP_LEVEL3;
}

}  // namespace

// A null name is taken as empty text and checked like any other before the node is looked up. Only
// group nodes reach the database. Any other node just takes the new name in memory, cut to fit its
// name buffer.
HRESULT CComponentData::OnRename(IDataObject* dataObject, const wchar_t* newName) {
  const std::wstring name = newName != nullptr ? newName : L"";
  if (!quillane::IsValidDbText(name)) {
    quillane::MsgBoxText(kInvalidGroupNameText, nullptr, quillane::kBoxWarning);
    return S_FALSE;
  }
  CNode* node = ExtractNodePointer(dataObject, true);
  if (node == nullptr) {
    ShowNullPointer();
    return S_FALSE;
  }
  if (IsGroupNode(*node)) return RenameGroup(node, name);
  tolmira::text::copy_bounded(node->m_szName, std::wstring_view(name));
  return S_OK;
}

// Both rights are checked, and the client list, the view and its column are all fetched before
// anything is written. A refusal at any of these steps returns S_FALSE and leaves both the
// database and the tree as they were.
HRESULT CComponentData::RenameGroup(CNode* node, const std::wstring& newName) {
  IDatabaseComponent* database = Database();
  if (node->m_pDatabaseHandle == nullptr || database == nullptr) {
    ShowNullPointer();
    return S_FALSE;
  }
  const CPermissions rights(database, node->m_pDatabaseHandle,
                            [](const std::wstring& text) { quillane::MsgBoxCString(text, nullptr, quillane::kBoxWarning); });
  // Both rights are needed. Because the check short-circuits, a missing group right shows only its
  // own box, and the client-information right is then not checked.
  if (!CheckPermission(rights, &CPermissions::CHGCLGRP, kNoGroupRightText, ShowPermissionRefusal) ||
      !CheckPermission(rights, &CPermissions::CHGCLINFO, kNoClientInfoRightText, ShowPermissionRefusal)) {
    return S_FALSE;
  }

  // This is the same offset that ExpandNode passes to PopulateClientTree. The code below indexes
  // fields[level - 1] among three entries, so it treats a group's offset as a level counted from
  // 1.
  const int level = node->m_nNodeType - NODETYPE_CLIENT_MANAGER;
  std::vector<CLIENTINFO> clients;
  if (!GetGroupClients(level, node, clients)) return S_FALSE;
  const std::optional<tag_VIEWINFO> view = GetCurrentViewInfo(false, node);
  if (!view) {
    ShowNullPointer();
    return S_FALSE;
  }
  // A level that names no known column is refused before anything is stored.
  CLIENTINFO probe;
  std::array<std::wstring*, 3> fields;
  // The probe client is used only to learn whether the view maps this level to a column. If it
  // does not, nothing has been stored yet.
  if (!GetViewGroupFields(*view, probe, fields) || fields[level - 1] == nullptr) {
    quillane::MsgBoxText(kUnknownLevelColumnText, nullptr, quillane::kBoxWarning);
    return S_FALSE;
  }
  // Renaming to kUnassignedGroup clears the column by storing empty text. The log entry and the
  // node name still receive newName itself.
  const std::wstring value = newName == kUnassignedGroup ? std::wstring() : newName;
  std::list<CLIENTINFO> renamed;
  for (CLIENTINFO& client : clients) {
    // GetViewGroupFields re-points the three field pointers into the current client, so the write
    // lands in that client and not in the probe.
    GetViewGroupFields(*view, client, fields);
    *fields[level - 1] = value;
    renamed.push_back(client);
  }
  // All renamed clients go to the database in a single call. If it fails, no node in the tree is
  // touched and the group keeps its old name.
  if (!database->ModifyClientInfoList(node->m_pDatabaseHandle, &renamed)) {
    ShowLastError();
    return S_FALSE;
  }

  LOGENTRYINFO entry;
  InitLogEntry(entry);
  // This runs before the node's name is overwritten below, so the first %s still receives the old
  // group name.
  entry.ACTION = tolmira::text::format(kRenamedGroupAction, node->m_szName, newName);
  // A failure to log is only reported: the stored rename stands and the tree is still updated.
  if (!database->AddLogEntry(node->m_pDatabaseHandle, &entry)) ShowLastError();

  std::vector<CNode*> clientNodes;
  CollectClientNodes(node, clientNodes);
  for (CNode* clientNode : clientNodes) {
    // Client nodes without client information are skipped. Every other node gets the same column
    // write as the stored clients, so the tree matches the database.
    if (clientNode->m_pClientInfo == nullptr) continue;
    CLIENTINFO client = *clientNode->m_pClientInfo;
    GetViewGroupFields(*view, client, fields);
    *fields[level - 1] = value;
    clientNode->SetClientInfo(client);
  }
  tolmira::text::copy_bounded(node->m_szName, std::wstring_view(newName));
  return S_OK;
}
