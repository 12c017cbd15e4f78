// The Software Manager's categories, a category's packages, and the Update
// Manager's pending updates.
#include "console/scope/ComponentData.h"
#include "console/scope/populate/ColumnTexts.h"
#include "console/scope/populate/PackageItem.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/format.h"

namespace {

constexpr const wchar_t* kNoSoftwareRightText =
    L"You do not have permission to view software categories and packages.  Please contact your administrator to "
    L"obtain permission.";
// The category that is never shown.
constexpr std::wstring_view kHiddenCategory = L"Hidden";
// Strings 627, 628 and 920.
constexpr const wchar_t* kNow = L"Now";
constexpr const wchar_t* kNextBoot = L"Next Boot";
constexpr const wchar_t* kBoot = L"BOOT";

// When an update runs: its type's word, else its scheduled date.
std::wstring UpdateWhenText(const tag_UPDATEINFO& update) {
  // Demand, login and boot updates show a fixed word. Any other type shows its scheduled date, or
  // "Not Available" when that date is unset.
  switch (update.UPDTYPE) {
    case UPDATE_DEMAND:
      return kNow;
    case UPDATE_LOGIN:
      return kNextBoot;
    case UPDATE_BOOT:
      return kBoot;
    default:
      return DateColumnText(update.SCHDATETIME);
  }
}

}  // namespace

void CComponentData::PopulateSoftwareCategories(CNode* node, bool insertScope) {
  if (RequireHandle(node) == nullptr) return;
  // The SWMGR right is checked before the already-built test, so a refused user is refused again
  // on every visit.
  if (!HasRight(node, &CPermissions::SWMGR, kNoSoftwareRightText)) return;
  // Children that are already built are put back into the tree instead of being read again.
  if (node->m_bChildrenBuilt) {
    ReinsertChildren(node);
    return;
  }
  std::list<SWCATINFO>* categories = nullptr;
  if (!Database()->GetSWCategoryList(node->m_pDatabaseHandle, &categories) || categories == nullptr) {
    ShowLastError();
    return;
  }
  const std::list<SWCATINFO> entries = *categories;
  for (const SWCATINFO& category : entries) {
    // The category named "Hidden" is never added.
    if (category.SWPKGCAT == kHiddenCategory) continue;
    CNode* child = AddChildNode(node, NODETYPE_CATEGORY, category.SWPKGCAT, category.CATDESC,
                                CategoryImage(category.ACTIVE != FALSE), NODETYPE_PACKAGE, insertScope, false);
    // A failed add ends the loop, so no later categories are added.
    if (child == nullptr) break;
    child->SetCategoryInfo(category);
  }
}

void CComponentData::PopulateSoftwarePackages(CNode* node) {
  IDatabaseComponent* database = Database();
  // Packages are read only once per category; a category that is already built returns without
  // reading.
  if (node == nullptr || database == nullptr || node->m_bChildrenBuilt) return;
  // The category node's name is the key passed to GetPackageList.
  const std::wstring category = node->m_szName;
  std::list<SWPKGINFO>* packages = nullptr;
  if (!database->GetPackageList(node->m_pDatabaseHandle, &category, &packages) || packages == nullptr) {
    ShowLastError();
    return;
  }
  const std::list<SWPKGINFO> entries = *packages;
  // AddPackageItem's result is ignored, so one failed row does not stop the rows after it.
  for (const SWPKGINFO& package : entries) AddPackageItem(node, package);
}

bool CComponentData::AddPackageItem(CNode* category, const SWPKGINFO& row) {
  // The item is added with no description and image 0; FillPackageItem then sets both, plus the
  // columns, from the row.
  CNode* item = AddChildNode(category, NODETYPE_PACKAGE, row.SWPKGNAM, L"", 0, 0, false, false);
  return item != nullptr && FillPackageItem(*item, row);
}

void CComponentData::PopulateUpdates(CNode* node) {
  // Pending updates are read only while the folder's children are not yet built.
  if (RequireHandle(node) == nullptr || node->m_bChildrenBuilt) return;
  std::list<tag_UPDATEINFO>* updates = nullptr;
  if (!Database()->GetPendingUpdateList(node->m_pDatabaseHandle, &updates) || updates == nullptr) {
    ShowLastError();
    return;
  }
  const std::list<tag_UPDATEINFO> entries = *updates;
  for (const tag_UPDATEINFO& update : entries) {
    // The image is chosen from the update's status text.
    CNode* item = AddChildNode(node, NODETYPE_UPDATE, update.CLNAME, L"", UpdateImage(update.STATUS), 0, false, false);
    item->SetUpdateInfo(update);
    // Columns 0 to 9 are when it runs, order number, client, package, status, creator, creation
    // date, last changer, change date and error description.
    item->SetColumnText(0, UpdateWhenText(update));
    item->SetColumnNumber(1, update.ORDER);
    item->SetColumnText(2, update.CLNAME);
    item->SetColumnText(3, update.SWPKGNAM);
    // The status words are shown as stored, whatever they are.
    item->SetColumnText(4, update.STATUS);
    item->SetColumnText(5, update.CRTUSER);
    item->SetColumnText(6, DateColumnText(update.CRTDATETIME));
    item->SetColumnText(7, update.LCUSER);
    item->SetColumnText(8, DateColumnText(update.LCDATETIME));
    item->SetColumnText(9, update.ERRDESC);
  }
}
