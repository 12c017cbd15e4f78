// The user commands: adding a user picked with the user browser, and the
// permissions of a user (administrators only).
#include "console/controls/MessageBoxes.h"
#include "console/dialogs/configuration/DlgUserPerms.h"
#include "console/dialogs/configuration/UserBrowser.h"
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"
#include "console/util/text/ErrorText.h"

namespace {

constexpr const wchar_t* kNoUserRightText =
    L"You do not have permission to modify user permissions.   Please contact your administrator to obtain "
    L"permission.";

}  // namespace

void CComponentData::OnNewUser() {
  // No right is checked here. PickUser's sign decides the outcome: negative shows the browser's
  // last error, zero does nothing, and positive adds the user and rebuilds the folder.
  CNode* folder = ConfigurationFolder(NODETYPE_USER_PERMISSIONS);
  if (folder == nullptr || RequireHandle(folder) == nullptr) return;
  quillane::CUserBrowser browser(folder->m_pDatabaseHandle, this, nullptr, false);
  const int picked = browser.PickUser();
  if (picked < 0) {
    ShowWarning(quillane::GetErrorText(browser.LastError()));
  } else if (picked > 0) {
    browser.AddUser();
    RefreshItemFolder(folder);
  }
}

// Editing a user's permissions requires the ADMIN right; after OK the parent folder is rebuilt.
void CComponentData::OnUserProperties(CNode* node) {
  if (RequireHandle(node) == nullptr) return;
  if (!HasRight(node, &CPermissions::ADMIN, kNoUserRightText)) return;
  quillane::CDlgUserPerms dialog(node, this);
  if (dialog.DoModal() == IDOK) RefreshItemFolder(node->m_pParent);
}
