// Archiving the audit log and exporting the default software tables of the
// current database.
#include "console/dialogs/tools/DlgArchiveLog.h"
#include "console/dialogs/tools/DlgExportTables.h"
#include "console/scope/ComponentData.h"

namespace {

constexpr const wchar_t* kNoArchiveRightText =
    L"You do not have permission to archive log items.  Please contact your administrator to obtain permission.";

}  // namespace

// Needs a live handle and the ARCHIVELOG right; the current node is refreshed after OK.
void CComponentData::OnArchiveLog() {
  DbConnection* database = RequireHandle(m_pCurrentNode);
  if (database == nullptr) return;
  if (!HasRight(m_pCurrentNode, &CPermissions::ARCHIVELOG, kNoArchiveRightText)) return;
  quillane::CDlgArchiveLog dialog(database, this);
  if (dialog.DoModal() == IDOK) RefreshCurrentNode();
}

// Needs only a live handle; no right is checked and the dialog's result is ignored.
void CComponentData::OnExportTables() {
  DbConnection* database = RequireHandle(m_pCurrentNode);
  if (database == nullptr) return;
  quillane::CDlgExportTables dialog(database, this);
  dialog.DoModal();
}
