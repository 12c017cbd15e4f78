// What the configuration command handlers share: finding their folder.
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"

CNode* CComponentData::ConfigurationFolder(std::int32_t type) const {
  return m_pCurrentNode != nullptr ? m_pCurrentNode->FindNode(NODETYPE_CONFIGURATION_MANAGER, type) : nullptr;
}

