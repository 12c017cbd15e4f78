/*
 * The second page lists the packages of the category chosen on the first page. On Next it stores
 * the focused package in the sheet, but only when that package is active. The list's columns and
 * the distributable check are shared with the settings pages.
 */
#include "console/distribution/pages/PageSWDistWiz2.h"

#include "console/controls/MessageBoxes.h"
#include "console/distribution/pages/ListControls.h"
#include "console/distribution/SheetSWDistWiz.h"
#include "console/tree/Node.h"

namespace quillane::distribution {

QTreeWidget* MakePackageList(QWidget* parent) {
  return MakeListControl(parent, "list", IDC_ITEM_LIST,
                         {{L"Name", 120}, {L"Description", 120}, {L"Status", 60}, {L"Created", 120}, {L"Client", 120}});
}

CNode* DistributablePackage(CSheetSWDistWiz& sheet, const QTreeWidget& list) {
  CNode* package = FocusedNode(list);
  // A missing node and a node without package info are both reported as a null pointer.
  if (package == nullptr || package->m_pPackageInfo == nullptr) {
    sheet.ShowNullPointer();
    return nullptr;
  }
  if (!package->m_pPackageInfo->ACTIVE) {
    MsgBoxText(kInactivePackageText, &sheet, kBoxInformation);
    return nullptr;
  }
  return package;
}

CPageSWDistWiz2::CPageSWDistWiz2(CSheetSWDistWiz& sheet) : CDistWizPage(sheet, IDD_SWDISTWIZ2) {
  setObjectName("pageSWDistWiz2");
  AddText(L"Now select the software package you wish to distribute:", "text", IDC_PAGE_TEXT);
  m_list = MakePackageList(this);
  m_layout->addWidget(m_list);
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { PressNext(); });
}

void CPageSWDistWiz2::OnSetActive() {
  // The list is cleared and refilled on every activation, since the category may have changed
  // since the last visit.
  m_list->clear();
  const int count = m_sheet.m_pCategoryNode != nullptr ? m_sheet.FillPackageList(m_sheet.m_pCategoryNode, *m_list) : 0;
  // Next is offered only when the category gave at least one package.
  SetButtons(count == 0 ? tolmira::ui::PSWIZB_BACK : tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT);
}

int CPageSWDistWiz2::OnWizardNext() {
  if (m_sheet.m_pCategoryNode == nullptr) {
    m_sheet.ShowNullPointer();
    return tolmira::ui::kWizardStay;
  }
  CNode* package = DistributablePackage(m_sheet, *m_list);
  // Both failures have already shown their box, so the page just stays.
  if (package == nullptr) return tolmira::ui::kWizardStay;
  m_sheet.m_pPackageNode = package;
  return tolmira::ui::kWizardAdjacentPage;
}

}  // namespace quillane::distribution
