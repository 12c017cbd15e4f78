// What the scope pane reads of the database for its own operations: the
// current user's view, the clients of a group, and the audit entry's
// common fields.
#include "console/controls/MessageBoxes.h"
#include "console/scope/ComponentData.h"
#include "platform/time/datetime.h"

namespace {

constexpr const wchar_t* kNoViewText =
    L"A view is not currently assigned to the Client Manager.\nPlease run the View Wizard to correct this problem.";

}  // namespace

std::optional<tag_VIEWINFO> CComponentData::GetCurrentViewInfo(bool showMessage, const CNode* node) {
  if (node == nullptr) node = m_pCurrentNode;
  IDatabaseComponent* database = Database();
  tag_VIEWINFO* view = nullptr;
  if (node != nullptr && database != nullptr && database->GetCurrentViewInfo(node->m_pDatabaseHandle, &view) &&
      view != nullptr) {
    return *view;
  }
  if (showMessage) quillane::MsgBoxText(kNoViewText, nullptr, quillane::kBoxWarning);
  return std::nullopt;
}

bool CComponentData::GetGroupClients(int level, const CNode* node, std::vector<CLIENTINFO>& clients) {
  IDatabaseComponent* database = Database();
  if (node == nullptr || database == nullptr || m_pCurrentNode == nullptr) return false;
  // The path is made of the names from the group up to level 1.
  GROUPPATH path;
  std::array<std::wstring, 3> names;
  if (level >= 1 && level <= 3) {
    const CNode* at = node;
    for (int index = level - 1; index >= 0 && at != nullptr; --index, at = at->m_pParent) {
      names[index] = at->m_szName;
      path.GROUP[index] = &names[index];
    }
  }
  std::list<CLIENTINFO>* list = nullptr;
  if (!database->GetClientList(m_pCurrentNode->m_pDatabaseHandle, nullptr, &path, &list) || list == nullptr) {
    ShowLastError();
    return false;
  }
  clients.assign(list->begin(), list->end());
  return true;
}

void CComponentData::InitLogEntry(LOGENTRYINFO& entry) const {
  entry.CREATETIME = tolmira::time::DateTime::now();
  entry.USERID = m_strUserName;
  entry.ERRCODE = 0;
}
