// The subnet, IP range and discovery commands: each checks the SUBNET
// right (or ADMIN) for its database, opens its dialog and refreshes the
// folder after OK.
#include "console/dialogs/configuration/DlgDiscoveryOptions.h"
#include "console/dialogs/configuration/DlgEditSubnet.h"
#include "console/dialogs/configuration/DlgIPRange.h"
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"

namespace {

constexpr const wchar_t* kNoSubnetRightText =
    L"You do not have permission to modify subnets.  Please contact your administrator to obtain permission.";
constexpr const wchar_t* kNoIPRangeRightText =
    L"You do not have permission to modify IP ranges.  Please contact your administrator to obtain permission.";

}  // namespace

void CComponentData::OnNewSubnet() {
  // The Subnets folder is found with ConfigurationFolder rather than taken from the current node,
  // and the right is checked on it. After OK, though, the current node is the one rebuilt.
  CNode* folder = ConfigurationFolder(NODETYPE_SUBNETS);
  if (folder == nullptr || RequireHandle(folder) == nullptr) return;
  if (!HasRight(folder, &CPermissions::SUBNET, kNoSubnetRightText)) return;
  quillane::CDlgEditSubnet dialog(folder->m_pDatabaseHandle, this);
  if (dialog.DoModal() == IDOK) RefreshItemFolder(m_pCurrentNode);
}

// After OK the subnet's parent folder is rebuilt.
void CComponentData::OnSubnetProperties(CNode* node) {
  if (RequireHandle(node) == nullptr) return;
  if (!HasRight(node, &CPermissions::SUBNET, kNoSubnetRightText)) return;
  quillane::CDlgEditSubnet dialog(node, this);
  if (dialog.DoModal() == IDOK) RefreshItemFolder(node->m_pParent);
}

void CComponentData::OnNewIPRange() {
  // IP ranges use the same SUBNET right as subnets, with their own refusal text; this dialog gets
  // the folder node rather than its handle.
  CNode* folder = ConfigurationFolder(NODETYPE_IP_RANGES);
  if (folder == nullptr || RequireHandle(folder) == nullptr) return;
  if (!HasRight(folder, &CPermissions::SUBNET, kNoIPRangeRightText)) return;
  quillane::CDlgIPRange dialog(folder, this);
  if (dialog.DoModal() == IDOK) RefreshItemFolder(m_pCurrentNode);
}

void CComponentData::OnIPRangeProperties(CNode* node) {
  if (RequireHandle(node) == nullptr) return;
  if (!HasRight(node, &CPermissions::SUBNET, kNoIPRangeRightText)) return;
  quillane::CDlgIPRange dialog(node, this);
  if (dialog.DoModal() == IDOK) RefreshItemFolder(node->m_pParent);
}

// preferSubnets is written only on OK; on cancel it keeps the caller's value and false is
// returned.
bool CComponentData::RunDiscoveryOptions(bool& preferSubnets) {
  quillane::CDlgDiscoveryOptions dialog(m_pCurrentNode, this);
  if (dialog.DoModal() != IDOK) return false;
  preferSubnets = dialog.SubnetsPreferred();
  return true;
}
