#include "console/packages/PackageRegistration.h"

#include <string>

#include "console/controls/MessageBoxes.h"
#include "console/packages/PackageFileCheck.h"
#include "console/packages/SheetSWPkgWiz.h"
#include "console/scope/ComponentData.h"
#include "console/scope/populate/PackageItem.h"
#include "console/tree/NodeTypes.h"
#include "console/util/files/IniSettings.h"
#include "console/util/files/PackageFile.h"
#include "platform/text/text.h"

namespace quillane {
namespace {

constexpr const wchar_t* kDefaultPackageOS = L"NW";
constexpr const wchar_t* kResultItemsText =
    L"Tolmira encountered one or more errors while trying to set data for the result pane items, data for these "
    L"items will not be displayed.";
constexpr int kRegisteredStep = 5;
constexpr int kShownStep = 95;

void ShowLastError(const CSheetSWPkgWiz& sheet, QWidget* owner) {
  MsgBoxCString(*sheet.m_pDatabase->GetLastErrorText(), owner, kBoxWarning);
}

CNode* ChildNamed(const CNode& parent, std::int32_t type, const std::wstring& name, bool ignoreCase) {
  for (const auto& child : parent.Children()) {
    if (child->m_nNodeType != type) continue;
    if (ignoreCase ? tolmira::text::iequals(child->m_szName, name) : name == child->m_szName) return child.get();
  }
  return nullptr;
}

// The category node of the package's category under the Software Manager,
// made (with its row) when the database has none of that name.
CNode* CategoryNode(CSheetSWPkgWiz& sheet, CNode& manager, const std::wstring& category, QWidget* owner) {
  CComponentData& scope = *sheet.m_pComponentData;
  if (!manager.m_bExpanded) {
    scope.SelectScopeNode(&manager);
    scope.ExpandNode(&manager);
  }
  if (CNode* existing = ChildNamed(manager, NODETYPE_CATEGORY, category, true)) return existing;
  const SWCATINFO record{category, L"", FALSE, TRUE};
  const std::wstring noOldName;
  if (!sheet.m_pDatabase->SetSWCategory(sheet.m_hDatabase, &noOldName, &record)) {
    ShowLastError(sheet, owner);
    return nullptr;
  }
  CNode* node = scope.AddChildNode(&manager, NODETYPE_CATEGORY, category, L"", CategoryImage(true), NODETYPE_PACKAGE,
                                   manager.m_hScopeItem != 0, false);
  node->SetCategoryInfo(record);
  return node;
}

// The package's item under its category, when the category lists its
// packages already (a package it replaces keeps its item), filled from the
// package's row as the database reads it back: as the category's own list
// fills its items, with the script path in the MASTER repository that the
// distribution wizard reads.
void ShowPackageItem(CSheetSWPkgWiz& sheet, CNode& category, const std::wstring& name, QWidget* owner) {
  if (!category.m_bExpanded) return;
  SWPKGINFO* read = nullptr;
  if (!sheet.m_pDatabase->GetPackageInfo(sheet.m_hDatabase, &name, &read) || read == nullptr) {
    ShowLastError(sheet, owner);
    return;
  }
  // The database object's record is its own until its next call.
  const SWPKGINFO row = *read;
  CNode* item = ChildNamed(category, NODETYPE_PACKAGE, row.SWPKGNAM, false);
  const bool shown =
      item != nullptr ? FillPackageItem(*item, row) : sheet.m_pComponentData->AddPackageItem(&category, row);
  if (!shown) MsgBoxText(kResultItemsText, owner, kBoxWarning);
}

}  // namespace

bool RegisterPackage(CSheetSWPkgWiz& sheet, QWidget* owner, const std::function<void(int percent)>& advance) {
  CNode* manager = sheet.m_pDatabaseNode != nullptr ? sheet.m_pDatabaseNode->FindNode(NODETYPE_SOFTWARE_MANAGER, 0)
                                                    : nullptr;
  if (manager == nullptr || sheet.m_pComponentData == nullptr) {
    MsgBoxText(kNullPointerText, owner, kBoxError);
    return false;
  }
  std::wstring category;
  GetIniString(sheet.m_repositoryFilePath, L"Version", L"Category", category);
  CNode* categoryNode = CategoryNode(sheet, *manager, category, owner);
  if (categoryNode == nullptr) return false;
  sheet.m_pComponentData->SelectScopeNode(categoryNode);

  SWPKGINFO package;
  package.SWPKGNAM = sheet.m_packageName;
  package.SWPKGDSC = sheet.m_packageDescription;
  package.SWPKGCAT = categoryNode->m_szName;
  package.SCRIPTFILE = PackageFileName(sheet.PackageFilePath());
  package.OS = PackageOS(sheet.m_repositoryFilePath, kDefaultPackageOS);
  package.KAVRINPK = FALSE;
  package.ACTIVE = sheet.m_bActive;
  package.CREATETIME = tolmira::time::DateTime::now();
  const std::wstring oldName = sheet.m_bReplace ? sheet.m_packageName : std::wstring();
  if (!sheet.m_pDatabase->SetPackage(sheet.m_hDatabase, &oldName, &package)) {
    ShowLastError(sheet, owner);
    return false;
  }
  advance(kRegisteredStep);
  if (manager->m_bExpanded) ShowPackageItem(sheet, *categoryNode, package.SWPKGNAM, owner);
  sheet.m_pComponentData->UpdateResultPane(categoryNode);
  advance(kShownStep);
  return true;
}

}  // namespace quillane
