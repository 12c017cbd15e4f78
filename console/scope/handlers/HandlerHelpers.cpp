// What the configuration command handlers share: finding their folder and
// refreshing it after a dialog's OK.
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"

CNode* CComponentData::ConfigurationFolder(std::int32_t type) const {
  return m_pCurrentNode != nullptr ? m_pCurrentNode->FindNode(NODETYPE_CONFIGURATION_MANAGER, type) : nullptr;
}

void CComponentData::RefreshFolder(CNode* node) {
  if (node == nullptr) return;
  RebuildNode(node);
  UpdateResultPane(node);
}
