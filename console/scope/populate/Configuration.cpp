// The Configuration Manager's folders that list database entries: users
// and their rights, subnets, group types, views, preferences, repositories
// and default client configurations.
#include "console/scope/ComponentData.h"
#include "console/scope/populate/ColumnTexts.h"
#include "console/scope/populate/PreferenceItems.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/format.h"

namespace {

// The %s in both refusals is filled with kProduct when the right is checked.
constexpr const wchar_t* kNoUsersRightText = L"Only %s administrators have permission to view user permissions.";
constexpr const wchar_t* kNoPreferencesRightText = L"Only %s administrators have permission to view preferences.";
constexpr const wchar_t* kProduct = L"Tolmira";

// Columns 1 to 14 of a user: SWMGR and CRTSWCAT are not shown.
constexpr BOOL PERMISSINFO::*kUserColumns[] = {
    &PERMISSINFO::ADMIN,        &PERMISSINFO::CRTCLVWS, &PERMISSINFO::CHGCLGRP,  &PERMISSINFO::CHGCLINFO,
    &PERMISSINFO::MANADDCLIENT, &PERMISSINFO::CLSEARCH, &PERMISSINFO::DELCLNT,   &PERMISSINFO::REMOTESDW,
    &PERMISSINFO::REGISTER,     &PERMISSINFO::DISTRSW,  &PERMISSINFO::MODPEND,   &PERMISSINFO::REPORT,
    &PERMISSINFO::ARCHIVELOG,   &PERMISSINFO::SUBNET};

// Writes each text to the next column from 0 in the order given, so the initializer's order is the
// column order; columns past the last text are not written here.
void SetColumns(CNode& node, std::initializer_list<std::wstring> texts) {
  int column = 0;
  for (const std::wstring& text : texts) node.SetColumnText(column++, text);
}

}  // namespace

// Only a holder of the ADMIN right sees users; without it the formatted refusal is passed to the
// rights check and false returns before the database is read.
bool CComponentData::PopulateUsers(CNode* node) {
  if (node == nullptr || Database() == nullptr) return false;
  if (!HasRight(node, &CPermissions::ADMIN, tolmira::text::format(kNoUsersRightText, kProduct).c_str())) return false;
  std::list<PERMISSINFO>* users = nullptr;
  if (!Database()->GetUserPermissionList(node->m_pDatabaseHandle, &users) || users == nullptr) {
    ShowLastError();
    return false;
  }
  // The loop runs over a copy of the returned list, so every item comes from the list as it stood
  // when read.
  const std::list<PERMISSINFO> entries = *users;
  const NodeTypeDef def = *FindNodeType(NODETYPE_USER);
  for (const PERMISSINFO& user : entries) {
    CNode* item = AddChildNode(node, NODETYPE_USER, user.USERID, L"", def.image, 0, false, false);
    item->SetPermissionInfo(user);
    item->SetColumnText(0, user.USERID);
    int column = 1;
    // Column 0 is the user ID and the fourteen rights follow as "Yes" or "No" in kUserColumns
    // order, so column 1 is ADMIN and column 14 is SUBNET.
    for (const auto right : kUserColumns) item->SetColumnText(column++, FlagColumnText(user.*right));
  }
  return true;
}

bool CComponentData::PopulateSubnets(CNode* node) {
  // Unlike PopulateUsers, a missing node, handle or database here shows the null-pointer message
  // through RequireHandle before returning false.
  if (RequireHandle(node) == nullptr) return false;
  std::list<SUBNETINFO>* subnets = nullptr;
  if (!Database()->GetSubnetList(node->m_pDatabaseHandle, &subnets) || subnets == nullptr) {
    ShowLastError();
    return false;
  }
  const std::list<SUBNETINFO> entries = *subnets;
  const NodeTypeDef def = *FindNodeType(NODETYPE_SUBNET);
  for (const SUBNETINFO& subnet : entries) {
    // The subnet's description becomes the node's description as well as its fifth column.
    CNode* item = AddChildNode(node, NODETYPE_SUBNET, subnet.SUBNET, subnet.SUBNETDS, def.image, 0, false, false);
    item->SetSubnetInfo(subnet);
    // Column 3 shows the name of the repository the subnet uses, read from its embedded repository
    // record.
    SetColumns(*item, {subnet.IP, subnet.SUBNETMASK, subnet.SUBNET, subnet.SWREP.SWREPNAME, subnet.SUBNETDS});
  }
  return true;
}

bool CComponentData::PopulateGroupTypes(CNode* node) {
  if (node == nullptr || Database() == nullptr) return false;
  std::list<GROUPTYPEINFO>* types = nullptr;
  if (!Database()->GetGroupTypeList(node->m_pDatabaseHandle, &types) || types == nullptr) {
    ShowLastError();
    return false;
  }
  const std::list<GROUPTYPEINFO> entries = *types;
  const NodeTypeDef def = *FindNodeType(NODETYPE_GROUP_TYPE);
  for (const GROUPTYPEINFO& type : entries) {
    CNode* item = AddChildNode(node, NODETYPE_GROUP_TYPE, type.GROUPDSC, L"", def.image, 0, false, false);
    item->SetGroupTypeInfo(type);
    SetColumns(*item, {type.GROUPDSC, type.USERDESC});
  }
  return true;
}

