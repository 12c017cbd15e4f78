/*
 * The first wizard page lists the Software Manager's categories once and, on Next, hands the
 * focused one to the sheet for the package page.
 */
#include "console/distribution/pages/PageSWDistWiz1.h"

#include "console/distribution/pages/ListControls.h"
#include "console/distribution/SheetSWDistWiz.h"
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"

namespace quillane::distribution {
namespace {

constexpr const wchar_t* kCategoryPageText =
    L"This wizard will guide you through the process of distributing a software package to one or more clients.  "
    L"To begin, please select the category containing the software package you wish to distribute:";

}  // namespace

CPageSWDistWiz1::CPageSWDistWiz1(CSheetSWDistWiz& sheet) : CDistWizPage(sheet, IDD_SWDISTWIZ1) {
  setObjectName("pageSWDistWiz1");
  AddText(kCategoryPageText, "text", IDC_PAGE_TEXT);
  m_list = MakeListControl(this, "list", IDC_ITEM_LIST, {{L"Name", 138}, {L"Description", 155}});
  m_layout->addWidget(m_list);
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { PressNext(); });
}

void CPageSWDistWiz1::OnSetActive() {
  SetButtons(tolmira::ui::PSWIZB_NEXT);
  // Returns early when the list is already filled, so going Back to this page keeps its rows and
  // selection instead of reading the tree again.
  if (m_list->topLevelItemCount() > 0) return;
  CNode* manager = m_sheet.m_pDatabaseNode->FindNode(NODETYPE_SOFTWARE_MANAGER, 0);
  if (manager == nullptr) {
    m_sheet.ShowNullPointer();
    return;
  }
  // The manager node is expanded through the component data before its children are listed.
  m_sheet.m_pComponentData->ExpandNode(manager);
  for (const auto& category : manager->Children()) {
    auto* item = new QTreeWidgetItem(m_list);
    item->setText(0, QString::fromWCharArray(category->m_szName));
    item->setText(1, QString::fromWCharArray(category->m_szDescription));
    SetItemNode(*item, category.get());
  }
  SelectFirstWhenNone(*m_list);
}

int CPageSWDistWiz1::OnWizardNext() {
  // With no focused row this stores null, and the package page checks for that.
  m_sheet.m_pCategoryNode = FocusedNode(*m_list);
  return tolmira::ui::kWizardAdjacentPage;
}

}  // namespace quillane::distribution
