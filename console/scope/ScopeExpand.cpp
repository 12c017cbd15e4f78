// Expanding nodes by their type, and rebuilding subtrees from the database.
#include "console/result/Component.h"
#include "console/scope/ComponentData.h"
#include "console/scope/PaneCommands.h"
#include "console/tree/DataObject.h"
#include "console/tree/DataObjectExtract.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/bounded_copy.h"

namespace {

constexpr std::int32_t kRootImage = 37;
// String 597.
constexpr const wchar_t* kRootName = L"Tolmira";

}  // namespace

// Gives the root node its header and binds it to the static scope item, so that the root's
// children are inserted under that item.
void CComponentData::ApplyRootHeader(HSCOPEITEM staticItem) {
  m_hStaticNode = staticItem;
  NODEINFO header{};
  tolmira::text::copy_bounded(header.szName, std::wstring_view(kRootName));
  header.nNodeType = NODETYPE_ROOT;
  header.nChildItemType = 0;
  header.nImage = kRootImage;
  header.nReserved1 = 1;
  header.nReserved2 = 2;
  m_root.SetNodeInfo(header);
  // The root stands for the static node: its children go below that item.
  m_root.m_hScopeItem = staticItem;
}

HRESULT CComponentData::OnExpand(IDataObject* dataObject, bool expand, HSCOPEITEM item) {
  // While m_hStaticNode is still 0, the header has not been applied. The first notification
  // therefore applies it, even when that notification is a collapse.
  if (m_hStaticNode == 0) ApplyRootHeader(item);
  CDataObject* object = ExtractDataObjectContainer(dataObject, true);
  if (object == nullptr) return E_UNEXPECTED;
  // A collapse does nothing beyond the data-object check and returns S_FALSE.
  if (!expand) return S_FALSE;
  // Any node other than the root is taken from m_pCurrentNode, not from the data object, so the
  // current node must already be set.
  CNode* node = object->GetNodeType() == NODETYPE_ROOT ? &m_root : m_pCurrentNode;
  // ExpandNode's 0 or 1 returns as the HRESULT S_OK or S_FALSE.
  return ExpandNode(node);
}

// Returns 0 for a null or already expanded node and when expansion succeeds. It returns 1 when a
// populate step fails, leaving m_bExpanded false so that a later call tries again.
int CComponentData::ExpandNode(CNode* node) {
  if (node == nullptr || node->m_bExpanded) return 0;
  bool expanded = true;
  switch (node->m_nNodeType) {
    case NODETYPE_ROOT:
      // Marked before the wizard runs: its modal loop may deliver another
      // expansion of the root, which must not start a second wizard.
      node->m_bExpanded = true;
      // A root that already has children only has them put back into the scope pane. The wizard
      // runs only for a root without children.
      if (!node->Children().empty()) {
        ReinsertChildren(node);
      } else {
        m_pCommands->RunDatabaseWizard(*this);
      }
      break;
    case NODETYPE_DATABASE:
      expanded = m_pCommands->OpenDatabase(*this, node);
      break;
    case NODETYPE_CLIENT_MANAGER:
    case NODETYPE_GROUP_LEVEL1:
    case NODETYPE_GROUP_LEVEL2:
    case NODETYPE_GROUP_LEVEL3:
      expanded = PopulateClientTree(node, node->m_nNodeType - NODETYPE_CLIENT_MANAGER, true);
      break;
    case NODETYPE_SOFTWARE_MANAGER:
      // These steps report no result, so the node counts as expanded whatever they do.
      PopulateSoftwareCategories(node, true);
      break;
    case NODETYPE_CATEGORY:
      PopulateSoftwarePackages(node);
      break;
    case NODETYPE_UPDATE_MANAGER:
      PopulateUpdates(node);
      break;
    case NODETYPE_REPORT_MANAGER:
      AddReportFolders(node);
      break;
    case NODETYPE_CLIENT_LISTINGS:
      expanded = PopulateClientListings(node);
      break;
    case NODETYPE_CLIENT_LISTING:
      expanded = PopulateListingClients(node);
      break;
    case NODETYPE_LOG_REPORTS:
      expanded = PopulateLogReports(node);
      break;
    case NODETYPE_LOG_REPORT:
      expanded = PopulateLogEntries(node);
      break;
    case NODETYPE_CONFIGURATION_MANAGER:
      AddConfigurationFolders(node);
      break;
    case NODETYPE_USER_PERMISSIONS:
      expanded = PopulateUsers(node);
      break;
    case NODETYPE_SUBNETS:
      expanded = PopulateSubnets(node);
      break;
    case NODETYPE_GROUP_TYPES:
      expanded = PopulateGroupTypes(node);
      break;
    case NODETYPE_CLIENT_VIEWS:
      expanded = PopulateViews(node);
      break;
    case NODETYPE_PREFERENCES:
      expanded = PopulatePreferences(node);
      break;
    case NODETYPE_REPOSITORIES:
      expanded = PopulateRepositories(node);
      break;
    case NODETYPE_MISSING_REPOSITORY:
      // A repair removes the error node from the tree: it is not touched again.
      return m_pCommands->RepairRepository(*this, node) ? 0 : 1;
    case NODETYPE_DEFAULT_CONFIGURATIONS:
      expanded = PopulateDefaultImages(node);
      break;
    case NODETYPE_IP_RANGES:
      expanded = PopulateIPRanges(node);
      break;
    // Unknown node types count as expanded with no children.
    default:
      break;
  }
  if (!expanded) return 1;
  node->m_bExpanded = true;
  return 0;
}

int CComponentData::RebuildNode(CNode* node, bool show) {
  // With FALSE, the MMC namespace call deletes only the item's children and keeps the item itself.
  if (m_pConsoleNameSpace != nullptr && node->m_hScopeItem != 0) m_pConsoleNameSpace->DeleteItem(node->m_hScopeItem, FALSE);
  // No row of the list and no selected item may outlive the children.
  const bool listed = m_pComponent != nullptr && m_pComponent->ForgetItemsBelow(node);
  node->DeleteChildren();
  m_pCurrentNode = node;
  // Both flags are cleared so that ExpandNode does not stop at its m_bExpanded check and builds
  // the children again.
  node->m_bExpanded = false;
  node->m_bChildrenBuilt = false;
  const int result = ExpandNode(node);
  if (listed || (show && result == 0)) UpdateResultPane(node);
  return result;
}

int CComponentData::RefreshClientManager() {
  CNode* manager = GetClientManagerNode();
  if (manager == nullptr) return 0;
  const std::int32_t listedBefore = manager->m_nChildItemType;
  const int result = RebuildNode(manager);
  if (result != 0) return result;
  // If the manager listed clients directly before the rebuild but no longer does, it is selected
  // again before the pane is updated.
  if (listedBefore == NODETYPE_CLIENT && manager->m_nChildItemType != NODETYPE_CLIENT) SelectScopeNode(manager);
  UpdateResultPane(manager);
  return 0;
}

int CComponentData::RefreshSoftwareManager() {
  // The software manager is searched for from the current node. Finding none returns 0 without a
  // rebuild.
  CNode* manager = m_pCurrentNode != nullptr ? m_pCurrentNode->FindNode(NODETYPE_SOFTWARE_MANAGER, 0) : nullptr;
  return manager != nullptr ? RebuildNode(manager) : 0;
}

int CComponentData::RefreshReportFolder(std::int32_t folderType) {
  CNode* folder =
      m_pCurrentNode != nullptr ? m_pCurrentNode->FindNode(NODETYPE_REPORT_MANAGER, folderType) : nullptr;
  return folder != nullptr ? RebuildNode(folder) : 0;
}
