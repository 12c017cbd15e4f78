// The Properties command of a scope node or a result item: the handler of
// the node's type opens its dialog; a preference item opens the dialog of
// its kind; other types have no properties.
#include "console/scope/ComponentData.h"
#include "console/scope/populate/PreferenceItems.h"
#include "console/tree/Node.h"
#include "console/tree/NodeTypes.h"

void CComponentData::OnProperties(CNode* node) {
  if (node == nullptr) node = m_pCurrentNode;
  if (node == nullptr) return ShowNullPointer();
  switch (node->m_nNodeType) {
    case NODETYPE_CLIENT: return ShowClientProperties(node);
    case NODETYPE_CATEGORY: return OnCategoryProperties();
    case NODETYPE_PACKAGE: return OnPackageProperties(node);
    case NODETYPE_UPDATE: return OnUpdateProperties(node);
    case NODETYPE_USER: return OnUserProperties(node);
    case NODETYPE_SUBNET: return OnSubnetProperties(node);
    case NODETYPE_GROUP_TYPE: return OnGroupTypeProperties(node);
    case NODETYPE_VIEW: return OnViewProperties(node);
    case NODETYPE_REPOSITORY: return OnRepositoryProperties(node);
    case NODETYPE_IP_RANGE: return OnIPRangeProperties(node);
    case NODETYPE_MISSING_REPOSITORY: OnRepairRepository(node); return;
    case NODETYPE_DEFAULT_IMAGE: return OnDefaultConfigurationProperties(node);
    case kPreferenceDefaultConfigurations: return OnDefaultConfigurationPreferences(node);
    case kPreferenceLoggingOptions: return OnLoggingOptions(node);
    case kPreferenceSNMPSettings: return OnSNMPSettings();
    default:
      if (IsPreferenceItemType(node->m_nNodeType)) OnPreferenceProperties(node, node->m_nNodeType);
      return;
  }
}
