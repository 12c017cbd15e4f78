// The scope pane's software commands: the package wizard, and the
// properties of a package, a pending update and a category.
#include "console/packages/DlgEditSWPkg.h"
#include "console/packages/DlgEditUpdate.h"
#include "console/packages/DlgNewSWCat.h"
#include "console/packages/PackageRights.h"
#include "console/packages/SheetSWPkgWiz.h"
#include "console/scope/ComponentData.h"
#include "platform/ui/message_box.h"

namespace {

constexpr const wchar_t* kNoUpdateRightText =
    L"You do not have permission to modify updates.  Please contact your administrator to obtain permission.";

}  // namespace

void CComponentData::OnNewPackage() {
  quillane::CSheetSWPkgWiz wizard(this, 0, 0);
  wizard.DoModal();
}

void CComponentData::OnPackageProperties(CNode* node) {
  if (RequireHandle(node) == nullptr) return;
  if (!HasRight(node, &CPermissions::REGISTER, quillane::kNoPackageRightText)) return;
  quillane::CDlgEditSWPkg dialog(node, this);
  // The list reads the stored values again (the node goes with the rebuild).
  if (dialog.DoModal() == tolmira::ui::IDOK) RefreshItemFolder(node->m_pParent);
}

void CComponentData::OnUpdateProperties(CNode* node) {
  if (RequireHandle(node) == nullptr) return;
  if (!HasRight(node, &CPermissions::MODPEND, kNoUpdateRightText)) return;
  quillane::CDlgEditUpdate dialog(node, this);
  if (dialog.DoModal() == tolmira::ui::IDOK) RefreshItemFolder(node->m_pParent);
}

void CComponentData::OnCategoryProperties() {
  CNode* node = m_pCurrentNode;
  if (RequireHandle(node) == nullptr) return;
  quillane::CDlgNewSWCat dialog(node, this);
  if (dialog.DoModal() != tolmira::ui::IDOK) return;
  const SWCATINFO category = dialog.Category();
  if (!Database()->SetSWCategory(node->m_pDatabaseHandle, &category.SWPKGCAT, &category)) {
    ShowLastError();
    return;
  }
  node->SetCategoryInfo(category);
  RefreshSoftwareManager();
}
