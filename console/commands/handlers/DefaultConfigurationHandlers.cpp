// The default client configuration commands: a new configuration, the
// properties of one, and the preferences that govern them all. Each is for
// administrators only.
#include <list>

#include "console/app/SnapinIds.h"
#include "console/defaults/DlgEditDefaultSWPrefs.h"
#include "console/defaults/SheetDefaultSW.h"
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/format.h"

namespace {

constexpr const wchar_t* kAdministratorsOnlyText =
    L"Only %s administrators have permission to create, edit, or delete Default Client Configuration Settings.";

}  // namespace

// Asks for the ADMIN right, passing HasRight the refusal text with the product name filled in.
bool CComponentData::MayChangeDefaultConfigurations(const CNode* node) const {
  return HasRight(node, &CPermissions::ADMIN, tolmira::text::format(kAdministratorsOnlyText, kProductName).c_str());
}

// Returns the wizard's result, or IDCANCEL for every refusal, so callers treat a refusal like a
// cancelled wizard. A null configuration starts a new one; the node itself edits an existing one.
int CComponentData::RunDefaultConfigurationWizard(CNode* node, CNode* configuration) {
  DbConnection* db = RequireHandle(node);
  if (db == nullptr) return IDCANCEL;
  const CNode* databaseNode = node->m_pDatabaseNode;
  if (databaseNode == nullptr || !databaseNode->m_pConnectInfo) {
    ShowNullPointer();
    return IDCANCEL;
  }
  if (!MayChangeDefaultConfigurations(node)) return IDCANCEL;
  quillane::CSheetDefaultSW wizard(db, databaseNode->m_pConnectInfo.get(), this, configuration);
  return wizard.DoModal();
}

void CComponentData::OnNewDefaultConfiguration() {
  CNode* node = m_pCurrentNode;
  // node is dereferenced only after ID_WIZFINISH, which the wizard can only return once node
  // passed the checks that dereference it.
  if (RunDefaultConfigurationWizard(node, nullptr) == tolmira::ui::ID_WIZFINISH &&
      node->m_nNodeType == NODETYPE_DEFAULT_CONFIGURATIONS) {
    RefreshItemFolder(node);
  }
}

void CComponentData::OnDefaultConfigurationProperties(CNode* node) {
  if (node == nullptr) {
    ShowNullPointer();
    return;
  }
  // The parent is the folder listing the configurations, so it is rebuilt to show the edited
  // values.
  if (RunDefaultConfigurationWizard(node, node) == tolmira::ui::ID_WIZFINISH && node->m_pParent != nullptr) {
    RefreshItemFolder(node->m_pParent);
  }
}

void CComponentData::OnDefaultConfigurationPreferences(CNode* node) {
  DbConnection* db = RequireHandle(node);
  if (db == nullptr) return;
  std::list<DEFIMAGEINFO>* images = nullptr;
  // A failed read and a null list are handled alike, with the last error shown.
  if (!Database()->GetDefImageList(db, &images) || images == nullptr) {
    ShowLastError();
    return;
  }
  CNode* current = m_pCurrentNode;
  // With no default configurations yet, the preferences lead straight to the new-configuration
  // wizard, and the refresh below runs even if that wizard is cancelled. A cancelled preferences
  // dialog returns without a refresh.
  if (images->empty()) {
    OnNewDefaultConfiguration();
  } else {
    quillane::CDlgEditDefaultSWPrefs preferences(db, this);
    if (preferences.exec() != QDialog::Accepted) return;
  }
  // The preference item shows the new value read from the database.
  if (current != nullptr) RefreshItemFolder(current);
}
