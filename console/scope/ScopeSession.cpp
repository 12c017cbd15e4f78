// What the scope pane reads of the database for its own operations: the
// current user's view, and the audit entry's common fields.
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

void CComponentData::InitLogEntry(LOGENTRYINFO& entry) const {
  entry.CREATETIME = tolmira::time::DateTime::now();
  entry.USERID = m_strUserName;
  entry.ERRCODE = 0;
}
