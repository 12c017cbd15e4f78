// The software distribution wizard: the scope pane's New Update command, and
// a package dropped on the Client Manager or a client group.
#include "console/distribution/SheetSWDistWiz.h"
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"

void CComponentData::OnNewUpdate() {
  quillane::distribution::CSheetSWDistWiz wizard(this, quillane::distribution::kFullMode, nullptr);
  if (wizard.DoModal() != tolmira::ui::ID_WIZFINISH) return;
  // The Update Manager shown reads its updates again, the new ones with them.
  CNode* updates = m_pCurrentNode;
  if (updates != nullptr && updates->m_nNodeType == NODETYPE_UPDATE_MANAGER) RefreshItemFolder(updates);
}

void CComponentData::RunDistributionWizardFor(const CNode* package, CNode* group) {
  quillane::distribution::CSheetSWDistWiz wizard(this, quillane::distribution::kDropMode, package);
  wizard.m_pGroupNode = group;
  wizard.m_pCategoryNode = package->m_pParent;
  wizard.DoModal();
}