bool CComponentData::PopulateViews(CNode* node) {
  IDatabaseComponent* database = Database();
  if (node == nullptr || database == nullptr || m_pCurrentNode == nullptr) return false;
  DbConnection* db = m_pCurrentNode->m_pDatabaseHandle;
  tag_VIEWINFO* current = nullptr;
  std::list<tag_VIEWINFO>* views = nullptr;
  // The current view is read first so its name can mark the matching entry of the list; both reads
  // use the current node's handle, not the handle of node.
  if (!database->GetCurrentViewInfo(db, &current) || current == nullptr) {
    ShowLastError();
    return false;
  }
  // The name is copied out before the second database call.
  const std::wstring currentName = current->VIEWNAME;
  if (!database->GetViewList(db, &views) || views == nullptr) {
    ShowLastError();
    return false;
  }
  const std::list<tag_VIEWINFO> entries = *views;
  for (const tag_VIEWINFO& view : entries) {
    // The view whose name equals the current view's gets ViewImage(true); every other view gets
    // ViewImage(false).
    CNode* item = AddChildNode(node, NODETYPE_VIEW, view.VIEWNAME, L"", ViewImage(view.VIEWNAME == currentName), 0,
                               false, false);
    item->SetViewInfo(view);
    // Columns 1 to 3 are the descriptions of the view's three group levels.
    SetColumns(*item, {view.VIEWNAME, view.GROUPDSC[0], view.GROUPDSC[1], view.GROUPDSC[2]});
  }
  return true;
}

bool CComponentData::PopulatePreferences(CNode* node) {
  if (node == nullptr || Database() == nullptr) return false;
  // Preferences need the ADMIN right, the same as users.
  if (!HasRight(node, &CPermissions::ADMIN, tolmira::text::format(kNoPreferencesRightText, kProduct).c_str())) {
    return false;
  }
  PARAMTRINFO* parameters = nullptr;
  if (!Database()->GetParameters(node->m_pDatabaseHandle, &parameters) || parameters == nullptr) {
    ShowLastError();
    return false;
  }
  const PARAMTRINFO read = *parameters;
  // Each row's node type, and therefore its image, comes from the preference table rather than
  // from one fixed type, and its editing record is stored on the item. Example: Auto Refresh
  // Timeout becomes an item of type 53 whose columns hold its name, its value and "Seconds".
  for (const PreferenceItem& preference : PreferenceItems(read)) {
    CNode* item = AddChildNode(node, preference.type, preference.name, L"", FindNodeType(preference.type)->image, 0,
                               false, false);
    item->SetPreferenceInfo(preference.record);
    SetColumns(*item, {preference.name, preference.value, preference.unit});
  }
  return true;
}

bool CComponentData::PopulateRepositories(CNode* node) {
  if (RequireHandle(node) == nullptr) return false;
  std::list<SWREPINFO>* repositories = nullptr;
  if (!Database()->GetSWRepList(node->m_pDatabaseHandle, &repositories) || repositories == nullptr) {
    ShowLastError();
    return false;
  }
  const std::list<SWREPINFO> entries = *repositories;
  const NodeTypeDef def = *FindNodeType(NODETYPE_REPOSITORY);
  for (const SWREPINFO& repository : entries) {
    CNode* item = AddChildNode(node, NODETYPE_REPOSITORY, repository.SWREPNAME, L"", def.image, 0, false, false);
    item->SetRepositoryInfo(repository);
    // The passwords are not shown.
    SetColumns(*item, {repository.SWREPNAME, repository.SWREPPATH, repository.SWREPUSR, repository.FTPPATH,
                       repository.FTPUSR});
  }
  return true;
}

bool CComponentData::PopulateDefaultImages(CNode* node) {
  if (node == nullptr || Database() == nullptr) return false;
  std::list<DEFIMAGEINFO>* images = nullptr;
  if (!Database()->GetDefImageList(node->m_pDatabaseHandle, &images) || images == nullptr) {
    ShowLastError();
    return false;
  }
  const std::list<DEFIMAGEINFO> entries = *images;
  const NodeTypeDef def = *FindNodeType(NODETYPE_DEFAULT_IMAGE);
  for (const DEFIMAGEINFO& image : entries) {
    CNode* item = AddChildNode(node, NODETYPE_DEFAULT_IMAGE, image.IMAGENAME, L"", def.image, 0, false, false);
    item->SetDefImageInfo(image);
    // The media size is shown as decimal text; an empty group reads "< Unassigned >" and "*" reads
    // "< All >".
    SetColumns(*item, {image.IMAGENAME, std::to_wstring(image.MEDIASIZE), DefaultGroupColumnText(image.GROUP1),
                       DefaultGroupColumnText(image.GROUP2), DefaultGroupColumnText(image.GROUP3), image.OS});
  }
  return true;
}
