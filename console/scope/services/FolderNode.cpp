// The folder nodes of the current database that wizards and commands store
// into, each node on the way selected, and so filled, when it was never
// expanded.
#include "console/scope/ComponentData.h"
#include "console/scope/services/ReportFolders.h"
#include "console/tree/NodeTypes.h"

void CComponentData::SelectAndExpand(CNode* node) {
  if (node == nullptr) return;
  SelectScopeNode(node);
  // The console expands a selected node when it next draws it; the caller
  // needs its children now.
  ExpandNode(node);
}

CNode* CComponentData::GetFolderNode(std::int32_t type) {
  CNode* database = m_pCurrentNode != nullptr ? m_pCurrentNode->m_pDatabaseNode : nullptr;
  if (database == nullptr) {
    ShowNullPointer();
    return nullptr;
  }
  if (!database->m_bExpanded) SelectAndExpand(database);
  CNode* folder = nullptr;
  if (type == NODETYPE_UPDATE_MANAGER) {
    folder = database->FindNode(NODETYPE_UPDATE_MANAGER, 0);
  } else if (IsReportFolder(type)) {
    CNode* reports = database->FindNode(NODETYPE_REPORT_MANAGER, 0);
    if (reports != nullptr && !reports->m_bExpanded) SelectAndExpand(reports);
    folder = database->FindNode(NODETYPE_REPORT_MANAGER, type);
  } else {
    return nullptr;
  }
  if (folder == nullptr) {
    ShowNullPointer();
    return nullptr;
  }
  SelectAndExpand(folder);
  return folder;
}
