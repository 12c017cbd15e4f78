// The view handlers of the scope pane: a new client view, the properties of
// a view, the choice of the current view, the view wizard and the wizard
// chooser.
#include "console/commands/menu/DlgRunWiz.h"
#include "console/dialogs/views/DlgNewCMView.h"
#include "console/dialogs/views/DlgSelectCMView.h"
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"
#include "console/wizards/views/SheetViewWiz.h"
#include "platform/ui/message_box.h"

namespace {

// The double blank belongs to the text.
constexpr const wchar_t* kNoViewRightText =
    L"You do not have permission to create or edit views.   Please contact your administrator to obtain permission.";

// Assumes the client tree's node types run consecutively from the Client Manager to the client.
bool IsClientTreeType(std::int32_t type) { return type >= NODETYPE_CLIENT_MANAGER && type <= NODETYPE_CLIENT; }

}  // namespace

void CComponentData::OnNewView() {
  CNode* node = m_pCurrentNode;
  DbConnection* handle = RequireHandle(node);
  if (handle == nullptr) return;
  quillane::CDlgNewCMView dialog(handle, this);
  const int result = dialog.DoModal();
  // The dialog's wizard button hands the typed view name to the view wizard instead of creating
  // the view.
  if (result == quillane::IDC_VIEW_WIZARD) return RunViewWizard(dialog.ViewName());
  if (result != tolmira::ui::IDOK) return;
  // Inside the client tree, only the Client Manager is refreshed. From the Client Views folder,
  // the Client Manager is made current and refreshed, then the folder is made current again and
  // rebuilt. Other node types get no refresh.
  if (IsClientTreeType(node->m_nNodeType)) {
    RefreshClientManager();
  } else if (node->m_nNodeType == NODETYPE_CLIENT_VIEWS) {
    SelectScopeNode(GetClientManagerNode());
    RefreshClientManager();
    SelectScopeNode(node);
    RefreshItemFolder(node);
  }
}

void CComponentData::OnViewProperties(CNode* node) {
  if (node == nullptr) return ShowNullPointer();
  if (RequireHandle(node) == nullptr || !HasRight(node, &CPermissions::CRTCLVWS, kNoViewRightText)) return;
  CNode* parent = node->m_pParent;
  quillane::CDlgNewCMView dialog(node, this);
  // Needs the CRTCLVWS right; the parent is rebuilt only when it is the Client Views folder.
  if (dialog.DoModal() == tolmira::ui::IDOK && parent != nullptr && parent->m_nNodeType == NODETYPE_CLIENT_VIEWS) {
    RefreshItemFolder(parent);
  }
}

int CComponentData::RunSelectViewDialog(DbConnection* database, std::wstring& viewName) {
  quillane::CDlgSelectCMView dialog(database, this);
  const int result = dialog.DoModal();
  // The name is set on OK and on the wizard button, so the caller can pass it to the view wizard;
  // the raw dialog result is returned.
  if (result == tolmira::ui::IDOK || result == quillane::IDC_VIEW_WIZARD) viewName = dialog.ViewName();
  return result;
}

void CComponentData::RunWizardChooser() {
  quillane::CDlgRunWiz dialog(this);
  dialog.DoModal();
}

void CComponentData::RefreshItemFolder(CNode* folder) {
  // A null folder is ignored.
  if (folder != nullptr) RebuildNode(folder, true);
}

void CComponentData::RunViewWizard(const std::wstring& viewName) {
  quillane::CSheetViewWiz wizard(this, nullptr, viewName);
  wizard.DoModal();
}
