// The sheet's operations on the chosen package: its paths and names, its
// configuration line, the settings categories and the package lists of the
// pages.
#include <QTreeWidget>

#include "console/controls/ConsoleStrings.h"
#include "console/controls/ScopeImages.h"
#include "console/distribution/ImageRegistry.h"
#include "console/distribution/pages/ListControls.h"
#include "console/distribution/SheetSWDistWiz.h"
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"
#include "console/util/system/WinEx.h"

namespace quillane::distribution {
namespace {

// The package list's status column, and its images.
constexpr int kStatusColumn = 2;
// Image indices passed to ScopeImages::Icon for the status column.
constexpr int kActivePackageImage = 34;
constexpr int kInactivePackageImage = 35;

}  // namespace

std::wstring CSheetSWDistWiz::GetPackageScriptPath() const {
  // An empty path is what PrepareImageCopy treats as no package.
  if (m_pPackageNode == nullptr || m_pPackageNode->m_pPackageInfo == nullptr) return {};
  return m_pPackageNode->m_pPackageInfo->SCRIPTPATH;
}

std::wstring CSheetSWDistWiz::GetMasterPath() const {
  // Returns empty when any link from the package node to its connection record is missing.
  if (m_pPackageNode == nullptr || m_pPackageNode->m_pDatabaseNode == nullptr ||
      m_pPackageNode->m_pDatabaseNode->m_pConnectInfo == nullptr) {
    return {};
  }
  return m_pPackageNode->m_pDatabaseNode->m_pConnectInfo->szMasterRepPath;
}

std::wstring CSheetSWDistWiz::GetPackageBaseName() const {
  if (m_pPackageNode == nullptr || m_pPackageNode->m_pPackageInfo == nullptr) return {};
  const std::wstring& file = m_pPackageNode->m_pPackageInfo->SCRIPTFILE;
  // With no point, rfind gives npos and the whole name is kept. pkg.v2.scr gives pkg.v2.
  return file.substr(0, file.rfind(L'.'));
}

CNode* CSheetSWDistWiz::FindSettingsCategory(const std::wstring& name) {
  // Expands the Software Manager first so its category children exist before the search. A missing
  // database node, manager or category all lead to the null-pointer box.
  CNode* manager = m_pDatabaseNode != nullptr ? m_pDatabaseNode->FindNode(NODETYPE_SOFTWARE_MANAGER, 0) : nullptr;
  if (manager != nullptr) {
    m_pComponentData->ExpandNode(manager);
    for (const auto& category : manager->Children()) {
      if (category->m_nNodeType == NODETYPE_CATEGORY && name == category->m_szName) return category.get();
    }
  }
  ShowNullPointer();
  return nullptr;
}

int CSheetSWDistWiz::FillPackageList(CNode* categoryNode, QTreeWidget& list) {
  // Populates the category so its package children can be listed.
  m_pComponentData->ExpandNode(categoryNode);
  const ScopeImages images;
  int count = 0;
  for (const auto& package : categoryNode->Children()) {
    // Children of other node types, and packages without package info, add no row and are not
    // counted.
    if (package->m_nNodeType != NODETYPE_PACKAGE || package->m_pPackageInfo == nullptr) continue;
    // The item is created with the list as parent, so the tree widget owns it.
    auto* item = new QTreeWidgetItem(&list);
    // Columns 0 to 4 take the node's own column texts.
    for (int column = 0; column < 5; ++column) {
      item->setText(column, QString::fromStdWString(package->GetColumnText(column)));
    }
    const bool active = package->m_pPackageInfo->ACTIVE != FALSE;
    item->setIcon(kStatusColumn, images.Icon(active ? kActivePackageImage : kInactivePackageImage));
    // Ties the row to its package node.
    SetItemNode(*item, package.get());
    ++count;
  }
  SelectFirstWhenNone(list);
  return count;
}

bool CSheetSWDistWiz::ReadImageConfigLine(bool& configurable) {
  configurable = false;
  const std::wstring script = GetPackageScriptPath();
  // A script that cannot be opened is reported here, in either start mode.
  const CWinEx helper(this, LoadConsoleString(IDS_PRODUCT_NAME));
  // The prefixes are tried in order, and the first non-empty line wins, so a PryxConfig line is
  // preferred over a CEConfig line.
  for (const std::wstring_view prefix : kConfigLinePrefixes) {
    std::wstring line;
    // A script that cannot be read ends the search at once with false, and configurable stays
    // false.
    if (!helper.FindScriptLine(prefix, script, line)) return false;
    if (!line.empty()) {
      m_configLine = std::move(line);
      configurable = true;
      return true;
    }
  }
  // No configuration line is still a success. configurable stays false and m_configLine keeps its
  // previous value.
  return true;
}

}  // namespace quillane::distribution
